#pragma once

#include <atomic>
#include <cstdint>

namespace Orvel {
namespace ODBC {

// The event handler of the call frame: (event code, pointer-sized value).
// 2: a call on an environment, 3: on a connection (or a descriptor, through
// its connection), 4: on a statement, each with the data-store object;
// 5: the end of the call, with the ODBC function id.
typedef void (*EventHandler)(int32_t eventCode, uintptr_t value);

// The frame every inline export and every task opens. The handler is read
// once, when the frame opens; the end event is raised only when the frame
// was armed after a successful entry event.
class EventHandlerHelper
{
public:
    static constexpr int32_t EVENT_ENVIRONMENT = 2;
    static constexpr int32_t EVENT_CONNECTION = 3;
    static constexpr int32_t EVENT_STATEMENT = 4;
    static constexpr int32_t EVENT_END = 5;

    explicit EventHandlerHelper(uint64_t functionId);
    // Raises the end event when armed; a throwing handler is logged, never
    // passed on.
    ~EventHandlerHelper();

    EventHandlerHelper(const EventHandlerHelper&) = delete;
    EventHandlerHelper& operator=(const EventHandlerHelper&) = delete;

    // Raises the entry event (when a handler is installed), then arms the
    // frame. A throwing handler leaves it unarmed.
    void Enter(int32_t eventCode, const void* dataStoreObject);

    // Null when the library is loaded; nothing in the driver installs one.
    static void SetEventHandler(EventHandler handler);
    static EventHandler GetEventHandler();

private:
    uint64_t m_functionId;
    EventHandler m_handler;
    bool m_isArmed;

    static std::atomic<EventHandler> s_handler;
};

} // namespace ODBC
} // namespace Orvel
