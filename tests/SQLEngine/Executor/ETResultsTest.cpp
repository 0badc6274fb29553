/*
 * Checks what the executor hands back: rows through ETResultSet, counts through ETRowCountResult,
 * and the values ETProcedure passes to a procedure. For rows, an AEQuery describes the columns and
 * an ETQuery produces the data; the result set joins the two and serves rows between SetCursorType
 * and CloseCursor. Counts are collected with AddRowCount, corrected by KeepWritten after a
 * failure, then read one result at a time. Test doubles record what reaches them, which shows how
 * far a call got.
 */
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/Client/DSIResults.h"
#include "DSI/DSIException.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExt/DSIExtParameterValue.h"
#include "SQLEngine/Executor/ETResultSet.h"
#include "SQLEngine/Executor/ETRowCountResult.h"
#include "SQLEngine/Executor/ETree/Relational/ETProcedure.h"
#include "SQLEngine/Executor/ETree/Relational/ETTable.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"
#include "tests/SQLEngine/TestSqlEngineStore.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

using ETreeTest::RowsTable;

class ETResultsTest : public AEContextFixture
{};

TEST_F(ETResultsTest, AResultSetMovesForwardOnlyWhileOpen)
{
    SharedPtr<DSIExtResultSet> rows(new RowsTable({{"x"}, {"y"}}, 1));
    AEQuery* statement = new AEQuery(AutoPtr<AEQueryOperation>(new AETable(rows)));
    SharedPtr<ETQuery> query(new ETQuery(AutoPtr<ETRelationalExpr>(new ETTable(rows, false))));
    ETResultSet result(statement, true, query);
    ASSERT_EQ(1, result.GetSelectColumns()->GetColumnCount());
    // Columns can be read before the cursor opens, but moving has to wait for SetCursorType.
    EXPECT_THROW(result.Move(DSI::DIRECTION_NEXT, 0), SEInvalidOperationException);
    result.SetCursorType(0);
    try
    {
        // A direction other than DIRECTION_NEXT is refused even on an open cursor. The error is
        // caught by hand because its key and its parameter, the rejected direction, are checked
        // too. The refusal does not move the cursor: the next Move still lands on the first row,
        // x.
        result.Move(1, 0);
        ADD_FAILURE() << "no error";
    }
    catch (const DSI::DSIException& error)
    {
        EXPECT_EQ(u"ResultSetTraverseDirNotSupported", error.GetMessageKey().ToStdWString());
        EXPECT_EQ(u"1", error.GetMessageParameters().at(0).ToStdWString());
    }
    ASSERT_TRUE(result.Move(DSI::DIRECTION_NEXT, 0));
    AutoPtr<Support::SqlData> data = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
        result.GetSelectColumns()->GetColumn(0)->GetMetadata());
    result.RetrieveData(0, data.Get(), 0, -1);
    EXPECT_EQ("x", std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength()));
    result.CloseCursor();
    EXPECT_THROW(result.Move(DSI::DIRECTION_NEXT, 0), SEInvalidOperationException);
    EXPECT_THROW(result.GetAsRowCountResult(), SEInvalidOperationException);
    std::vector<DSI::IBlockColumnConverter*> converters;
    EXPECT_THROW(result.BulkFetch(1, converters), SEInvalidOperationException);
}

// A table of two columns of one type that may fetch in blocks (else it
// refuses as a simple table does): it records the columns it was asked
// about and the rows asked of it.
class BlockTable : public Test::TestTable
{
public:
    BlockTable(int16_t sqlType, bool isBlockReadable)
        : TestTable(Definition(sqlType)), m_isBlockReadable(isBlockReadable)
    {}

    bool IsBulkFetchSupported(const std::set<uint16_t>& columns) override
    {
        // Stored before the answer is given, so a refusing table also shows what it was asked; a
        // later call overwrites it.
        m_asked = columns;
        return m_isBlockReadable;
    }
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override
    {
        if (!m_isBlockReadable)
        {
            return TestTable::BulkFetch(rowCount, converters);
        }
        // Reports the full count as fetched without touching the converters, which is why the
        // tests can pass an empty list.
        m_fetches.push_back(rowCount);
        return rowCount;
    }

    bool m_isBlockReadable;
    std::set<uint16_t> m_asked;
    std::vector<int64_t> m_fetches;

private:
    // Static because its result is the base class argument, built before the members of this
    // object exist.
    static Test::TestTableDefinition Definition(int16_t sqlType)
    {
        Test::TestTableDefinition definition;
        definition.m_name = orvel_wstring(u"t");
        definition.m_columns = {{orvel_wstring(u"a"), sqlType, 20, SQL_NULLABLE},
                                {orvel_wstring(u"b"), sqlType, 20, SQL_NULLABLE}};
        return definition;
    }
};

// The result set hands the ODBC layer a table's blocks only when its top is
// that plain table and the table reads the result's column types; otherwise
// the row path stays and a block fetch is refused.
TEST_F(ETResultsTest, AResultSetFetchesInBlocksOnlyStraightFromATableThatDoes)
{
    // Takes the described columns and the executed relation apart, so a case can make the two
    // disagree.
    const auto resultOver = [](SharedPtr<DSIExtResultSet> described, AutoPtr<ETRelationalExpr> top) {
        AEQuery* statement = new AEQuery(AutoPtr<AEQueryOperation>(new AETable(described)));
        return AutoPtr<ETResultSet>(
            new ETResultSet(statement, true, SharedPtr<ETQuery>(new ETQuery(std::move(top)))));
    };
    std::vector<DSI::IBlockColumnConverter*> converters;
    const std::set<uint16_t> both{0, 1};
    {
        SharedPtr<BlockTable> table(new BlockTable(SQL_VARCHAR, true));
        AutoPtr<ETResultSet> result = resultOver(table, AutoPtr<ETRelationalExpr>(new ETTable(table, false)));
        // The table has columns 0 and 1, so 2 is out of range. This table says yes to whatever it
        // is asked, so the refusal has to come from the result set.
        EXPECT_FALSE(result->IsBulkFetchSupported({2}));
        EXPECT_TRUE(result->IsBulkFetchSupported(both));
        EXPECT_EQ(both, table->m_asked);
        EXPECT_THROW(result->BulkFetch(5, converters), SEInvalidOperationException);
        result->SetCursorType(0);
        EXPECT_EQ(5, result->BulkFetch(5, converters));
        // The single entry shows that the fetch refused before opening did not reach the table.
        EXPECT_EQ(std::vector<int64_t>{5}, table->m_fetches);
        result->CloseCursor();
        EXPECT_THROW(result->BulkFetch(5, converters), SEInvalidOperationException);
    }
    // Every row departs from the working case above in one condition, so a refusal can be pinned
    // to that condition.
    const struct
    {
        const char* m_case;
        int16_t m_resultType; // the type the statement describes
        bool m_isOuterJoinOperand;
        bool m_isBlockReadable;
        bool m_isTop; // false: the top is a relation that is not a table
    } refusals[] = {
        {"the table reads row by row", SQL_VARCHAR, false, false, true},
        {"an outer-join operand", SQL_VARCHAR, true, true, true},
        {"the table reads another type", SQL_INTEGER, false, true, true},
        {"the top is not the table", SQL_VARCHAR, false, true, false},
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.m_case);
        SharedPtr<BlockTable> table(new BlockTable(SQL_VARCHAR, refusal.m_isBlockReadable));
        // Just the type mismatch case describes a separate table; the others describe the block
        // table itself, so their types agree.
        SharedPtr<DSIExtResultSet> described =
            (SQL_VARCHAR == refusal.m_resultType)
                ? SharedPtr<DSIExtResultSet>(table.Get())
                : SharedPtr<DSIExtResultSet>(new BlockTable(SQL_INTEGER, true));
        // The cast gives both branches of the conditional one pointer type, which ETTable and
        // TestRows pointers lack on their own.
        AutoPtr<ETRelationalExpr> top(
            refusal.m_isTop ? static_cast<ETRelationalExpr*>(new ETTable(table, refusal.m_isOuterJoinOperand))
                            : new ETreeTest::TestRows(3));
        AutoPtr<ETResultSet> result = resultOver(described, std::move(top));
        EXPECT_FALSE(result->IsBulkFetchSupported(both));
        // Opened first, so that the exception below comes from the missing block support and not
        // from a closed cursor.
        result->SetCursorType(0);
        EXPECT_THROW(result->BulkFetch(5, converters), SEInvalidOperationException);
        EXPECT_TRUE(table->m_fetches.empty());
    }
}

TEST_F(ETResultsTest, RowCountsOnePerSetOrCumulative)
{
    // With false as the second argument, each added count stays a result of its own, in the order
    // added, and a zero is kept too.
    ETRowCountResult each(3, false);
    for (int64_t count : {3, 0, 5})
    {
        each.AddRowCount(count);
    }
    EXPECT_EQ(3u, each.GetResultCount());
    EXPECT_EQ(3, each.GetRowCount());
    EXPECT_TRUE(each.MoveToNextResult());
    EXPECT_EQ(0, each.GetRowCount());
    EXPECT_TRUE(each.MoveToNextResult());
    EXPECT_EQ(5, each.GetRowCount());
    EXPECT_FALSE(each.MoveToNextResult());
    // A failed move past the end leaves the last count, 5, current.
    EXPECT_EQ(5, each.GetRowCount());
    EXPECT_THROW(each.Move(DSI::DIRECTION_NEXT, 0), SEInvalidOperationException);

    // Cumulative totals. A -1 makes the whole total -1, so 3, -1, 5 does not give 7; 3, 0, 5 gives
    // 8; no counts give -1 rather than 0; and the int64_t maximum plus 1 gives -1 instead of
    // overflowing.
    const struct
    {
        std::vector<int64_t> m_counts;
        int64_t m_expected;
    } rows[] = {{{3, -1, 5}, -1}, {{3, 0, 5}, 8}, {{}, -1}, {{std::numeric_limits<int64_t>::max(), 1}, -1}};
    for (const auto& row : rows)
    {
        ETRowCountResult sum(row.m_counts.size(), true);
        for (int64_t count : row.m_counts)
        {
            sum.AddRowCount(count);
        }
        EXPECT_EQ(1u, sum.GetResultCount());
        EXPECT_EQ(row.m_expected, sum.GetRowCount());
        EXPECT_EQ(&sum, sum.GetCurrentResult());
        EXPECT_FALSE(sum.MoveToNextResult());
        EXPECT_EQ(nullptr, sum.GetCurrentResult());
    }
}

// After a failure the counts are the rows written: the failed set's own rows
// count too, also when no set finished (a statement run once that stopped
// part-way).
TEST_F(ETResultsTest, AFailedExecutionCountsTheRowsWrittenBeforeItStopped)
{
    ETRowCountResult once(1, true);
    // The first argument is the number of sets that finished, the second the rows written in
    // total. Here no set finished, yet 546 rows were written and are reported.
    once.KeepWritten(0, 546);
    EXPECT_EQ(546, once.GetRowCount());
    EXPECT_TRUE(once.HasRowCount());

    ETRowCountResult sum(3, true);
    sum.AddRowCount(4);
    // The 6 already includes the 4 of the finished set, so the total becomes 6 and not 10.
    sum.KeepWritten(1, 6);
    EXPECT_EQ(6, sum.GetRowCount());

    ETRowCountResult each(3, false);
    each.AddRowCount(4);
    each.AddRowCount(2);
    // One set finished, with 4 of the 7 rows, so the failed set gets the remaining 7 - 4 = 3,
    // which replaces the 2 added before.
    each.KeepWritten(1, 7);
    ASSERT_EQ(2u, each.GetResultCount());
    EXPECT_EQ(4, each.GetRowCount());
    EXPECT_TRUE(each.MoveToNextResult());
    EXPECT_EQ(3, each.GetRowCount());

    ETRowCountResult none(1, false);
    // Nothing finished and nothing was written, so the failed set leaves no result.
    none.KeepWritten(0, 0);
    EXPECT_EQ(0u, none.GetResultCount());
}

// A procedure that keeps the values it was run with.
class RecordingProcedure : public DSIExtProcedure
{
public:
    std::vector<DSIExtProcedureParameter>* GetParameters() override { return nullptr; }
    void GetProcedureName(orvel_wstring& name) override { name = orvel_wstring(u"p"); }
    void GetSchemaName(orvel_wstring& name) override { name = orvel_wstring(u"s"); }
    DSI::IResults* GetResults() override { return &m_results; }
    bool HasReturnValue() override { return m_hasReturnValue; }
    void Execute(std::vector<DSIExtParameterValue>& values) override
    {
        // Cleared on each run, so the list describes the latest call alone when two nodes share
        // this procedure.
        m_defaults.clear();
        for (DSIExtParameterValue& value : values)
        {
            m_defaults.push_back(value.GetFlag());
        }
    }

    bool m_hasReturnValue = false;
    std::vector<bool> m_defaults;
    DSI::DSIResults m_results;
};

TEST_F(ETResultsTest, AProcedureCallWithAMarkerForAMissingReturnValue)
{
    AutoPtr<Support::SqlTypeMetadata> type(MakeType(SQL_INTEGER, 0));
    // One entry per argument, the marker included. The nodes receive a pointer to this vector, so
    // it is kept alive beside them.
    std::vector<Support::SqlTypeMetadata*> types{type.Get(), type.Get(), type.Get()};
    AutoPtr<Support::SqlTypeMetadata> outputType(MakeType(SQL_INTEGER, 0));
    AutoPtr<Support::SqlData> output =
        Support::SqlDataFactory::GetInstance()->MakeNewSqlData(outputType.Get());
    // Set to not NULL first, so that the NULL found after Open must have been written by the call.
    output->SetNull(false);
    const int32_t one = 1;
    AutoPtr<ETValueList> arguments(new ETValueList());
    arguments->AddElement(SharedPtr<ETValueExpr>(
        new ETParameter(SharedPtr<ETParameterData>(new ETParameterData(nullptr, 0, false, output.Get())))));
    arguments->AddElement(SharedPtr<ETValueExpr>(
        new ETParameter(SharedPtr<ETParameterData>(new ETParameterData(&one, sizeof(one), false, nullptr)))));
    arguments->AddElement(SharedPtr<ETValueExpr>(
        new ETParameter(SharedPtr<ETParameterData>(new ETParameterData(nullptr, 0, true, nullptr)))));
    RecordingProcedure procedure;
    ETProcedure node(&procedure, &types, std::move(arguments), true);
    EXPECT_EQ(u"ETProcedure: s.p", node.GetLogString().ToStdWString());
    node.Open(0);
    EXPECT_TRUE(output->IsNull());
    // Three arguments went in but two values arrive: the marker is held back because the procedure
    // returns nothing, leaving the value 1 and the DEFAULT.
    EXPECT_EQ((std::vector<bool>{false, true}), procedure.m_defaults);
    // Even after Open the procedure node offers no columns or data of its own.
    EXPECT_THROW(node.GetColumnCount(), SELogicErrorException);
    ETDataRequest request(type.Get(), false);
    EXPECT_THROW(node.RetrieveData(0, request), SEInvalidOperationException);

    // A procedure with a return value and no marker gets a DEFAULT first.
    procedure.m_hasReturnValue = true;
    AutoPtr<ETValueList> two(new ETValueList());
    two->AddElement(SharedPtr<ETValueExpr>(new ETreeTest::TestText("a")));
    two->AddElement(SharedPtr<ETValueExpr>(new ETreeTest::TestText("b")));
    ETProcedure withReturn(&procedure, &types, std::move(two), false);
    withReturn.Open(0);
    // The leading true is the DEFAULT put in for the return value; the two texts follow it.
    EXPECT_EQ((std::vector<bool>{true, false, false}), procedure.m_defaults);

    // ETProcedureCall refuses a relation that is not a procedure, here a plain row source.
    EXPECT_THROW(ETProcedureCall(AutoPtr<ETRelationalExpr>(new ETreeTest::TestRows(1))),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
