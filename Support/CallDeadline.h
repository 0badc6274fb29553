#pragma once

#include <chrono>
#include <cstdint>

namespace Orvel {
namespace Support {

// The time limit of the statement call running on this thread (an
// execution, a fetch): the query time-out counted from the call's start. A
// scope sets it for the call; work that may run long (engine loops, waits
// for the data store) checks it. Thread-local: an asynchronous call sets it
// on the thread that runs it.
class CallDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    // Sets the limit for the scope's life; 0 seconds sets none (an enclosing
    // limit stays). Scopes nest.
    class Scope
    {
    public:
        explicit Scope(uint64_t seconds) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        // Whether the scope changed the limit; then the state it found.
        bool m_isActive = false;
        bool m_outerIsSet = false;
        Clock::time_point m_outerDeadline;
        uint64_t m_outerSeconds = 0;
    };

    // Whether a limit holds on this thread, and then its end and its seconds.
    static bool IsSet() noexcept { return s_isSet; }
    static Clock::time_point GetDeadline() noexcept { return s_deadline; }
    static uint64_t GetSeconds() noexcept { return s_seconds; }

    // ErrorException HYT00 "QueryTimeoutExpired" (the seconds) once the
    // limit has passed.
    static void Check();
    // As Check, reading the clock only every so many calls: for loops whose
    // steps are short.
    static void CheckSometimes()
    {
        if (IsSet() && (0 == (++s_calls & 0xFF)))
        {
            Check();
        }
    }

private:
    static inline thread_local bool s_isSet = false;
    static inline thread_local Clock::time_point s_deadline{};
    static inline thread_local uint64_t s_seconds = 0;
    static inline thread_local uint32_t s_calls = 0;
};

} // namespace Support
} // namespace Orvel
