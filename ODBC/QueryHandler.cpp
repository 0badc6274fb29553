#include "ODBC/QueryHandler.h"

#include <sqlext.h>

#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// The data store's rowset-size property.
constexpr int32_t ROWSET_SIZE_PROPERTY = 6;

uint64_t ReadRowsetSize(Statement& statement)
{
    const AttributeData* size = statement.GetDataStoreStatement()->GetProperty(ROWSET_SIZE_PROPERTY);
    return (nullptr != size) ? size->GetUIntNativeValue() : 1;
}

[[noreturn]] void RaiseNoCursor()
{
    throw ErrorException(DIAG_24000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidCursorState"));
}

} // namespace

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
    // The cursor arrives with the column retrieval.
    throw ODBCInternalException(orvel_wstring(u"NoMoreDataToFetch"));
}

SQLRETURN QueryHandler::FetchScroll(uint16_t, int64_t, uint64_t rowsetSize, uint16_t*, uint64_t*)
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
        m_rowsetSize = rowsetSize;
        dataStore->SetProperty(ROWSET_SIZE_PROPERTY, std::move(value));
    }
    RaiseNoCursor();
}

uint64_t QueryHandler::GetCursorRowNumber()
{
    RaiseNoCursor();
}

void QueryHandler::GetCursorData(uint16_t, CDataWrapper&, SQLLEN*)
{
    RaiseNoCursor();
}

bool QueryHandler::IsCursorOnRowset()
{
    RaiseNoCursor();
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

DSI::IResult* PreparedQueryHandler::GetCurrentResult()
{
    DSI::IResults* results = m_executor->GetResults();
    return (nullptr != results) ? results->GetCurrentResult() : nullptr;
}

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

// ---- catalog functions ----

MetadataQueryHandler::MetadataQueryHandler(AutoPtr<DSI::IResult> result, Statement& statement)
    : QueryHandler(statement), m_result(std::move(result))
{}

MetadataQueryHandler::~MetadataQueryHandler()
{
    DeleteCursor();
}

QueryExecutor& MetadataQueryHandler::GetQueryExecutor()
{
    throw ODBCInternalException(orvel_wstring(u"NoQueryExecutor"));
}

} // namespace ODBC
} // namespace Orvel
