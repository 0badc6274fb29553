#include "Support/AsymmetricFence.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Orvel {
namespace Support {

namespace {

bool RegisterExpedited()
{
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return (commands > 0) && (0 != (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) &&
           (0 == syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0));
}

} // namespace

std::atomic<bool> AsymmetricFence::s_isExpedited(RegisterExpedited());

void AsymmetricFence::Heavy()
{
    if (!s_isExpedited.load(std::memory_order_relaxed))
    {
        // No expedited membarrier: Light() is a full fence as well.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return;
    }
    // The caller's own accesses are ordered by the system call's barrier.
    // Should the process have lost the registration (a forked child on a
    // kernel that does not carry it over), it registers again.
    if ((0 != syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0)) &&
        ((0 != syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0)) ||
         (0 != syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0))))
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
}

} // namespace Support
} // namespace Orvel
