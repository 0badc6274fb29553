#include "CassandraODBC/DataEngine/COReplanningExecutor.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

// How long a failed query waits for the session to learn of a change.
constexpr int SCHEMA_WAIT_MILLISECONDS = 2000;
constexpr int SCHEMA_POLL_MILLISECONDS = 50;

// A failure a plan of an older schema meets: the server knows no table of
// the id sent ("Unknown CF") or no such column, or a value is not of the
// type the plan reads.
bool IsStalePlanFailure(const Support::ErrorException& failure)
{
    const Support::orvel_wstring key = failure.GetMessageKey();
    const std::vector<Support::orvel_wstring>& parameters = failure.GetMessageParameters();
    if (Support::orvel_wstring(u"COTableChanged") == key)
    {
        return true;
    }
    if (Support::orvel_wstring(u"CORetrieveFailed") == key)
    {
        return (parameters.size() > 1) &&
               (parameters[1] == Support::orvel_wstring(u"The value does not have the column's type"));
    }
    if ((COMPONENT_ID_CASSANDRA != failure.GetComponentId()) ||
        ((Support::orvel_wstring(u"COStatementRefused") != key) && (Support::orvel_wstring(u"COPrepareRefused") != key)))
    {
        return false;
    }
    if ((Support::DIAG_42S22 == failure.GetDiagState()) || (Support::DIAG_42S02 == failure.GetDiagState()))
    {
        return true;
    }
    return !parameters.empty() && (parameters[0].IndexOf(Support::orvel_wstring(u"Unknown CF")) >= 0);
}

} // namespace

COReplanningExecutor::COReplanningExecutor(CODataEngine& engine, std::string text,
                                           Support::AutoPtr<DSI::IQueryExecutor> executor,
                                           CODataEngine::PlannedTables tables, uint32_t schemaVersion)
    : m_engine(engine), m_text(std::move(text)), m_executor(std::move(executor)), m_tables(std::move(tables)),
      m_schemaVersion(schemaVersion)
{}

bool COReplanningExecutor::CancelExecute()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isCancelRequested = true;
    return m_executor->CancelExecute();
}

void COReplanningExecutor::ClearCancel()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_isCancelRequested = false;
    m_executor->ClearCancel();
}

void COReplanningExecutor::PopulateParameters(DSI::IParameterRegistrar* registrar)
{
    m_executor->PopulateParameters(registrar);
}

void COReplanningExecutor::PushParamData(int64_t parameterSet, DSI::IParameterSource* source)
{
    if (!m_hasPushedData)
    {
        FollowSchema();
        m_hasPushedData = true;
    }
    m_executor->PushParamData(parameterSet, source);
}

void COReplanningExecutor::FinalizePushedParamData()
{
    m_executor->FinalizePushedParamData();
}

void COReplanningExecutor::Execute(Support::IWarningListener* listener, DSI::IParamSetIterator* inputSets,
                                   DSI::IParamSetIterator* outputSets, DSI::IParamSetStatusList* statuses)
{
    const bool hasPushedData = m_hasPushedData;
    m_hasPushedData = false;
    if (!hasPushedData)
    {
        FollowSchema();
    }
    // Only a query runs again: a write may have written some sets.
    DSI::IResults* results = m_executor->GetResults();
    DSI::IResult* result = (nullptr != results) ? results->GetCurrentResult() : nullptr;
    const bool isQuery = (nullptr != result) && (DSI::RESULT_TYPE_RESULT_SET == result->GetResultType());
    try
    {
        m_executor->Execute(listener, inputSets, outputSets, statuses);
        return;
    }
    catch (const Support::ErrorException& failure)
    {
        if (hasPushedData || !isQuery || !IsStalePlanFailure(failure) || !AwaitChange())
        {
            throw;
        }
    }
    Replan(m_engine.GetClient()->GetSchemaVersion());
    m_executor->Execute(listener, inputSets, outputSets, statuses);
}

DSI::IResults* COReplanningExecutor::GetResults()
{
    return m_executor->GetResults();
}

uint16_t COReplanningExecutor::GetNumParams()
{
    return m_executor->GetNumParams();
}

void COReplanningExecutor::FollowSchema()
{
    const uint32_t version = m_engine.GetClient()->GetSchemaVersion();
    if (m_isReplanFailed)
    {
        Replan(version);
        return;
    }
    if (version == m_schemaVersion)
    {
        return;
    }
    if (nullptr == m_engine.FindChangedTable(m_tables))
    {
        m_schemaVersion = version;
        return;
    }
    Replan(version);
}

bool COReplanningExecutor::AwaitChange()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SCHEMA_WAIT_MILLISECONDS);
    uint32_t version = m_schemaVersion;
    while (true)
    {
        const uint32_t now = m_engine.GetClient()->GetSchemaVersion();
        if ((now != version) && (nullptr != m_engine.FindChangedTable(m_tables)))
        {
            return true;
        }
        version = now;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(SCHEMA_POLL_MILLISECONDS));
    }
}

void COReplanningExecutor::Replan(uint32_t schemaVersion)
{
    CODataEngine::PlannedTables tables;
    m_isReplanFailed = true;
    Support::AutoPtr<DSI::IQueryExecutor> executor = m_engine.Replan(m_text, m_tables, tables);
    m_isReplanFailed = false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_executor = std::move(executor);
    if (m_isCancelRequested)
    {
        m_executor->CancelExecute();
    }
    m_tables = std::move(tables);
    m_schemaVersion = schemaVersion;
}

} // namespace CassandraODBC
} // namespace Orvel
