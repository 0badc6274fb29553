// The connection's use: statement calls share it, exclusive calls have it
// alone, calls are admitted in arrival order, and the thread that holds it
// enters again at once.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ODBC/ConnectionUse.h"

namespace Orvel {
namespace ODBC {
namespace {

using Mode = ConnectionUse::Mode;

// Waits until the flag is set; false after ten seconds.
bool AwaitFlag(const std::atomic<bool>& flag)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag && (std::chrono::steady_clock::now() < end))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return flag;
}

// A thread that enters the use in one mode, says so, and leaves when told.
struct Holder
{
    std::atomic<bool> m_isIn{false};
    std::atomic<bool> m_mayLeave{false};
    std::thread m_thread;

    Holder(ConnectionUse& use, Mode mode, bool isStatementCall = false)
        : m_thread([this, &use, mode, isStatementCall] {
              ConnectionUse::Scope scope(use, mode, isStatementCall);
              m_isIn = true;
              AwaitFlag(m_mayLeave);
          })
    {}
    ~Holder() { Leave(); }
    void Leave()
    {
        m_mayLeave = true;
        if (m_thread.joinable())
        {
            m_thread.join();
        }
    }
};

// Whether a disconnect would find a statement call running.
bool HasStatementCall(ConnectionUse& use)
{
    if (!use.BeginClose())
    {
        return true;
    }
    use.EndClose();
    return false;
}

// Two shared holders are in together; an exclusive call waits for both, and
// a shared call that comes after it waits for it: each is let in only after
// those before it that conflict with it have left.
TEST(ConnectionUseTest, SharedCallsRunTogetherAndLaterCallsWaitInArrivalOrderConcurrent)
{
    ConnectionUse use;
    Holder first(use, Mode::SHARED, true);
    ASSERT_TRUE(AwaitFlag(first.m_isIn));
    Holder second(use, Mode::SHARED, true);
    ASSERT_TRUE(AwaitFlag(second.m_isIn));
    EXPECT_TRUE(HasStatementCall(use));

    Holder exclusive(use, Mode::EXCLUSIVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Holder later(use, Mode::SHARED);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(exclusive.m_isIn);
    EXPECT_FALSE(later.m_isIn) << "a shared call passed an exclusive one that came before it";

    first.Leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(exclusive.m_isIn);
    second.Leave();
    EXPECT_FALSE(HasStatementCall(use));
    ASSERT_TRUE(AwaitFlag(exclusive.m_isIn));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(later.m_isIn);
    exclusive.Leave();
    EXPECT_TRUE(AwaitFlag(later.m_isIn));
}

// A thread that holds the use enters again at once in either mode, also
// while another thread's exclusive call waits (a disconnect closes its
// statements' cursors through their calls; a shared call nests others).
TEST(ConnectionUseTest, TheHoldingThreadEntersAgainAtOnceConcurrent)
{
    ConnectionUse use;
    {
        ConnectionUse::Scope exclusive(use, Mode::EXCLUSIVE);
        ConnectionUse::Scope nested(use, Mode::SHARED, true);
        EXPECT_FALSE(HasStatementCall(use));
    }
    std::atomic<bool> isNestedIn{false};
    std::atomic<bool> mayLeave{false};
    std::thread sharer([&] {
        ConnectionUse::Scope outer(use, Mode::SHARED, true);
        AwaitFlag(mayLeave);
        ConnectionUse::Scope nested(use, Mode::SHARED, true);
        isNestedIn = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Holder exclusive(use, Mode::EXCLUSIVE);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mayLeave = true;
    EXPECT_TRUE(AwaitFlag(isNestedIn));
    sharer.join();
    EXPECT_TRUE(AwaitFlag(exclusive.m_isIn));
}

// A counted call (a fetch) takes no turn, so it runs while another thread
// holds the use alone, and it counts as a running statement call.
TEST(ConnectionUseTest, CountedCallsTakeNoTurnAndCountConcurrent)
{
    ConnectionUse use;
    ConnectionUse::Scope exclusive(use, Mode::EXCLUSIVE);
    bool wasCounted = false;
    std::thread fetcher([&] {
        ConnectionUse::CountedCall fetch(use);
        wasCounted = HasStatementCall(use);
    });
    fetcher.join();
    EXPECT_TRUE(wasCounted);
    EXPECT_FALSE(HasStatementCall(use));
}

// While the use closes, a statement call of another thread is counted and
// refused (it must not wait for the closing thread's hold), the closing
// thread's own calls pass, and after EndClose calls run again.
TEST(ConnectionUseTest, CallsOfOtherThreadsAreRefusedWhileTheUseClosesConcurrent)
{
    ConnectionUse use;
    ASSERT_TRUE(use.BeginClose());
    ASSERT_TRUE(use.CommitClose());
    {
        ConnectionUse::Scope exclusive(use, Mode::EXCLUSIVE);
        ConnectionUse::CountedCall own(use);
        EXPECT_FALSE(own.IsRefused());
        bool isRefused = false;
        std::thread other([&] {
            ConnectionUse::CountedCall call(use);
            isRefused = call.IsRefused();
        });
        other.join();
        EXPECT_TRUE(isRefused);
    }
    use.AwaitCountedCalls();
    use.EndClose();
    std::thread later([&] {
        ConnectionUse::CountedCall call(use);
        EXPECT_FALSE(call.IsRefused());
        EXPECT_FALSE(use.BeginClose()) << "a counted call let the use close";
    });
    later.join();
}

// A call that starts while a close is still being decided waits for the
// decision and makes the close give up: the call then runs as if no close
// had been tried. A call that starts after the close went on is refused. The
// closing thread's own calls never wait.
TEST(ConnectionUseTest, CallsDuringACloseBeingDecidedAwaitTheDecisionConcurrent)
{
    ConnectionUse use;
    ASSERT_TRUE(use.BeginClose());
    {
        ConnectionUse::CountedCall own(use);
        EXPECT_FALSE(own.IsRefused());
    }
    std::atomic<bool> isCounted{false};
    std::atomic<bool> isDecided{false};
    bool isRefused = true;
    std::thread other([&] {
        ConnectionUse::CountedCall call(use);
        isCounted = true;
        isRefused = call.IsRefused();
        isDecided = true;
    });
    ASSERT_TRUE(AwaitFlag(isCounted));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(isDecided) << "the call did not wait for the decision";
    EXPECT_FALSE(use.CommitClose()) << "the close went on under a call";
    use.EndClose();
    other.join();
    EXPECT_FALSE(isRefused);
    ASSERT_TRUE(use.BeginClose());
    EXPECT_TRUE(use.CommitClose());
    std::thread later([&] {
        ConnectionUse::CountedCall call(use);
        EXPECT_TRUE(call.IsRefused());
    });
    later.join();
    use.EndClose();
}

} // namespace
} // namespace ODBC
} // namespace Orvel
