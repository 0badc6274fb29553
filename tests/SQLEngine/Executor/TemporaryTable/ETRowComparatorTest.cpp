/*
 * Checks that the shortcuts of ETRowComparator, comparing cells in place and by prefixes of a rank
 * and a value, order rows as a cell comparator called directly would. The first three tests build
 * key sets of one column, confirm which ETKeyValueKind was chosen, and hand them with a reference
 * comparator to ExpectAgreement, which lays the values out as rows, adds a NULL row and tries
 * every ordered pair. They cover the built-in types, text whose trailing blanks count, and custom
 * comparators that must be called. The last test has two key columns and takes the plain row
 * comparison as its reference.
 */
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIDefaultComparator.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "SQLEngine/Executor/TemporaryTable/ETCharCellComparator.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

Support::AutoPtr<Support::SqlTypeMetadata> Metadata(int16_t sqlType, bool isUnsigned = false)
{
    // The unsigned flag changes the kind a key gets: type 4 is SIGNED without it and UNSIGNED with
    // it.
    return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0);
}

template <typename Value> std::string Bytes(Value value)
{
    // The length is explicit, so zero bytes inside a value are kept. The bytes are in the
    // machine's own order, as a cell in a row has them.
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

std::string Exact(const std::string& text)
{
    Support::TDWExactNumericType value;
    value.Parse(text.data(), text.size(), true);
    return Bytes(value);
}

// A row of one key cell at offset 0 holding the value bytes (fixed cell:
// flag, value at 4; variable cell: flag, length at 4, data at 8), or NULL.
std::vector<unsigned char> Row(const std::string* value, bool isVariable)
{
    // The 48 bytes have to hold the longest test value plus its header of 4 or 8 bytes; a longer
    // value needs a wider row. With no value the flag stays 0 and the row is NULL.
    std::vector<unsigned char> row(48, 0);
    if (nullptr != value)
    {
        row[0] = 1;
        const int32_t length = static_cast<int32_t>(value->size());
        if (isVariable)
        {
            // A fixed cell gets no length: its size follows from the type.
            std::memcpy(row.data() + 4, &length, sizeof(length));
        }
        std::memcpy(row.data() + (isVariable ? 8 : 4), value->data(), value->size());
    }
    return row;
}

int32_t Sign(int32_t order)
{
    // Reduced to -1, 0 or 1 so that the result can be negated for a descending key; the negative
    // of INT32_MIN would overflow.
    return (order < 0) ? -1 : ((order > 0) ? 1 : 0);
}

bool PrefixBefore(const ETRowComparator::Prefix& left, const ETRowComparator::Prefix& right)
{
    // Values are compared only within one rank, so a value means nothing against one of another
    // rank.
    return (left.m_rank != right.m_rank) ? (left.m_rank < right.m_rank) : (left.m_value < right.m_value);
}

bool PrefixEqual(const ETRowComparator::Prefix& left, const ETRowComparator::Prefix& right)
{
    return (left.m_rank == right.m_rank) && (left.m_value == right.m_value);
}

// Every pair of the values (and NULL) compared by the key set's rows, by
// their prefixes and by the built-in comparator called as a reference.
void ExpectAgreement(const ETKeySet& keys, ICellComparator& reference, const std::vector<std::string>& values,
                     bool isVariable, const std::string& label)
{
    // The expected order is worked out from the first column alone, so the key set must have
    // exactly one.
    const ETKeyColumn& key = keys.GetKeyColumns().front();
    std::vector<std::vector<unsigned char>> rows;
    for (const std::string& value : values)
    {
        rows.push_back(Row(&value, isVariable));
    }
    // The NULL row goes last, so index values.size() stands for it below, where values itself has
    // no entry.
    rows.push_back(Row(nullptr, isVariable));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        for (size_t j = 0; j < rows.size(); ++j)
        {
            int32_t expected = 0;
            const bool leftIsNull = (i == values.size());
            const bool rightIsNull = (j == values.size());
            if (leftIsNull || rightIsNull)
            {
                // m_isNullsFirst already takes the key's direction into account, so no sign is
                // turned here. With NULLs first, NULL on the left gives true == true and -1; NULL
                // on the right gives false == true and 1.
                expected = (leftIsNull == rightIsNull) ? 0 : ((leftIsNull == key.m_isNullsFirst) ? -1 : 1);
            }
            else
            {
                expected = Sign(reference.Compare(values[i].data(), static_cast<int32_t>(values[i].size()),
                                                  values[j].data(), static_cast<int32_t>(values[j].size())));
                // Descending swaps the order of values but leaves ties: 0 stays 0.
                expected = key.m_isAscending ? expected : -expected;
            }
            const unsigned char* left = rows[i].data();
            const unsigned char* right = rows[j].data();
            const ETRowComparator::Prefix leftPrefix = ETRowComparator::MakePrefix(keys, left);
            const ETRowComparator::Prefix rightPrefix = ETRowComparator::MakePrefix(keys, right);
            const std::string pair = label + " rows " + std::to_string(i) + ", " + std::to_string(j);
            EXPECT_EQ(expected < 0, ETRowComparator::Compare(keys, left, right)) << pair;
            EXPECT_EQ(expected == 0, ETRowComparator::Equal(keys, left, right)) << pair;
            // This overload gets the rows besides the prefixes, because prefixes may tie where the
            // rows differ.
            EXPECT_EQ(expected < 0, ETRowComparator::Compare(keys, leftPrefix, left, rightPrefix, right)) << pair;
            // Prefixes never contradict the order, and exact ones decide it.
            if (expected < 0)
            {
                // A tie of prefixes is allowed; only a prefix order against the row order is an
                // error. The case of expected > 0 is covered when the loops reach the same pair
                // the other way round.
                EXPECT_FALSE(PrefixBefore(rightPrefix, leftPrefix)) << pair;
            }
            if (keys.IsPrefixExact())
            {
                // Equal prefixes must then mean equal keys and the reverse; with the check above
                // this leaves the prefixes to settle each pair alone.
                EXPECT_EQ(expected == 0, PrefixEqual(leftPrefix, rightPrefix)) << pair;
            }
        }
    }
}

// One SQL type, the kind its key must get, and sample values. Their order in the list carries no
// meaning, since the reference comparator says what goes first.
struct TypeCase
{
    int16_t m_sqlType;
    bool m_isUnsigned;
    ETKeyValueKind m_kind;
    std::vector<std::string> m_values;
};

} // namespace

TEST(ETRowComparatorTest, InPlaceOrdersAndPrefixesAgreeWithTheComparators)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nanFloat = std::numeric_limits<float>::quiet_NaN();
    // The smallest double above zero: an order that lost it would tie it with both zeros.
    const double denormal = std::numeric_limits<double>::denorm_min();
    const double infinity = std::numeric_limits<double>::infinity();
    const float infinityFloat = std::numeric_limits<float>::infinity();
    // Integers are taken at the ends of their range and around the sign: an unsigned 0x80000000
    // read as signed would go before 0. INT64_MAX - 1 and INT64_MAX would expose a detour through
    // double, which rounds both to the same number. In the text, "a\x01" tells trimming of blanks
    // from padding with them, because 0x01 is below a blank.
    const TypeCase cases[] = {
        {-6, false, ETKeyValueKind::SIGNED, {Bytes<int8_t>(-128), Bytes<int8_t>(-1), Bytes<int8_t>(0), Bytes<int8_t>(127)}},
        {-6, true, ETKeyValueKind::UNSIGNED, {Bytes<uint8_t>(0), Bytes<uint8_t>(127), Bytes<uint8_t>(128), Bytes<uint8_t>(255)}},
        {-7, false, ETKeyValueKind::UNSIGNED, {Bytes<uint8_t>(0), Bytes<uint8_t>(1)}},
        {5, false, ETKeyValueKind::SIGNED, {Bytes<int16_t>(-32768), Bytes<int16_t>(-1), Bytes<int16_t>(300)}},
        {4, false, ETKeyValueKind::SIGNED,
         {Bytes<int32_t>(INT32_MIN), Bytes<int32_t>(-1), Bytes<int32_t>(0), Bytes<int32_t>(1), Bytes<int32_t>(INT32_MAX)}},
        {4, true, ETKeyValueKind::UNSIGNED, {Bytes<uint32_t>(0), Bytes<uint32_t>(0x80000000u), Bytes<uint32_t>(UINT32_MAX)}},
        {-5, false, ETKeyValueKind::SIGNED,
         {Bytes<int64_t>(INT64_MIN), Bytes<int64_t>(INT64_MIN + 1), Bytes<int64_t>(-1), Bytes<int64_t>(0),
          Bytes<int64_t>(1), Bytes<int64_t>(INT64_MAX - 1), Bytes<int64_t>(INT64_MAX)}},
        {-5, true, ETKeyValueKind::UNSIGNED,
         {Bytes<uint64_t>(0), Bytes<uint64_t>(1), Bytes<uint64_t>(1ull << 63), Bytes<uint64_t>(UINT64_MAX)}},
        // Both zeros are equal; every NaN equals every NaN and follows infinity.
        {8, false, ETKeyValueKind::FLOATING,
         {Bytes(-infinity), Bytes(-1.5), Bytes(-denormal), Bytes(-0.0), Bytes(0.0), Bytes(denormal), Bytes(1.5),
          Bytes(1.5000000000000002), Bytes(infinity), Bytes(nan), Bytes(-nan)}},
        {6, false, ETKeyValueKind::FLOATING, {Bytes(-2.0), Bytes(-0.0), Bytes(0.0), Bytes(nan)}},
        {7, false, ETKeyValueKind::FLOATING,
         {Bytes(-infinityFloat), Bytes(-0.0f), Bytes(0.0f), Bytes(1e-45f), Bytes(3.5f), Bytes(infinityFloat), Bytes(nanFloat), Bytes(-nanFloat)}},
        // Trailing blanks and tabs do not count; texts that agree on their
        // first eight bytes are told apart by the rest.
        {12, false, ETKeyValueKind::BYTE_TEXT,
         {"", " ", "\t", "a", "a ", "a\t \t", "a\x01", "a\x01 ", "ab", "abcdefg", "abcdefg ", "abcdefgh",
          "abcdefgh  ", "abcdefgh\x01", "abcdefghi", "abcdefghi\t", "abcdefgH", "abcdefg\xff", " a", "\x80x", "\xff"}},
        {1, false, ETKeyValueKind::BYTE_TEXT, {"x", "x  ", "x y", "xy"}},
        {-1, false, ETKeyValueKind::BYTE_TEXT, {"long", "long ", "longer"}},
        // Bytes keep every byte, blanks and zeros included.
        {-3, false, ETKeyValueKind::BYTES,
         {std::string(), std::string(1, '\0'), std::string(2, '\0'), "a", "a ", "abcdefgh", std::string("abcdefgh\0", 9),
          "abcdefghi", "\xff"}},
        {-2, false, ETKeyValueKind::BYTES, {"b", "b "}},
        // Exact numerics by value (0.50 equals 0.5, zero at any scale is one
        // value): both signs, values alike in their first 16 digits, at
        // the ends of 64 and 128 bits, longer ones, and orders of magnitude
        // beyond those the prefix tells apart.
        {3, false, ETKeyValueKind::EXACT,
         {Exact("-1E300"), Exact("-9E254"), Exact("-1E254"), Exact("-123456789012345678901234567890123456789012"),
          Exact("-123456789012345678901234567890123456789011"), Exact("-340282366920938463463374607431768211456"),
          Exact("-340282366920938463463374607431768211455"), Exact("-18446744073709551616"),
          Exact("-18446744073709551615"), Exact("-1.50"), Exact("-1.5"), Exact("-1.0000000000000001"),
          Exact("-1"), Exact("-1E-254"), Exact("-1E-255"), Exact("-1E-300"), Exact("0"), Exact("0.000"),
          Exact("-0.00"), Exact("1E-300"), Exact("2E-300"), Exact("1E-255"), Exact("1E-254"),
          Exact("0.333333333333333333"), Exact("0.3333333333333333"), Exact("0.33333333333333334"),
          Exact("0.5"), Exact("0.50"), Exact("1"), Exact("1.0000000000000001"), Exact("1.00000000000000011"),
          Exact("1.0000000000000002"), Exact("3.5"), Exact("35E-1"), Exact("18"), Exact("18.428571428571428571"), Exact("9999999999999999.5"),
          Exact("10000000000000000"), Exact("9999999999999999999"), Exact("10000000000000000000"),
          Exact("12345678901234567890"), Exact("18446744073709551615"), Exact("18446744073709551616"),
          Exact("18446744073709551617"), Exact("340282366920938463463374607431768211455"),
          Exact("340282366920938463463374607431768211456"), Exact("340282366920938463463374607431768211457"),
          Exact("123456789012345678901234567890123456789011"), Exact("123456789012345678901234567890123456789012"),
          Exact("1234567890123456789012345678901234567890120E-1"), Exact("1E253"), Exact("1E254"),
          Exact("9E254"), Exact("1E300"), Exact("2E300")}},
    };
    for (const TypeCase& test : cases)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> metadata = Metadata(test.m_sqlType, test.m_isUnsigned);
        // Text and binary cells carry a length; this picks the row layout and, below, whether a
        // prefix may be exact.
        const bool isVariable = metadata->m_isCharacter || metadata->m_isBinary;
        // The reference is called directly and takes no part in the key set's choice of an
        // in-place order.
        Support::AutoPtr<ICellComparator> reference =
            MakeBuiltInCellComparator(*metadata, DSI::GetDefaultCollation(), false);
        // Collation 1 puts NULL first when ascending and last when descending, 4 puts it last both
        // ways, so NULLs are seen both turning with the direction and ignoring it.
        for (uint32_t nullCollation : {1u, 4u})
        {
            for (bool isAscending : {true, false})
            {
                ETKeySet keys({ETKeyColumnDefinition(0, metadata.Get(), DSI::GetDefaultCollation(), isAscending)},
                              nullptr, nullCollation);
                const std::string label = "type " + std::to_string(test.m_sqlType) +
                                          (test.m_isUnsigned ? " unsigned" : "") + (isAscending ? " ASC" : " DESC") +
                                          " nulls " + std::to_string(nullCollation);
                // If a key fell back to CALL_COMPARATOR, the agreement below would compare the
                // comparator with itself; this keeps the in-place path under test.
                EXPECT_EQ(test.m_kind, keys.GetKeyColumns().front().m_kind) << label;
                // A prefix cannot hold all of a text, a byte string or an exact number: "abcdefgh"
                // and "abcdefghi" begin with the same eight bytes, so their rows must be read.
                EXPECT_EQ(!isVariable && (ETKeyValueKind::EXACT != test.m_kind), keys.IsPrefixExact()) << label;
                ExpectAgreement(keys, *reference, test.m_values, isVariable, label);
            }
        }
    }
}

TEST(ETRowComparatorTest, TextWhoseTrailingBlanksCountKeepsThem)
{
    // A collation of the default order whose trailing blanks count, as the
    // data store's text has: 'a' and 'a ' are two keys in place too.
    struct PadSignificantCollation : DSI::DSIDefaultCollation
    {
        Support::AutoPtr<DSI::ICollationComparator> CreateComparator(int32_t encoding) override
        {
            // The true asks for significant trailing blanks; the encoding is passed through
            // unchanged.
            return Support::AutoPtr<DSI::ICollationComparator>(new DSI::DSIDefaultComparator(encoding, true));
        }
    };
    // One collation object serves the references and all the key sets of this test.
    Support::SharedPtr<DSI::ICollation> collation(new PadSignificantCollation());
    for (int16_t sqlType : {12, 1})
    {
        Support::AutoPtr<Support::SqlTypeMetadata> metadata = Metadata(sqlType);
        Support::AutoPtr<ICellComparator> reference = MakeBuiltInCellComparator(*metadata, collation, false);
        for (bool isAscending : {true, false})
        {
            ETKeySet keys({ETKeyColumnDefinition(0, metadata.Get(), collation, isAscending)}, nullptr, 1);
            // Once blanks count, the order of text is that of its raw bytes, so the key takes the
            // kind used for binary cells.
            EXPECT_EQ(ETKeyValueKind::BYTES, keys.GetKeyColumns().front().m_kind) << sqlType;
            ExpectAgreement(
                keys, *reference,
                {"", " ", "\t", "a", "a ", "a\t", "a  ", "ab", "abcdefgh", "abcdefgh ", "abcdefghi", "\xff"},
                true, "pad-significant type " + std::to_string(sqlType));
        }
    }
}

TEST(ETRowComparatorTest, ComparatorsOtherThanTheBuiltInOnesAreCalled)
{
    // A comparator derived from a built-in one may order otherwise: only the
    // built-in types themselves are compared in place.
    struct Reversed : ETCellComparatorT<int32_t>
    {
        int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) override
        {
            return -ETCellComparatorT<int32_t>::Compare(left, leftLength, right, rightLength);
        }
    };
    struct ReversingFactory : ICellComparatorFactory
    {
        Support::AutoPtr<ICellComparator> CreateCellComparator(const Support::SqlTypeMetadata& metadata) override
        {
            return Support::AutoPtr<ICellComparator>((4 == metadata.m_sqlType) ? new Reversed() : nullptr);
        }
    };
    struct Provider : DSIExtCustomBehaviorProvider
    {
        void InitializeCellComparatorFactory() override
        {
            SetCellComparatorFactory(Support::AutoPtr<ICellComparatorFactory>(new ReversingFactory()));
        }
    };
    Provider provider;
    // The factory has to be there before the key set is built, which gets its comparator through
    // the provider.
    provider.InitializeCellComparatorFactory();
    Support::AutoPtr<Support::SqlTypeMetadata> integer = Metadata(4);
    ETKeySet keys({ETKeyColumnDefinition(0, integer.Get(), DSI::GetDefaultCollation(), true)}, &provider, 1);
    // Reversed derives from the built-in INTEGER comparator, so a test for the base class would
    // accept it; compared in place, -3 would precede 8, where Reversed puts 8 first.
    EXPECT_EQ(ETKeyValueKind::CALL_COMPARATOR, keys.GetKeyColumns().front().m_kind);
    EXPECT_FALSE(keys.IsPrefixExact());
    Reversed reference;
    ExpectAgreement(keys, reference, {Bytes<int32_t>(-3), Bytes<int32_t>(0), Bytes<int32_t>(8)}, false, "reversed");

    // A collation of the default's id whose comparer folds case.
    struct FoldingComparer : DSI::ICollationComparator
    {
        int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) override
        {
            const auto fold = [](const void* data, int32_t length) {
                std::string text(static_cast<const char*>(data), static_cast<size_t>(length));
                for (char& c : text)
                {
                    // std::tolower is undefined for negative values other than EOF, so a char goes
                    // through unsigned char first.
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                return text;
            };
            // std::string compares bytes as unsigned and keeps blanks, so "C " follows "c" here.
            return fold(left, leftLength).compare(fold(right, rightLength));
        }
    };
    struct FoldingCollation : DSI::DSIDefaultCollation
    {
        Support::AutoPtr<DSI::ICollationComparator> CreateComparator(int32_t) override
        {
            return Support::AutoPtr<DSI::ICollationComparator>(new FoldingComparer());
        }
    };
    Support::AutoPtr<Support::SqlTypeMetadata> text = Metadata(12);
    ETKeySet folded({ETKeyColumnDefinition(0, text.Get(), Support::SharedPtr<DSI::ICollation>(new FoldingCollation()),
                                           true)},
                    nullptr, 1);
    // Going by the collation's id alone would choose an in-place order; what counts is the
    // comparer that the collation creates.
    EXPECT_EQ(ETKeyValueKind::CALL_COMPARATOR, folded.GetKeyColumns().front().m_kind);
    ETCharCellComparator foldingReference(Support::AutoPtr<DSI::ICollationComparator>(new FoldingComparer()));
    // As bytes "B" (0x42) precedes "a" (0x61); folded it equals "b" and follows "a", so an
    // in-place order would fail here.
    ExpectAgreement(folded, foldingReference, {"a", "B", "b", "c", "C "}, true, "folded");
}

TEST(ETRowComparatorTest, LaterKeysDecideWherePrefixesTie)
{
    // (BIGINT ASC, VARCHAR DESC) with NULLs by each collation: the prefix
    // covers the first key only, and is not exact with two keys.
    Support::AutoPtr<Support::SqlTypeMetadata> bigint = Metadata(-5);
    Support::AutoPtr<Support::SqlTypeMetadata> text = Metadata(12);
    auto makeRow = [](const int64_t* number, const char* word) {
        // BIGINT cell: flag at 0, value at 4 to 11. VARCHAR cell: flag at 16, length at 20, data
        // from 24, which leaves eight bytes for the word.
        std::vector<unsigned char> row(32, 0);
        if (nullptr != number)
        {
            row[0] = 1;
            std::memcpy(row.data() + 4, number, sizeof(*number));
        }
        if (nullptr != word)
        {
            const int32_t length = static_cast<int32_t>(std::strlen(word));
            row[16] = 1;
            std::memcpy(row.data() + 20, &length, sizeof(length));
            std::memcpy(row.data() + 24, word, static_cast<size_t>(length));
        }
        return row;
    };
    const int64_t one = 1;
    const int64_t two = 2;
    // Four rows tie on 1 and two on NULL, so the prefixes of the first key leave those pairs to
    // the text.
    const std::vector<std::vector<unsigned char>> rows = {
        makeRow(&one, "b"), makeRow(&one, "b "), makeRow(&one, "a"), makeRow(&one, nullptr),
        makeRow(&two, "z"), makeRow(nullptr, "c"), makeRow(nullptr, nullptr)};
    for (uint32_t nullCollation : {0u, 1u, 2u, 4u})
    {
        ETKeySet keys({ETKeyColumnDefinition(0, bigint.Get(), DSI::GetDefaultCollation(), true),
                       ETKeyColumnDefinition(16, text.Get(), DSI::GetDefaultCollation(), false)},
                      nullptr, nullCollation);
        EXPECT_FALSE(keys.IsPrefixExact());
        for (const std::vector<unsigned char>& left : rows)
        {
            for (const std::vector<unsigned char>& right : rows)
            {
                // The comparison without prefixes serves as the reference; with prefixes a tie on
                // the first key must go on to the second rather than end as equal.
                EXPECT_EQ(ETRowComparator::Compare(keys, left.data(), right.data()),
                          ETRowComparator::Compare(keys, ETRowComparator::MakePrefix(keys, left.data()), left.data(),
                                                   ETRowComparator::MakePrefix(keys, right.data()), right.data()))
                    << nullCollation;
            }
        }
        // "b" and "b " are one key; both sort before "a" (descending).
        EXPECT_TRUE(ETRowComparator::Equal(keys, rows[0].data(), rows[1].data()));
        // Descending text puts "b " ahead of "a" under each null collation, as neither cell is
        // NULL.
        EXPECT_TRUE(ETRowComparator::Compare(keys, rows[1].data(), rows[2].data()));
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
