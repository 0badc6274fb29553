#pragma once

#include <cstdint>

#include <sql.h>

#include "Support/ConditionVariable.h"
#include "Support/DiagState.h"
#include "Support/ITask.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class ErrorException;
} // namespace Support

namespace ODBC {

class HandleDiagnostics;

// One ODBC call captured for a pool worker. The dispatch layer builds it,
// holds it as its handle's current task and collects it once it is done.
// Run makes the call, publishes the result code and the done flag in one
// hold of the task lock and touches the task no more afterwards.
//
// Release ends the handle's ownership without ever freeing what a worker
// still uses: a task not yet started is marked abandoned and deletes itself
// when a worker takes it (without touching its handle); a running task is
// waited for; a finished one is deleted at once.
class AsyncApiTask : public Support::ITask
{
public:
    ~AsyncApiTask() override;

    AsyncApiTask(const AsyncApiTask&) = delete;
    AsyncApiTask& operator=(const AsyncApiTask&) = delete;

    void Run() final;

    // Whether this thread makes a task's call now.
    static bool IsRunningOnThisThread();

    bool IsDone();
    // SQL_STILL_EXECUTING until done.
    SQLRETURN GetResult();

    // The result for a poll that finds the task done. pollFunctionId and
    // pollArguments are the polling call's function id and argument record:
    // a wide task with text outputs copies them out when the poll is its own
    // function's.
    virtual SQLRETURN CollectResult(uint64_t pollFunctionId, const void* pollArguments);

    uint64_t GetFunctionId() const { return m_functionId; }

    // Gives up the handle's ownership of the task (see above). Null is ignored.
    static void Release(AsyncApiTask* task);

    // A task not yet started will not make its call: it ends with SQL_ERROR
    // when a worker takes it. The handle still owns the task.
    void CancelIfQueued();
    // Whether the task ended without its call because it was cancelled first.
    bool WasSkipped();
    // Posts HY008 "OperationCanceled" to the owner's diagnostics (cleared
    // first); called by the poll that collects a skipped task, while the
    // handle is sure to exist.
    void PostCancellation();
    // Returns once the task is not running.
    void WaitWhileRunning();

    // Logs the exception under the task's class name, clears the owning
    // handle's diagnostics and posts it there; never throws.
    void PostError(Support::ErrorException& exception);
    void PostError(Support::DiagState diagState, Support::orvel_wstring messageKey);

protected:
    // functionId: the ODBC function id of the call; className: the name its
    // log lines carry (one for the ANSI and the wide form); entryEvent: the
    // event code of the handle kind and its data-store object.
    AsyncApiTask(HandleDiagnostics& diagnostics, uint64_t functionId, const char* className,
                 int32_t entryEvent, void* dataStoreObject);

    // The call itself, on the worker thread.
    virtual SQLRETURN Call() = 0;

    HandleDiagnostics& GetOwnerDiagnostics() { return m_diagnostics; }

private:
    enum class Phase
    {
        QUEUED,
        RUNNING,
        DONE,
        ABANDONED
    };

    void Publish(SQLRETURN result);

    HandleDiagnostics& m_diagnostics;
    uint64_t m_functionId;
    const char* m_className;
    int32_t m_entryEvent;
    void* m_dataStoreObject;
    // The task lock; its condition wakes a Release that waits for Run.
    Support::ConditionVariable m_taskLock;
    SQLRETURN m_result;
    bool m_isDone;
    Phase m_phase;
    // CancelIfQueued came before a worker took the task.
    bool m_isCancelled;
};

} // namespace ODBC
} // namespace Orvel
