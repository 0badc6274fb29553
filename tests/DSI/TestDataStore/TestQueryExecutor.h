#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "DSI/Client/DSIResults.h"
#include "DSI/IQueryExecutor.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
namespace Test {

// The query executor of the test data store. It knows a fixed set of query
// texts (see TestQueryExecutor.cpp), each with its parameter count and the
// results it produces: result sets over an "items" table, row counts, no
// result, several results, and failures at preparation or execution.
// Unknown texts fail to prepare with DSIException "FuncNotSupported".
class TestQueryExecutor : public IQueryExecutor
{
public:
    // Raises DSIException for an unknown text or one that fails to prepare.
    explicit TestQueryExecutor(const Support::orvel_wstring& text);
    ~TestQueryExecutor() override;

    bool CancelExecute() override;
    void ClearCancel() override;
    void PushParamData(int64_t parameterSet, IParameterSource* source) override;
    void FinalizePushedParamData() override;
    // Raises HY008 "OperationCanceled" when a cancel is pending.
    void Execute(Support::IWarningListener* listener, IParamSetIterator* inputSets,
                 IParamSetIterator* outputSets, IParamSetStatusList* statuses) override;
    IResults* GetResults() override { return &m_results; }
    uint16_t GetNumParams() override { return m_parameterCount; }
    bool IsCancelRequested() const { return m_isCancelRequested; }

    // Executions of any test executor since the process started.
    static std::atomic<int64_t> s_executeCount;
    // Run inside Execute, before anything is executed (null: nothing).
    static std::function<void()> s_onExecute;
    // Run when a known text has been prepared (null: nothing).
    static std::function<void()> s_onPrepare;
    // Run before a cell of a result set is read (null: nothing).
    static std::function<void()> s_onRetrieveData;

private:
    void BuildResults();

    Support::orvel_wstring m_text;
    uint16_t m_parameterCount;
    DSIResults m_results;
    std::atomic<bool> m_isCancelRequested;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
