#pragma once

#include "DSI/Client/DSIResults.h"
#include "SQLEngine/Executor/ETResultFactory.h"
#include "SQLEngine/Executor/ETRowCountResult.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEProcedureCall;

// The factory of a procedure call: every parameter set optimizes and
// materializes a fresh copy of the call and runs the procedure; a procedure
// that answers a result set gives one result per set, any other one row
// count per set.
class ETProcedureResultFactory : public ETResultFactory
{
public:
    // The call stays the statement list's; null raises "InvalidArgument".
    ETProcedureResultFactory(AEProcedureCall* call, DSIExtExecutorContext* context,
                             bool isCumulativeRowCounts, bool isBatchedSelects);
    ~ETProcedureResultFactory() override;

    // What the procedure's current result is before it runs: its columns, a
    // row count of 0, or nothing.
    Support::AutoPtr<DSI::IResults> CreatePreparedResults() override;
    void ExecuteCurrentParameterSet(const ParameterValues& inputValues, const ParameterValues& outputValues,
                                    const DSIExtPushedParamStore::ParameterPieces* pushed) override;
    Support::orvel_wstring GetETreeLog() override;
    Support::AutoPtr<DSI::IResults> GetResults() override;
    void StartExecution(uint64_t parameterSetCount, bool isDescriptionChanged) override;

private:
    // Whether the procedure's current result is a result set.
    bool IsResultSetProcedure() const;

    AEProcedureCall* m_call;
    Support::AutoPtr<DSI::IResults> m_results;
    // Within m_results: the list of results, or the row-count result.
    DSI::DSIResults* m_resultList = nullptr;
    ETRowCountResult* m_rowCountResult = nullptr;
    uint64_t m_executedCount = 0;
    // The copy the last tree was built from when no result took it: the tree
    // may read its nodes.
    Support::AutoPtr<AEStatement> m_lastCopy;
    Support::SharedPtr<ETProcedureCall> m_lastTree;
};

} // namespace SQLEngine
} // namespace Orvel
