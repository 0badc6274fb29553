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

CriticalSection::CriticalSection() : m_state(0), m_owner(NO_OWNER), m_depth(0) {}

CriticalSection::~CriticalSection() = default;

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

} // namespace Support
} // namespace Orvel
