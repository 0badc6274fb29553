#pragma once

#include <atomic>

namespace Orvel {
namespace Support {

// A fence split between a frequent side and a rare side (store then load on
// each side, Dekker style): Light() on the frequent side is only a compiler
// barrier, Heavy() on the rare side makes every running thread of the process
// pass a full memory barrier (membarrier(2)). Between a thread's store and
// load around Light() and another thread's store and load around Heavy(), one
// of the two loads sees the other thread's store, as with sequentially
// consistent fences on both sides. Where the kernel offers no expedited
// membarrier both sides are full fences.
class AsymmetricFence
{
public:
    static void Light()
    {
        if (s_isExpedited.load(std::memory_order_relaxed))
        {
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        else
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
        }
    }

    // Whether Light() is only a compiler barrier. The answer is fixed before
    // any call runs: a frame may ask once and pass it to LightAsFound.
    static bool IsExpedited() { return s_isExpedited.load(std::memory_order_relaxed); }
    // Light() for a caller that asked IsExpedited(): no test of its own.
    template <bool IS_EXPEDITED> static void LightAsFound()
    {
        if constexpr (IS_EXPEDITED)
        {
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        else
        {
            Light();
        }
    }

    static void Heavy();

private:
    // Set once while the library loads, before any other thread can call
    // into it, and never cleared: Light() and Heavy() always agree.
    static std::atomic<bool> s_isExpedited;
};

} // namespace Support
} // namespace Orvel
