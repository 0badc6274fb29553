#pragma once

#include <cstddef>

namespace Orvel {
namespace Support {

// A per-thread cache of freed small memory blocks.
//
// Statements make and free hundreds of small objects (parse and tree nodes,
// texts); freed blocks of up to MAX_SIZE bytes wait in a per-thread list (a
// bounded number per size) for the next object of their size instead of going
// back to malloc. Blocks move freely between threads: a block taken on one
// thread may be freed on any other. A thread's cache is emptied when the
// thread ends; blocks freed after that go to the global allocator. Under
// AddressSanitizer nothing is cached, so that a use of a freed object is
// still caught.
class BlockCache
{
public:
    // Sizes above this go to the global allocator directly.
    static constexpr size_t MAX_SIZE = 256;

    // A block of at least size bytes, aligned as ::operator new aligns.
    static void* Allocate(size_t size);

    // Frees a block from Allocate; size is the size it was asked with.
    static void Free(void* block, size_t size) noexcept;

    BlockCache() = delete;
};

// A standard allocator over the block cache, for the small containers made
// and dropped many times per statement.
template <typename T> class BlockCacheAllocator
{
public:
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "block cache blocks are aligned as operator new aligns");

    typedef T value_type;

    BlockCacheAllocator() noexcept = default;
    template <typename U> BlockCacheAllocator(const BlockCacheAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(BlockCache::Allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { BlockCache::Free(block, count * sizeof(T)); }

    template <typename U> bool operator==(const BlockCacheAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const BlockCacheAllocator<U>&) const noexcept { return false; }
};

} // namespace Support
} // namespace Orvel
