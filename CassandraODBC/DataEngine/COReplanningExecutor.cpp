/*
 * Runs a planned statement through an inner executor and swaps that executor for a newly planned
 * one when the schema of its tables moves. PushParamData and Execute first go through
 * FollowSchema, which compares the session's schema version with the plan's and calls Replan if a
 * table of the plan differs. Execute also replans once after a query fails as a stale plan does.
 * Replan changes the executor, the tables and the version together, under the lock that the cancel
 * methods share. Results taken before a replan belong to the former plan.
 */
#include "CassandraODBC/DataEngine/COReplanningExecutor.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "CassandraODBC/CassandraClient.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

// How long an execution waits for the session to learn of a change that a
// failure showed.
constexpr int SCHEMA_WAIT_MILLISECONDS = 2000;
constexpr int SCHEMA_POLL_MILLISECONDS = 50;

} // namespace

COReplanningExecutor::COReplanningExecutor(CODataEngine& engine, std::string text,
                                           Support::AutoPtr<DSI::IQueryExecutor> executor,
                                           CODataEngine::PlannedTables tables, uint32_t schemaVersion)
    : m_engine(engine), m_text(std::move(text)), m_executor(std::move(executor)), m_tables(std::move(tables)),
      m_schemaVersion(schemaVersion)
{}

bool COReplanningExecutor::CancelExecute()
{
    // Held through the forwarded call, so that Replan cannot destroy the executor while the cancel
    // runs in it.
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

bool COReplanningExecutor::TakeParametersReplanned()
{
    const bool isReplanned = m_isReplanned;
    m_isReplanned = false;
    return isReplanned;
}

void COReplanningExecutor::PushParamData(int64_t parameterSet, DSI::IParameterSource* source)
{
    // Only the first piece checks the schema: a replan between pieces would lose those already
    // pushed to the old executor.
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
    // Cleared before anything can throw, so that a failed execution does not make the next one
    // skip its schema check.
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
        // Pushed data went to the old executor and cannot be handed to a new plan, so that failure
        // goes to the caller. AwaitChange stands last because it may block for two seconds.
        if (hasPushedData || !isQuery || !CODataEngine::IsStalePlanFailure(failure) || !AwaitChange())
        {
            throw;
        }
    }
    // The version is read before planning: a change that arrives meanwhile still looks newer at
    // the next execution.
    Replan(m_engine.GetClient()->GetSchemaVersion());
    // Outside the try block, so a second failure reaches the caller and there is at most one
    // retry.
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
    // A scan of the last execution failed as an older schema's: the session
    // may learn of the change only now.
    if (m_engine.TakeStalePlanMark() && AwaitChange())
    {
        Replan(m_engine.GetClient()->GetSchemaVersion());
        return;
    }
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
    // The change touched other tables only: keeping the new version spares later executions this
    // comparison.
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
    // Tables are compared only when the version has moved since the last look. Starting from the
    // plan's version makes the first pass compare at once if the session is already ahead.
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
    // Stays true if planning throws; the executor, tables and version then keep their old values.
    m_isReplanFailed = true;
    Support::AutoPtr<DSI::IQueryExecutor> executor = m_engine.Replan(m_text, m_tables, tables);
    m_isReplanFailed = false;
    // Taken only after planning, so a cancel does not have to wait for the planner.
    std::lock_guard<std::mutex> lock(m_lock);
    m_executor = std::move(executor);
    if (m_isCancelRequested)
    {
        // A cancel raised during planning reached only the old executor.
        m_executor->CancelExecute();
    }
    m_tables = std::move(tables);
    m_schemaVersion = schemaVersion;
    m_isReplanned = true;
}

} // namespace CassandraODBC
} // namespace Orvel
