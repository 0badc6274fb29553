#include "Support/CriticalSection.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Orvel {
namespace Support {

namespace {

void Futex(std::atomic<uint32_t>& word, int operation, uint32_t value)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic itself");
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), operation | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr,
            0);
}

} // namespace

CriticalSection::CriticalSection(bool isBiased)
    : m_owner(NO_OWNER), m_bias(isBiased ? NO_OWNER : BIAS_REVOKED), m_hold(0), m_biasedBusy(0), m_state(0)
{}

CriticalSection::~CriticalSection() = default;

bool CriticalSection::BiasOrRevoke(uintptr_t bias, ThreadId self, bool mayWait)
{
    if (NO_OWNER == bias)
    {
        m_bias.store(self, std::memory_order_relaxed);
        return true;
    }
    if (BIAS_REVOKED == bias)
    {
        // Never biased: nobody is inside on the biased path.
        return true;
    }
    // The biased thread marks itself busy, then reads the revocation: after
    // the heavy fence it either sees the revocation or its mark is seen here.
    // Later it can only be inside on a hold it began before.
    if (0 == (bias & BIAS_REVOKED))
    {
        m_bias.store(bias | BIAS_REVOKED, std::memory_order_relaxed);
        AsymmetricFence::Heavy();
    }
    while (0 != m_biasedBusy.load(std::memory_order_acquire))
    {
        if (!mayWait)
        {
            return false;
        }
        Futex(m_biasedBusy, FUTEX_WAIT, 1);
    }
    return true;
}

void CriticalSection::BackOutOfBias()
{
    m_biasedBusy.store(0, std::memory_order_release);
    WakeRevoker();
}

void CriticalSection::EnterLocked(ThreadId self)
{
    uint32_t expected = 0;
    if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
        WaitForLock();
    }
    TakeLocked(self, true);
}

void CriticalSection::WaitForLock()
{
    // Marks the lock as having sleepers before each sleep, so that the
    // holder's Leave wakes one; a woken thread takes the lock marked the same
    // way, since others may still sleep.
    while (0 != m_state.exchange(2, std::memory_order_acquire))
    {
        Futex(m_state, FUTEX_WAIT, 2);
    }
}

void CriticalSection::WakeWaiter()
{
    Futex(m_state, FUTEX_WAKE, 1);
}

void CriticalSection::WakeRevoker()
{
    // Only the thread that revokes, under the futex lock, sleeps on the mark.
    Futex(m_biasedBusy, FUTEX_WAKE, 1);
}

} // namespace Support
} // namespace Orvel
