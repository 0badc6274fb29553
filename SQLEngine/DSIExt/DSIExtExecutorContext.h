#pragma once

#include <atomic>

#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace Support {
class IWarningListener;
}
namespace SQLEngine {

class AEStatement;
class DSIExtDataEngineContext;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;
class DSIExtQueryExecutor;

// The state one query executor shares with its result factories and the
// materializer: the data-engine context (one reference held), the executor's
// pass-down objects (borrowed), the current execution's warning listener,
// the cancel flag and the statement being materialized.
//
// The cancel flag is written by a cancel on another thread and read by the
// executing thread: it is atomic.
class DSIExtExecutorContext
{
public:
    DSIExtExecutorContext(DSIExtDataEngineContext* dataEngineContext, DSIExtQueryExecutor* executor);
    ~DSIExtExecutorContext();

    DSIExtExecutorContext(const DSIExtExecutorContext&) = delete;
    DSIExtExecutorContext& operator=(const DSIExtExecutorContext&) = delete;

    DSIExtDataEngineContext* GetDataEngineContext() const noexcept { return m_dataEngineContext; }
    DSIExtQueryExecutor* GetExecutor() const noexcept { return m_executor; }

    DSIExtOperationHandlerFactory* GetOperationHandlerFactory() const noexcept { return m_handlerFactory; }
    void SetOperationHandlerFactory(DSIExtOperationHandlerFactory* factory) noexcept
    {
        m_handlerFactory = factory;
    }
    DSIExtPassdownInformation* GetPassdownInformation() const noexcept { return m_passdownInformation; }
    void SetPassdownInformation(DSIExtPassdownInformation* information) noexcept
    {
        m_passdownInformation = information;
    }
    Support::IWarningListener* GetWarningListener() const noexcept { return m_warningListener; }
    void SetWarningListener(Support::IWarningListener* listener) noexcept { m_warningListener = listener; }
    // Set when the execution has read every parameter value bound as another
    // type into its own and posted what that reading warned of: the trees
    // that read them again do not warn a second time.
    bool AreInputValuesWarned() const noexcept { return m_areInputValuesWarned; }
    void SetInputValuesWarned(bool isWarned) noexcept { m_areInputValuesWarned = isWarned; }

    bool IsCanceled() const noexcept { return m_isCanceled.load(); }
    void SetCanceled(bool isCanceled) noexcept { m_isCanceled.store(isCanceled); }
    // The flag's address, for the operators that poll it while they run.
    const std::atomic<bool>* GetCancelFlag() const noexcept { return &m_isCanceled; }

    // Stores the statement being materialized; "InvalidArgument" while one
    // is stored. Null clears it.
    void SetCurrentStatement(AEStatement* statement);
    AEStatement* GetCurrentStatement() const noexcept { return m_currentStatement; }

private:
    DSIExtDataEngineContext* m_dataEngineContext;
    DSIExtQueryExecutor* m_executor;
    DSIExtOperationHandlerFactory* m_handlerFactory = nullptr;
    DSIExtPassdownInformation* m_passdownInformation = nullptr;
    Support::IWarningListener* m_warningListener = nullptr;
    bool m_areInputValuesWarned = false;
    std::atomic<bool> m_isCanceled{false};
    AEStatement* m_currentStatement = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
