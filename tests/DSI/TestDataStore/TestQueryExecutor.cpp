/*
 * Plays a small database for the tests: a query's text is looked up in a fixed table, and the
 * entry found says how many parameters it has, which results it gives and where it fails. The
 * constructor does the lookup and builds the results, so they exist before anything runs; Execute
 * builds them afresh. No SQL is parsed and no parameter value is read, so a query with a WHERE
 * clause gives the same two rows whatever is bound. The execution counter and the three hooks are
 * static and thus shared by all executors; a hook stays set until it is assigned again.
 */
#include "tests/DSI/TestDataStore/TestQueryExecutor.h"

#include <map>
#include <sqlext.h>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/DSI/TestDataStore/TestMetadataSource.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::AutoPtr;
using Support::orvel_wstring;

namespace {

// What one result of a known query is.
enum class ResultKind
{
    ITEMS,         // the items table, two rows
    PLAIN_ITEMS,   // the same, from a result that only copies cells out
    EMPTY_ITEMS,   // the items columns, no row
    COUNT_TWO,     // a row count of 2
    COUNT_ONE,     // a row count of 1
    COUNT_ZERO,    // a row count of 0
    COUNT_UNKNOWN, // a row count the data store does not know
};

struct KnownQuery
{
    // Kept by hand to match the question marks in the text, as nothing counts them: "id = ? AND
    // name = ?" has 2.
    uint16_t m_parameterCount;
    // One entry for each result, in the order the statements stand in the text. Empty means no
    // result at all, as for CREATE TABLE, which differs from a row count of 0.
    std::vector<ResultKind> m_results;
    // FindQuery raises for such an entry just as for a text that is not listed, so its other
    // fields are never used.
    bool m_failsToPrepare;
    // Such an entry still prepares and offers its results; only Execute raises.
    bool m_failsToExecute;
};

// Built on the first call and kept until the program ends, so references to its entries stay
// valid. A text must be listed here in full before an executor can be made for it.
const std::map<orvel_wstring, KnownQuery>& KnownQueries()
{
    static const std::map<orvel_wstring, KnownQuery> s_queries = {
        {u"SELECT * FROM items", {0, {ResultKind::ITEMS}, false, false}},
        {u"SELECT * FROM empty", {0, {ResultKind::EMPTY_ITEMS}, false, false}},
        {u"SELECT * FROM items WHERE id = ?", {1, {ResultKind::ITEMS}, false, false}},
        {u"SELECT * FROM items WHERE id = ? AND name = ?", {2, {ResultKind::ITEMS}, false, false}},
        {u"UPDATE items SET name = 'x'", {0, {ResultKind::COUNT_TWO}, false, false}},
        {u"UPDATE items SET name = ?", {1, {ResultKind::COUNT_TWO}, false, false}},
        {u"INSERT INTO items VALUES (?, ?)", {2, {ResultKind::COUNT_ONE}, false, false}},
        {u"DELETE FROM empty", {0, {ResultKind::COUNT_ZERO}, false, false}},
        {u"DELETE FROM unknown", {0, {ResultKind::COUNT_UNKNOWN}, false, false}},
        {u"CREATE TABLE t (id int)", {0, {}, false, false}},
        {u"SELECT * FROM items; UPDATE items SET name = 'x'",
         {0, {ResultKind::ITEMS, ResultKind::COUNT_TWO}, false, false}},
        {u"UPDATE items SET name = 'x'; SELECT * FROM items",
         {0, {ResultKind::COUNT_TWO, ResultKind::ITEMS}, false, false}},
        {u"SELECT * FROM plain", {0, {ResultKind::PLAIN_ITEMS}, false, false}},
        {u"SELECT * FROM plain; SELECT * FROM items", {0, {ResultKind::PLAIN_ITEMS, ResultKind::ITEMS}, false, false}},
        {u"SELECT * FROM items; SELECT * FROM plain", {0, {ResultKind::ITEMS, ResultKind::PLAIN_ITEMS}, false, false}},
        {u"SELECT * FROM broken", {0, {ResultKind::ITEMS}, false, true}},
        {u"SELECT * FROM nowhere", {0, {}, true, false}},
    };
    return s_queries;
}

// A row count the data store does not know.
class UnknownRowCountResult : public DSIRowCountResult
{
public:
    // HasRowCount answers false, so the -1 handed to the base class is not to be taken as a count.
    UnknownRowCountResult() : DSIRowCountResult(-1) {}
    bool HasRowCount() override { return false; }
};

// A forward-only result set over rows of test values.
class TestResultSet : public DSISimpleResultSet
{
public:
    // copiesCellsOnly: what the result says of its reads (the hook run on a
    // read stands for work unless it says they only copy).
    explicit TestResultSet(std::vector<std::vector<TestMetadataValue>> rows, bool copiesCellsOnly = false)
        : m_rows(std::move(rows)), m_copiesCellsOnly(copiesCellsOnly)
    {
        // The order fixes the column numbers from 0, which index the cells of each row made by
        // ItemRows.
        AddColumn(u"ID", SQL_INTEGER, 10, 0, SQL_NO_NULLS);
        AddColumn(u"NAME", SQL_WVARCHAR, 20, 0, SQL_NULLABLE);
        AddColumn(u"PRICE", SQL_DECIMAL, 10, 2, SQL_NULLABLE);
        AddColumn(u"RATIO", SQL_DOUBLE, 0, 0, SQL_NULLABLE);
        AddColumn(u"CREATED", SQL_TYPE_TIMESTAMP, 0, 3, SQL_NULLABLE);
    }

    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override
    {
        // Runs before the cell is looked up, so it is called for NULL cells too.
        if (TestQueryExecutor::s_onRetrieveData)
        {
            TestQueryExecutor::s_onRetrieveData();
        }
        // m_position counts the current row from 1. Before the first move it is 0, the subtraction
        // wraps round to the largest size_t and at() raises std::out_of_range.
        const TestMetadataValue& value = m_rows.at(m_position - 1).at(column);
        if (value.m_isNull)
        {
            data->SetNull(true);
            return false;
        }
        if (value.m_isInteger)
        {
            return DSIMetadataCellValue::WriteInteger(value.m_integer, data);
        }
        return DSITypeUtilities::OutputWStringData(value.m_text, data, offset, maxSize);
    }
    IColumns* GetSelectColumns() override { return &m_columns; }
    bool CopiesCellsOnly() const noexcept override { return m_copiesCellsOnly; }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_rows.size()); }

protected:
    void DoCloseCursor() override { m_position = 0; }
    bool MoveToNextRow() override
    {
        // At the end the position is left alone, so further calls keep answering false and the
        // last row stays the current one.
        if (m_position >= m_rows.size())
        {
            return false;
        }
        ++m_position;
        return true;
    }

private:
    // Describes one column. Each type uses length and scale in its own way: PRICE (10, 2) becomes
    // precision 10 and scale 2, CREATED (0, 3) becomes precision 3, and RATIO (0, 0) sets nothing.
    void AddColumn(const char16_t* name, int16_t sqlType, int64_t length, int16_t scale, int32_t nullable)
    {
        AutoPtr<Support::SqlTypeMetadata> metadata =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
        if (SQL_DECIMAL == sqlType)
        {
            metadata->SetPrecision(static_cast<int16_t>(length));
            metadata->SetScale(scale);
        }
        else if (SQL_TYPE_TIMESTAMP == sqlType)
        {
            metadata->SetPrecision(scale);
        }
        else if (0 != length)
        {
            metadata->SetLengthOrIntervalPrecision(length);
        }
        AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
        columnMetadata->m_name = orvel_wstring(name);
        columnMetadata->m_label = orvel_wstring(name);
        columnMetadata->m_tableName = orvel_wstring(u"items");
        columnMetadata->m_nullable = nullable;
        columnMetadata->m_unnamed = false;
        columnMetadata->m_columnLength = static_cast<uint32_t>(length);
        m_columns.AddColumn(new DSIResultColumn(std::move(metadata), std::move(columnMetadata)));
    }

    DSIResultSetColumns m_columns;
    std::vector<std::vector<TestMetadataValue>> m_rows;
    bool m_copiesCellsOnly;
    // 0 before the first row, else the current row counted from 1; closing the cursor sets it back
    // to 0.
    size_t m_position = 0;
};

// Each row needs one cell for each of the five columns, in their order, because RetrieveData
// indexes a row by column number.
std::vector<std::vector<TestMetadataValue>> ItemRows()
{
    return {
        // The typed columns are described, not read: their cells are NULL.
        {TestMetadataValue::Integer(1), TestMetadataValue::Text(u"apple"), TestMetadataValue::Null(),
         TestMetadataValue::Null(), TestMetadataValue::Null()},
        {TestMetadataValue::Integer(2), TestMetadataValue::Null(), TestMetadataValue::Null(),
         TestMetadataValue::Null(), TestMetadataValue::Null()},
    };
}

// The caller takes over the new object. COUNT_UNKNOWN falls to the default branch, and so would a
// kind added without a case of its own.
IResult* MakeResult(ResultKind kind)
{
    switch (kind)
    {
    case ResultKind::ITEMS:
        return new TestResultSet(ItemRows());
    case ResultKind::PLAIN_ITEMS:
        return new TestResultSet(ItemRows(), true);
    case ResultKind::EMPTY_ITEMS:
        return new TestResultSet({});
    case ResultKind::COUNT_TWO:
        return new DSIRowCountResult(2);
    case ResultKind::COUNT_ONE:
        return new DSIRowCountResult(1);
    case ResultKind::COUNT_ZERO:
        return new DSIRowCountResult(0);
    default:
        return new UnknownRowCountResult();
    }
}

// Raises the same exception for a text that is not listed and for one marked as failing to
// prepare.
const KnownQuery& FindQuery(const orvel_wstring& text)
{
    const auto found = KnownQueries().find(text);
    if ((KnownQueries().end() == found) || found->second.m_failsToPrepare)
    {
        throw DSIException(orvel_wstring(u"FuncNotSupported"));
    }
    return found->second;
}

} // namespace

std::atomic<int64_t> TestQueryExecutor::s_executeCount(0);
std::function<void()> TestQueryExecutor::s_onExecute;
std::function<void()> TestQueryExecutor::s_onPrepare;
std::function<void()> TestQueryExecutor::s_onRetrieveData;

// The lookup in the initialiser list raises before the body runs, so a refused text builds no
// results and never calls the prepare hook.
TestQueryExecutor::TestQueryExecutor(const orvel_wstring& text)
    : m_text(text), m_parameterCount(FindQuery(text).m_parameterCount), m_isCancelRequested(false)
{
    BuildResults();
    if (s_onPrepare)
    {
        s_onPrepare();
    }
}

TestQueryExecutor::~TestQueryExecutor() {}

// Replaces the results. Without the deletion first, Execute on a one-result query would leave two
// in the list, as the constructor has already built one.
void TestQueryExecutor::BuildResults()
{
    m_results.DeleteAll();
    for (ResultKind kind : FindQuery(m_text).m_results)
    {
        m_results.GetResults().push_back(MakeResult(kind));
    }
    m_results.Reset();
}

bool TestQueryExecutor::CancelExecute()
{
    // Only marks the request: Execute raises when it reaches its check, and the mark stays until
    // ClearCancel.
    m_isCancelRequested = true;
    return true;
}

void TestQueryExecutor::ClearCancel()
{
    m_isCancelRequested = false;
}

void TestQueryExecutor::PushParamData(int64_t, IParameterSource*) {}

void TestQueryExecutor::FinalizePushedParamData() {}

void TestQueryExecutor::Execute(Support::IWarningListener*, IParamSetIterator*, IParamSetIterator*,
                                IParamSetStatusList*)
{
    // The hook comes before the cancel check, so a cancel made while it runs is seen by this same
    // execution.
    if (s_onExecute)
    {
        s_onExecute();
    }
    if (m_isCancelRequested)
    {
        throw Support::ErrorException(Support::DIAG_HY008, Support::COMPONENT_ID_DSI,
                                      orvel_wstring(u"OperationCanceled"));
    }
    // Counted after the cancel check and before the failure check: a cancelled execution is not
    // counted, one of "SELECT * FROM broken" is.
    ++s_executeCount;
    if (FindQuery(m_text).m_failsToExecute)
    {
        throw DSIException(orvel_wstring(u"FuncNotSupported"));
    }
    // Reached only on success; a cancelled or failed execution leaves the earlier results in
    // place.
    BuildResults();
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
