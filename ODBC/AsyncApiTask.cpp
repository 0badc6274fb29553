/*
 * Runs one API call on a worker thread and keeps its return code until the handle's side collects
 * it. A task moves from QUEUED to RUNNING to DONE, and m_taskLock guards that phase together with
 * the result and the cancel flag. Run makes the call without holding the lock, turns exceptions
 * into diagnostics and publishes the result. Whichever side finishes last frees the task: Release
 * deletes it once it is no longer running, or marks a queued one ABANDONED for Run to delete.
 */
#include "ODBC/AsyncApiTask.h"

#include <new>

#include "DSI/DSILogUtilities.h"
#include "ODBC/CallDispatch.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/HandleDiagnostics.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// One flag per thread, so code reached from Call can tell that it runs inside a task while other
// threads see false.
thread_local bool t_isRunningTask = false;

} // namespace

bool AsyncApiTask::IsRunningOnThisThread()
{
    return t_isRunningTask;
}

AsyncApiTask::AsyncApiTask(HandleDiagnostics& diagnostics, uint64_t functionId, const char* className,
                           int32_t entryEvent, void* dataStoreObject)
    : m_diagnostics(diagnostics), m_functionId(functionId), m_className(className), m_entryEvent(entryEvent),
      m_dataStoreObject(dataStoreObject), m_result(SQL_STILL_EXECUTING), m_isDone(false), m_phase(Phase::QUEUED), m_isCancelled(false)
{}

AsyncApiTask::~AsyncApiTask() {}

void AsyncApiTask::Run()
{
    bool isAbandoned = false;
    {
        CriticalSectionLock lock(m_taskLock);
        isAbandoned = (Phase::ABANDONED == m_phase);
        if (!isAbandoned && m_isCancelled)
        {
            // Its handle is about to go: the call is not made.
            m_result = SQL_ERROR;
            // No Broadcast is needed, because waiters block only during RUNNING, which this path
            // never enters. No diagnostic is posted either: WasSkipped and PostCancellation serve
            // that case.
            m_isDone = true;
            m_phase = Phase::DONE;
            return;
        }
        if (!isAbandoned)
        {
            m_phase = Phase::RUNNING;
        }
    }
    // The deletion waits until the block above has released m_taskLock, which is a member of the
    // task.
    if (isAbandoned)
    {
        // Its handle is gone: only the task itself is left to free.
        delete this;
        return;
    }

    // The frame lives on this stack only: after Publish the task may be gone.
    EventHandlerHelper frame(m_functionId);
    SQLRETURN result = SQL_ERROR;
    t_isRunningTask = true;
    try
    {
        frame.Enter(m_entryEvent, m_dataStoreObject);
        result = Call();
    }
    catch (ErrorException& exception)
    {
        PostError(exception);
        result = SQL_ERROR;
    }
    catch (const std::bad_alloc&)
    {
        PostError(DIAG_HY001, orvel_wstring(u"MemAllocErr"));
        result = SQL_ERROR;
    }
    catch (...)
    {
        // A failure while logging must not leave the handler, or Publish would be skipped and a
        // thread waiting on RUNNING would never wake.
        try
        {
            DSI::DSILogUtilities::LogCurrentFailure(CallDispatch::GetStartedDriverLog(), "", m_className, "Run");
        }
        catch (...)
        {}
        PostError(DIAG_HY000, orvel_wstring(u"GenErr"));
        result = SQL_ERROR;
    }
    t_isRunningTask = false;
    Publish(result);
}

void AsyncApiTask::Publish(SQLRETURN result)
{
    CriticalSectionLock lock(m_taskLock);
    // Result, done flag and phase change under one lock, so a caller that sees IsDone also gets
    // the final result.
    m_result = result;
    m_isDone = true;
    m_phase = Phase::DONE;
    m_taskLock.Broadcast();
}

bool AsyncApiTask::IsDone()
{
    CriticalSectionLock lock(m_taskLock);
    return m_isDone;
}

SQLRETURN AsyncApiTask::GetResult()
{
    CriticalSectionLock lock(m_taskLock);
    return m_result;
}

SQLRETURN AsyncApiTask::CollectResult(uint64_t, const void*)
{
    return GetResult();
}

void AsyncApiTask::Release(AsyncApiTask* task)
{
    if (nullptr == task)
    {
        return;
    }
    {
        CriticalSectionLock lock(task->m_taskLock);
        if (Phase::QUEUED == task->m_phase)
        {
            // The pool still holds it: the worker that takes it frees it.
            task->m_phase = Phase::ABANDONED;
            return;
        }
        // The phase is tested again after each wake-up, and deletion waits for the call to end
        // because Run still uses the members.
        while (Phase::RUNNING == task->m_phase)
        {
            task->m_taskLock.Wait();
        }
    }
    delete task;
}

void AsyncApiTask::CancelIfQueued()
{
    CriticalSectionLock lock(m_taskLock);
    // A running or finished task is left alone. A cancelled one stays with the pool until Run sees
    // the flag and skips the call.
    if (Phase::QUEUED == m_phase)
    {
        m_isCancelled = true;
    }
}

bool AsyncApiTask::WasSkipped()
{
    CriticalSectionLock lock(m_taskLock);
    // The cancel flag is set only while queued, so together with done it means that Call was never
    // made.
    return m_isCancelled && m_isDone;
}

void AsyncApiTask::PostCancellation()
{
    PostError(DIAG_HY008, orvel_wstring(u"OperationCanceled"));
}

void AsyncApiTask::WaitWhileRunning()
{
    CriticalSectionLock lock(m_taskLock);
    // Returns at once for a queued task, which may still start later unless CancelIfQueued came
    // first.
    while (Phase::RUNNING == m_phase)
    {
        m_taskLock.Wait();
    }
}

void AsyncApiTask::PostError(ErrorException& exception)
{
    try
    {
        ILogger* log = CallDispatch::GetStartedDriverLog();
        if (nullptr != log)
        {
            log->LogError("", m_className, "Run", exception);
        }
    }
    catch (...)
    {}
    // Kept apart from the logging so that a failing log does not cost the application its
    // diagnostic. Clear drops whatever the call had posted before it threw.
    try
    {
        m_diagnostics.Clear();
        m_diagnostics.PostError(exception);
    }
    catch (...)
    {}
}

void AsyncApiTask::PostError(DiagState diagState, orvel_wstring messageKey)
{
    // Building the exception can itself throw when memory is short, and the caller still has to
    // reach Publish.
    try
    {
        ErrorException exception(diagState, COMPONENT_ID_ODBC, messageKey);
        PostError(exception);
    }
    catch (...)
    {}
}

} // namespace ODBC
} // namespace Orvel
