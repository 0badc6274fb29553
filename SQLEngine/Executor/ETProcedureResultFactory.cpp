/*
 * Runs a procedure call once per parameter set and gathers what it gives. StartExecution clears
 * the earlier run and sets the number of sets, ExecuteCurrentParameterSet follows once for each
 * set, and GetResults hands the collection to the caller. Each run works on its own clone of the
 * call, while questions about the kind of result go to the original call's procedure, which is how
 * CreatePreparedResults can answer before anything has run.
 */
#include "SQLEngine/Executor/ETProcedureResultFactory.h"

#include <algorithm>

#include "DSI/Client/DSIRowCountResult.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/Executor/ETPreparedMetadataResult.h"
#include "SQLEngine/Executor/ETProcedureResult.h"
#include "SQLEngine/Executor/ETree/ETTreeLog.h"
#include "SQLEngine/Executor/ETree/Relational/ETProcedure.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETProcedureResultFactory.cpp";
// Limits only the room asked for at the start: 5000 parameter sets ask for 1024 places, and the
// list grows beyond that as results are added.
constexpr uint64_t MAX_RESERVED_RESULTS = 1024;

DSI::IResult* GetCurrentProcedureResult(AEProcedureCall* call)
{
    DSI::IResults* results = call->GetOperand()->GetProcedure()->GetResults();
    // Null stands for two cases alike: no results object at all, and one without a current result.
    return (nullptr == results) ? nullptr : results->GetCurrentResult();
}

} // namespace

ETProcedureResultFactory::ETProcedureResultFactory(AEProcedureCall* call, DSIExtExecutorContext* context,
                                                   bool isCumulativeRowCounts, bool isBatchedSelects)
    : ETResultFactory(context, isCumulativeRowCounts, isBatchedSelects), m_call(call)
{
    if (nullptr == call)
    {
        throw SEInvalidArgumentException("ETProcedureResultFactory", SOURCE_UNIT, __LINE__);
    }
}

ETProcedureResultFactory::~ETProcedureResultFactory()
{
    m_results.Reset();
    m_lastTree = SharedPtr<ETProcedureCall>();
    m_lastCopy.Reset();
}

bool ETProcedureResultFactory::IsResultSetProcedure() const
{
    DSI::IResult* current = GetCurrentProcedureResult(m_call);
    return (nullptr != current) && (DSI::RESULT_TYPE_RESULT_SET == current->GetResultType());
}

AutoPtr<DSI::IResults> ETProcedureResultFactory::CreatePreparedResults()
{
    AutoPtr<DSI::DSIResults> results(new DSI::DSIResults(1));
    DSI::IResult* current = GetCurrentProcedureResult(m_call);
    if (nullptr == current)
    {
        return AutoPtr<DSI::IResults>(results.Detach());
    }
    AutoPtr<DSI::IResult> result;
    if (DSI::RESULT_TYPE_RESULT_SET == current->GetResultType())
    {
        result.Reset(new ETPreparedMetadataResult(m_call->GetOperand()->CreateColumns()));
    }
    else
    {
        result.Reset(new DSI::DSIRowCountResult(0));
    }
    // Detached only after push_back has succeeded; if the list fails to grow, result still deletes
    // the object.
    results->GetResults().push_back(result.Get());
    result.Detach();
    return AutoPtr<DSI::IResults>(results.Detach());
}

void ETProcedureResultFactory::StartExecution(uint64_t parameterSetCount, bool)
{
    SetParameterSetCount(parameterSetCount);
    // The two raw pointers below point into m_results, so they are cleared with it. The last tree
    // is left in place, so GetETreeLog still answers for the earlier run until a new set is
    // materialized.
    m_results.Reset();
    m_resultList = nullptr;
    m_rowCountResult = nullptr;
    m_executedCount = 0;
}

void ETProcedureResultFactory::ExecuteCurrentParameterSet(
    const ParameterValues& inputValues, const ParameterValues& outputValues,
    const DSIExtPushedParamStore::ParameterPieces* pushed)
{
    const uint64_t count = GetParameterSetCount();
    // With a count of 3, the calls that find 0, 1 and 2 executed sets go on and the next one
    // raises. A set that throws is not counted, since the counter moves only at the end.
    if ((0 == count) || (m_executedCount >= count))
    {
        throw SEInvalidOperationException("ExecuteCurrentParameterSet", SOURCE_UNIT, __LINE__);
    }
    // The last argument is true while no result exists yet, as for the first set after
    // StartExecution, so this call must come before m_results is filled below.
    UpdateParameters(inputValues, outputValues, pushed, m_results.IsNull());
    // A procedure without a current result answers row counts.
    const bool isResultSet = IsResultSetProcedure();
    // The kind of result is chosen once. Later sets follow whichever of the two raw pointers is
    // set, even if isResultSet came out differently for them.
    if (m_results.IsNull())
    {
        if (isResultSet)
        {
            m_resultList = new DSI::DSIResults(static_cast<size_t>(std::min(count, MAX_RESERVED_RESULTS)));
            m_results.Reset(m_resultList);
        }
        else
        {
            m_rowCountResult = new ETRowCountResult(count, IsCumulativeRowCounts());
            m_results.Reset(m_rowCountResult);
        }
    }
    // Optimizing and materializing are done on the clone, which leaves m_call to be cloned again
    // for the next set.
    AutoPtr<AEStatement> copy = CloneForExecution(m_call);
    Optimize(copy.Get(), 1);
    AutoPtr<ETStatement> statement = Materialize(copy.Get());
    ETProcedureCall* call = statement->GetAsProcedureCall();
    // The statement and call variables name the same object. Ownership is given up here so that
    // the shared pointer becomes the only owner.
    statement.Detach();
    // The previous tree goes before the copy it may read.
    m_lastTree = SharedPtr<ETProcedureCall>(call);
    m_lastCopy = std::move(copy);
    // Has to come before the branches below: the ETProcedureResult constructor picks up the
    // procedure's current result, and the other branch reads its row count.
    m_lastTree->GetProcedure()->Open(0);
    LogETree(m_lastTree.Get());
    if (nullptr != m_resultList)
    {
        // Room is made before the new result exists, so push_back cannot fail for lack of space
        // and lose a result that nothing else owns yet.
        m_resultList->GetResults().reserve(m_resultList->GetResults().size() + 1);
        // The result takes over the copy its tree was built from, which leaves m_lastCopy empty;
        // the tree itself is shared between the result and this factory.
        AutoPtr<AEProcedureCall> ownedCopy(static_cast<AEProcedureCall*>(m_lastCopy.Detach()));
        m_resultList->GetResults().push_back(new ETProcedureResult(std::move(ownedCopy), m_lastTree));
    }
    else
    {
        m_rowCountResult->AddRowCount(m_lastTree->GetProcedure()->GetRowCount());
    }
    ++m_executedCount;
}

orvel_wstring ETProcedureResultFactory::GetETreeLog()
{
    if (m_lastTree.IsNull())
    {
        throw SEInvalidOperationException("GetETreeLog", SOURCE_UNIT, __LINE__);
    }
    return ETTreeLog::GetTreeText(m_lastTree.Get());
}

AutoPtr<DSI::IResults> ETProcedureResultFactory::GetResults()
{
    if (m_results.IsNull())
    {
        throw SEInvalidOperationException("GetResults", SOURCE_UNIT, __LINE__);
    }
    // Both pointers refer to the object that is about to leave, so they are cleared with it. A
    // second call raises until another run has filled m_results.
    m_resultList = nullptr;
    m_rowCountResult = nullptr;
    return std::move(m_results);
}

} // namespace SQLEngine
} // namespace Orvel
