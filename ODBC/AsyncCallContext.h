#pragma once

#include <atomic>
#include <cstdint>

#include "Support/CriticalSection.h"

namespace Orvel {
namespace ODBC {

class AsyncApiTask;

// The part of a statement that the dispatch layer works with: the call lock
// every dispatched call holds, the asynchronous task in progress (owned) and
// whether new calls start tasks at all.
//
// A task is released through AsyncApiTask::Release, never deleted here
// directly: a task still queued is only marked and deletes itself, a task
// that runs is waited for, so no memory the worker uses goes away under it.
class AsyncCallContext
{
public:
    AsyncCallContext();
    // Releases the held task (see above).
    ~AsyncCallContext();

    AsyncCallContext(const AsyncCallContext&) = delete;
    AsyncCallContext& operator=(const AsyncCallContext&) = delete;

    Support::CriticalSection& GetCallLock() { return m_callLock; }

    AsyncApiTask* GetCurrentTask() { return TaskOf(m_taskAndAsync.load(std::memory_order_acquire)); }
    // A synchronous call runs under the handle's own lock alone when the
    // handle holds no task and starts none: nothing of the dispatch is then
    // in play, and the handle's lock serialises it with any other call. One
    // load: every fetch and SQLGetData asks.
    bool IsSynchronousOnly() const { return 0 == m_taskAndAsync.load(std::memory_order_acquire); }
    // Releases the task held so far, if any, and holds the given one (null
    // empties the slot). Called under the call lock.
    void SetCurrentTask(AsyncApiTask* task);

    // A held task that no worker has taken yet will not make its call; the
    // poll that collects it reports the cancellation. Safe without the call
    // lock (a cancel comes from another thread while a call may hold it).
    void CancelQueuedTask();

    // The group the handle belongs to (a statement's connection), for
    // FinishTasksOfGroup.
    void SetTaskGroup(const void* group) { m_group = group; }
    // Before the handles of a group go (a disconnect destroys its statements
    // under locks their tasks need): every task of the group that has not
    // started is cancelled (it will not run its call), and every running one
    // is waited for. The tasks stay with their handles. Call with no handle
    // object's lock held.
    static void FinishTasksOfGroup(const void* group);

    // The flag is atomic rather than guarded by the call lock: it is set from
    // attribute calls that may already hold other handles' locks, and a
    // dispatched call reads it once, under the call lock, to choose its path.
    bool IsAsyncEnabled() const
    {
        return 0 != (m_taskAndAsync.load(std::memory_order_acquire) & ASYNC_ENABLED);
    }
    void SetAsyncEnabled(bool flag)
    {
        if (flag)
        {
            m_taskAndAsync.fetch_or(ASYNC_ENABLED, std::memory_order_acq_rel);
        }
        else
        {
            m_taskAndAsync.fetch_and(~ASYNC_ENABLED, std::memory_order_acq_rel);
        }
    }

private:
    static constexpr uintptr_t ASYNC_ENABLED = 1;
    static AsyncApiTask* TaskOf(uintptr_t word)
    {
        return reinterpret_cast<AsyncApiTask*>(word & ~ASYNC_ENABLED);
    }

    // The task held (written under the call lock and the registry's lock of
    // the contexts that hold tasks) with the async flag in its low bit
    // (written from attribute calls without either lock), in one word read
    // without the locks. First, so that it shares the owning handle's hot
    // cache line where the handle places this object.
    std::atomic<uintptr_t> m_taskAndAsync;
    const void* m_group;
    Support::CriticalSection m_callLock;
};

} // namespace ODBC
} // namespace Orvel
