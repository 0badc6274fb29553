/*
 * Brackets a call with an entry event and an end event sent to one process-wide handler. Enter
 * must succeed for the destructor to raise the end event, so the two stay paired.
 */
#include "ODBC/EventHandlerHelper.h"

#include "DSI/DSILogUtilities.h"
#include "ODBC/CallDispatch.h"

namespace Orvel {
namespace ODBC {

std::atomic<EventHandler> EventHandlerHelper::s_handler(nullptr);

EventHandlerHelper::EventHandlerHelper(uint64_t functionId)
    : m_functionId(functionId), m_handler(s_handler.load(std::memory_order_acquire)), m_isArmed(false)
{}

EventHandlerHelper::~EventHandlerHelper()
{
    if (!m_isArmed || (nullptr == m_handler))
    {
        return;
    }
    try
    {
        m_handler(EVENT_END, static_cast<uintptr_t>(m_functionId));
    }
    catch (...)
    {
        // Logging can throw as well, and an exception leaving a destructor would end the process.
        try
        {
            DSI::DSILogUtilities::LogCurrentFailure(CallDispatch::GetStartedDriverLog(), "Orvel::ODBC",
                                                    "EventHandlerHelper", "~EventHandlerHelper");
        }
        catch (...)
        {}
    }
}

void EventHandlerHelper::Enter(int32_t eventCode, const void* dataStoreObject)
{
    if (nullptr != m_handler)
    {
        m_handler(eventCode, reinterpret_cast<uintptr_t>(dataStoreObject));
    }
    m_isArmed = true;
}

void EventHandlerHelper::SetEventHandler(EventHandler handler)
{
    // Pairs with the acquire loads: a thread that sees the new handler also sees what was written
    // before it was installed.
    s_handler.store(handler, std::memory_order_release);
}

EventHandler EventHandlerHelper::GetEventHandler()
{
    return s_handler.load(std::memory_order_acquire);
}

} // namespace ODBC
} // namespace Orvel
