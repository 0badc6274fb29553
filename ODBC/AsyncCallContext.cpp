#include "ODBC/AsyncCallContext.h"

#include <mutex>
#include <set>

#include "ODBC/AsyncApiTask.h"

namespace Orvel {
namespace ODBC {

namespace {

// The contexts that hold a task. Its lock is taken last (under a call lock at
// most) and is never held while another handle lock is taken; made once and
// never destroyed, since workers may still run at process exit.
struct TaskHolders
{
    std::mutex m_lock;
    std::set<AsyncCallContext*> m_contexts;
};

TaskHolders& GetTaskHolders()
{
    static TaskHolders* holders = new TaskHolders();
    return *holders;
}

} // namespace

AsyncCallContext::AsyncCallContext() : m_taskAndAsync(0), m_group(nullptr) {}

AsyncCallContext::~AsyncCallContext()
{
    SetCurrentTask(nullptr);
}

void AsyncCallContext::SetCurrentTask(AsyncApiTask* task)
{
    AsyncApiTask* held = nullptr;
    {
        TaskHolders& holders = GetTaskHolders();
        std::lock_guard<std::mutex> lock(holders.m_lock);
        // The async flag may change meanwhile (it takes neither lock).
        static_assert(alignof(AsyncApiTask) > ASYNC_ENABLED, "a task's address leaves the flag's bit free");
        uintptr_t word = m_taskAndAsync.load(std::memory_order_relaxed);
        while (!m_taskAndAsync.compare_exchange_weak(
            word, (word & ASYNC_ENABLED) | reinterpret_cast<uintptr_t>(task), std::memory_order_release,
            std::memory_order_relaxed))
        {}
        held = TaskOf(word);
        if (nullptr == task)
        {
            holders.m_contexts.erase(this);
        }
        else
        {
            holders.m_contexts.insert(this);
        }
    }
    if (held != task)
    {
        AsyncApiTask::Release(held);
    }
}

void AsyncCallContext::CancelQueuedTask()
{
    TaskHolders& holders = GetTaskHolders();
    std::lock_guard<std::mutex> lock(holders.m_lock);
    if (AsyncApiTask* task = TaskOf(m_taskAndAsync.load(std::memory_order_relaxed)))
    {
        task->CancelIfQueued();
    }
}

void AsyncCallContext::FinishTasksOfGroup(const void* group)
{
    // Under the registry's lock no context can go away; a running task never
    // takes that lock, so waiting for it here cannot close a cycle.
    // All are cancelled before any is waited for, so that no queued task
    // starts while another one is awaited.
    TaskHolders& holders = GetTaskHolders();
    std::lock_guard<std::mutex> lock(holders.m_lock);
    for (const bool isWaiting : {false, true})
    {
        for (AsyncCallContext* context : holders.m_contexts)
        {
            AsyncApiTask* task = TaskOf(context->m_taskAndAsync.load(std::memory_order_relaxed));
            if ((group != context->m_group) || (nullptr == task))
            {
                continue;
            }
            if (isWaiting)
            {
                task->WaitWhileRunning();
            }
            else
            {
                task->CancelIfQueued();
            }
        }
    }
}

} // namespace ODBC
} // namespace Orvel
