#include "ODBC/AsyncApiTask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "ODBC/AsyncCallContext.h"
#include "ODBC/CallDispatch.h"
#include "ODBC/HandleDiagnostics.h"
#include "Support/ErrorException.h"
#include "Support/ThreadPool.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Support::orvel_wstring;

// A task whose call is a function of the test; it counts its destruction.
class FakeTask : public AsyncApiTask
{
public:
    FakeTask(HandleDiagnostics& diagnostics, std::function<SQLRETURN()> call, std::atomic<int>& destroyed)
        : AsyncApiTask(diagnostics, SQL_API_SQLEXECDIRECT, "SQLExecDirectTask", 4, nullptr), m_call(std::move(call)),
          m_destroyed(destroyed)
    {}
    ~FakeTask() override { ++m_destroyed; }

protected:
    SQLRETURN Call() override { return m_call(); }

private:
    std::function<SQLRETURN()> m_call;
    std::atomic<int>& m_destroyed;
};

// A gate the call waits at until the test opens it.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isOpen = true;
        m_condition.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_isOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_isOpen = false;
};

// A call that signals its start, waits for the gate, then takes a little
// longer before it marks itself over.
std::function<SQLRETURN()> BlockingCall(Gate& started, Gate& finish, std::atomic<bool>& isCallOver)
{
    return [&] {
        started.Open();
        finish.Wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        isCallOver = true;
        return SQL_SUCCESS;
    };
}

class AsyncApiTaskTest : public ::testing::Test
{
protected:
    std::string FirstState()
    {
        char16_t state[6] = {};
        char16_t message[256] = {};
        int32_t native = 0;
        int16_t length = 0;
        if (SQL_SUCCESS != m_diagnostics.SQLGetDiagRec(1, state, &native, message, 256, &length))
        {
            return "";
        }
        return orvel_wstring(state).ToUtf8String();
    }

    HandleDiagnostics m_diagnostics{nullptr, orvel_wstring(u""), orvel_wstring(u"")};
    std::atomic<int> m_destroyed{0};
};

// The call's own code is the task's result, also 1, 99 and 100; the pool
// runs it and the poller sees it only once done.
TEST_F(AsyncApiTaskTest, ResultsArePublishedWithTheDoneFlagConcurrent)
{
    Support::ThreadPool pool;
    pool.Enable();
    for (const SQLRETURN code : {SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NEED_DATA, SQL_NO_DATA, SQL_ERROR})
    {
        Gate gate;
        AsyncCallContext context;
        context.SetCurrentTask(new FakeTask(m_diagnostics, [&] { gate.Wait(); return code; }, m_destroyed));
        pool.PostTask(context.GetCurrentTask());
        EXPECT_FALSE(context.GetCurrentTask()->IsDone());
        EXPECT_EQ(SQL_STILL_EXECUTING, context.GetCurrentTask()->GetResult());
        gate.Open();
        while (!context.GetCurrentTask()->IsDone())
        {
            std::this_thread::yield();
        }
        EXPECT_EQ(code, context.GetCurrentTask()->CollectResult(SQL_API_SQLFETCH, nullptr));
        context.SetCurrentTask(nullptr);
    }
    EXPECT_EQ(5, m_destroyed.load());
    pool.Disable();
}

// Failures outside the handle's own method become one record and -1.
TEST_F(AsyncApiTaskTest, FailuresArePostedToTheOwningHandle)
{
    struct Row
    {
        std::function<SQLRETURN()> m_call;
        const char* m_state;
    };
    const Row rows[] = {
        {[]() -> SQLRETURN { throw std::bad_alloc(); }, "HY001"},
        {[]() -> SQLRETURN { throw 42; }, "HY000"},
        {[]() -> SQLRETURN { throw std::runtime_error("broken"); }, "HY000"},
        {[]() -> SQLRETURN {
             throw Support::ErrorException(Support::DIAG_HY090, Support::COMPONENT_ID_ODBC,
                                           orvel_wstring(u"InvalidStringLength"));
         },
         "HY090"},
    };
    for (const Row& row : rows)
    {
        // A warning posted before the failure is cleared by it.
        m_diagnostics.PostWarning(Support::DIAG_01004, Support::COMPONENT_ID_ODBC, orvel_wstring(u"StrRightTruncWarn"),
                                  -1, -1);
        FakeTask* task = new FakeTask(m_diagnostics, row.m_call, m_destroyed);
        task->Run();
        EXPECT_TRUE(task->IsDone());
        EXPECT_EQ(SQL_ERROR, task->GetResult());
        EXPECT_EQ(1, m_diagnostics.GetRecordCount());
        EXPECT_EQ(row.m_state, FirstState());
        AsyncApiTask::Release(task);
    }
}

// The held task and the async flag share one word in the context: changing
// either one leaves the other as it was, and only a context with neither is
// synchronous only.
TEST_F(AsyncApiTaskTest, ContextKeepsTaskAndAsyncFlagApart)
{
    AsyncCallContext context;
    EXPECT_TRUE(context.IsSynchronousOnly());
    context.SetAsyncEnabled(true);
    EXPECT_FALSE(context.IsSynchronousOnly());
    EXPECT_EQ(nullptr, context.GetCurrentTask());

    FakeTask* task = new FakeTask(m_diagnostics, [] { return SQL_SUCCESS; }, m_destroyed);
    task->Run();
    context.SetCurrentTask(task);
    context.SetAsyncEnabled(false);
    EXPECT_EQ(task, context.GetCurrentTask());
    EXPECT_FALSE(context.IsAsyncEnabled());
    EXPECT_FALSE(context.IsSynchronousOnly());

    context.SetAsyncEnabled(true);
    context.SetCurrentTask(nullptr);
    EXPECT_EQ(1, m_destroyed.load());
    EXPECT_EQ(nullptr, context.GetCurrentTask());
    EXPECT_TRUE(context.IsAsyncEnabled());
    context.SetAsyncEnabled(false);
    EXPECT_TRUE(context.IsSynchronousOnly());
}

// A task released while still queued is never run against its handle: the
// worker that takes it only frees it.
TEST_F(AsyncApiTaskTest, QueuedTaskReleasedByItsHandleFreesItselfConcurrent)
{
    std::atomic<int> calls{0};
    Support::ThreadPool pool;
    pool.Enable();
    Gate blocker;
    std::atomic<int> blockerDestroyed{0};
    // One worker busy, so the second task stays queued.
    pool.SetMaxThreads(1);
    FakeTask* busy = new FakeTask(m_diagnostics, [&] { blocker.Wait(); return SQL_SUCCESS; }, blockerDestroyed);
    pool.PostTask(busy);
    {
        auto handleDiagnostics = std::make_unique<HandleDiagnostics>(nullptr, orvel_wstring(u""), orvel_wstring(u""));
        AsyncCallContext context;
        context.SetCurrentTask(new FakeTask(*handleDiagnostics, [&] { ++calls; return SQL_SUCCESS; }, m_destroyed));
        pool.PostTask(context.GetCurrentTask());
        // The handle goes first: context, then its diagnostics.
    }
    EXPECT_EQ(0, m_destroyed.load());
    blocker.Open();
    while ((1 != m_destroyed.load()) || !busy->IsDone())
    {
        std::this_thread::yield();
    }
    EXPECT_EQ(0, calls.load());
    AsyncApiTask::Release(busy);
    EXPECT_EQ(1, blockerDestroyed.load());
    pool.Disable();
}

// A task released while it runs is waited for: the release returns only
// after the call ended, and frees the task then.
TEST_F(AsyncApiTaskTest, RunningTaskReleasedByItsHandleIsWaitedForConcurrent)
{
    Gate started;
    Gate finish;
    std::atomic<bool> isCallOver{false};
    FakeTask* task = new FakeTask(
        m_diagnostics,
        BlockingCall(started, finish, isCallOver),
        m_destroyed);
    std::thread worker([task] { task->Run(); });
    started.Wait();
    std::atomic<bool> isReleased{false};
    std::thread releaser([&] {
        AsyncApiTask::Release(task);
        EXPECT_TRUE(isCallOver.load());
        isReleased = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(isReleased.load());
    finish.Open();
    releaser.join();
    worker.join();
    EXPECT_TRUE(isReleased.load());
    EXPECT_EQ(1, m_destroyed.load());
}

// Before the handles of a group go, their tasks end: one not yet started
// never makes its call, a running one is waited for; both stay owned by their
// handles, which free them as usual.
TEST_F(AsyncApiTaskTest, TasksOfAGroupEndBeforeItsHandlesGoConcurrent)
{
    Support::ThreadPool pool;
    pool.Enable();
    pool.SetMaxThreads(1);
    Gate started;
    Gate finish;
    std::atomic<int> calls{0};
    std::atomic<bool> isCallOver{false};
    const int group = 0;
    AsyncCallContext running;
    AsyncCallContext queued;
    AsyncCallContext otherGroup;
    running.SetTaskGroup(&group);
    queued.SetTaskGroup(&group);
    running.SetCurrentTask(new FakeTask(
        m_diagnostics,
        BlockingCall(started, finish, isCallOver),
        m_destroyed));
    queued.SetCurrentTask(new FakeTask(m_diagnostics, [&] { ++calls; return SQL_SUCCESS; }, m_destroyed));
    pool.PostTask(running.GetCurrentTask());
    pool.PostTask(queued.GetCurrentTask());
    started.Wait();

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finish.Open();
    });
    AsyncCallContext::FinishTasksOfGroup(&group);
    EXPECT_TRUE(isCallOver.load());
    EXPECT_TRUE(running.GetCurrentTask()->IsDone());
    opener.join();
    while (!queued.GetCurrentTask()->IsDone())
    {
        std::this_thread::yield();
    }
    EXPECT_EQ(0, calls.load());
    EXPECT_EQ(SQL_ERROR, queued.GetCurrentTask()->GetResult());
    pool.Disable();
}

// A cancel that finds the task still queued keeps its call from being made;
// the poll that collects it reports HY008. A task already run is collected
// as usual.
TEST_F(AsyncApiTaskTest, CancelBeforeAWorkerTakesTheTaskSkipsItsCall)
{
    std::atomic<int> calls{0};
    AsyncCallContext context;
    context.SetCurrentTask(new FakeTask(m_diagnostics, [&] { ++calls; return SQL_SUCCESS; }, m_destroyed));
    AsyncApiTask* task = context.GetCurrentTask();
    EXPECT_EQ(SQL_STILL_EXECUTING, CallDispatch::PollTask(context, SQL_API_SQLFETCH, nullptr));
    context.CancelQueuedTask();
    task->Run();
    EXPECT_EQ(SQL_ERROR, CallDispatch::PollTask(context, SQL_API_SQLFETCH, nullptr));
    EXPECT_EQ(0, calls.load());
    EXPECT_EQ("HY008", FirstState());
    EXPECT_EQ(nullptr, context.GetCurrentTask());
    EXPECT_EQ(1, m_destroyed.load());

    context.SetCurrentTask(new FakeTask(m_diagnostics, [&] { ++calls; return SQL_NO_DATA; }, m_destroyed));
    context.GetCurrentTask()->Run();
    context.CancelQueuedTask();
    EXPECT_EQ(SQL_NO_DATA, CallDispatch::PollTask(context, SQL_API_SQLFETCH, nullptr));
    EXPECT_EQ(1, calls.load());
}

// Many polls against a running task: each sees still-executing or the final
// result, never anything in between.
TEST_F(AsyncApiTaskTest, PollsSeeOnlyStillExecutingOrTheResultConcurrent)
{
    FakeTask* task = new FakeTask(m_diagnostics, [] { return SQL_NO_DATA; }, m_destroyed);
    std::thread worker([task] { task->Run(); });
    bool isDone = false;
    while (!isDone)
    {
        isDone = task->IsDone();
        const SQLRETURN result = task->GetResult();
        EXPECT_TRUE((SQL_STILL_EXECUTING == result) || (SQL_NO_DATA == result)) << result;
        if (isDone)
        {
            EXPECT_EQ(SQL_NO_DATA, result);
        }
    }
    worker.join();
    AsyncApiTask::Release(task);
    EXPECT_EQ(1, m_destroyed.load());
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
