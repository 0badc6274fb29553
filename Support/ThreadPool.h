#pragma once

#include <cstdint>
#include <deque>

#include "Support/AutoPtr.h"
#include "Support/ConditionVariable.h"
#include "Support/CriticalSection.h"
#include "Support/ITask.h"

namespace Orvel {
namespace Support {

// Called by every worker with event 0 when it starts and event 1 when it
// ends; the argument is null both times.
typedef void (*ThreadEventCallback)(int32_t event, void* argument);

// Runs tasks on detached worker threads started on demand: a posted task
// that finds no free worker starts a new one (up to m_maxThreads when set).
// A worker is free while it waits for a task or is starting, and only as many
// queued tasks as there are free workers count as served: a worker signalled
// for one task, not awake yet, is not free for the next.
// Enabled once per ODBC environment; the release of the last one stops every
// worker after the queued tasks have run. A stopped pool starts workers again
// for the next task.
//
// Lock order: the enable lock before the condition's lock. No lock is held
// while a task runs.
class ThreadPool
{
public:
    static constexpr int32_t THREAD_EVENT_START = 0;
    static constexpr int32_t THREAD_EVENT_END = 1;

    ThreadPool();
    // Stops workers that are still running (after the queued tasks) before
    // the locks go. Tasks still queued then are neither run nor deleted.
    virtual ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues the task and makes sure a worker takes it. When a needed worker
    // cannot be started, the task is taken off the queue again and
    // ProductException "ThreadCreationFailed" is thrown.
    void PostTask(ITask* task);

    void Enable();
    // The call that brings the count back to 0 stops every worker. The count
    // never goes below 0: an unmatched call does nothing.
    void Disable();

    // Lets every worker finish the queued tasks and end; returns when none is
    // left. Called from a task on one of the pool's workers, that worker does
    // not wait for itself: it is counted out at once and ends when the task
    // returns. Tasks that no other worker is left to run then stay queued for
    // the next worker.
    void StopAllThreads();

    // Set during start-up, before tasks are posted. 0: no bound.
    void SetMaxThreads(uint32_t maxThreads);
    void SetThreadEventCallback(ThreadEventCallback callback);

    // Observers (for diagnostics and tests).
    uint32_t GetThreadCount();
    uint32_t GetIdleCount();
    int32_t GetEnableCount();
    size_t GetQueuedTaskCount();

protected:
    // Starts one detached worker; throws when the thread cannot be started.
    // Called under the condition's lock.
    virtual void StartWorker(ThreadEventCallback callback);

private:
    // The next task for a worker, or null when the worker must end. The
    // worker's first call ends its start.
    ITask* GetNextTask(bool firstCall);
    // The body of a worker. The callback is copied at start: after its last
    // GetNextTask the worker touches nothing of the pool, which may be gone.
    static void WorkerThreadProc(ThreadPool* pool, ThreadEventCallback callback);

    std::deque<ITask*> m_tasks;
    uint32_t m_threadCount;
    uint32_t m_idleCount;
    // Workers started whose first GetNextTask has not begun: free as well.
    uint32_t m_startingCount;
    AutoPtr<ConditionVariable> m_condition;
    CriticalSection m_enableLock;
    int32_t m_enableCount;
    uint32_t m_maxThreads;
    bool m_stop;
    ThreadEventCallback m_threadEventCallback;
};

} // namespace Support
} // namespace Orvel
