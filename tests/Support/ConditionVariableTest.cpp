/*
 * Runs real threads against the recursive lock and the condition variable, checking mutual
 * exclusion, release during stack unwinding and how many waiters a signal wakes. The condition
 * variable serves as the lock for the flags beside it, so CriticalSectionLock takes the condition
 * itself. Waiters announce themselves under that lock just before waiting, and the tests poll for
 * the announcement before they signal.
 */
#include "Support/ConditionVariable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Support/CriticalSectionLock.h"

using namespace Orvel::Support;

namespace {

// Waits until pred holds, polling; fails the test after a generous time.
template <typename Pred>
bool WaitFor(Pred pred)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (pred())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more check after the last sleep, so a predicate that came true during it still counts.
    return pred();
}

} // namespace

TEST(CriticalSectionConcurrentTest, ExcludesOtherThreadsAndIsRecursive)
{
    CriticalSection section;
    // A plain integer, so only the lock keeps the 4 * 10000 increments from being lost.
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&]() {
            for (int i = 0; i < 10000; ++i)
            {
                CriticalSectionLock outer(section);
                // The same thread enters a second time here; a lock that was not recursive would
                // hang.
                CriticalSectionLock inner(section);
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(40000, counter);
}

TEST(CriticalSectionConcurrentTest, LockIsReleasedWhenExceptionLeavesScope)
{
    CriticalSection section;
    try
    {
        CriticalSectionLock lock(section);
        throw 1;
    }
    catch (int)
    {
    }
    std::atomic<bool> entered{false};
    // The check needs a second thread, because the first could re-enter a recursive lock it had
    // failed to release.
    std::thread other([&]() {
        CriticalSectionLock lock(section);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered);
}

TEST(ConditionVariableConcurrentTest, SignalBeforeWaitIsLost)
{
    ConditionVariable condition;
    {
        CriticalSectionLock lock(condition);
        // Nobody waits yet. If either call were remembered, the Wait below would return at once
        // and set passed.
        condition.Signal();
        condition.Broadcast();
    }

    bool waiting = false;
    std::atomic<bool> passed{false};
    std::thread waiter([&]() {
        CriticalSectionLock lock(condition);
        waiting = true;
        condition.Wait();
        passed = true;
    });
    // Once waiting is seen under the lock, the waiter is inside Wait.
    ASSERT_TRUE(WaitFor([&]() {
        CriticalSectionLock lock(condition);
        return waiting;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed);

    {
        CriticalSectionLock lock(condition);
        condition.Signal();
    }
    waiter.join();
    EXPECT_TRUE(passed);
}

TEST(ConditionVariableConcurrentTest, OneSignalReleasesExactlyOneWaiter)
{
    ConditionVariable condition;
    int inside = 0;
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; ++t)
    {
        waiters.emplace_back([&]() {
            CriticalSectionLock lock(condition);
            // Counted under the lock that Wait gives up, so reading 3 under the lock means all
            // three are waiting.
            ++inside;
            condition.Wait();
            ++passed;
        });
    }
    ASSERT_TRUE(WaitFor([&]() {
        CriticalSectionLock lock(condition);
        return 3 == inside;
    }));

    {
        CriticalSectionLock lock(condition);
        condition.Signal();
    }
    ASSERT_TRUE(WaitFor([&]() { return 1 == passed.load(); }));
    // Gives a second waiter, woken by mistake, time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, passed);

    {
        CriticalSectionLock lock(condition);
        // Two waiters remain, so a single Signal here would leave one join hanging.
        condition.Broadcast();
    }
    for (auto& waiter : waiters)
    {
        waiter.join();
    }
    EXPECT_EQ(3, passed);
}
