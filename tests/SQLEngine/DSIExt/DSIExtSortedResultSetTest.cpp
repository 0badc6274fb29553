#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"

#include <gtest/gtest.h>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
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

// Rows of (text, integer); an empty text or a negative number is NULL.
AutoPtr<DSI::IResult> MakeResult(std::vector<std::pair<const char16_t*, int32_t>> rows)
{
    return AutoPtr<DSI::IResult>(new DSI::Test::TestResultSet(
        {{orvel_wstring(u"name"), 12, 20, true}, {orvel_wstring(u"number"), 4, 0, true}},
        static_cast<int64_t>(rows.size()),
        [rows](int64_t row, uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) {
            const auto& cells = rows[static_cast<size_t>(row)];
            if (0 == column)
            {
                return DSI::DSITypeUtilities::OutputWStringData(
                    (nullptr == cells.first) ? orvel_wstring() : orvel_wstring(cells.first), data, offset,
                    maxSize);
            }
            if (cells.second < 0)
            {
                data->SetNull(true);
                return false;
            }
            return DSI::DSIMetadataCellValue::WriteInteger(cells.second, data);
        }));
}

} // namespace

TEST(DSIExtSortedResultSetTest, SortsByItsKeysWithNullsWhereTheCollationPutsThem)
{
    const std::vector<std::pair<const char16_t*, int32_t>> rows = {{u"b", 2},  {u"a", 10}, {nullptr, 1},
                                                                   {u"b", -1}, {u"a", 9},  {u"B", 3}};
    DSIExtSortedResultSet byName(MakeResult(rows), {{0, true}, {1, true}}, 1);
    EXPECT_EQ(6, byName.GetRowCount());
    EXPECT_EQ((Rows{"NULL|1", "B|3", "a|9", "a|10", "b|NULL", "b|2"}), DSI::Test::FetchRows(byName, {0, 1}));
    EXPECT_FALSE(byName.Move(DSI::DIRECTION_NEXT, 0));

    // NULL last (SQL_NC_HIGH) and a descending key.
    DSIExtSortedResultSet byNumber(MakeResult(rows), {{1, false}}, 0);
    EXPECT_EQ((Rows{"a|10", "a|9", "B|3", "b|2", "NULL|1", "b|NULL"}),
              DSI::Test::FetchRows(byNumber, {0, 1}));
}

TEST(DSIExtSortedResultSetTest, RefusesWhatAForwardOnlyResultCannotDo)
{
    DSIExtSortedResultSet empty(MakeResult({}), {{0, true}}, 1);
    EXPECT_EQ(0, empty.GetRowCount());
    EXPECT_EQ(2, empty.GetSelectColumns()->GetColumnCount());
    EXPECT_THROW(empty.Move(1, 0), DSI::DSIException);
    EXPECT_FALSE(empty.Move(DSI::DIRECTION_NEXT, 0));
    DSI::Test::Holder holder(4);
    EXPECT_THROW(empty.RetrieveData(0, holder.m_data.Get(), 0, -1), DSI::BadColumnException);
    EXPECT_THROW(empty.SetCursorType(1), DSI::DSIException);
    EXPECT_THROW(DSIExtSortedResultSet(AutoPtr<DSI::IResult>(), {}, 1), SEInvalidArgumentException);
    EXPECT_THROW(DSIExtSortedResultSet(MakeResult({}), {{2, true}}, 1), SEInvalidArgumentException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
