#pragma once

#include <cstddef>
#include <cstdint>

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
    static void* Allocate(size_t size)
    {
        // Size 0 wraps to a class beyond the last.
        const size_t blockClass = (size - 1) / BLOCK_STEP;
        if (blockClass < BLOCK_CLASSES)
        {
            ThreadCache& cache = t_cache;
            FreeBlock* block = cache.m_heads[blockClass];
            if (nullptr != block)
            {
                cache.m_heads[blockClass] = block->m_next;
                --cache.m_counts[blockClass];
                return block;
            }
        }
        return AllocateRarely(size);
    }

    // Frees a block from Allocate; size is the size it was asked with.
    static void Free(void* block, size_t size) noexcept
    {
        const size_t blockClass = (size - 1) / BLOCK_STEP;
        ThreadCache& cache = t_cache;
        // An owned cache is not gone (the owner clears m_owned as it empties it).
        if ((blockClass < BLOCK_CLASSES) && cache.m_owned && (nullptr != block) &&
            (cache.m_counts[blockClass] < CACHE_LIMIT))
        {
            FreeBlock* freed = static_cast<FreeBlock*>(block);
            freed->m_next = cache.m_heads[blockClass];
            cache.m_heads[blockClass] = freed;
            ++cache.m_counts[blockClass];
            return;
        }
        FreeRarely(block, size);
    }

    BlockCache() = delete;

private:
    // Blocks are sized in steps of BLOCK_STEP bytes.
    static constexpr size_t BLOCK_STEP = 16;
    static constexpr size_t BLOCK_CLASSES = MAX_SIZE / BLOCK_STEP;
    // Freed blocks kept per class and thread; more go back to the allocator.
    static constexpr uint32_t CACHE_LIMIT = 256;

    struct FreeBlock
    {
        FreeBlock* m_next;
    };

    // A thread's free lists. Plain data with no initialiser of its own, so
    // that reaching it costs no initialisation check; an owner object made on
    // the thread's first cached block empties it at thread exit.
    struct ThreadCache
    {
        FreeBlock* m_heads[BLOCK_CLASSES];
        uint32_t m_counts[BLOCK_CLASSES];
        // The owner is registered for this thread and the thread is not
        // ending: freed blocks may be cached. Never set under AddressSanitizer.
        bool m_owned;
        // The thread is ending (the owner emptied the lists): blocks freed
        // after that go back to the allocator.
        bool m_gone;
    };

    // The cache's rare paths: a miss, a size the cache does not serve, the
    // thread's first cached block, a full list, a thread that is ending.
    static void* AllocateRarely(size_t size);
    static void FreeRarely(void* block, size_t size) noexcept;

    static __thread ThreadCache t_cache;

    friend struct BlockCacheOwner;
};

// A base whose objects (and its derived classes' objects) take their memory
// from the block cache: for the small objects a statement makes and frees
// by the dozen.
class BlockCached
{
public:
    static void* operator new(size_t size) { return BlockCache::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { BlockCache::Free(block, size); }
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
