#include "Support/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Support/CriticalSectionLock.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

namespace {

// What a worker thread knows about itself, for a stop called from one of its
// own tasks.
struct WorkerState
{
    ThreadPool* m_pool;
    // Set when the worker's own task stopped the pool: the worker is no longer
    // counted and ends when the task returns, without touching the pool.
    bool m_countedOut;
};

thread_local WorkerState* s_currentWorker = nullptr;

} // namespace

ThreadPool::ThreadPool()
    : m_threadCount(0), m_idleCount(0), m_startingCount(0), m_condition(new ConditionVariable()),
      m_enableCount(0), m_maxThreads(0), m_stop(false), m_threadEventCallback(nullptr)
{}

ThreadPool::~ThreadPool()
{
    // Workers wait on the condition: it must outlive every one of them.
    if (0 != GetThreadCount())
    {
        StopAllThreads();
    }
}

void ThreadPool::StartWorker(ThreadEventCallback callback)
{
    std::thread(&ThreadPool::WorkerThreadProc, this, callback).detach();
}

void ThreadPool::PostTask(ITask* task)
{
    CriticalSectionLock lock(*m_condition);
    m_tasks.push_back(task);
    // Each free worker takes one queued task; a task beyond them needs a new
    // worker, or it would wait behind whatever a busy worker runs.
    if ((m_tasks.size() > static_cast<size_t>(m_idleCount) + m_startingCount) &&
        ((0 == m_maxThreads) || (m_threadCount < m_maxThreads)))
    {
        try
        {
            StartWorker(m_threadEventCallback);
        }
        catch (...)
        {
            // The poster learns that the task will not run: it must not stay
            // queued for a later worker while the poster deletes it.
            std::deque<ITask*>::reverse_iterator queued = std::find(m_tasks.rbegin(), m_tasks.rend(), task);
            if (m_tasks.rend() != queued)
            {
                m_tasks.erase(std::next(queued).base());
            }
            throw ProductException(orvel_wstring(u"ThreadCreationFailed"));
        }
        ++m_threadCount;
        ++m_startingCount;
    }
    // A worker started above cannot be idle yet (the lock is held), so it is
    // never also signalled; it finds the task when it first asks.
    if (0 < m_idleCount)
    {
        m_condition->Signal();
    }
}

void ThreadPool::Enable()
{
    CriticalSectionLock lock(m_enableLock);
    ++m_enableCount;
}

void ThreadPool::Disable()
{
    CriticalSectionLock lock(m_enableLock);
    if (m_enableCount <= 0)
    {
        return;
    }
    --m_enableCount;
    if (0 == m_enableCount)
    {
        StopAllThreads();
    }
}

void ThreadPool::StopAllThreads()
{
    // A worker of this pool does not wait for itself: it counts itself out
    // and ends once its task returns.
    WorkerState* worker = s_currentWorker;
    bool fromOwnWorker = (nullptr != worker) && (this == worker->m_pool) && !worker->m_countedOut;
    {
        CriticalSectionLock lock(*m_condition);
        m_stop = true;
        if (fromOwnWorker)
        {
            --m_threadCount;
            worker->m_countedOut = true;
        }
        m_condition->Broadcast();
    }
    for (;;)
    {
        {
            CriticalSectionLock lock(*m_condition);
            if (0 == m_threadCount)
            {
                break;
            }
        }
        // Workers may still be running long tasks: poll gently.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CriticalSectionLock lock(*m_condition);
    m_stop = false;
}

ITask* ThreadPool::GetNextTask(bool firstCall)
{
    CriticalSectionLock lock(*m_condition);
    if (firstCall)
    {
        --m_startingCount;
    }
    ++m_idleCount;
    ITask* task = nullptr;
    if (!m_tasks.empty())
    {
        task = m_tasks.front();
        m_tasks.pop_front();
    }
    else
    {
        while (!m_stop)
        {
            m_condition->Wait();
            if (!m_tasks.empty())
            {
                task = m_tasks.front();
                m_tasks.pop_front();
                break;
            }
        }
    }
    if (m_stop && (nullptr == task))
    {
        --m_threadCount;
    }
    --m_idleCount;
    return task;
}

void ThreadPool::WorkerThreadProc(ThreadPool* pool, ThreadEventCallback callback)
{
    if (nullptr != callback)
    {
        callback(THREAD_EVENT_START, nullptr);
    }
    WorkerState state{pool, false};
    s_currentWorker = &state;
    for (bool firstCall = true;; firstCall = false)
    {
        ITask* task = pool->GetNextTask(firstCall);
        if (nullptr == task)
        {
            // The pool may be gone from here on.
            break;
        }
        try
        {
            task->Run();
        }
        catch (...)
        {
            // A task broke its contract. The worker lives on: a worker lost
            // here would never be counted down, and the pool's stop would
            // wait for it for ever.
        }
        if (state.m_countedOut)
        {
            // The task stopped the pool, which may be gone from here on.
            break;
        }
    }
    s_currentWorker = nullptr;
    if (nullptr != callback)
    {
        callback(THREAD_EVENT_END, nullptr);
    }
}

void ThreadPool::SetMaxThreads(uint32_t maxThreads)
{
    CriticalSectionLock lock(*m_condition);
    m_maxThreads = maxThreads;
}

void ThreadPool::SetThreadEventCallback(ThreadEventCallback callback)
{
    CriticalSectionLock lock(*m_condition);
    m_threadEventCallback = callback;
}

uint32_t ThreadPool::GetThreadCount()
{
    CriticalSectionLock lock(*m_condition);
    return m_threadCount;
}

uint32_t ThreadPool::GetIdleCount()
{
    CriticalSectionLock lock(*m_condition);
    return m_idleCount;
}

int32_t ThreadPool::GetEnableCount()
{
    CriticalSectionLock lock(m_enableLock);
    return m_enableCount;
}

size_t ThreadPool::GetQueuedTaskCount()
{
    CriticalSectionLock lock(*m_condition);
    return m_tasks.size();
}

} // namespace Support
} // namespace Orvel
