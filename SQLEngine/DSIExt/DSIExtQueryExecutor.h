#pragma once

#include <cstdint>

#include "DSI/IQueryExecutor.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class ILogger;
}
namespace SQLEngine {

class DSIExtDataEngineContext;

// Holds the prepared statement trees for execution. Execution itself is not
// part of this build: executing and pushing parameter data raise
// "FuncNotSupported" (HYC00).
class DSIExtQueryExecutor : public DSI::IQueryExecutor
{
public:
    // Takes the statements and one reference to the context.
    DSIExtQueryExecutor(Support::AutoPtr<AEStatements> statements, DSIExtDataEngineContext* context,
                        Support::ILogger* log);
    ~DSIExtQueryExecutor() override;

    DSIExtQueryExecutor(const DSIExtQueryExecutor&) = delete;
    DSIExtQueryExecutor& operator=(const DSIExtQueryExecutor&) = delete;

    bool CancelExecute() override { return false; }
    void ClearCancel() override {}
    void PushParamData(int64_t parameterSet, DSI::IParameterSource* source) override;
    void FinalizePushedParamData() override {}
    void Execute(Support::IWarningListener* listener, DSI::IParamSetIterator* inputSets,
                 DSI::IParamSetIterator* outputSets, DSI::IParamSetStatusList* statuses) override;
    DSI::IResults* GetResults() override { return nullptr; }
    // The input parameters of the statement.
    uint16_t GetNumParams() override;

    AEStatements* GetStatements() const noexcept { return m_statements.Get(); }
    DSIExtDataEngineContext* GetContext() const noexcept { return m_context; }

private:
    Support::AutoPtr<AEStatements> m_statements;
    DSIExtDataEngineContext* m_context;
    Support::ILogger* m_log;
};

} // namespace SQLEngine
} // namespace Orvel
