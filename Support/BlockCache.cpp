#include "Support/BlockCache.h"

#include <new>

namespace Orvel {
namespace Support {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool CACHE_ENABLED = false;
#else
constexpr bool CACHE_ENABLED = true;
#endif
} // namespace

__thread BlockCache::ThreadCache BlockCache::t_cache;

// Empties the thread's cache at thread exit.
struct BlockCacheOwner
{
    ~BlockCacheOwner()
    {
        BlockCache::ThreadCache& cache = BlockCache::t_cache;
        cache.m_gone = true;
        cache.m_owned = false;
        for (BlockCache::FreeBlock*& head : cache.m_heads)
        {
            while (nullptr != head)
            {
                BlockCache::FreeBlock* next = head->m_next;
                ::operator delete(head);
                head = next;
            }
            cache.m_counts[&head - cache.m_heads] = 0;
        }
    }

    bool m_made = false;
};

namespace {
// Made on the thread's first cached block, so that its destructor runs at
// thread exit.
thread_local BlockCacheOwner t_cacheOwner;
} // namespace

void* BlockCache::AllocateRarely(size_t size)
{
    const size_t blockClass = (size - 1) / BLOCK_STEP;
    if (CACHE_ENABLED && (blockClass < BLOCK_CLASSES) && !t_cache.m_gone)
    {
        // The whole class size, so that the block can serve any size of it.
        return ::operator new((blockClass + 1) * BLOCK_STEP);
    }
    return ::operator new(size);
}

void BlockCache::FreeRarely(void* block, size_t size) noexcept
{
    if (nullptr == block)
    {
        return;
    }
    const size_t blockClass = (size - 1) / BLOCK_STEP;
    ThreadCache& cache = t_cache;
    if (CACHE_ENABLED && (blockClass < BLOCK_CLASSES) && !cache.m_gone &&
        (cache.m_counts[blockClass] < CACHE_LIMIT))
    {
        if (!cache.m_owned)
        {
            // Reaching the owner makes it, which registers its destructor.
            t_cacheOwner.m_made = true;
            cache.m_owned = true;
        }
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->m_next = cache.m_heads[blockClass];
        cache.m_heads[blockClass] = freed;
        ++cache.m_counts[blockClass];
        return;
    }
    ::operator delete(block);
}

} // namespace Support
} // namespace Orvel
