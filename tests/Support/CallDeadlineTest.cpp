#include <gtest/gtest.h>

#include "Support/CallDeadline.h"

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

} // namespace
} // namespace Support
} // namespace Orvel
