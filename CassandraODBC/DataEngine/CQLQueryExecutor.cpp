#include "CassandraODBC/DataEngine/CQLQueryExecutor.h"

#include <cstring>
#include <utility>

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "CassandraODBC/DataEngine/CQLResultSet.h"
#include "CassandraODBC/DataEngine/CQLStatementText.h"
#include "CassandraODBC/DriverConstants.h"
#include "CassandraODBC/DriverLogging.h"
#include "DSI/BadDefaultParamException.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/IParameterSource.h"
#include "Support/IWarningListener.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace CassandraODBC {

using Support::AutoPtr;

namespace {

const char* const EXECUTOR_CLASS = "CQLQueryExecutor";

bool StartsWithKeyword(const std::string& text, size_t position, const char* keyword)
{
    const size_t length = std::strlen(keyword);
    if (text.size() - position < length)
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[position + i];
        if ((c >= 'a') && (c <= 'z'))
        {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != keyword[i])
        {
            return false;
        }
    }
    return true;
}

} // namespace

CQLQueryExecutor::CQLQueryExecutor(Support::ILogger* log, CassandraClient* client, std::string cqlText,
                                   bool isPrepared, RequestControl* control)
    : m_queryContext(client->GetSession()), m_client(client), m_log(log), m_cqlText(std::move(cqlText)),
      m_isRowCountStatement(false), m_isPrepared(isPrepared), m_isResultFresh(false)
{
    m_queryContext.m_control = control;
    // Direct text that may hold a marker is prepared first, so that a
    // statement waiting for values is refused before anything runs. Text
    // with a marker is refused at each execution whatever Cassandra says to
    // its preparation (a marker in a collection literal, which Cassandra
    // does not prepare, among them).
    if (m_isPrepared || (std::string::npos != m_cqlText.find('?')))
    {
        try
        {
            PrepareQuery(m_cqlText);
        }
        catch (const Support::ErrorException& failure)
        {
            const Support::DiagState state = failure.GetDiagState();
            if ((Support::DIAG_HY008 == state) || (Support::DIAG_HYT00 == state) ||
                (COMPONENT_ID_CASSANDRA != failure.GetComponentId()) ||
                !CQLStatementText::HasMarker(m_cqlText))
            {
                throw;
            }
            m_hasMarkers = true;
            m_isPrepared = true;
        }
    }
    else
    {
        ExecuteQuery(m_cqlText);
    }
}

CQLQueryExecutor::~CQLQueryExecutor()
{
    m_results.DeleteAll();
    m_queryContext.Reset();
}

bool CQLQueryExecutor::IsRowCountStatement(const std::string& text)
{
    const size_t position = CQLStatementText::StartOfCode(text);
    // DESCRIBE (and DESC) runs on the server and answers rows: read-only, so
    // it can run when prepared, like SELECT, and have its columns known then.
    return !(StartsWithKeyword(text, position, CqlSelectKeyword) ||
             StartsWithKeyword(text, position, CqlListKeyword) || StartsWithKeyword(text, position, "DESC"));
}

void CQLQueryExecutor::PrepareQuery(const std::string& text)
{
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= LOG_LEVEL_INFO))
    {
        m_log->LogInfo(LOG_NAMESPACE, EXECUTOR_CLASS, "PrepareQuery", "%s",
                       DSI::DSILogUtilities::MaskPasswords(text).c_str());
    }
    m_isRowCountStatement = IsRowCountStatement(text);
    m_queryContext.m_isWrite = m_isRowCountStatement;
    m_client->PrepareText(text, m_queryContext);
    m_isPrepared = true;
    // A bound statement has a slot for each marker of the text.
    CassStatement* bound = cass_prepared_bind(m_queryContext.m_prepared.Get());
    const cass_byte_t* value = nullptr;
    cass_int32_t size = 0;
    m_hasMarkers = (nullptr != bound) && (CASS_OK == cass_statement_get_bound_bytes(bound, 0, &value, &size));
    cass_statement_free(bound);
    if (m_isRowCountStatement)
    {
        return;
    }
    // The columns come from Cassandra's prepare, which runs nothing: rows
    // are read at each execution, never at preparation.
    m_queryContext.m_result.Reset(cass_prepared_result_metadata(m_queryContext.m_prepared.Get()));
    AddResult();
}

void CQLQueryExecutor::ExecuteQuery(const std::string& text)
{
    if ((nullptr != m_log) && (m_log->GetLogLevel() >= LOG_LEVEL_INFO))
    {
        m_log->LogInfo(LOG_NAMESPACE, EXECUTOR_CLASS, "ExecuteQuery", "%s",
                       DSI::DSILogUtilities::MaskPasswords(text).c_str());
    }
    // The iterators walk the result that the execution replaces.
    m_queryContext.ReleaseResult();
    if (text.empty() && !m_queryContext.m_prepared.IsNull())
    {
        m_client->ExecuteBound(m_queryContext, true);
    }
    else
    {
        m_isRowCountStatement = IsRowCountStatement(text);
        m_queryContext.m_isWrite = m_isRowCountStatement;
        m_client->ExecuteText(text, m_queryContext);
    }
    AddResult();
    m_isResultFresh = true;
}

void CQLQueryExecutor::AddResult()
{
    const CassResult* result = m_queryContext.m_result.Get();
    const bool hasRows = (nullptr != result) && (cass_result_column_count(result) > 0);
    std::vector<DSI::IResult*>& results = m_results.GetResults();
    results.reserve(results.size() + 1);
    if (!m_isRowCountStatement || hasRows)
    {
        results.push_back(new CQLResultSet(&m_queryContext, m_client, m_log, m_cqlText));
        return;
    }
    AutoPtr<DSI::DSIRowCountResult> counted(new DSI::DSIRowCountResult(-1));
    const size_t rows = (nullptr == result) ? 0 : cass_result_row_count(result);
    if (0 != rows)
    {
        counted->SetRowCount(static_cast<int64_t>(rows));
    }
    results.push_back(counted.Detach());
}

void CQLQueryExecutor::SetNotice(const Support::ErrorException& notice)
{
    m_notice.reset(new Support::ErrorException(notice));
}

void CQLQueryExecutor::Execute(Support::IWarningListener* listener, DSI::IParamSetIterator*,
                               DSI::IParamSetIterator*, DSI::IParamSetStatusList*)
{
    LogEntry(m_log, EXECUTOR_CLASS, "Execute");
    // The application's values never reach a marker on this path (the
    // statement has no parameters): Cassandra would take each as unset, which
    // an INSERT or UPDATE writes as "leave the column as it is".
    if (m_hasMarkers)
    {
        ThrowCassandraError(Support::DIAG_07002, u"COCqlTakesNoParameters", {});
    }
    if (m_notice && (nullptr != listener))
    {
        listener->PostWarning(*m_notice, m_notice->GetDiagState());
    }
    if (m_isResultFresh)
    {
        m_isResultFresh = false;
        m_results.Reset();
        return;
    }
    // Every execution of a prepared statement runs it (the results made at
    // preparation only describe its columns); a later execution of direct
    // text runs it again: the previous result set may have been closed, and
    // its rows are gone with it.
    m_results.DeleteAll();
    ExecuteQuery(m_isPrepared ? std::string() : m_cqlText);
    m_isResultFresh = false;
}

DSI::IResults* CQLQueryExecutor::GetResults()
{
    LogEntry(m_log, EXECUTOR_CLASS, "GetResults");
    return &m_results;
}

uint16_t CQLQueryExecutor::GetNumParams()
{
    LogEntry(m_log, EXECUTOR_CLASS, "GetNumParams");
    return 0;
}

void CQLQueryExecutor::PushParamData(int64_t parameterSet, DSI::IParameterSource* source)
{
    LogEntry(m_log, EXECUTOR_CLASS, "PushParamData");
    if ((nullptr != source) && source->IsDefault())
    {
        throw DSI::BadDefaultParamException(Support::orvel_wstring(u"DefaultParamNotAllowed"), parameterSet,
                                            source->GetParameterNumber());
    }
}

bool CQLQueryExecutor::CancelExecute()
{
    LogEntry(m_log, EXECUTOR_CLASS, "CancelExecute");
    return false;
}

void CQLQueryExecutor::ClearCancel()
{
    LogEntry(m_log, EXECUTOR_CLASS, "ClearCancel");
}

void CQLQueryExecutor::PopulateParameters(DSI::IParameterRegistrar*)
{
    LogEntry(m_log, EXECUTOR_CLASS, "PopulateParameters");
}

void CQLQueryExecutor::FinalizePushedParamData()
{
    LogEntry(m_log, EXECUTOR_CLASS, "FinalizePushedParamData");
}

} // namespace CassandraODBC
} // namespace Orvel
