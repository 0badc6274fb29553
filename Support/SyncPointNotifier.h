#pragma once

#include <cstddef>
#include <cstdint>

#include <pthread.h>

namespace Orvel {
namespace Support {

// The per-thread step record of a host that paces the driver's threads. The
// host owns it and publishes it through its step key (pthread_getspecific).
struct StepRecord
{
    // A connected socket, or -1 when the hook is off for this thread.
    int32_t m_socket;
    // Zero-terminated text put in front of every event name. The host
    // allocates the record with room for the whole text, which may run past
    // the declared size; it is read through the pointer only, never indexed.
    char m_prefix[1];
};

// The step hook: at a few named points a thread sends the point's name to the
// host over the socket of its step record and waits until the host answers
// with one zero byte. A host without the export "Orvel_GetStepKey", or a
// thread without a record, is not affected. No failure reaches the caller: a
// failed exchange closes the socket and turns the hook off for the thread.
class SyncPointNotifier
{
public:
    // Capacity of one message: prefix, event name and the terminating zero byte.
    static constexpr size_t MESSAGE_CAPACITY = 1008;

    // The host's step key: the result of its exported "Orvel_GetStepKey",
    // looked up among the symbols of the main program and the libraries it
    // loaded globally; null when the host has no such export.
    static pthread_key_t* LookUpStepKey();

    // Sends m_prefix followed by eventName and waits for the host's
    // acknowledgement. Does nothing for a null record or a socket of -1. A
    // message that does not fit MESSAGE_CAPACITY is never sent cut: the
    // exchange fails as any other would.
    static void NotifyEvent(StepRecord* record, const char* eventName);

    // Sends length bytes of message (its terminating zero included by the
    // caller) and waits for one zero byte. On any other outcome closes the
    // socket and sets it to -1.
    static void SendAndWaitAck(StepRecord* record, const char* message, size_t length);

private:
    static void TurnOff(StepRecord* record);
};

} // namespace Support
} // namespace Orvel
