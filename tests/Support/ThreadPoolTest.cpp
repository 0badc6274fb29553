/*
 * Tests the thread pool with tasks whose progress the test controls: when workers start, are
 * reused, queue work and stop. GateTask is the main tool; it reports that it has started and then
 * holds its worker until released, which turns questions of timing into states a test can wait
 * for. Enable and Disable are counted, and the last Disable waits for running and queued tasks.
 * The tests keep ownership of their tasks and pass plain pointers, so a task must outlive its run.
 * Most waits have a time limit, so that a fault tends to show as a failed check.
 */
#include "Support/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ProductException.h"

using namespace Orvel::Support;

namespace {

// A task that reports when it starts and runs until it is released.
class GateTask : public ITask
{
public:
    // With false the task runs straight through, for tests that only need to know that it ran.
    explicit GateTask(bool blocked = true) : m_blocked(blocked) {}

    void Run() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_started = true;
        m_changed.notify_all();
        // The wait gives up the mutex, so Release and the query methods can get in while the
        // worker is held here. The condition is tested first, so a Release that came before Run is
        // not lost.
        m_changed.wait(lock, [this]() { return !m_blocked; });
        m_finished = true;
        m_threadId = std::this_thread::get_id();
        // Notified with the mutex still held: WaitFinished cannot return before this thread lets
        // go of it, so a test that then destroys the task does not do so in the middle of
        // notify_all.
        m_changed.notify_all();
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocked = false;
        m_changed.notify_all();
    }
    // Returns false when the time runs out. Tests use the long default to wait for a start and a
    // short time to show that no start happens.
    bool WaitStarted(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this]() { return m_started; });
    }
    bool WaitFinished()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this]() { return m_finished; });
    }
    bool IsStarted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    bool IsFinished()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }
    std::thread::id GetThreadId()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threadId;
    }

private:
    std::mutex m_mutex;
    // Shared by waits for three different conditions, started, finished and released, so
    // notify_all is used throughout; waking a single waiter could pick the wrong one.
    std::condition_variable m_changed;
    bool m_blocked;
    bool m_started = false;
    bool m_finished = false;
    std::thread::id m_threadId;
};

// Waits until the pool has the number of idle workers.
bool WaitIdle(ThreadPool& pool, uint32_t idle)
{
    // Polls for at least ten seconds in steps of one millisecond. A task can be finished a moment
    // before its worker counts as idle, so WaitFinished alone is not enough for a test that relies
    // on an idle worker.
    for (int i = 0; i < 10000; ++i)
    {
        if (idle == pool.GetIdleCount())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// CountEvents is a free function with no object to write to, so the counts live here. They are
// atomic because workers add to them while the test thread reads.
std::atomic<int> s_startEvents{0};
std::atomic<int> s_endEvents{0};
std::atomic<int> s_badEvents{0};

void CountEvents(int32_t event, void* argument)
{
    // The argument is expected to be null; any other value counts as a bad event, as does an
    // unknown event number.
    if (nullptr != argument)
    {
        ++s_badEvents;
    }
    if (ThreadPool::THREAD_EVENT_START == event)
    {
        ++s_startEvents;
    }
    else if (ThreadPool::THREAD_EVENT_END == event)
    {
        ++s_endEvents;
    }
    else
    {
        ++s_badEvents;
    }
}

// A pool whose workers cannot be started after the first `allowed` ones.
class FailingThreadPool : public ThreadPool
{
public:
    explicit FailingThreadPool(int allowed) : m_allowed(allowed) {}

protected:
    void StartWorker(ThreadEventCallback callback) override
    {
        // Compares first and then decrements: with 1 allowed, the first call sees 1 and starts a
        // worker, the second sees 0 and throws.
        if (0 >= m_allowed--)
        {
            // The same error that std::thread raises when the system cannot create another thread.
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ThreadPool::StartWorker(callback);
    }

private:
    int m_allowed;
};

class ThrowingTask : public ITask
{
public:
    // An exception that leaves a thread's function ends the process, so the pool has to stop this
    // one inside the worker.
    void Run() override { throw std::runtime_error("broken task"); }
};

} // namespace

TEST(ThreadPoolConcurrentTest, WorkersStartOnDemandAndIdleOnesAreReused)
{
    ThreadPool pool;
    pool.Enable();
    GateTask first;
    GateTask second;
    pool.PostTask(&first);
    // The first task still holds its worker, so this one needs a second. The count is checked
    // without waiting, which means PostTask must have counted the new worker by the time it
    // returns.
    pool.PostTask(&second);
    EXPECT_EQ(2u, pool.GetThreadCount());
    ASSERT_TRUE(first.WaitStarted());
    ASSERT_TRUE(second.WaitStarted());
    first.Release();
    second.Release();
    // Both workers must be idle before the third task is posted; otherwise the pool could rightly
    // start another and the count of 2 below would not hold.
    ASSERT_TRUE(WaitIdle(pool, 2));

    GateTask third(false);
    pool.PostTask(&third);
    ASSERT_TRUE(third.WaitFinished());
    EXPECT_EQ(2u, pool.GetThreadCount());
    pool.Disable();
    EXPECT_EQ(0u, pool.GetThreadCount());
}

TEST(ThreadPoolConcurrentTest, BoundedPoolQueuesBehindABusyWorker)
{
    ThreadPool pool;
    pool.SetMaxThreads(1);
    pool.Enable();
    GateTask first;
    GateTask second(false);
    pool.PostTask(&first);
    ASSERT_TRUE(first.WaitStarted());
    pool.PostTask(&second);
    EXPECT_EQ(1u, pool.GetThreadCount());
    // The second task is not gated, so it would start at once if any worker took it; 50 ms without
    // a start shows that it is waiting in the queue.
    EXPECT_FALSE(second.WaitStarted(std::chrono::milliseconds(50)));
    EXPECT_EQ(1u, pool.GetQueuedTaskCount());
    first.Release();
    ASSERT_TRUE(second.WaitFinished());
    // Equal thread ids show that the single worker ran both tasks.
    EXPECT_EQ(first.GetThreadId(), second.GetThreadId());
    pool.Disable();
}

TEST(ThreadPoolConcurrentTest, OnlyTheLastDisableStopsTheWorkers)
{
    ThreadPool pool;
    for (int i = 0; i < 3; ++i)
    {
        pool.Enable();
    }
    GateTask task(false);
    pool.PostTask(&task);
    ASSERT_TRUE(task.WaitFinished());
    // Three Enables less two Disables leave a count of 1, so the idle worker must still be there.
    pool.Disable();
    pool.Disable();
    EXPECT_EQ(1, pool.GetEnableCount());
    EXPECT_EQ(1u, pool.GetThreadCount());
    pool.Disable();
    EXPECT_EQ(0, pool.GetEnableCount());
    EXPECT_EQ(0u, pool.GetThreadCount());
}

// The count never goes below zero: an unmatched Disable is ignored, so the
// environment that comes next is the first again and its release stops the
// workers.
TEST(ThreadPoolConcurrentTest, UnmatchedDisableIsIgnored)
{
    ThreadPool pool;
    pool.Disable();
    EXPECT_EQ(0, pool.GetEnableCount());
    pool.Enable();
    // Had the earlier Disable taken the count to -1, this would read 0.
    EXPECT_EQ(1, pool.GetEnableCount());
    GateTask task(false);
    pool.PostTask(&task);
    ASSERT_TRUE(task.WaitFinished());
    pool.Disable();
    EXPECT_EQ(0u, pool.GetThreadCount());
}

TEST(ThreadPoolConcurrentTest, DisableWaitsForTheRunningAndQueuedTasks)
{
    ThreadPool pool;
    pool.SetMaxThreads(1);
    pool.Enable();
    GateTask running;
    // GateTask holds a mutex and can be neither copied nor moved, so the vector is built at its
    // final size. That also keeps the pointers given to the pool valid.
    std::vector<GateTask> queued(5);
    for (GateTask& task : queued)
    {
        // Released in advance, so each runs through as soon as the worker reaches it.
        task.Release();
    }
    pool.PostTask(&running);
    ASSERT_TRUE(running.WaitStarted());
    for (GateTask& task : queued)
    {
        pool.PostTask(&task);
    }
    std::atomic<bool> disabled{false};
    // Disable blocks while a task runs, so it is called on another thread and this one stays free
    // to release the task.
    std::thread disabler([&pool, &disabled]() {
        pool.Disable();
        disabled = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // If Disable did not wait for the running task, the flag would very likely be set after 50 ms.
    EXPECT_FALSE(disabled);
    running.Release();
    disabler.join();
    EXPECT_TRUE(running.IsFinished());
    // The queued tasks had not begun when Disable was called, yet all five must have run: stopping
    // drains the queue and does not discard it.
    for (GateTask& task : queued)
    {
        EXPECT_TRUE(task.IsFinished());
    }
    EXPECT_EQ(0u, pool.GetThreadCount());
    EXPECT_EQ(0u, pool.GetQueuedTaskCount());
}

TEST(ThreadPoolConcurrentTest, RestartAfterStopWithThreadEvents)
{
    // The counters outlive a single test run, so they are cleared before use.
    s_startEvents = 0;
    s_endEvents = 0;
    s_badEvents = 0;
    ThreadPool pool;
    // Set before the first task is posted, so the first worker's start is counted as well.
    pool.SetThreadEventCallback(&CountEvents);
    for (int round = 1; round <= 3; ++round)
    {
        pool.Enable();
        GateTask task(false);
        pool.PostTask(&task);
        ASSERT_TRUE(task.WaitFinished());
        pool.Disable();
        EXPECT_EQ(0u, pool.GetThreadCount());
        // Each round stops its worker and needs a new one, so the totals equal the round number.
        // The start count needs no grace period, unlike the end count below.
        EXPECT_EQ(round, s_startEvents.load());
        // The end event follows the worker's last touch of the pool; give it a moment.
        for (int i = 0; (i < 1000) && (round != s_endEvents.load()); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(round, s_endEvents.load());
    }
    EXPECT_EQ(0, s_badEvents.load());

    // A task posted to a disabled, stopped pool still starts a worker.
    GateTask late(false);
    pool.PostTask(&late);
    EXPECT_TRUE(late.WaitFinished());
    // The enable count is already 0, so no Disable is due that would end this worker; it is
    // stopped directly.
    pool.StopAllThreads();
}

TEST(ThreadPoolConcurrentTest, FailedWorkerStartTakesTheTaskOffTheQueue)
{
    // The one permitted start goes to the busy task, so the next post finds no idle worker and its
    // attempt to start one fails.
    FailingThreadPool pool(1);
    pool.Enable();
    GateTask busy;
    pool.PostTask(&busy);
    ASSERT_TRUE(busy.WaitStarted());

    GateTask refused(false);
    try
    {
        pool.PostTask(&refused);
        // Reached only if PostTask returned without throwing.
        FAIL();
    }
    catch (const ProductException& e)
    {
        // The pool turns the system_error into its own exception type, with a message key and no
        // parameters.
        EXPECT_EQ(u"ThreadCreationFailed", e.GetMessageKey().ToStdWString());
        EXPECT_EQ(DIAG_HY000, e.GetDiagState());
        EXPECT_EQ(COMPONENT_ID_SUPPORT, e.GetComponentId());
        EXPECT_FALSE(e.HasParameters());
    }
    // After the exception the caller may destroy its task, so the pool must not keep the pointer.
    // The busy worker is unaffected and remains counted.
    EXPECT_EQ(0u, pool.GetQueuedTaskCount());
    EXPECT_EQ(1u, pool.GetThreadCount());
    busy.Release();
    pool.Disable();
    // Disable has drained the queue by now, so a refused task left in it would have run.
    EXPECT_FALSE(refused.IsStarted());
}

TEST(ThreadPoolConcurrentTest, TaskThatThrowsDoesNotLoseItsWorker)
{
    ThreadPool pool;
    // With at most one worker, the second task can run only if the exception from the first did
    // not cost the pool its capacity.
    pool.SetMaxThreads(1);
    pool.Enable();
    ThrowingTask broken;
    GateTask after(false);
    pool.PostTask(&broken);
    pool.PostTask(&after);
    ASSERT_TRUE(after.WaitFinished());
    pool.Disable();
    EXPECT_EQ(0u, pool.GetThreadCount());
}

TEST(ThreadPoolConcurrentTest, ManyPostersManyTasks)
{
    ThreadPool pool;
    pool.Enable();
    struct CountingTask : ITask
    {
        // A pointer, because the vector creates the tasks before the counter can be attached to
        // them.
        std::atomic<int>* m_counter = nullptr;
        void Run() override { ++*m_counter; }
    };
    std::atomic<int> counter{0};
    std::vector<CountingTask> tasks(800);
    for (CountingTask& task : tasks)
    {
        task.m_counter = &counter;
    }
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
    {
        posters.emplace_back([&pool, &tasks, t]() {
            // Each of the four threads posts every fourth task from its own offset, for example 1,
            // 5, 9 up to 797 for t = 1. That makes 200 each, with no task posted twice.
            for (size_t i = t; i < tasks.size(); i += 4)
            {
                pool.PostTask(&tasks[i]);
            }
        });
    }
    for (std::thread& poster : posters)
    {
        // All posting must be over before Disable, so that its wait covers the full set of 800.
        poster.join();
    }
    pool.Disable();
    EXPECT_EQ(800, counter.load());
    EXPECT_EQ(0u, pool.GetThreadCount());
}

// The destructor waits for the running task and the queued one; the workers
// touch nothing of the pool afterwards (the sanitizer builds would see it).
TEST(ThreadPoolConcurrentTest, DestroyingAPoolWithLiveWorkersStopsThemFirst)
{
    // Declared ahead of the pool's creation and kept until the deleting thread is joined, because
    // the destructor still runs both.
    GateTask running;
    GateTask queued(false);
    // Created with new so that the destructor can run on another thread while this one watches.
    // Enable is never called, so the destructor has to stop the workers without a matching
    // Disable.
    ThreadPool* pool = new ThreadPool();
    pool->SetMaxThreads(1);
    pool->PostTask(&running);
    pool->PostTask(&queued);
    ASSERT_TRUE(running.WaitStarted());
    std::atomic<bool> destroyed(false);
    std::thread destroyer([&]() {
        delete pool;
        destroyed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed.load());
    // The gated task occupies the only worker, so the queued one cannot have begun.
    EXPECT_FALSE(queued.IsStarted());
    running.Release();
    destroyer.join();
    EXPECT_TRUE(running.IsFinished());
    EXPECT_TRUE(queued.IsFinished());
}

// A worker signalled for one task and not awake yet is not free for the next:
// a quick task posted right behind a long one starts while the long one runs
// (one statement's asynchronous call is not held up by another's query).
TEST(ThreadPoolConcurrentTest, QuickTaskBehindALongOneStartsPromptly)
{
    // The outcome depends on how quickly the signalled worker wakes, so the case is repeated to
    // give the race a chance to show.
    for (int round = 0; round < 20; ++round)
    {
        ThreadPool pool;
        pool.Enable();
        GateTask warmUp(false);
        pool.PostTask(&warmUp);
        ASSERT_TRUE(warmUp.WaitFinished());
        // Exactly one idle worker is the starting point: the long task claims it, and the quick
        // one must then get a new worker even if the first has not woken yet.
        ASSERT_TRUE(WaitIdle(pool, 1));

        GateTask longTask;
        GateTask quickTask(false);
        pool.PostTask(&longTask);
        pool.PostTask(&quickTask);
        // Only stored here and asserted after the release. A failed ASSERT leaves the test at
        // once, and the pool's destructor would then wait for a long task that nobody releases.
        const bool quickFinished = quickTask.WaitFinished();
        longTask.Release();
        ASSERT_TRUE(longTask.WaitFinished());
        ASSERT_TRUE(quickFinished) << "round " << round;
        EXPECT_EQ(2u, pool.GetThreadCount());
        pool.Disable();
    }
}

namespace {

// A task that releases the pool's last environment, as a task that closes
// the driver's last environment does.
class DisablingTask : public ITask
{
public:
    DisablingTask(ThreadPool& pool, GateTask& other) : m_pool(pool), m_other(other) {}

    void Run() override
    {
        // Called on one of the pool's own workers; a stop that waited for every worker would wait
        // for itself.
        m_pool.Disable();
        // Locked only after the stop has returned. Holding the mutex during Disable would block
        // WaitDone past its timeout.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read right after the stop, so it records whether Disable really waited for the other
        // task.
        m_otherFinishedFirst = m_other.IsFinished();
        m_done = true;
        m_changed.notify_all();
    }
    bool WaitDone(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this]() { return m_done; });
    }
    bool OtherFinishedFirst()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_otherFinishedFirst;
    }

private:
    // Held by reference, so the pool and the other task must outlive this one.
    ThreadPool& m_pool;
    GateTask& m_other;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_otherFinishedFirst = false;
};

} // namespace

TEST(ThreadPoolConcurrentTest, StopFromItsOwnWorkerWaitsForTheOthersButNotForItself)
{
    // Left to leak should the stop hang: destroying the pool would hang too.
    ThreadPool* pool = new ThreadPool();
    // Enabled once, which makes the Disable inside the task the last one and so the one that stops
    // the pool.
    pool->Enable();
    GateTask other;
    pool->PostTask(&other);
    ASSERT_TRUE(other.WaitStarted());
    DisablingTask disabling(*pool, other);
    // The other task holds the first worker, so this one runs on a second: one worker to wait for
    // and one that does the stopping.
    pool->PostTask(&disabling);

    // The stop waits for the other worker's task...
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A timeout of zero only looks at the present state.
    EXPECT_FALSE(disabling.WaitDone(std::chrono::milliseconds(0)));
    other.Release();
    // ...but not for the worker it runs on.
    ASSERT_TRUE(disabling.WaitDone(std::chrono::seconds(10)));
    EXPECT_TRUE(disabling.OtherFinishedFirst());
    EXPECT_EQ(0, pool->GetEnableCount());
    // The stopping worker is no longer counted, although it may still be on its way out of its
    // task.
    EXPECT_EQ(0u, pool->GetThreadCount());

    // The stopped pool starts a worker again for the next task.
    GateTask late(false);
    pool->PostTask(&late);
    EXPECT_TRUE(late.WaitFinished());
    pool->StopAllThreads();
    EXPECT_EQ(0u, pool->GetThreadCount());
    delete pool;
}
