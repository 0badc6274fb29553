#include "ODBC/EventHandlerHelper.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

std::vector<std::string> s_events;
int32_t s_throwOn = -1;

void RecordEvent(int32_t code, uintptr_t value)
{
    s_events.push_back(std::to_string(code) + ":" + std::to_string(value));
    if (code == s_throwOn)
    {
        throw std::runtime_error("handler failed");
    }
}

class EventHandlerHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_events.clear();
        s_throwOn = -1;
    }
    void TearDown() override { EventHandlerHelper::SetEventHandler(nullptr); }
};

// No handler: a frame does nothing visible.
TEST_F(EventHandlerHelperTest, WithoutHandlerNothingIsRaised)
{
    {
        EventHandlerHelper frame(1001);
        frame.Enter(EventHandlerHelper::EVENT_STATEMENT, &s_events);
    }
    EXPECT_TRUE(s_events.empty());
}

// The entry and end events each once, for an armed frame; a frame left
// unarmed (the handle was not found) raises nothing; a handler that throws at
// entry leaves the frame unarmed, one that throws at the end is swallowed.
TEST_F(EventHandlerHelperTest, ArmedFramesRaiseEntryAndEndOnce)
{
    EventHandlerHelper::SetEventHandler(&RecordEvent);
    {
        EventHandlerHelper frame(12);
        frame.Enter(EventHandlerHelper::EVENT_CONNECTION, reinterpret_cast<const void*>(77));
    }
    EXPECT_EQ((std::vector<std::string>{"3:77", "5:12"}), s_events);

    s_events.clear();
    {
        EventHandlerHelper unarmed(12);
    }
    EXPECT_TRUE(s_events.empty());

    s_throwOn = EventHandlerHelper::EVENT_STATEMENT;
    {
        EventHandlerHelper frame(13);
        EXPECT_THROW(frame.Enter(EventHandlerHelper::EVENT_STATEMENT, nullptr), std::runtime_error);
    }
    EXPECT_EQ((std::vector<std::string>{"4:0"}), s_events);

    s_events.clear();
    s_throwOn = EventHandlerHelper::EVENT_END;
    {
        EventHandlerHelper frame(14);
        frame.Enter(EventHandlerHelper::EVENT_ENVIRONMENT, nullptr);
    }
    EXPECT_EQ((std::vector<std::string>{"2:0", "5:14"}), s_events);
}

// The handler is read once, when the frame opens.
TEST_F(EventHandlerHelperTest, HandlerIsCapturedWhenTheFrameOpens)
{
    {
        EventHandlerHelper frame(15);
        EventHandlerHelper::SetEventHandler(&RecordEvent);
        frame.Enter(EventHandlerHelper::EVENT_STATEMENT, nullptr);
    }
    EXPECT_TRUE(s_events.empty());
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
