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

    // What a scope set: the limit (when set), the cancel flag (may be null)
    // and the count of CheckSometimes calls.
    struct State
    {
        bool m_isSet = false;
        Clock::time_point m_deadline{};
        uint64_t m_seconds = 0;
        const std::atomic<bool>* m_cancelFlag = nullptr;
        uint32_t m_calls = 0;
        // While an OwnedScope of this state is active: the thread's slot it
        // set (kept here, the owner at hand, rather than in a register across
        // the call).
        State** m_ownedSlot = nullptr;

        // A limit of the seconds from now; within one already set the
        // earlier end holds.
        void SetLimit(uint64_t seconds) noexcept;
    };

    // Sets the limit for the scope's life; 0 seconds sets none (an enclosing
    // limit stays). A cancel flag given is the one obeyed for the scope's
    // life; it must outlive the scope. Scopes nest. The scope owns the state
    // it sets, and the thread points at it: every statement call makes one,
    // so entering and leaving cost one thread-local pointer each.
    class Scope
    {
    public:
        explicit Scope(uint64_t seconds, const std::atomic<bool>* cancelFlag = nullptr) noexcept
        {
            if ((0 == seconds) && (nullptr == cancelFlag))
            {
                return;
            }
            m_isActive = true;
            m_outer = s_state;
            if (nullptr != m_outer)
            {
                m_state = *m_outer;
            }
            if (nullptr != cancelFlag)
            {
                m_state.m_cancelFlag = cancelFlag;
            }
            if (0 != seconds)
            {
                m_state.SetLimit(seconds);
            }
            s_state = &m_state;
        }
        ~Scope()
        {
            if (m_isActive)
            {
                s_state = m_outer;
            }
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        State m_state;
        // The state this scope replaced; whether it set one.
        State* m_outer = nullptr;
        bool m_isActive = false;
    };

    class OwnedScope;

    // The thread's slot for its state, found once: each access to a
    // thread-local of a library loaded with dlopen costs a call.
    class Slot
    {
    public:
        Slot() noexcept : m_slot(&s_state)
        {
            // Else the compiler finds the address anew (a call) at each use.
            asm("" : "+r"(m_slot));
        }
        // Whether no scope is active on the thread.
        bool IsFree() const noexcept { return nullptr == *m_slot; }

    private:
        friend class OwnedScope;
        State** m_slot;
    };

    // A call's state that its owner made once and keeps (a statement's, for
    // its cancel flag), for calls that set no limit and run within no other
    // scope (the slot is free; within one the call nests with Scope(0, its
    // cancel flag)): the thread points at it for the scope's life, so
    // entering and leaving write the slot only. One call at a time may use
    // a state.
    class OwnedScope
    {
    public:
        OwnedScope(const Slot& freeSlot, State& owned) noexcept : m_owned(owned)
        {
            owned.m_ownedSlot = freeSlot.m_slot;
            *freeSlot.m_slot = &owned;
        }
        ~OwnedScope() { *m_owned.m_ownedSlot = nullptr; }
        OwnedScope(const OwnedScope&) = delete;
        OwnedScope& operator=(const OwnedScope&) = delete;

    private:
        State& m_owned;
    };

    // Whether a limit holds on this thread, and then its end and its seconds.
    static bool IsSet() noexcept { return (nullptr != s_state) && s_state->m_isSet; }
    static Clock::time_point GetDeadline() noexcept
    {
        return (nullptr == s_state) ? Clock::time_point{} : s_state->m_deadline;
    }
    static uint64_t GetSeconds() noexcept { return (nullptr == s_state) ? 0 : s_state->m_seconds; }

    // ErrorException HY008 "OperationCanceled" once the cancel flag is
    // raised, HYT00 "QueryTimeoutExpired" (the seconds) once the limit has
    // passed.
    static void Check();
    // ErrorException HY008 "OperationCanceled".
    [[noreturn]] static void ThrowCanceled();
    // As Check, looking only every so many calls: for loops whose steps are
    // short.
    static void CheckSometimes()
    {
        State* state = s_state;
        if ((nullptr != state) && (0 == (++state->m_calls & 0xFF)))
        {
            Check();
        }
    }

private:
    // One pointer: a call sets and restores only this (the build gives
    // thread-locals TLS descriptors, cheap in a library loaded with dlopen).
    static inline thread_local State* s_state = nullptr;
};

} // namespace Support
} // namespace Orvel
