/*
 * Checks the accounting that lets buffers, row blocks, reservations and held memory share one
 * limit. Nearly every step compares GetUsed with a worked total, so the tests fix what is charged,
 * when a request is refused and that releases bring the count back to zero. A buffer costs its
 * size plus 32 and a block its size plus 48. Single requests also stop at a threshold below the
 * limit, whereas runs and reservations look at the limit alone. The last test repeats the traffic
 * from several threads.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "DSI/DSIException.h"
#include "DSI/IDriverPropertySource.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "Support/InvalidArgumentException.h"

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// Stands in for the driver's properties. The map owns the values and FindProperty lends them out,
// so the table must live while they are read; an absent property is null.
class PropertyTable : public IDriverPropertySource
{
public:
    const AttributeData* FindProperty(int32_t propertyId) override
    {
        const auto found = m_properties.find(propertyId);
        return (m_properties.end() == found) ? nullptr : found->second.Get();
    }

    std::map<int32_t, AutoPtr<AttributeData>> m_properties;
};

// Builds a layout of one 16-byte row starting at byte 8. The tests vary the block size alone,
// since that is what the charge depends on: 52 gives a charge of 100, which keeps the totals easy
// to follow.
RowBlockLayout LayoutOf(uint64_t blockSize)
{
    RowBlockLayout layout;
    layout.m_blockSize = blockSize;
    layout.m_rowSize = 16;
    layout.m_rowsPerBlock = 1;
    layout.m_rowsStart = 8;
    return layout;
}

// Gives the blocks back to the manager that charged them, then empties the list so that it can be
// reused without stale pointers.
void ReleaseAll(MemoryManager& manager, std::vector<RowBlock*>& blocks)
{
    for (RowBlock* block : blocks)
    {
        manager.ReleaseBlock(block);
    }
    blocks.clear();
}

// Properties 18, 19 and 23 carry the strategy, the limit and the threshold percentage. Without
// them the strategy is 2, the limit 1073741824 and the percentage 80, which gives 858993459 after
// rounding down. A percentage of 150 ends at the limit, and 0 is a real value that gives a
// threshold of 0.
TEST(MemoryManagerTest, ConfiguresItselfFromTheDriverProperties)
{
    struct ConfigCase
    {
        int32_t m_strategy; // -1: absent; -2: of another kind
        int64_t m_limit;    // -1: absent
        int32_t m_percent;  // -1: absent
        uint16_t m_expectedStrategy;
        uint64_t m_expectedLimit;
        uint64_t m_expectedThreshold;
    };
    const ConfigCase cases[] = {
        {-1, -1, -1, 2, 1073741824, 858993459},
        {1, -1, 50, 1, 1073741824, 1073741824}, // memory only: the threshold is the limit
        {3, 1000, 50, 3, 1000, 500},
        {2, 0, -1, 2, 1073741824, 858993459}, // a zero limit gives the default
        {7, 1000, 100, 2, 1000, 1000},        // an unknown strategy is ignored
        {-2, 1000, 150, 2, 1000, 1000},       // a value of another kind counts as absent
        {2, 1000, 0, 2, 1000, 0},
    };
    for (const ConfigCase& row : cases)
    {
        PropertyTable table;
        if (row.m_strategy >= 0)
        {
            table.m_properties[18] =
                AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(row.m_strategy));
        }
        else if (-2 == row.m_strategy)
        {
            // The value 1 would be a valid strategy, but it is stored as a signed 32-bit value.
            // The expected strategy of 2 shows that the kind is checked before the value is used.
            table.m_properties[18] = AttributeData::MakeNewInt32AttributeData(1);
        }
        if (row.m_limit >= 0)
        {
            table.m_properties[19] =
                AttributeData::MakeNewUInt32AttributeData(static_cast<uint32_t>(row.m_limit));
        }
        if (row.m_percent >= 0)
        {
            table.m_properties[23] =
                AttributeData::MakeNewUInt16AttributeData(static_cast<uint16_t>(row.m_percent));
        }
        // The caller owns the manager that is created here, unlike the shared one from
        // GetInstance, which returns the same object on both calls.
        AutoPtr<MemoryManager> manager(MemoryManager::CreateFromProperties(&table));
        EXPECT_EQ(row.m_expectedStrategy, manager->GetStrategy()) << row.m_strategy;
        EXPECT_EQ(row.m_expectedLimit, manager->GetLimit()) << row.m_limit;
        EXPECT_EQ(row.m_expectedThreshold, manager->GetThreshold()) << row.m_percent;
    }
    AutoPtr<MemoryManager> defaults(MemoryManager::CreateFromProperties(nullptr));
    EXPECT_EQ(858993459u, defaults->GetThreshold());
    EXPECT_NE(nullptr, MemoryManager::GetInstance());
    EXPECT_EQ(MemoryManager::GetInstance(), MemoryManager::GetInstance());
}

// The threshold is compared with what is in use before the request, the limit with what would be
// in use after it. At 532 a request may therefore run past 800 up to 1000, but at 800 even one
// byte is refused.
TEST(MemoryManagerTest, SingleAllocationsStopAtTheThresholdAndTheLimit)
{
    // Limit 1000, threshold 800: (request, expect granted, used afterwards).
    MemoryManager manager(1000, 80);
    struct Step
    {
        uint64_t m_bufferSize;
        bool m_granted;
        uint64_t m_used;
    };
    const Step steps[] = {
        {500, true, 532},  // 500 + 32
        {437, false, 532}, // 437 + 32 = 469 > 1000 - 532
        {436, true, 1000}, // exactly to the limit, though past the threshold
        {1, false, 1000},
    };
    std::vector<MemoryBuffer*> buffers;
    for (const Step& step : steps)
    {
        MemoryBuffer* buffer = manager.AllocateBuffer(step.m_bufferSize);
        EXPECT_EQ(step.m_granted, nullptr != buffer) << step.m_bufferSize;
        EXPECT_EQ(step.m_used, manager.GetUsed()) << step.m_bufferSize;
        if (nullptr != buffer)
        {
            EXPECT_EQ(step.m_bufferSize, buffer->m_bytes.size());
            buffers.push_back(buffer);
        }
    }
    // Refused requests were not added to the list, so index 1 is the 436-byte buffer, whose
    // release returns 468.
    manager.ReleaseBuffer(buffers[1]);
    EXPECT_EQ(532u, manager.GetUsed());

    // At the threshold single requests are refused while the limit is far.
    MemoryBuffer* toThreshold = manager.AllocateBuffer(800 - 532 - 32);
    ASSERT_NE(nullptr, toThreshold);
    EXPECT_EQ(800u, manager.GetUsed());
    EXPECT_EQ(nullptr, manager.AllocateBuffer(1));
    EXPECT_FALSE(manager.CanAllocate(1));
    const RowBlockLayout layout = LayoutOf(52);
    EXPECT_EQ(nullptr, manager.AllocateBlock(0, layout));
    // Block runs and reservations answer to the limit only.
    std::vector<RowBlock*> blocks;
    // Two blocks at 100 each take the use from 800 to 1000, which is allowed although a single
    // block was just refused.
    EXPECT_TRUE(manager.AllocateBlocks(2, layout, blocks, nullptr));
    EXPECT_EQ(1000u, manager.GetUsed());
    ReleaseAll(manager, blocks);
    manager.ReleaseBuffer(toThreshold);
    manager.ReleaseBuffer(buffers[0]);
    EXPECT_EQ(0u, manager.GetUsed());
    // Releasing null succeeds and changes nothing, so callers need not test a refused allocation
    // first.
    EXPECT_TRUE(manager.ReleaseBuffer(nullptr));
    EXPECT_TRUE(manager.ReleaseBlock(nullptr));
    EXPECT_EQ(0u, manager.GetUsed());
}

// The address of a local variable identifies the owner of a reservation. A run by that owner takes
// the reservation's place if it has at least as many blocks; a smaller run is charged in addition,
// and the reservation stays until it is released.
TEST(MemoryManagerTest, ReservationsAreReplacedOnlyByRunsThatCoverThem)
{
    const RowBlockLayout layout = LayoutOf(52); // charged 100 per block
    MemoryManager manager(100000, 80);
    int owner = 0;
    std::vector<RowBlock*> blocks;

    manager.ReserveBlocks(&owner, 10, layout);
    EXPECT_EQ(1000u, manager.GetUsed());
    EXPECT_TRUE(manager.AllocateBlocks(10, layout, blocks, &owner));
    EXPECT_EQ(1000u, manager.GetUsed()); // charged once
    ReleaseAll(manager, blocks);
    manager.ReleaseReservation(&owner); // none left: nothing changes
    EXPECT_EQ(0u, manager.GetUsed());

    manager.ReserveBlocks(&owner, 10, layout);
    EXPECT_TRUE(manager.AllocateBlocks(2, layout, blocks, &owner));
    EXPECT_EQ(1200u, manager.GetUsed()); // on top of the reservation
    ReleaseAll(manager, blocks);
    manager.ReleaseReservation(&owner);
    EXPECT_EQ(0u, manager.GetUsed());

    // Past the limit a reservation takes what fits: the table swaps sooner.
    EXPECT_EQ(1000u, manager.ReserveBlocks(&owner, 1001, layout));
    EXPECT_EQ(100000u, manager.GetUsed());
    int other = 0;
    // This count times 100 does not fit in 64 bits. The request must yield 0 and leave the count
    // alone, not wrap to a small charge.
    EXPECT_EQ(0u, manager.ReserveBlocks(&other, UINT64_MAX / 50, layout));
    EXPECT_EQ(100000u, manager.GetUsed());
    manager.ReleaseReservation(&owner);
    EXPECT_EQ(0u, manager.GetUsed());
}

// Statements share the limit: where others hold it, a table is still granted
// the blocks it cannot work without, charged so that the others swap; and no
// table's blocks are more than a small part of the limit.
TEST(MemoryManagerTest, BlocksPastTheLimitAreChargedAndBlocksFitTheLimit)
{
    const RowBlockLayout layout = LayoutOf(52);
    MemoryManager manager(350, 80);
    std::vector<RowBlock*> blocks;
    // Three of the four blocks fit in 350 and stay in the list although the run reports failure.
    // They supply the 300 in use for the steps below.
    EXPECT_FALSE(manager.AllocateBlocks(4, layout, blocks, nullptr));
    EXPECT_EQ(nullptr, manager.AllocateBlock(0, layout));
    // The block is granted and charged although 300 + 100 passes 350, so other requests see the
    // shortage.
    RowBlock* past = manager.AllocateBlockPastLimit(7, layout);
    ASSERT_NE(nullptr, past);
    EXPECT_EQ(400u, manager.GetUsed());
    EXPECT_FALSE(manager.CanAllocate(1));
    manager.ReleaseBlock(past);
    ReleaseAll(manager, blocks);
    EXPECT_EQ(0u, manager.GetUsed());

    // The cap is a thirty-second of the limit, 2097152 / 32 = 65536, but does not fall below the
    // minimum block size for a tiny limit.
    EXPECT_EQ(MemoryManager::MIN_BLOCK_SIZE, manager.GetBlockSizeCap());
    EXPECT_EQ(65536u, MemoryManager(2 << 20, 80).GetBlockSizeCap());
    EXPECT_EQ(32u << 20, MemoryManager(MemoryManager::DEFAULT_LIMIT, 80).GetBlockSizeCap());
}

// A false result does not undo the run: the caller receives the three blocks that fit and must
// release them. Blocks from a run start with swap tag 0 and no rows, while a single allocation
// sets the tag it is given.
TEST(MemoryManagerTest, RunThatHitsTheLimitKeepsWhatItMade)
{
    const RowBlockLayout layout = LayoutOf(52);
    MemoryManager manager(350, 80);
    std::vector<RowBlock*> blocks;
    EXPECT_FALSE(manager.AllocateBlocks(5, layout, blocks, nullptr));
    EXPECT_EQ(3u, blocks.size());
    EXPECT_EQ(300u, manager.GetUsed());
    for (RowBlock* block : blocks)
    {
        EXPECT_EQ(0u, block->GetSwapTag());
        EXPECT_EQ(0u, block->GetRowCount());
    }
    ReleaseAll(manager, blocks);
    EXPECT_EQ(0u, manager.GetUsed());

    RowBlock* tagged = manager.AllocateBlock(77, layout);
    ASSERT_NE(nullptr, tagged);
    EXPECT_EQ(77u, tagged->GetSwapTag());
    manager.ReleaseBlock(tagged);

    // Adding the overhead would wrap this size round to 37 for a block and 21 for a buffer, which
    // would easily fit. The requests must be refused before such a sum is trusted.
    const RowBlockLayout huge = LayoutOf(UINT64_MAX - 10);
    EXPECT_EQ(nullptr, manager.AllocateBlock(0, huge));
    EXPECT_FALSE(manager.AllocateBlocks(1, huge, blocks, nullptr));
    EXPECT_EQ(nullptr, manager.AllocateBuffer(UINT64_MAX - 10));
    EXPECT_EQ(0u, manager.GetUsed());
}

// Held memory (an index that cannot give up its keys) is charged past the
// limit: blocks beyond a quota and buffers are refused while it takes the
// room, but reservations, quota blocks and needed blocks fit beside it.
TEST(MemoryManagerTest, HeldMemoryRefusesOnlyWhatCanBeDoneWithout)
{
    const RowBlockLayout layout = LayoutOf(52); // charged 100 per block
    MemoryManager manager(1000, 100);
    int owner = 0;
    std::vector<RowBlock*> blocks;
    manager.ChargeHeld(5000);
    EXPECT_EQ(5000u, manager.GetUsed());
    EXPECT_EQ(nullptr, manager.AllocateBlock(0, layout));
    EXPECT_EQ(nullptr, manager.AllocateBuffer(10));
    EXPECT_FALSE(manager.CanAllocate(100));

    manager.ReserveBlocks(&owner, 4, layout);
    // The run replaces the reservation of 400, so the needed block brings the total to 5000 + 400
    // + 100.
    EXPECT_TRUE(manager.AllocateBlocks(4, layout, blocks, &owner));
    RowBlock* needed = manager.AllocateBlock(0, layout, true);
    ASSERT_NE(nullptr, needed);
    blocks.push_back(needed);
    EXPECT_EQ(5500u, manager.GetUsed());
    // Beside held memory the limit still holds: 5 of 6 blocks fit.
    EXPECT_EQ(5u, manager.ReserveBlocks(&owner, 6, layout));
    EXPECT_EQ(nullptr, manager.AllocateBlock(0, layout, true));
    manager.ReleaseReservation(&owner);
    // This block is charged 600. With 500 already in use beside the held memory it would pass
    // 1000, so being needed does not help it.
    EXPECT_EQ(nullptr, manager.AllocateBlock(0, LayoutOf(552), true));

    // With the held charge gone, 500 of 1000 is in use and an ordinary block is granted again.
    manager.ReleaseHeld(5000);
    RowBlock* spare = manager.AllocateBlock(0, layout);
    ASSERT_NE(nullptr, spare);
    blocks.push_back(spare);
    ReleaseAll(manager, blocks);
    EXPECT_EQ(0u, manager.GetUsed());
}

// A size or count of zero is a caller's mistake and throws, unlike a lack of room, which is
// answered with null or false.
TEST(MemoryManagerTest, ZeroSizesAreInvalidArguments)
{
    MemoryManager manager(1000, 80);
    const RowBlockLayout layout = LayoutOf(52);
    std::vector<RowBlock*> blocks;
    EXPECT_THROW(manager.AllocateBuffer(0), InvalidArgumentException);
    EXPECT_THROW(manager.AllocateBlocks(0, layout, blocks, nullptr), InvalidArgumentException);
    EXPECT_THROW(manager.CanAllocate(0), InvalidArgumentException);
}

// Strategy 1 keeps everything in memory and never swaps, strategy 2 swaps and leaves the number of
// blocks to keep unchanged, and strategy 3 swaps and keeps none.
TEST(MemoryManagerTest, StrategyDecidesSwappingAndBlocksKept)
{
    const struct
    {
        uint16_t m_strategy;
        uint64_t m_kept;
        bool m_swap;
    } cases[] = {{1, 0, false}, {2, 16, true}, {3, 0, true}};
    for (const auto& row : cases)
    {
        MemoryManager manager(1000, 80, row.m_strategy);
        EXPECT_EQ(row.m_kept, manager.FilterByStrategy(16)) << row.m_strategy;
        EXPECT_EQ(row.m_swap, manager.IsSwapAllowed()) << row.m_strategy;
    }
}

TEST(MemoryManagerTest, ConcurrentAllocationsNeverPassTheLimit)
{
    const RowBlockLayout layout = LayoutOf(52);
    // The threshold equals the limit, so single requests are not turned away before the limit is
    // reached.
    MemoryManager manager(100 * 100, 100); // room for 100 blocks
    std::vector<std::thread> threads;
    // Sized before the threads start and indexed by thread, so each one appends to its own list
    // without a lock and no list moves.
    std::vector<std::vector<RowBlock*>> kept(4);
    for (size_t thread = 0; thread < kept.size(); ++thread)
    {
        threads.emplace_back([&manager, &layout, &kept, thread] {
            int owner = 0;
            for (int round = 0; round < 200; ++round)
            {
                RowBlock* block = manager.AllocateBlock(0, layout);
                if (nullptr != block)
                {
                    kept[thread].push_back(block);
                }
                // Costs 68 + 32 = 100, the same as a block, so a buffer held for a moment can keep
                // out one block of another thread.
                MemoryBuffer* buffer = manager.AllocateBuffer(68);
                manager.ReleaseBuffer(buffer);
                try
                {
                    manager.ReserveBlocks(&owner, 1, layout);
                }
                catch (const DSIException&)
                {}
                manager.ReleaseReservation(&owner);
                // Checked while the other threads are running, because a limit passed briefly
                // would not show in the final count.
                EXPECT_LE(manager.GetUsed(), manager.GetLimit());
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    size_t total = 0;
    for (std::vector<RowBlock*>& blocks : kept)
    {
        total += blocks.size();
        ReleaseAll(manager, blocks);
    }
    EXPECT_LE(total, 100u);
    // The threads make 800 attempts for 100 places. The margin of ten allows for places briefly
    // taken when a block was asked for.
    EXPECT_GE(total, 90u); // only transient buffers and reservations kept a few out
    EXPECT_EQ(0u, manager.GetUsed());
}

} // namespace
