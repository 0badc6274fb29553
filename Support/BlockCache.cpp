#include "Support/BlockCache.h"

#include <cstdint>
#include <new>

namespace Orvel {
namespace Support {

namespace {

// Blocks are sized in steps of BLOCK_STEP bytes.
constexpr size_t BLOCK_STEP = 16;
constexpr size_t BLOCK_CLASSES = BlockCache::MAX_SIZE / BLOCK_STEP;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool CACHE_ENABLED = false;
#else
constexpr bool CACHE_ENABLED = true;
#endif
// Freed blocks kept per class and thread; more go back to the allocator.
constexpr uint32_t CACHE_LIMIT = 256;

struct FreeBlock
{
    FreeBlock* m_next;
};

// A thread's free lists. Trivially destructible, so that reaching it costs
// no initialisation check; ThreadCacheOwner empties it at thread exit.
struct ThreadCache
{
    FreeBlock* m_heads[BLOCK_CLASSES];
    uint32_t m_counts[BLOCK_CLASSES];
    // The owner below is registered for this thread and the thread is not
    // ending: freed blocks may be cached.
    bool m_owned;
    // The thread is ending (the owner emptied the lists): blocks freed after
    // that go back to the allocator.
    bool m_gone;
};

thread_local ThreadCache t_cache = {};

struct ThreadCacheOwner
{
    ~ThreadCacheOwner()
    {
        ThreadCache& cache = t_cache;
        cache.m_gone = true;
        cache.m_owned = false;
        for (FreeBlock*& head : cache.m_heads)
        {
            while (nullptr != head)
            {
                FreeBlock* next = head->m_next;
                ::operator delete(head);
                head = next;
            }
        }
    }

    bool m_made = false;
};

// Made on the thread's first cached block, so that its destructor runs at
// thread exit.
thread_local ThreadCacheOwner t_cacheOwner;

size_t BlockClass(size_t size)
{
    return (size + BLOCK_STEP - 1) / BLOCK_STEP - 1;
}

} // namespace

void* BlockCache::Allocate(size_t size)
{
    const size_t blockClass = BlockClass(size);
    ThreadCache& cache = t_cache;
    if (!CACHE_ENABLED || (0 == size) || (blockClass >= BLOCK_CLASSES) || cache.m_gone)
    {
        return ::operator new(size);
    }
    FreeBlock* block = cache.m_heads[blockClass];
    if (nullptr == block)
    {
        // The whole class size, so that the block can serve any size of it.
        return ::operator new((blockClass + 1) * BLOCK_STEP);
    }
    cache.m_heads[blockClass] = block->m_next;
    --cache.m_counts[blockClass];
    return block;
}

namespace {

// Whether a freed block of the class may wait in the thread's cache.
bool Cacheable(const ThreadCache& cache, size_t size, size_t blockClass)
{
    return CACHE_ENABLED && (0 != size) && (blockClass < BLOCK_CLASSES) && !cache.m_gone &&
           (cache.m_counts[blockClass] < CACHE_LIMIT);
}

void Push(ThreadCache& cache, void* block, size_t blockClass)
{
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->m_next = cache.m_heads[blockClass];
    cache.m_heads[blockClass] = freed;
    ++cache.m_counts[blockClass];
}

// Free's rare paths, apart so that the usual one needs no stack frame: the
// thread's first cached block registers the owner, and blocks the cache does
// not keep go back to the allocator.
__attribute__((noinline)) void FreeRarely(void* block, size_t size) noexcept
{
    if (nullptr == block)
    {
        return;
    }
    const size_t blockClass = BlockClass(size);
    ThreadCache& cache = t_cache;
    if (Cacheable(cache, size, blockClass))
    {
        cache.m_owned = true;
        // Reaching the owner makes it, which registers its destructor.
        t_cacheOwner.m_made = true;
        Push(cache, block, blockClass);
        return;
    }
    ::operator delete(block);
}

} // namespace

void BlockCache::Free(void* block, size_t size) noexcept
{
    const size_t blockClass = BlockClass(size);
    ThreadCache& cache = t_cache;
    // An owned cache is not gone (the owner clears m_owned as it empties it).
    if ((nullptr != block) && cache.m_owned && (0 != size) && (blockClass < BLOCK_CLASSES) &&
        (cache.m_counts[blockClass] < CACHE_LIMIT))
    {
        Push(cache, block, blockClass);
        return;
    }
    FreeRarely(block, size);
}

} // namespace Support
} // namespace Orvel
