/*
 * Ties a statement's fetches and cell reads to a cursor over the result its data store currently
 * offers. FetchScroll makes the cursor on demand, asking the derived handler for the result, and
 * the read methods then forward to that cursor. The prepared handler finds results through its
 * executor, while the catalog handler owns a single one. Because the cursor reads objects owned by
 * the derived classes, their destructors delete it before those members are destroyed.
 */
#include "ODBC/QueryHandler.h"

#include <sqlext.h>

#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "DSI/IStatement.h"
#include "DSI/DSIDriverProperties.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Cursor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementState.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The data store's rowset-size property.
constexpr int32_t ROWSET_SIZE_PROPERTY = 6;

// Falls back to 1, the default rowset size of ODBC, when the data store answers no value for the
// property.
uint64_t ReadRowsetSize(Statement& statement)
{
    const AutoPtr<AttributeData> size = statement.GetDataStoreStatement()->GetProperty(ROWSET_SIZE_PROPERTY);
    return !size.IsNull() ? static_cast<uint64_t>(StatementState::GetNumber(size.Get())) : 1;
}

[[noreturn]] void RaiseNoCursor()
{
    throw ErrorException(DIAG_24000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidCursorState"));
}

} // namespace

// Starting from the data store's own size means a first fetch of that same size makes the cursor
// without setting the property again.
QueryHandler::QueryHandler(Statement& statement)
    : m_statement(statement), m_rowsetSize(ReadRowsetSize(statement))
{}

QueryHandler::~QueryHandler()
{
    DeleteCursor();
}

void QueryHandler::DeleteCursor()
{
    m_statement.GetARD().SetBindingsChanged(true);
    if (m_cursor)
    {
        // The flag was decided for this cursor's result, so it goes with the cursor; a handler
        // without one leaves the statement's flag untouched.
        m_statement.SetCopiesCellsOnly(false);
    }
    m_cursor.reset();
}

void QueryHandler::CreateCursor()
{
    DSI::IResult* result = GetCurrentResult();
    if (nullptr == result)
    {
        throw ODBCInternalException(orvel_wstring(u"NoMoreDataToFetch"));
    }
    if (SQL_CURSOR_FORWARD_ONLY != m_statement.GetAttributeNumber(SQL_ATTR_CURSOR_TYPE))
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidCursorType"));
    }
    const bool isAscendingGetData = (1 != StatementState::GetDriverNumber(DSI::DSI_DRIVER_GET_DATA_ANY_ORDER));
    const bool isVariableBookmarks = (SQL_UB_VARIABLE == m_statement.GetAttributeNumber(SQL_ATTR_USE_BOOKMARKS));
    // Cleared first, so that an exception from the cursor's constructor or from CopiesCellsOnly
    // leaves the flag down.
    m_statement.SetCopiesCellsOnly(false);
    m_cursor.reset(new Cursor(m_statement, result, isVariableBookmarks, isAscendingGetData));
    // Decided once per result; only the installed handler's cursor is the
    // one SQLGetData reads.
    m_statement.SetCopiesCellsOnly((m_statement.GetQueryHandler() == this) && result->CopiesCellsOnly());
}

SQLRETURN QueryHandler::FetchScroll(uint16_t orientation, int64_t offset, uint64_t rowsetSize,
                                    uint16_t* rowStatusArray, uint64_t* rowsFetched)
{
    if (!m_cursor || (rowsetSize != m_rowsetSize))
    {
        PrepareFetch(rowsetSize);
    }
    static_assert(sizeof(SQLULEN) == sizeof(uint64_t), "row counts are 64 bits");
    return m_cursor->FetchScroll(orientation, offset, rowsetSize, m_statement.GetARD(), rowStatusArray,
                                 reinterpret_cast<SQLULEN*>(rowsFetched));
}

void QueryHandler::PrepareFetch(uint64_t rowsetSize)
{
    if (!m_cursor)
    {
        CreateCursor();
    }
    if (rowsetSize != m_rowsetSize)
    {
        DSI::IStatement* dataStore = m_statement.GetDataStoreStatement();
        AutoPtr<AttributeData> value = AttributeData::MakeNewUIntNativeAttributeData(rowsetSize);
        AutoPtr<AttributeData> nearest =
            dataStore->GetNearestValidPropertyValue(ROWSET_SIZE_PROPERTY, *value);
        if (!nearest.IsNull())
        {
            value = std::move(nearest);
        }
        // The requested size is remembered, not the adjusted one. If 100 is asked for and the data
        // store's nearest valid value is 64, the property gets 64 and m_rowsetSize 100, so further
        // fetches of 100 skip this step.
        m_rowsetSize = rowsetSize;
        dataStore->SetProperty(ROWSET_SIZE_PROPERTY, std::move(value));
    }
}

uint64_t QueryHandler::GetCursorRowNumber()
{
    if (!m_cursor)
    {
        RaiseNoCursor();
    }
    return m_cursor->GetRowNumber();
}

void QueryHandler::GetCursorData(uint16_t column, CDataWrapper& target, SQLLEN* indicator)
{
    if (!m_cursor)
    {
        RaiseNoCursor();
    }
    static_assert(sizeof(SQLLEN) == sizeof(int64_t), "lengths are 64 bits");
    m_cursor->GetData(column, &target, reinterpret_cast<int64_t*>(indicator));
}

// Uses the ErrorException that GetRowNumber raises as the negative answer. The missing-cursor
// check stays outside the try block, since its own ErrorException would otherwise be caught and
// turned into false.
bool QueryHandler::IsCursorOnRowset()
{
    if (!m_cursor)
    {
        RaiseNoCursor();
    }
    // The cursor answers a row number only on a rowset.
    try
    {
        m_cursor->GetRowNumber();
        return true;
    }
    catch (const ErrorException&)
    {
        return false;
    }
}

// ---- prepared statements ----

PreparedQueryHandler::PreparedQueryHandler(AutoPtr<DSI::IQueryExecutor> executor, Statement& statement)
    : QueryHandler(statement), m_queryExecutor(executor.Get(), statement), m_executor(std::move(executor))
{}

PreparedQueryHandler::~PreparedQueryHandler()
{
    // The cursor reads the executor's results: it goes first.
    DeleteCursor();
}

// Null results are answered as a null result, which CreateCursor reports as NoMoreDataToFetch.
DSI::IResult* PreparedQueryHandler::GetCurrentResult()
{
    DSI::IResults* results = m_executor->GetResults();
    return (nullptr != results) ? results->GetCurrentResult() : nullptr;
}

// The cursor is gone even when no further result follows, so cursor reads then raise 24000 until a
// fetch makes a new one.
bool PreparedQueryHandler::MoveToNextResult()
{
    DeleteCursor();
    DSI::IResults* results = m_executor->GetResults();
    return (nullptr != results) && results->MoveToNextResult();
}

uint16_t PreparedQueryHandler::GetNumParams()
{
    return m_executor->GetNumParams();
}

bool PreparedQueryHandler::Cancel()
{
    // Raises the data store's flag only; the running call (or the next one)
    // ends any data-at-execution sequence itself.
    return m_executor->CancelExecute();
}

void PreparedQueryHandler::ClearCancel()
{
    if (!m_queryExecutor.IsNeedDataActive())
    {
        m_executor->ClearCancel();
    }
}

// ---- catalog functions ----

MetadataQueryHandler::MetadataQueryHandler(AutoPtr<DSI::IResult> result, Statement& statement)
    : QueryHandler(statement), m_result(std::move(result))
{}

MetadataQueryHandler::~MetadataQueryHandler()
{
    // Must happen here: m_result is destroyed before the base destructor runs, whose own
    // DeleteCursor would come too late.
    DeleteCursor();
}

QueryExecutor& MetadataQueryHandler::GetQueryExecutor()
{
    throw ODBCInternalException(orvel_wstring(u"NoQueryExecutor"));
}

} // namespace ODBC
} // namespace Orvel
