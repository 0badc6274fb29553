#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "Support/AsymmetricFence.h"

namespace Orvel {
namespace Support {

// Recursive lock: the thread that holds it may enter again. Hold it across a
// scope only through CriticalSectionLock.
//
// Every ODBC call takes a few of these, mostly from one application thread
// for the life of a handle, so the lock is biased to the first thread that
// takes it: that thread enters and leaves with plain stores (a busy flag
// checked against the revocation, see AsymmetricFence), with no atomic
// read-modify-write. The first other thread that takes the lock revokes the
// bias for good, waiting until the biased thread is out; from then on every
// thread takes the futex lock: one compare-and-swap to enter, one exchange
// to leave (0 free, 1 held, 2 held with sleepers). Entering again costs
// nothing either way.
class CriticalSection
{
public:
    // isBiased false: a lock that threads take in turn by design (a
    // condition's), never favouring one, takes the futex lock from the start.
    explicit CriticalSection(bool isBiased = true);
    // Not virtual: no lock is destroyed through a base pointer, and a vtable
    // pointer would take room on the hot cache line of a handle.
    ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Inline: a handle's call frame enters here with its arguments still in
    // their registers; the futex path is out of line.
    __attribute__((always_inline)) void Enter()
    {
        const ThreadId self = CurrentThread();
        if (IsHeldBy(self))
        {
            m_hold += HOLD_ONE;
            return;
        }
        if (!TryEnterBiased(self))
        {
            EnterLocked(self);
        }
    }

    // Enters when no other thread holds the lock; false otherwise, at once.
    bool TryEnter()
    {
        const ThreadId self = CurrentThread();
        if (IsHeldBy(self))
        {
            m_hold += HOLD_ONE;
            return true;
        }
        if (TryEnterBiased(self))
        {
            return true;
        }
        uint32_t expected = 0;
        if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            return false;
        }
        return TakeLocked(self, false);
    }

    // Called by the holding thread only. Inline, as Enter.
    __attribute__((always_inline)) void Leave()
    {
        const uint32_t hold = m_hold - HOLD_ONE;
        if (hold >= HOLD_ONE)
        {
            m_hold = hold;
            return;
        }
        // The last leave need not write the hold: the next holder writes it
        // whole before it reads it.
        if (0 != (hold & HOLD_BIASED))
        {
            LeaveBiased();
            return;
        }
        m_owner.store(NO_OWNER, std::memory_order_relaxed);
        if (2 == m_state.exchange(0, std::memory_order_release))
        {
            WakeWaiter();
        }
    }

    // The biased thread's entry in steps, for a frame that takes another road
    // rather than make a call on the way in: IsBiasedToCaller (no write),
    // then EnterBiased, and after a true one LeaveBiased. A false
    // EnterBiased (the bias revoked meanwhile) leaves the thread marked busy:
    // BackOut clears the mark before the lock is taken in another way.
    // IS_EXPEDITED: the caller found AsymmetricFence::IsExpedited() true.
    __attribute__((always_inline)) bool IsBiasedToCaller() const
    {
        const ThreadId self = CurrentThread();
        return (self != m_owner.load(std::memory_order_relaxed)) && (self == m_bias.load(std::memory_order_relaxed));
    }
    template <bool IS_EXPEDITED = false> __attribute__((always_inline)) bool EnterBiased()
    {
        return EnterOwnBias<IS_EXPEDITED>(CurrentThread());
    }
    void BackOut() { BackOutOfBias(); }
    // Leave for the entry EnterBiased made, with every nested entry left.
    template <bool IS_EXPEDITED = false> __attribute__((always_inline)) void LeaveBiased()
    {
        m_owner.store(NO_OWNER, std::memory_order_relaxed);
        m_biasedBusy.store(0, std::memory_order_release);
        AsymmetricFence::LightAsFound<IS_EXPEDITED>();
        if (0 != (m_bias.load(std::memory_order_relaxed) & BIAS_REVOKED))
        {
            WakeRevoker();
        }
    }

    // The standard's lock interface, for waiting on a condition.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    // A running thread's identity, never 0 and even: the address of its
    // thread control block (what pthread_self gives under glibc), read
    // without a call where the compiler can.
    using ThreadId = uintptr_t;
    static constexpr ThreadId NO_OWNER = 0;
    static ThreadId CurrentThread()
    {
#if defined(__x86_64__) || defined(__aarch64__)
        return reinterpret_cast<ThreadId>(__builtin_thread_pointer());
#else
        return static_cast<ThreadId>(pthread_self());
#endif
    }

    // The bias word: the thread the lock is biased to (NO_OWNER while there
    // is none), with BIAS_REVOKED set once another thread revoked the bias
    // (or from the start for a lock that is never biased). One load tells
    // the biased thread that its own path is open.
    static constexpr uintptr_t BIAS_REVOKED = 1;
    // The hold word: the holder's entries in units of HOLD_ONE, and
    // HOLD_BIASED when its hold is the biased one; written in one store.
    static constexpr uint32_t HOLD_BIASED = 1;
    static constexpr uint32_t HOLD_ONE = 2;

    // Only the holder writes the owner, and it writes NO_OWNER before it
    // leaves: a thread that reads itself there holds the lock (its own last
    // write cannot be read once another thread has written).
    bool IsHeldBy(ThreadId self) const { return self == m_owner.load(std::memory_order_relaxed); }

    // The biased thread's entry: marks itself busy, then reads whether the
    // bias is revoked (the revoker marks the revocation, then reads the busy
    // mark: one of the two sees the other). Backs out when it is.
    __attribute__((always_inline)) bool TryEnterBiased(ThreadId self)
    {
        if (self != m_bias.load(std::memory_order_relaxed))
        {
            return false;
        }
        if (!EnterOwnBias(self))
        {
            BackOutOfBias();
            return false;
        }
        return true;
    }
    // The entry of the thread the lock was biased to; false, with the busy
    // mark left for BackOutOfBias, when the bias is revoked meanwhile.
    template <bool IS_EXPEDITED = false> __attribute__((always_inline)) bool EnterOwnBias(ThreadId self)
    {
        m_biasedBusy.store(1, std::memory_order_relaxed);
        AsymmetricFence::LightAsFound<IS_EXPEDITED>();
        if (self != m_bias.load(std::memory_order_acquire))
        {
            return false;
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_hold = HOLD_ONE | HOLD_BIASED;
        return true;
    }

    // With the futex lock taken: biases the lock to this thread if nobody
    // has taken it yet, or revokes another thread's bias (once) and makes
    // sure that thread is not inside on its own path: waits for it to leave
    // when mayWait; otherwise, with that thread inside, the lock is let go
    // and false returned.
    bool TakeLocked(ThreadId self, bool mayWait)
    {
        const uintptr_t bias = m_bias.load(std::memory_order_relaxed);
        if ((self != (bias & ~BIAS_REVOKED)) && !BiasOrRevoke(bias, self, mayWait))
        {
            if (2 == m_state.exchange(0, std::memory_order_release))
            {
                WakeWaiter();
            }
            return false;
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_hold = HOLD_ONE;
        return true;
    }

    bool BiasOrRevoke(uintptr_t bias, ThreadId self, bool mayWait);
    // The biased thread found its bias revoked on entry: clears its busy
    // mark and wakes the revoker.
    void BackOutOfBias();
    // Enter's futex path, out of line.
    void EnterLocked(ThreadId self);
    void WaitForLock();
    void WakeWaiter();
    void WakeRevoker();

    // Everything the holder's biased path touches first, together.
    std::atomic<ThreadId> m_owner;
    // Written under the futex lock only (biased once, revoked once); read
    // without it.
    std::atomic<uintptr_t> m_bias;
    // Touched by the holder only.
    uint32_t m_hold;
    // Whether the biased thread is inside on its own path (a futex word:
    // written by the biased thread only).
    std::atomic<uint32_t> m_biasedBusy;
    std::atomic<uint32_t> m_state;
};

} // namespace Support
} // namespace Orvel
