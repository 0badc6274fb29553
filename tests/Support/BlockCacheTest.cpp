#include "Support/BlockCache.h"

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Orvel {
namespace Support {
namespace {

struct Block
{
    unsigned char* m_data;
    size_t m_size;
};

// Fills every byte of a block with a pattern of its own, so that two blocks
// handed out overlapping would show as a changed pattern.
void Fill(const Block& block, unsigned char seed)
{
    for (size_t i = 0; i < block.m_size; ++i)
    {
        block.m_data[i] = static_cast<unsigned char>(seed + i);
    }
}

bool Holds(const Block& block, unsigned char seed)
{
    for (size_t i = 0; i < block.m_size; ++i)
    {
        if (block.m_data[i] != static_cast<unsigned char>(seed + i))
        {
            return false;
        }
    }
    return true;
}

std::vector<Block> AllocateSizes(size_t rounds)
{
    std::vector<Block> blocks;
    for (size_t round = 0; round < rounds; ++round)
    {
        // Every size up to past the largest cached one, the edges of each step
        // among them.
        for (size_t size = 1; size <= BlockCache::MAX_SIZE + 40; ++size)
        {
            Block block{static_cast<unsigned char*>(BlockCache::Allocate(size)), size};
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block.m_data) % alignof(std::max_align_t)) << size;
            Fill(block, static_cast<unsigned char>(size + round));
            blocks.push_back(block);
        }
    }
    return blocks;
}

void CheckAndFree(const std::vector<Block>& blocks, size_t rounds)
{
    size_t index = 0;
    for (size_t round = 0; round < rounds; ++round)
    {
        for (size_t size = 1; size <= BlockCache::MAX_SIZE + 40; ++size, ++index)
        {
            EXPECT_TRUE(Holds(blocks[index], static_cast<unsigned char>(size + round))) << size;
        }
    }
    for (const Block& block : blocks)
    {
        BlockCache::Free(block.m_data, block.m_size);
    }
}

// Blocks live apart whatever their size, freed blocks serve later requests of
// their size, and blocks move between threads: made on one thread, freed on
// another (also after the making thread ended), reused there.
TEST(BlockCacheTest, BlocksOfEverySizeStayApartAcrossThreadsAndReuse)
{
    const size_t rounds = 3;
    std::vector<Block> made;
    std::thread maker([&made] { made = AllocateSizes(rounds); });
    maker.join();
    CheckAndFree(made, rounds);

    std::vector<Block> again = AllocateSizes(rounds);
    std::thread freer([&again] { CheckAndFree(again, rounds); });
    freer.join();

    // More than a thread keeps of one size: the rest go back to the allocator.
    std::vector<void*> many;
    for (int i = 0; i < 1000; ++i)
    {
        many.push_back(BlockCache::Allocate(48));
        std::memset(many.back(), i & 0xFF, 48);
    }
    for (void* block : many)
    {
        BlockCache::Free(block, 48);
    }
    BlockCache::Free(nullptr, 48);
}

struct CachedThing
{
    static void* operator new(size_t size) { return BlockCache::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { BlockCache::Free(block, size); }
    virtual ~CachedThing() = default;
    int64_t m_value = 0;
};

struct LargerThing : CachedThing
{
    char m_payload[200] = {};
};

// Deleting through the base frees with the object's own size.
TEST(BlockCacheTest, ClassesFreeWithTheirDynamicSize)
{
    for (int i = 0; i < 3; ++i)
    {
        CachedThing* larger = new LargerThing();
        larger->m_value = 7;
        std::memset(static_cast<LargerThing*>(larger)->m_payload, 'x', sizeof(LargerThing::m_payload));
        CachedThing* small = new CachedThing();
        small->m_value = 3;
        EXPECT_EQ(7, larger->m_value);
        EXPECT_EQ('x', static_cast<LargerThing*>(larger)->m_payload[199]);
        delete larger;
        delete small;
    }
    std::vector<int, BlockCacheAllocator<int>> numbers;
    for (int i = 0; i < 100; ++i)
    {
        numbers.push_back(i);
    }
    EXPECT_EQ(4950, [&numbers] {
        int sum = 0;
        for (int number : numbers)
        {
            sum += number;
        }
        return sum;
    }());
}

} // namespace
} // namespace Support
} // namespace Orvel
