#pragma once

#include "DSI/Client/DSIResults.h"
#include "SQLEngine/Executor/ETResultFactory.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEQuery;

// The factory of a query: every parameter set of every execution optimizes
// and materializes a fresh copy of the query and wraps the tree in a result
// set, which owns the copy.
class ETResultSetFactory : public ETResultFactory
{
public:
    // The query stays the statement list's; null raises "InvalidArgument".
    ETResultSetFactory(AEQuery* query, DSIExtExecutorContext* context, bool isCumulativeRowCounts,
                       bool isBatchedSelects);
    ~ETResultSetFactory() override;

    // One result over the query's columns, with no rows.
    Support::AutoPtr<DSI::IResults> CreatePreparedResults() override;
    void ExecuteCurrentParameterSet(const ParameterValues& inputValues, const ParameterValues& outputValues,
                                    const DSIExtPushedParamStore::ParameterPieces* pushed) override;
    Support::orvel_wstring GetETreeLog() override;
    Support::AutoPtr<DSI::IResults> GetResults() override;
    void StartExecution(uint64_t parameterSetCount, bool isDescriptionChanged) override;
    bool IsQuery() const noexcept override { return true; }

private:
    AEQuery* m_query;
    Support::AutoPtr<DSI::DSIResults> m_results;
    // Shared with the result sets of its execution.
    Support::SharedPtr<ETQuery> m_lastTree;
};

} // namespace SQLEngine
} // namespace Orvel
