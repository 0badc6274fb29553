#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace Orvel {
namespace Support {

// Recursive lock: the thread that holds it may enter again. Hold it across a
// scope only through CriticalSectionLock.
//
// Every ODBC call takes a few of these, so the uncontended path is inline:
// one compare-and-swap to enter, one exchange to leave, nothing at all to
// enter again. A contended lock sleeps on a futex (0 free, 1 held, 2 held
// with sleepers).
class CriticalSection
{
public:
    CriticalSection();
    virtual ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter()
    {
        const pthread_t self = pthread_self();
        if (IsHeldBy(self))
        {
            ++m_depth;
            return;
        }
        uint32_t expected = 0;
        if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            WaitForLock();
        }
        TakeOwnership(self);
    }

    // Enters when no other thread holds the lock; false otherwise, at once.
    bool TryEnter()
    {
        const pthread_t self = pthread_self();
        if (IsHeldBy(self))
        {
            ++m_depth;
            return true;
        }
        uint32_t expected = 0;
        if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            return false;
        }
        TakeOwnership(self);
        return true;
    }

    // Called by the holding thread only.
    void Leave()
    {
        if (0 != --m_depth)
        {
            return;
        }
        m_owner.store(NO_OWNER, std::memory_order_relaxed);
        if (2 == m_state.exchange(0, std::memory_order_release))
        {
            WakeWaiter();
        }
    }

    // The standard's lock interface, for waiting on a condition.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    // pthread_t is an integer under glibc, and no thread is 0.
    static constexpr pthread_t NO_OWNER = 0;

    // Only the holder writes the owner, and it writes NO_OWNER before it
    // leaves: a thread that reads itself there holds the lock (its own last
    // write cannot be read once another thread has written).
    bool IsHeldBy(pthread_t self) const { return self == m_owner.load(std::memory_order_relaxed); }
    void TakeOwnership(pthread_t self)
    {
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    void WaitForLock();
    void WakeWaiter();

    std::atomic<uint32_t> m_state;
    std::atomic<pthread_t> m_owner;
    // Entries of the holder; touched by the holder only.
    uint32_t m_depth;
};

} // namespace Support
} // namespace Orvel
