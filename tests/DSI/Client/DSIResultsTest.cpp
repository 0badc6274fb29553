/*
 * Tests the results a statement can deliver: a forward-only row set, a bare row count, a sequence
 * of several results, and a metadata source without rows. CountingResultSet fills in the hooks
 * that DSISimpleResultSet calls, so the tests observe how the base class keeps the row position
 * and the data-needed flags. CatchDSI captures refusals for comparison by message key. After the
 * refused calls the tests read the row position or the count again, to show that nothing moved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../DSITestSupport.h"
#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/DSIException.h"

using namespace Orvel::DSI;
using namespace Orvel::DSI::Test;
using namespace Orvel::Support;

namespace {

// A result set of rowCount rows over five columns; bulk fetches return what
// the test asks for.
class CountingResultSet : public DSISimpleResultSet
{
public:
    // Builds columns 0 to 4, so 5 is the first number that the column checks refuse. The list is
    // of the owning kind and deletes the columns with the result set.
    explicit CountingResultSet(int64_t rowCount) : m_rowCount(rowCount)
    {
        for (int column = 0; column < 5; ++column)
        {
            AutoPtr<DSIColumnMetadata> record(new DSIColumnMetadata());
            m_columns.AddColumn(new DSIResultColumn(
                SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_TYPE_INTEGER, false, 0),
                std::move(record)));
        }
    }

    bool RetrieveData(uint16_t, SqlData*, int64_t, int64_t) override { return false; }
    bool HasRowCount() override { return false; }
    int64_t GetRowCount() override { return -1; }
    // The list stays a member of this object, so the pointer is good only as long as the result
    // set lives.
    IColumns* GetSelectColumns() override { return &m_columns; }

    int64_t Row() const { return GetCurrentRow(); }

    int64_t m_bulkRows = 0;
    // Set by DoCloseCursor, so that a test can see CloseCursor reach the hook.
    bool m_closed = false;

protected:
    void DoCloseCursor() override { m_closed = true; }
    // Relies on the base having advanced the position before this call. With two rows, positions 0
    // and 1 pass and position 2 ends the set.
    bool MoveToNextRow() override { return GetCurrentRow() < m_rowCount; }
    // Ignores the requested size and the converters and only reports a count. Moving the current
    // row to match that count is left to BulkFetch in the base class.
    int64_t DoBulkFetch(int64_t, std::vector<IBlockColumnConverter*>&) override { return m_bulkRows; }

private:
    int64_t m_rowCount;
    DSIResultSetColumns m_columns;
};

// Records a non-fatal failure when nothing is thrown and returns the key "none", so that the
// comparison in the caller fails too and the remaining cases still run.
ErrorException CatchDSI(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const DSIException& exception)
    {
        return exception;
    }
    ADD_FAILURE() << "no DSIException";
    return ErrorException(orvel_wstring(u"none"));
}

TEST(DSISimpleResultSetTest, CountsRowsFromZeroAndAgainAfterClose)
{
    CountingResultSet result(2);
    EXPECT_TRUE(result.Move(DIRECTION_NEXT, 0));
    EXPECT_EQ(0, result.Row());
    EXPECT_TRUE(result.Move(DIRECTION_NEXT, 0));
    EXPECT_EQ(1, result.Row());
    EXPECT_FALSE(result.Move(DIRECTION_NEXT, 0));
    // Closing must also rewind the position: the next Move succeeds and lands on row 0, although
    // the set had been read to its end.
    result.CloseCursor();
    EXPECT_TRUE(result.m_closed);
    EXPECT_TRUE(result.Move(DIRECTION_NEXT, 0));
    EXPECT_EQ(0, result.Row());
}

TEST(DSISimpleResultSetTest, BulkFetchLeavesTheLastFetchedRowCurrent)
{
    std::vector<IBlockColumnConverter*> converters;
    CountingResultSet five(10);
    // Starting before the first row, five fetched rows are 0 to 4, so row 4 is current afterwards.
    five.m_bulkRows = 5;
    EXPECT_EQ(5, five.BulkFetch(5, converters));
    EXPECT_EQ(4, five.Row());
    // m_bulkRows keeps its initial 0 here. An empty fetch still leaves row 0 current, not a
    // position before the first row.
    CountingResultSet none(10);
    EXPECT_EQ(0, none.BulkFetch(5, converters));
    EXPECT_EQ(0, none.Row());
}

TEST(DSISimpleResultSetTest, RefusesWhatItDoesNotSupportWithoutChangingState)
{
    struct RefusalCase
    {
        std::function<void(CountingResultSet&)> m_call;
        const char16_t* m_key;
        const char16_t* m_parameter; // nullptr: none
    };
    // Each case names the message key and the refused value as text. Column 5 is just past the
    // last one; 65535, the largest unsigned 16-bit number, must be reported as it is and not as a
    // negative value.
    const RefusalCase cases[] = {
        {[](CountingResultSet& r) { r.Move(1, 0); }, u"ResultSetTraverseDirNotSupported", u"1"},
        {[](CountingResultSet& r) { r.Move(-3, 0); }, u"ResultSetTraverseDirNotSupported", u"-3"},
        {[](CountingResultSet& r) { r.SetCursorType(2); }, u"CursorTypeNotSupported", u"2"},
        {[](CountingResultSet& r) { r.MarkCell(0); }, u"CellmarkingNotSupported", nullptr},
        {[](CountingResultSet& r) { r.SetDataNeeded(5, true); }, u"InvalidColumnNum", u"5"},
        {[](CountingResultSet& r) { r.SetDataNeeded(65535, true); }, u"InvalidColumnNum", u"65535"},
    };
    for (const RefusalCase& row : cases)
    {
        CountingResultSet result(3);
        // Stands on row 0 before the refused call, so the row check at the end of the loop would
        // notice a cursor that moved.
        result.Move(DIRECTION_NEXT, 0);
        const ErrorException error = CatchDSI([&] { row.m_call(result); });
        EXPECT_EQ(orvel_wstring(row.m_key), error.GetMessageKey());
        if (nullptr != row.m_parameter)
        {
            // A fatal assertion, because the next line indexes the parameter list and must not run
            // on an empty one.
            ASSERT_EQ(1u, error.GetMessageParameters().size());
            EXPECT_EQ(orvel_wstring(row.m_parameter), error.GetMessageParameters()[0]);
        }
        EXPECT_EQ(0, result.Row());
    }
    CountingResultSet result(3);
    // The one cursor type accepted in this test. It needs no assertion, as an exception would fail
    // the test.
    result.SetCursorType(CURSOR_TYPE_FORWARD_ONLY);
    EXPECT_EQ(RESULT_TYPE_RESULT_SET, result.GetResultType());
    EXPECT_FALSE(result.IsOptionalFeatureSupported());
}

TEST(DSISimpleResultSetTest, DataNeededFlagsGrowToTheColumnCount)
{
    CountingResultSet result(1);
    // Asking is more lenient than setting: before a flag is set, and even for column 200 of a
    // five-column set, the answer is false, whereas SetDataNeeded throws for a number out of
    // range.
    EXPECT_FALSE(result.IsDataNeeded(3));
    result.SetDataNeeded(3, true);
    EXPECT_TRUE(result.IsDataNeeded(3));
    EXPECT_FALSE(result.IsDataNeeded(4));
    EXPECT_FALSE(result.IsDataNeeded(200));
    result.SetDataNeeded(3, false);
    EXPECT_FALSE(result.IsDataNeeded(3));
}

TEST(DSIRowCountResultTest, ReportsItsCountAndRefusesCursorOperations)
{
    // A count of -1 means that no count is known, so HasRowCount turns false.
    DSIRowCountResult none(-1);
    EXPECT_FALSE(none.HasRowCount());
    DSIRowCountResult counted(7);
    EXPECT_TRUE(counted.HasRowCount());
    EXPECT_EQ(7, counted.GetRowCount());
    EXPECT_EQ(RESULT_TYPE_ROW_COUNT, counted.GetResultType());
    EXPECT_EQ(nullptr, counted.GetSelectColumns());
    counted.SetRowCount(9);
    EXPECT_EQ(9, counted.GetRowCount());

    const std::u16string notASet = u"CannotPerformCursorOrDataRetrievalOperationOnRowCountResult";
    std::vector<IBlockColumnConverter*> converters;
    // The lambdas capture by reference and act on the same object one after another. Marking a
    // cell and bulk fetching have keys of their own; the other seven calls share one key.
    const std::vector<std::pair<std::function<void()>, std::u16string>> calls = {
        {[&] { counted.CloseCursor(); }, notASet},
        {[&] { counted.SetDataNeeded(0, true); }, notASet},
        {[&] { counted.IsDataNeeded(0); }, notASet},
        {[&] { counted.RetrieveData(0, nullptr, 0, -1); }, notASet},
        {[&] { counted.SetCursorType(0); }, notASet},
        {[&] { counted.SetRowsetSize(1); }, notASet},
        {[&] { counted.Move(DIRECTION_NEXT, 0); }, notASet},
        {[&] { counted.MarkCell(0); }, u"CellmarkingNotSupported"},
        {[&] { counted.BulkFetch(1, converters); }, u"FuncNotSupported"},
    };
    for (const auto& call : calls)
    {
        EXPECT_EQ(orvel_wstring(call.second), CatchDSI(call.first).GetMessageKey());
    }
    // The count set before the nine refused calls must have survived them.
    EXPECT_EQ(9, counted.GetRowCount());
}

TEST(DSIResultsTest, WalksItsResultsOnceUntilReset)
{
    // The 2 given to the constructor adds no entries: after two pushes the count is 2, not 4.
    DSIResults results(2);
    results.GetResults().push_back(new DSIRowCountResult(1));
    results.GetResults().push_back(new DSIRowCountResult(2));
    EXPECT_EQ(2u, results.GetResultCount());
    // The first result is current from the start, without a move, unlike a row set, which needs a
    // Move to reach row 0.
    EXPECT_EQ(1, results.GetCurrentResult()->GetRowCount());
    EXPECT_TRUE(results.MoveToNextResult());
    EXPECT_EQ(2, results.GetCurrentResult()->GetRowCount());
    EXPECT_FALSE(results.MoveToNextResult());
    // Stepping past the last result leaves none current, and a further step stays there instead of
    // wrapping round. Only Reset goes back to the first.
    EXPECT_EQ(nullptr, results.GetCurrentResult());
    EXPECT_FALSE(results.MoveToNextResult());
    results.Reset();
    EXPECT_EQ(1, results.GetCurrentResult()->GetRowCount());
    results.DeleteAll();
    EXPECT_EQ(0u, results.GetResultCount());
    EXPECT_EQ(nullptr, results.GetCurrentResult());
    EXPECT_FALSE(results.MoveToNextResult());
}

TEST(DSIEmptyMetadataSourceTest, HasNoRowsAndDeliversNull)
{
    // The restriction shows that the source accepts arguments although it has no rows to apply
    // them to.
    DSIMetadataRestrictions restrictions;
    restrictions[TAG_TABLE_TYPE] = orvel_wstring(u"TABLE");
    DSIEmptyMetadataSource source(restrictions);
    EXPECT_FALSE(source.Move(DIRECTION_NEXT, 0));
    Holder holder(SQL_TYPE_WVARCHAR);
    // The return value is false and the holder is marked NULL, even though no row is current.
    EXPECT_FALSE(source.GetMetadata(TAG_TABLE_TYPE, holder.m_data.Get(), 0, -1));
    EXPECT_TRUE(holder.m_data->IsNull());
    // Custom metadata is refused with an exception, where an ordinary tag just delivers NULL.
    EXPECT_EQ(orvel_wstring(u"FuncNotSupported"), CatchDSI([&] {
                                                      source.GetCustomMetadata(TAG_TABLE_TYPE,
                                                                               holder.m_data.Get(), 0, -1);
                                                  }).GetMessageKey());
}

} // namespace
