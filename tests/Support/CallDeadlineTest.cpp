#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Support/CallDeadline.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace Support {
namespace {

// Scopes nest: 0 seconds sets nothing, an inner limit holds only when it
// ends sooner, and leaving a scope restores what it found.
TEST(CallDeadlineTest, ScopesNestAndRestore)
{
    EXPECT_FALSE(CallDeadline::IsSet());
    {
        const CallDeadline::Scope none(0);
        EXPECT_FALSE(CallDeadline::IsSet());
        CallDeadline::Check();
    }
    {
        const CallDeadline::Scope outer(60);
        ASSERT_TRUE(CallDeadline::IsSet());
        EXPECT_EQ(60u, CallDeadline::GetSeconds());
        const CallDeadline::Clock::time_point outerEnd = CallDeadline::GetDeadline();
        {
            const CallDeadline::Scope longer(3600);
            EXPECT_EQ(60u, CallDeadline::GetSeconds());
            EXPECT_EQ(outerEnd, CallDeadline::GetDeadline());
        }
        {
            const CallDeadline::Scope shorter(5);
            EXPECT_EQ(5u, CallDeadline::GetSeconds());
            EXPECT_LT(CallDeadline::GetDeadline(), outerEnd);
            const CallDeadline::Scope none(0);
            EXPECT_EQ(5u, CallDeadline::GetSeconds());
        }
        EXPECT_EQ(60u, CallDeadline::GetSeconds());
        EXPECT_EQ(outerEnd, CallDeadline::GetDeadline());
        CallDeadline::Check();
    }
    EXPECT_FALSE(CallDeadline::IsSet());
}

// The cancel flag of the innermost scope that gives one is obeyed: Check
// raises HY008 once it is up, CheckSometimes within its stride, and an inner
// time limit keeps it.
TEST(CallDeadlineTest, CancelFlagEndsTheCall)
{
    std::atomic<bool> raised{true};
    std::atomic<bool> lowered{false};
    // "" when nothing was raised.
    const auto stateOfCheck = [](bool isSometimes) -> std::string {
        try
        {
            for (int call = 0; call < (isSometimes ? 1024 : 1); ++call)
            {
                isSometimes ? CallDeadline::CheckSometimes() : CallDeadline::Check();
            }
        }
        catch (const ErrorException& error)
        {
            return (DIAG_HY008 == error.GetDiagState()) ? "HY008" : "other";
        }
        return "";
    };
    {
        const CallDeadline::Scope outer(0, &raised);
        EXPECT_FALSE(CallDeadline::IsSet());
        EXPECT_EQ("HY008", stateOfCheck(false));
        EXPECT_EQ("HY008", stateOfCheck(true));
        {
            const CallDeadline::Scope limit(60);
            EXPECT_EQ("HY008", stateOfCheck(false));
            const CallDeadline::Scope inner(0, &lowered);
            EXPECT_EQ("", stateOfCheck(true));
        }
        EXPECT_EQ("HY008", stateOfCheck(false));
    }
    EXPECT_EQ("", stateOfCheck(true));
}

// A state its owner keeps: alone it is the thread's state for the scope's
// life, counts included, and leaving leaves none. The slot is free only
// while no scope is active on the thread (within one the call nests with a
// Scope instead). Another thread sees none of it.
TEST(CallDeadlineTest, OwnedStateIsTheCallsWhileItsScopeLasts)
{
    std::atomic<bool> flag{false};
    CallDeadline::State owned;
    owned.m_cancelFlag = &flag;
    const auto isCanceled = [] {
        try
        {
            CallDeadline::Check();
        }
        catch (const ErrorException& error)
        {
            return DIAG_HY008 == error.GetDiagState();
        }
        return false;
    };
    {
        const CallDeadline::Slot slot;
        ASSERT_TRUE(slot.IsFree());
        const CallDeadline::OwnedScope call(slot, owned);
        EXPECT_FALSE(slot.IsFree());
        EXPECT_FALSE(CallDeadline::IsSet());
        EXPECT_FALSE(isCanceled());
        flag = true;
        EXPECT_TRUE(isCanceled());
        bool isSeenElsewhere = true;
        std::thread([&isSeenElsewhere, &isCanceled] { isSeenElsewhere = isCanceled(); }).join();
        EXPECT_FALSE(isSeenElsewhere);
        for (int call = 0; call < 300; ++call)
        {
            try
            {
                CallDeadline::CheckSometimes();
            }
            catch (const ErrorException&)
            {
            }
        }
        EXPECT_EQ(300u, owned.m_calls);
    }
    EXPECT_FALSE(isCanceled());
    for (const bool hasLimit : {false, true})
    {
        const CallDeadline::Scope outer(hasLimit ? 60 : 0, hasLimit ? nullptr : &flag);
        EXPECT_FALSE(CallDeadline::Slot().IsFree());
    }
    EXPECT_TRUE(CallDeadline::Slot().IsFree());
    EXPECT_FALSE(CallDeadline::IsSet());
    EXPECT_FALSE(isCanceled());
}

} // namespace
} // namespace Support
} // namespace Orvel
