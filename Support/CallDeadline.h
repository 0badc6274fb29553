#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Orvel {
namespace Support {

// The time limit and the cancel of the statement call running on this
// thread (an execution, a fetch): the query time-out counted from the call's
// start, and the flag a cancel from another thread raises. A scope sets them
// for the call; work that may run long (engine loops, waits for the data
// store) checks them. Thread-local: an asynchronous call sets them on the
// thread that runs it.
class CallDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    // Sets the limit for the scope's life; 0 seconds sets none (an enclosing
    // limit stays). A cancel flag given is the one obeyed for the scope's
    // life; it must outlive the scope. Scopes nest.
    class Scope
    {
    public:
        explicit Scope(uint64_t seconds, const std::atomic<bool>* cancelFlag = nullptr) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        // Whether the scope changed the limit; then the state it found.
        bool m_isActive = false;
        bool m_outerIsSet = false;
        Clock::time_point m_outerDeadline;
        uint64_t m_outerSeconds = 0;
        const std::atomic<bool>* m_outerCancelFlag = nullptr;
    };

    // Whether a limit holds on this thread, and then its end and its seconds.
    static bool IsSet() noexcept { return s_isSet; }
    static Clock::time_point GetDeadline() noexcept { return s_deadline; }
    static uint64_t GetSeconds() noexcept { return s_seconds; }

    // ErrorException HY008 "OperationCanceled" once the cancel flag is
    // raised, HYT00 "QueryTimeoutExpired" (the seconds) once the limit has
    // passed.
    static void Check();
    // As Check, looking only every so many calls: for loops whose steps are
    // short.
    static void CheckSometimes()
    {
        if ((IsSet() || (nullptr != s_cancelFlag)) && (0 == (++s_calls & 0xFF)))
        {
            Check();
        }
    }

private:
    static inline thread_local bool s_isSet = false;
    static inline thread_local Clock::time_point s_deadline{};
    static inline thread_local uint64_t s_seconds = 0;
    static inline thread_local const std::atomic<bool>* s_cancelFlag = nullptr;
    static inline thread_local uint32_t s_calls = 0;
};

} // namespace Support
} // namespace Orvel
