#pragma once

#include <vector>

#include "SQLEngine/Executor/ETResultFactory.h"
#include "SQLEngine/Executor/ETRowCountResult.h"
#include "SQLEngine/Executor/ETree/ETParameterData.h"
#include "SQLEngine/Executor/ETree/Statement/ETStatement.h"

namespace Orvel {
namespace SQLEngine {

// The factory of INSERT, UPDATE, DELETE and the schema statements: one tree
// per execution (or kept across executions), executed once per parameter
// set, its row counts collected in one row-count result.
//
// A tree is kept for the next execution only when the count of parameter
// sets is the same, no parameter's description changed, and either the
// statement has no parameters or the previous execution had more than one
// set. With several sets the parameters are varying while the tree is
// optimized, so later sets only copy their values into its parameter data.
class ETRowCountResultFactory : public ETResultFactory
{
public:
    // The statement stays the statement list's; null raises
    // "InvalidArgument".
    ETRowCountResultFactory(AEStatement* statement, DSIExtExecutorContext* context,
                            bool isCumulativeRowCounts, bool isBatchedSelects);
    ~ETRowCountResultFactory() override;

    // One row count of 0.
    Support::AutoPtr<DSI::IResults> CreatePreparedResults() override;
    void ExecuteCurrentParameterSet(const ParameterValues& inputValues, const ParameterValues& outputValues,
                                    const DSIExtPushedParamStore::ParameterPieces* pushed) override;
    Support::orvel_wstring GetETreeLog() override;
    Support::AutoPtr<DSI::IResults> GetResults() override;
    void StartExecution(uint64_t parameterSetCount, bool isDescriptionChanged) override;
    // Closes a tree still open first, so that nothing of the execution is
    // written later. Sets count as written while the rows the tree wrote for
    // certain cover all the rows they produced, and as sent while the rows
    // that went to the data store reach into theirs. Without a tree nothing
    // was sent.
    SettledSets SettleFailedExecution(uint64_t executedSets,
                                      std::vector<Support::ErrorException>& writeFailures) override;

private:
    void BuildTree(const ParameterValues& inputValues, const ParameterValues& outputValues,
                   const DSIExtPushedParamStore::ParameterPieces* pushed);
    void CopyInputValues(const ParameterValues& inputValues,
                         const DSIExtPushedParamStore::ParameterPieces* pushed);
    void DiscardTree();

    AEStatement* m_statement;
    // The copy the tree was built from; its parameter data outlives the tree.
    Support::AutoPtr<AEStatement> m_statementCopy;
    // Entry i for parameter number i + 1 (null without data); owned by the
    // copy.
    std::vector<ETParameterData*> m_parameterData;
    Support::AutoPtr<ETRowCountStatement> m_tree;
    Support::AutoPtr<ETRowCountResult> m_result;
    // Rows produced by the sets of the execution so far, entry i after set
    // i + 1.
    std::vector<int64_t> m_producedRows;
    // Whether the tree was opened for the current execution: only then do its
    // counts of rows written and sent belong to it.
    bool m_isTreeOpened = false;
};

} // namespace SQLEngine
} // namespace Orvel
