#pragma once

#include <condition_variable>
#include <cstdint>

#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {

// A condition bound to its own recursive lock. Every operation is called with
// that lock held (entered once: Wait releases one level of it while asleep).
// A waiter leaves Wait only by consuming a granted signal, so spurious wake-ups
// are absorbed and one Signal releases exactly one waiter; a Signal with no
// waiter is lost.
class ConditionVariable : public CriticalSection
{
public:
    ConditionVariable();
    ~ConditionVariable();

    void Wait();
    void Signal();
    void Broadcast();

private:
    std::condition_variable_any m_condition;

    // Threads currently inside Wait.
    int32_t m_waiters;

    // Wake-ups granted and not yet consumed; never above m_waiters.
    int32_t m_signals;
};

} // namespace Support
} // namespace Orvel
