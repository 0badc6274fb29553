/*
 * Sorts small in-memory results through the sorted result set and reads the rows back. MakeResult
 * wraps a vector of rows as a three-column source; the sorted set takes it over together with its
 * keys, each a column number and an ascending flag, and a number that chooses where NULL sorts.
 * FetchRows joins the chosen cells of a row with "|", so whole outputs can be compared as lists of
 * text. Besides the order, the tests cover ties over many rows, values longer than declared, and
 * calls that a forward-only result refuses.
 */
#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"

#include <gtest/gtest.h>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/DSI/DSITestSupport.h"
#include "tests/DSI/TestDataStore/TestResultRows.h"
#include "tests/DSI/TestDataStore/TestResultSet.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;
using Support::orvel_wstring;
using Rows = std::vector<std::string>;

namespace {

constexpr int16_t SQL_WVARCHAR = -9;
constexpr int16_t SQL_INTEGER = 4;

// One row of a catalog-like result: a name, a number and a remark; a null
// text or a negative number is NULL.
struct TestRow
{
    std::u16string m_name;
    int32_t m_number;
    std::u16string m_remarks;
    // Needed because an empty m_name is a real empty string, not NULL. Remarks have no such flag
    // and are never NULL.
    bool m_isNameNull = false;
};

// Names are WVARCHAR(20), remarks WVARCHAR(10): values may be longer than
// declared, as a data store's catalog values may be.
AutoPtr<DSI::IResult> MakeResult(std::vector<TestRow> rows)
{
    // The lambda keeps its own copy of the rows, so the source can be read long after MakeResult
    // and its argument are gone.
    return AutoPtr<DSI::IResult>(new DSI::Test::TestResultSet(
        {{orvel_wstring(u"name"), SQL_WVARCHAR, 20, true},
         {orvel_wstring(u"number"), SQL_INTEGER, 0, true},
         {orvel_wstring(u"remarks"), SQL_WVARCHAR, 10, true}},
        static_cast<int64_t>(rows.size()),
        [rows](int64_t row, uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) {
            const TestRow& cells = rows[static_cast<size_t>(row)];
            if (1 == column)
            {
                if (cells.m_number < 0)
                {
                    data->SetNull(true);
                    return false;
                }
                return DSI::DSIMetadataCellValue::WriteInteger(cells.m_number, data);
            }
            if ((0 == column) && cells.m_isNameNull)
            {
                data->SetNull(true);
                return false;
            }
            // Offset and maximum size are passed on, so a long text can be handed out in pieces.
            return DSI::DSITypeUtilities::OutputWStringData(
                orvel_wstring((0 == column) ? cells.m_name : cells.m_remarks), data, offset, maxSize);
        }));
}

TestRow NullName(int32_t number)
{
    // The empty name is a filler that is not read: the cell writer tests the flag before it turns
    // to the text.
    TestRow row{u"", number, u""};
    row.m_isNameNull = true;
    return row;
}

} // namespace

TEST(DSIExtSortedResultSetTest, SortsByItsKeysWithNullsWhereTheCollationPutsThem)
{
    const std::vector<TestRow> rows = {{u"b", 2, u""}, {u"a", 10, u""}, NullName(1),
                                       {u"b", -1, u""}, {u"a", 9, u""},  {u"B", 3, u""}};
    // SQL_NC_LOW: NULL is the smallest value.
    DSIExtSortedResultSet byName(MakeResult(rows), {{0, true}, {1, true}}, 1);
    // The count is available before the first Move.
    EXPECT_EQ(6, byName.GetRowCount());
    // Capital B comes before a because the order follows character codes, 66 against 97. The
    // second key breaks ties: 9 before 10 shows that numbers are compared as numbers, since as
    // text "10" would come first, and the NULL number precedes 2.
    EXPECT_EQ((Rows{"NULL|1", "B|3", "a|9", "a|10", "b|NULL", "b|2"}), DSI::Test::FetchRows(byName, {0, 1}));
    EXPECT_FALSE(byName.Move(DSI::DIRECTION_NEXT, 0));

    // Where each NULL collation puts the NULL of a key in each direction.
    struct Case
    {
        uint32_t m_nullCollation;
        bool m_isAscending;
        Rows m_expected;
    };
    // Under 0 and 1 NULL changes ends with the direction, so descending is the exact reverse of
    // ascending. Under 2 and 4 it stays put, first for 2 and last for 4, whichever way the numbers
    // run.
    const Case cases[] = {
        {0, true, {"1", "2", "3", "NULL"}},  {0, false, {"NULL", "3", "2", "1"}},
        {1, true, {"NULL", "1", "2", "3"}},  {1, false, {"3", "2", "1", "NULL"}},
        {2, true, {"NULL", "1", "2", "3"}},  {2, false, {"NULL", "3", "2", "1"}},
        {4, true, {"1", "2", "3", "NULL"}},  {4, false, {"3", "2", "1", "NULL"}},
    };
    const std::vector<TestRow> numbers = {{u"x", 2, u""}, {u"x", -1, u""}, {u"x", 3, u""}, {u"x", 1, u""}};
    for (const Case& c : cases)
    {
        DSIExtSortedResultSet sorted(MakeResult(numbers), {{1, c.m_isAscending}}, c.m_nullCollation);
        EXPECT_EQ(c.m_expected, DSI::Test::FetchRows(sorted, {1}))
            << "collation " << c.m_nullCollation << (c.m_isAscending ? " ascending" : " descending");
    }
    // 3 is 1 and 2 combined, 5 is 1 and 4: the collation is a single choice among four values, not
    // a set of bits to be joined.
    for (uint32_t collation : {3u, 5u, 0xFFFFFFFFu})
    {
        EXPECT_THROW(DSIExtSortedResultSet(MakeResult(numbers), {{1, true}}, collation), SEInvalidArgumentException)
            << collation;
    }
}

TEST(DSIExtSortedResultSetTest, RowsWithEqualKeysKeepTheirOrderAcrossSpilledRuns)
{
    // Enough rows for many 1 MiB blocks, so that runs are merged; the
    // remark keeps each row's place in the input.
    constexpr int32_t ROW_COUNT = 40000;
    std::vector<TestRow> rows;
    for (int32_t row = 0; row < ROW_COUNT; ++row)
    {
        const std::string place = std::to_string(row);
        // The largest product, 39999 * 7919 = 316752081, fits in int32_t. Since 7919 leaves 4 when
        // divided by 5, the numbers cycle through 0, 4, 3, 2, 1, and each value occurs 8000 times,
        // spread evenly over the input.
        rows.push_back({(0 == row % 3) ? u"k0" : ((1 == row % 3) ? u"k1" : u"k2"), (row * 7919) % 5,
                        std::u16string(place.begin(), place.end())});
    }
    // The number is the only key and runs downwards, while places must still rise among equal
    // numbers; a sort that reversed ties along with the direction would fail here. The names take
    // no part.
    DSIExtSortedResultSet sorted(MakeResult(rows), {{1, false}}, 1);
    ASSERT_EQ(ROW_COUNT, sorted.GetRowCount());
    const Rows fetched = DSI::Test::FetchRows(sorted, {1, 2});
    ASSERT_EQ(static_cast<size_t>(ROW_COUNT), fetched.size());
    // One above the largest possible remainder, 4, so the first row opens a new group and its
    // place is not compared with anything.
    int32_t previousNumber = 5;
    int32_t previousPlace = -1;
    for (const std::string& row : fetched)
    {
        const size_t bar = row.find('|');
        const int32_t number = std::stoi(row.substr(0, bar));
        const int32_t place = std::stoi(row.substr(bar + 1));
        ASSERT_LE(number, previousNumber) << row;
        // Places are compared only within a group. At a change of number they may fall, as from
        // 39996, the last row holding 4, to 2, the first holding 3.
        if (number == previousNumber)
        {
            ASSERT_GT(place, previousPlace) << row;
        }
        previousNumber = number;
        previousPlace = place;
    }
}

TEST(DSIExtSortedResultSetTest, KeepsValuesLongerThanTheirDeclaredLengthWhole)
{
    // Remarks of 1,000 characters (two bytes each in UTF-8) in a column
    // declared 10 long, and key values that agree on their first 300
    // characters.
    const std::u16string remark(1000, u'\u00E9');
    const std::u16string prefix(300, u'n');
    const std::vector<TestRow> rows = {{prefix + u"c", 1, remark + u"1"},
                                       {prefix + u"a", 2, u"short"},
                                       {u"m", 3, remark + u"3"},
                                       {prefix + u"b", 4, u""}};
    // The three long names first differ at character 301, far past the declared 20. A comparison
    // that stopped earlier would see ties and leave them in input order c, a, b.
    DSIExtSortedResultSet sorted(MakeResult(rows), {{0, true}}, 1);
    const Rows fetched = DSI::Test::FetchRows(sorted, {0, 1, 2});
    const std::string prefixText = orvel_wstring(prefix).ToUtf8String();
    // Each character takes two bytes in UTF-8, so this is 2000 bytes long. The digit appended to a
    // remark shows that its end has survived too.
    const std::string remarkText = orvel_wstring(remark).ToUtf8String();
    EXPECT_EQ((Rows{"m|3|" + remarkText + "3", prefixText + "a|2|short", prefixText + "b|4|",
                    prefixText + "c|1|" + remarkText + "1"}),
              fetched);
}

TEST(DSIExtSortedResultSetTest, RefusesWhatAForwardOnlyResultCannotDo)
{
    DSIExtSortedResultSet empty(MakeResult({}), {{0, true}}, 1);
    EXPECT_EQ(0, empty.GetRowCount());
    // The three columns of the source; the hidden row number is not counted.
    EXPECT_EQ(3, empty.GetSelectColumns()->GetColumnCount());
    EXPECT_THROW(empty.Move(1, 0), DSI::DSIException);
    DSI::Test::Holder holder(4);
    // No row yet; then the hidden row number past the result's columns.
    EXPECT_THROW(empty.RetrieveData(0, holder.m_data.Get(), 0, -1), DSI::DSIException);
    // The exception type differs from the one above: a column out of range is reported as such
    // even though there is no current row either.
    EXPECT_THROW(empty.RetrieveData(3, holder.m_data.Get(), 0, -1), DSI::BadColumnException);
    EXPECT_FALSE(empty.Move(DSI::DIRECTION_NEXT, 0));
    // Moving again past the end keeps answering false and does not throw.
    EXPECT_FALSE(empty.Move(DSI::DIRECTION_NEXT, 0));
    EXPECT_THROW(empty.SetCursorType(1), DSI::DSIException);
    EXPECT_THROW(DSIExtSortedResultSet(AutoPtr<DSI::IResult>(), {}, 1), SEInvalidArgumentException);
    // Valid key columns run from 0 to 2. Column 3 is refused in the constructor, even though there
    // are no rows to sort.
    EXPECT_THROW(DSIExtSortedResultSet(MakeResult({}), {{3, true}}, 1), SEInvalidArgumentException);

    DSIExtSortedResultSet closed(MakeResult({{u"a", 1, u""}, {u"b", 2, u""}}), {{0, true}}, 1);
    closed.CloseCursor();
    // Two rows were still unread, so this false comes from closing the cursor and not from a lack
    // of data.
    EXPECT_FALSE(closed.Move(DSI::DIRECTION_NEXT, 0));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
