#include "SQLEngine/Executor/ETResultSetFactory.h"

#include <algorithm>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Executor/ETPreparedMetadataResult.h"
#include "SQLEngine/Executor/ETResultSet.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETResultSetFactory.cpp";
// Room reserved up front for the results of an execution; a large array of
// parameter sets grows the list as it runs.
constexpr uint64_t MAX_RESERVED_RESULTS = 1024;

} // namespace

ETResultSetFactory::ETResultSetFactory(AEQuery* query, DSIExtExecutorContext* context,
                                       bool isCumulativeRowCounts, bool isBatchedSelects)
    : ETResultFactory(context, isCumulativeRowCounts, isBatchedSelects), m_query(query)
{
    if (nullptr == query)
    {
        throw SEInvalidArgumentException("ETResultSetFactory", SOURCE_UNIT, __LINE__);
    }
}

ETResultSetFactory::~ETResultSetFactory() = default;

AutoPtr<DSI::IResults> ETResultSetFactory::CreatePreparedResults()
{
    AutoPtr<DSI::DSIResults> results(new DSI::DSIResults(1));
    AutoPtr<ETPreparedMetadataResult> result(new ETPreparedMetadataResult(m_query->CreateColumns()));
    results->GetResults().push_back(result.Get());
    result.Detach();
    return AutoPtr<DSI::IResults>(results.Detach());
}

void ETResultSetFactory::StartExecution(uint64_t parameterSetCount, bool)
{
    SetParameterSetCount(parameterSetCount);
    m_results.Reset(
        new DSI::DSIResults(static_cast<size_t>(std::min(parameterSetCount, MAX_RESERVED_RESULTS))));
}

void ETResultSetFactory::ExecuteCurrentParameterSet(const ParameterValues& inputValues,
                                                    const ParameterValues& outputValues,
                                                    const DSIExtPushedParamStore::ParameterPieces* pushed)
{
    if (m_results.IsNull() || (m_results->GetResults().size() >= GetParameterSetCount()))
    {
        throw SEInvalidOperationException("GetResults", SOURCE_UNIT, __LINE__);
    }
    UpdateParameters(inputValues, outputValues, pushed, m_results->GetResults().empty());
    CheckInputValues();
    // Every execution works on a copy, so the prepared query stays as the
    // builder made it and nothing of an earlier optimization carries over.
    AutoPtr<AEStatement> copy = CloneForExecution(m_query);
    Optimize(copy.Get(), 1);
    AutoPtr<ETStatement> statement = Materialize(copy.Get());
    ETQuery* query = statement->GetAsQuery();
    statement.Detach();
    m_lastTree = SharedPtr<ETQuery>(query);
    LogETree(m_lastTree.Get());
    m_results->GetResults().reserve(m_results->GetResults().size() + 1);
    // The result set owns the copy from here on, also when it fails.
    AEQuery* ownedCopy = copy.Detach()->GetAsQuery();
    m_results->GetResults().push_back(new ETResultSet(ownedCopy, true, m_lastTree));
}

orvel_wstring ETResultSetFactory::GetETreeLog()
{
    if (m_lastTree.IsNull())
    {
        throw SEInvalidOperationException("GetETreeLog", SOURCE_UNIT, __LINE__);
    }
    return ETTreeLog::GetTreeText(m_lastTree.Get());
}

AutoPtr<DSI::IResults> ETResultSetFactory::GetResults()
{
    if (m_results.IsNull())
    {
        throw SEInvalidOperationException("GetResults", SOURCE_UNIT, __LINE__);
    }
    return AutoPtr<DSI::IResults>(m_results.Detach());
}

} // namespace SQLEngine
} // namespace Orvel
