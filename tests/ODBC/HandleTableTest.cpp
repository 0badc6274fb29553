/*
 * Pins down how handle values are handed out, mapped to objects and reused. A table draws a value
 * from its allocator in Register and gives it back in Remove, so tables over one allocator share a
 * single run of numbers while a lookup sees only its own table's mappings. The later tests take
 * this to its limits: the end of the value range, running out of values, several threads at once,
 * and a removal that meets a lookup in progress.
 */
#include "ODBC/HandleTable.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ODBC/HandleAllocator.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {
namespace {

struct FakeHandleObject
{
    int m_id;
};

// Two tables over one allocator, as the Driver's environments and connections.
class HandleTableTest : public ::testing::Test
{
protected:
    // Must stay declared before the two tables: members are built in order and destroyed in
    // reverse, so the allocator they are given exists for their whole life.
    HandleAllocator m_allocator;
    HandleTable<FakeHandleObject> m_environments{m_allocator};
    HandleTable<FakeHandleObject> m_connections{m_allocator};
    FakeHandleObject m_objects[8] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};
};

TEST_F(HandleTableTest, ValuesCountFromOneAcrossTablesAndReuseOldestFreedFirst)
{
    EXPECT_EQ(1u, m_environments.Register(&m_objects[0]));
    EXPECT_EQ(2u, m_connections.Register(&m_objects[1]));
    for (uintptr_t expected = 3; expected <= 6; ++expected)
    {
        EXPECT_EQ(expected, m_connections.Register(&m_objects[expected - 1]));
    }
    // 5 is freed before 3 so that the order of freeing differs from numeric order; reuse by
    // smallest value would hand out 3 first and fail.
    m_connections.Remove(5);
    m_connections.Remove(3);
    // Any kind of handle takes the freed values, in the order they were freed.
    EXPECT_EQ(5u, m_environments.Register(&m_objects[6]));
    const uintptr_t drawn = m_allocator.GetNextHandle();
    EXPECT_EQ(3u, drawn);
    m_connections.Insert(drawn, &m_objects[7]);
    EXPECT_EQ(&m_objects[7], m_connections.Find(3));
    EXPECT_EQ(7u, m_connections.Register(&m_objects[2]));
}

TEST_F(HandleTableTest, FindSeesOnlyItsOwnMappedValues)
{
    const uintptr_t environment = m_environments.Register(&m_objects[0]);
    const uintptr_t connection = m_connections.Register(&m_objects[1]);
    EXPECT_EQ(&m_objects[0], m_environments.Find(environment));
    EXPECT_EQ(nullptr, m_environments.Find(connection));
    EXPECT_EQ(nullptr, m_environments.Find(0));
    EXPECT_EQ(nullptr, m_environments.Find(99));

    EXPECT_EQ(&m_objects[1], m_connections.Find(connection));
    m_connections.Remove(connection);
    EXPECT_EQ(nullptr, m_connections.Find(connection));
}

// Values beyond the directly indexed range (an allocator started near the end
// of the range) are mapped, found and freed the same way.
TEST(HandleTableLargeValueTest, LargeValuesMapFindAndFreeLikeSmallOnes)
{
    const uintptr_t first = std::numeric_limits<uintptr_t>::max() - 2;
    HandleAllocator allocator(first);
    HandleTable<FakeHandleObject> table(allocator);
    FakeHandleObject objects[2] = {{0}, {1}};
    const uintptr_t handle = table.Register(&objects[0]);
    EXPECT_EQ(first, handle);
    EXPECT_EQ(&objects[0], table.Find(handle));
    EXPECT_EQ(nullptr, table.Find(handle + 1));
    table.Remove(handle);
    // The second removal finds nothing mapped and must leave the allocator unchanged.
    table.Remove(handle);
    EXPECT_EQ(nullptr, table.Find(handle));
    EXPECT_EQ(handle, table.Register(&objects[1]));
    EXPECT_EQ(&objects[1], table.Find(handle));
    EXPECT_EQ(first + 1, table.Register(&objects[0]));
    EXPECT_EQ(&objects[0], table.Find(first + 1));
}

// A value removed twice goes back once: it can never be handed to two handles.
TEST_F(HandleTableTest, RemovingTwiceFreesTheValueOnce)
{
    const uintptr_t handle = m_connections.Register(&m_objects[0]);
    m_connections.Remove(handle);
    m_connections.Remove(handle);
    m_environments.Remove(handle);
    EXPECT_EQ(handle, m_connections.Register(&m_objects[1]));
    // The handle is 1 and was just taken again; a second entry left by the extra removals would
    // come out here, where 2 is due.
    EXPECT_NE(handle, m_environments.Register(&m_objects[2]));
}

TEST(HandleAllocatorTest, ExhaustionIsTooManyHandlesUntilAValueIsFreed)
{
    const uintptr_t last = std::numeric_limits<uintptr_t>::max();
    HandleAllocator allocator(last);
    EXPECT_EQ(last, allocator.GetNextHandle());
    // Tries twice because the first failure must leave the allocator exhausted: one past the
    // maximum wraps to 0 in unsigned arithmetic, and a counter that moved on would then hand out 0
    // or 1.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            allocator.GetNextHandle();
            ADD_FAILURE() << "0 or a used value handed out";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(Support::DIAG_HY014, e.GetDiagState());
            EXPECT_EQ(Support::orvel_wstring(u"TooManyHandles"), e.GetMessageKey());
        }
    }
    allocator.ReleaseHandle(last);
    EXPECT_EQ(last, allocator.GetNextHandle());
}

TEST_F(HandleTableTest, ConcurrentRegisterAndRemoveKeepValuesUnique)
{
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 2000;
    // One list per thread, sized before the threads start, so each thread appends to its own
    // without a lock.
    std::vector<std::vector<uintptr_t>> live(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        threads.emplace_back([this, t, &live] {
            // Even threads use one table and odd ones the other: two threads contend for each
            // table, all four for the allocator.
            HandleTable<FakeHandleObject>& table = (0 == t % 2) ? m_environments : m_connections;
            for (int round = 0; round < ROUNDS; ++round)
            {
                const uintptr_t handle = table.Register(&m_objects[t]);
                if (table.Find(handle) != &m_objects[t])
                {
                    ADD_FAILURE() << "value " << handle << " mapped to another object";
                }
                // Keeps the value of rounds 0, 3, 6 up to 1998, 667 per thread, and frees the
                // others, so fresh and reused values mix.
                if (0 == round % 3)
                {
                    live[t].push_back(handle);
                }
                else
                {
                    table.Remove(handle);
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    std::set<uintptr_t> unique;
    size_t count = 0;
    for (const auto& values : live)
    {
        unique.insert(values.begin(), values.end());
        count += values.size();
    }
    // The set drops duplicates, so the sizes differ if one value was live twice; 4 threads of 667
    // give 2668.
    EXPECT_EQ(count, unique.size());
}

// What a lookup runs on the object it found is done before the value can
// leave the table: a removal that comes while it runs waits for it, and a
// lookup after the removal finds nothing and runs nothing. (A disconnect
// relies on it: a statement call counts itself in its lookup's step.)
TEST_F(HandleTableTest, RemovalWaitsForTheStepOfALookupThatFoundTheValueConcurrent)
{
    const uintptr_t handle = m_connections.Register(&m_objects[3]);
    std::atomic<bool> isInStep{false};
    std::atomic<bool> mayLeaveStep{false};
    std::atomic<bool> isRemoved{false};
    std::thread lookup([&] {
        EXPECT_EQ(&m_objects[3], m_connections.FindAndHold(handle, [&](FakeHandleObject& found) {
            EXPECT_EQ(3, found.m_id);
            isInStep = true;
            while (!mayLeaveStep)
            {
                std::this_thread::yield();
            }
            EXPECT_FALSE(isRemoved);
        }));
    });
    // The removal may start only once the lookup is inside its step; earlier it could win and the
    // lookup would find nothing.
    while (!isInStep)
    {
        std::this_thread::yield();
    }
    std::thread removal([&] {
        m_connections.Remove(handle);
        isRemoved = true;
    });
    // Gives the removal time to reach the table. A slow thread start cannot make the check below
    // fail, it only makes it prove less.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(isRemoved);
    // Has to come before the joins: the lookup spins until it is set, and the removal waits for
    // the lookup.
    mayLeaveStep = true;
    lookup.join();
    removal.join();
    EXPECT_TRUE(isRemoved);
    bool isRun = false;
    EXPECT_EQ(nullptr, m_connections.FindAndHold(handle, [&](FakeHandleObject&) { isRun = true; }));
    EXPECT_FALSE(isRun);
}

} // namespace
} // namespace ODBC
} // namespace Orvel
