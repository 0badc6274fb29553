/*
 * Checks the order that temporary-table keys give to cells and rows, from one cell up to a key of
 * several columns. The cell tests make a comparator from SQL type metadata and look only at the
 * sign of its result. The key set tests lay out raw row buffers by hand, build an ETKeySet whose
 * columns point into them by byte offset, and ask ETRowComparator which row goes first. Its
 * Compare answers "strictly before", so equal rows give false both ways.
 */
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// The caller owns the result. Key columns are given the raw pointer, so the tests hold it in a
// local that outlives the key sets.
Support::AutoPtr<Support::SqlTypeMetadata> Metadata(int16_t sqlType, bool isUnsigned = false)
{
    return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
}

int32_t CompareBuiltIn(int16_t sqlType, const void* left, int32_t leftLength, const void* right,
                       int32_t rightLength)
{
    // The metadata is a temporary that ends with this statement, so the comparator has to work
    // without it afterwards.
    Support::AutoPtr<ICellComparator> comparator =
        MakeBuiltInCellComparator(*Metadata(sqlType), DSI::GetDefaultCollation(), false);
    const int32_t order = comparator->Compare(left, leftLength, right, rightLength);
    return (order < 0) ? -1 : ((order > 0) ? 1 : 0);
}

template <typename Value> int32_t CompareTyped(int16_t sqlType, const Value& left, const Value& right)
{
    // Length 0 goes in for both cells: a comparator of a fixed-size type has to take the size from
    // its type.
    return CompareBuiltIn(sqlType, &left, 0, &right, 0);
}

// A row of one INTEGER key cell at offset 0 (nullptr for NULL).
std::vector<unsigned char> IntRow(const int32_t* value)
{
    // Flag in byte 0, value in bytes 4 to 7. The zero fill leaves the flag at 0, which is what
    // makes the row NULL when no value is given.
    std::vector<unsigned char> row(8, 0);
    if (nullptr != value)
    {
        row[0] = 1;
        std::memcpy(row.data() + 4, value, sizeof(*value));
    }
    return row;
}

} // namespace

TEST(ETCellComparatorTest, OrdersValuesOfEachType)
{
    const float nanFloat = std::numeric_limits<float>::quiet_NaN();
    const double nanDouble = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(-1, CompareTyped<int32_t>(4, -5, 3));
    // INT64_MAX - (-1) overflows, so a comparator that subtracted could report the wrong sign
    // here.
    EXPECT_EQ(1, CompareTyped<int64_t>(-5, INT64_MAX, -1));
    EXPECT_EQ(0, CompareTyped<int16_t>(5, 7, 7));
    EXPECT_EQ(-1, CompareTyped<float>(7, 1.0f, nanFloat)); // NaN after every number
    EXPECT_EQ(1, CompareTyped<float>(7, nanFloat, -INFINITY));
    // With < and > alone NaN would tie with every number, and a sort needs an order in which ties
    // carry over: 1 = NaN = 2 would make 1 equal 2.
    EXPECT_EQ(0, CompareTyped<float>(7, nanFloat, nanFloat));
    EXPECT_EQ(-1, CompareTyped<double>(8, INFINITY, nanDouble));
    EXPECT_EQ(0, CompareTyped<double>(6, nanDouble, nanDouble));
    EXPECT_EQ(-1, CompareTyped<double>(8, -2.5, 1e300));
    // Signed interval order: -0 before +0, -5 before -3.
    Support::TDWSingleFieldInterval negativeZero;
    negativeZero.IsNegative = true; // a stored cell may hold one
    EXPECT_EQ(-1, CompareTyped(103, negativeZero, Support::TDWSingleFieldInterval(0, false)));
    EXPECT_EQ(-1, CompareTyped(103, Support::TDWSingleFieldInterval(5, true), Support::TDWSingleFieldInterval(3, true)));
    EXPECT_EQ(1, CompareTyped(103, Support::TDWSingleFieldInterval(5, false), Support::TDWSingleFieldInterval(3, false)));
    EXPECT_EQ(-1, CompareTyped(107, Support::TDWYearMonthInterval(1, 2, true), Support::TDWYearMonthInterval(0, 0, false)));
    // Value types' own orders.
    Support::TDWTimestamp early{};
    Support::TDWTimestamp late{};
    early.Year = 2020;
    late.Year = 2020;
    // Only the fraction differs, so the comparison must go on past an equal date and time.
    late.Fraction = 1;
    EXPECT_EQ(-1, CompareTyped(93, early, late));
    EXPECT_EQ(1, CompareTyped(11, late, early));
    const Support::TDWExactNumericType small(Support::orvel_wstring(u"-12.5"));
    const Support::TDWExactNumericType large(static_cast<int32_t>(3));
    EXPECT_EQ(-1, CompareTyped(3, small, large));
    EXPECT_EQ(0, CompareTyped(2, large, large));
    Support::TDWGuid first;
    Support::TDWGuid second;
    second.Data4[7] = 1;
    EXPECT_EQ(-1, CompareTyped(-11, first, second));
    // Unaligned cells.
    unsigned char bytes[20] = {};
    // Values of eight bytes at offsets 3 and 11 end at byte 19 of 20. A row keeps a fixed cell's
    // value 4 bytes after its flag, so a wide value cannot count on its natural alignment and must
    // be read in a way that allows for it.
    const int64_t value = 42;
    std::memcpy(bytes + 3, &value, sizeof(value));
    std::memcpy(bytes + 11, &value, sizeof(value));
    EXPECT_EQ(0, CompareBuiltIn(-5, bytes + 3, 0, bytes + 11, 0));
}

TEST(ETCellComparatorTest, BinaryAndCharacterCells)
{
    // When one value is the start of the other, the shorter goes first.
    EXPECT_EQ(-1, CompareBuiltIn(-3, "ab", 2, "abc", 3));
    EXPECT_EQ(1, CompareBuiltIn(-2, "abc", 3, "ab", 2));
    // Bytes count as unsigned: as signed char 0x80 would be -128 and come before 0x7F.
    EXPECT_EQ(-1, CompareBuiltIn(-4, "\x7F", 1, "\x80", 1));
    EXPECT_EQ(0, CompareBuiltIn(-3, "", 0, "", 0));
    EXPECT_EQ(-1, CompareBuiltIn(12, "apple", 5, "banana", 6));
    EXPECT_EQ(0, CompareBuiltIn(1, "same", 4, "same", 4));
}

TEST(ETCellComparatorTest, TypesWithoutComparatorAreRefusedUnlessTheProviderHasOne)
{
    Support::AutoPtr<Support::SqlTypeMetadata> xml = Metadata(4);
    // Metadata of a supported type gets its code overwritten, so -152 is the one thing that can
    // cause the refusal.
    xml->m_sqlType = -152;
    // Caught by hand rather than with EXPECT_THROW, because the message key, state and parameter
    // count are checked too.
    try
    {
        MakeBuiltInCellComparator(*xml, DSI::GetDefaultCollation(), false);
        ADD_FAILURE();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ("InvalidSqlDataType", KeyOf(error));
        EXPECT_EQ(Support::DIAG_HY004, error.GetDiagState());
        EXPECT_EQ(1u, error.GetMessageParameters().size());
    }
    struct XmlFactory : ICellComparatorFactory
    {
        Support::AutoPtr<ICellComparator> CreateCellComparator(const Support::SqlTypeMetadata& metadata) override
        {
            return Support::AutoPtr<ICellComparator>((-152 == metadata.m_sqlType) ? new ETBinaryCellComparator()
                                                                                   : nullptr);
        }
    };
    struct XmlProvider : DSIExtCustomBehaviorProvider
    {
        void InitializeCellComparatorFactory() override
        {
            SetCellComparatorFactory(Support::AutoPtr<ICellComparatorFactory>(new XmlFactory()));
        }
    };
    XmlProvider provider;
    // This call gives the provider its factory, so it has to come before the provider is passed
    // on.
    provider.InitializeCellComparatorFactory();
    Support::AutoPtr<ICellComparator> comparator = MakeIndexCellComparator(*xml, DSI::GetDefaultCollation(), &provider);
    EXPECT_NE(nullptr, dynamic_cast<ETBinaryCellComparator*>(comparator.Get()));
    DSIExtCustomBehaviorProvider defaults;
    defaults.InitializeCellComparatorFactory();
    // The stock provider has no comparator for -152, and the request ends in the same kind of
    // refusal as without a provider; type 4 gets a comparator through the same provider.
    EXPECT_THROW(MakeIndexCellComparator(*xml, DSI::GetDefaultCollation(), &defaults), SESqlErrorException);
    Support::AutoPtr<Support::SqlTypeMetadata> integer = Metadata(4);
    EXPECT_FALSE(MakeIndexCellComparator(*integer, DSI::GetDefaultCollation(), &defaults).IsNull());
}

TEST(ETKeySetTest, NullCollationPlacesNulls)
{
    Support::AutoPtr<Support::SqlTypeMetadata> integer = Metadata(4);
    const int32_t five = 5;
    const std::vector<unsigned char> nullRow = IntRow(nullptr);
    const std::vector<unsigned char> valueRow = IntRow(&five);
    struct Case
    {
        uint32_t m_nullCollation;
        bool m_isAscending;
        bool m_isNullFirst;
    };
    // Code 0 treats NULL as the highest value and 1 as the lowest, so the direction moves it; 2
    // puts NULL first and 4 last whatever the direction.
    const Case cases[] = {{0, true, false}, {0, false, true}, {1, true, true}, {1, false, false},
                          {2, true, true},  {2, false, true}, {4, true, false}, {4, false, false}};
    for (const Case& test : cases)
    {
        ETKeySet keys({ETKeyColumnDefinition(0, integer.Get(), DSI::GetDefaultCollation(), test.m_isAscending)},
                      nullptr, test.m_nullCollation);
        EXPECT_EQ(test.m_isNullFirst, ETRowComparator::Compare(keys, nullRow.data(), valueRow.data()))
            << test.m_nullCollation << " " << test.m_isAscending;
        // The swapped pair must give the opposite answer, which shows that the two rows are not
        // taken as equal.
        EXPECT_EQ(!test.m_isNullFirst, ETRowComparator::Compare(keys, valueRow.data(), nullRow.data()))
            << test.m_nullCollation << " " << test.m_isAscending;
    }
    // The codes are no bit flags: 3 and 5, the sums of 1 with 2 and with 4, are refused.
    for (uint32_t bad : {3u, 5u, 0xFFFFFFFFu})
    {
        EXPECT_THROW(ETKeySet({ETKeyColumnDefinition(0, integer.Get(), DSI::GetDefaultCollation(), true)}, nullptr,
                              bad),
                     SEInvalidArgumentException);
    }
    EXPECT_THROW(ETKeySet({}, nullptr, 0), SEInvalidArgumentException);
    EXPECT_THROW(ETKeyColumnDefinition(0, nullptr, DSI::GetDefaultCollation(), true), SEInvalidArgumentException);
    EXPECT_THROW(ETKeySet(nullptr, 0), SEInvalidArgumentException);
}

TEST(ETKeySetTest, RowsCompareKeyByKey)
{
    Support::AutoPtr<Support::SqlTypeMetadata> integer = Metadata(4);
    Support::AutoPtr<Support::SqlTypeMetadata> text = Metadata(12);
    // Rows: INTEGER cell at 0 (8 bytes), VARCHAR cell at 8 (8 + 8 bytes).
    auto makeRow = [](const int32_t* number, const char* word) {
        std::vector<unsigned char> row = IntRow(number);
        // The INTEGER cell stays in place; the new zero bytes hold the text's flag at 8, its
        // length at 12 and its data from 16, so a word may have eight bytes at most.
        row.resize(24, 0);
        if (nullptr != word)
        {
            const int32_t length = static_cast<int32_t>(std::strlen(word));
            row[8] = 1;
            std::memcpy(row.data() + 12, &length, sizeof(length));
            std::memcpy(row.data() + 16, word, static_cast<size_t>(length));
        }
        return row;
    };
    const int32_t one = 1;
    const int32_t two = 2;
    ETKeySet keys({ETKeyColumnDefinition(0, integer.Get(), DSI::GetDefaultCollation(), true),
                   ETKeyColumnDefinition(8, text.Get(), DSI::GetDefaultCollation(), false)},
                  nullptr, 1);
    const std::vector<unsigned char> a = makeRow(&one, "b");
    const std::vector<unsigned char> b = makeRow(&one, "a");
    const std::vector<unsigned char> c = makeRow(&two, "z");
    const std::vector<unsigned char> d = makeRow(nullptr, "a");
    const std::vector<unsigned char> e = makeRow(nullptr, "a");
    const std::vector<unsigned char> f = makeRow(nullptr, nullptr);
    EXPECT_TRUE(ETRowComparator::Compare(keys, a.data(), b.data())); // second key descends
    // 1 before 2 settles it; the descending text key, which would put "z" first, is not reached.
    EXPECT_TRUE(ETRowComparator::Compare(keys, b.data(), c.data()));
    EXPECT_TRUE(ETRowComparator::Compare(keys, d.data(), a.data())); // NULLs low
    EXPECT_FALSE(ETRowComparator::Compare(keys, a.data(), a.data()));
    EXPECT_FALSE(ETRowComparator::Compare(keys, d.data(), e.data()));
    EXPECT_TRUE(ETRowComparator::Equal(keys, d.data(), e.data())); // two NULLs are equal
    EXPECT_FALSE(ETRowComparator::Equal(keys, e.data(), f.data())); // one NULL is not
    EXPECT_FALSE(ETRowComparator::Equal(keys, a.data(), b.data()));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
