#include "SQLEngine/Executor/TemporaryTable/ETKeyHashTable.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvel {
namespace SQLEngine {
namespace {

// A key's hash and its index among the test's keys, plus one.
struct Slot
{
    uint64_t m_hash;
    uint32_t m_key;
    explicit operator bool() const noexcept { return 0 != m_key; }
};
using Table = ETKeyHashTable<Slot>;

// Keys held by the test under a hash that the test chooses (so that keys
// may share a hash or a home slot), in a table that grows as they come.
struct Keys
{
    std::vector<std::string> m_keys;
    std::vector<Slot> m_slots;
    Table m_table;

    // The key's index plus one, the key added first where it is new.
    uint32_t FindOrAdd(const std::string& key, uint64_t hash)
    {
        if (m_table.IsFullFor(m_keys.size() + 1))
        {
            std::vector<Slot> fresh(m_table.HasSlots() ? 2 * m_table.GetSlotCount() : 16, Slot{0, 0});
            EXPECT_EQ(m_slots.empty() ? nullptr : m_slots.data(), m_table.Reset(fresh.data(), fresh.size()));
            // The keys go in again: each to an empty slot.
            for (const Slot& slot : m_slots)
            {
                if (slot)
                {
                    m_table.Insert(m_table.Find(slot.m_hash, [](const Slot&) { return false; }), slot);
                }
            }
            m_slots.swap(fresh);
        }
        Slot& slot = m_table.Find(hash, [this, hash, &key](const Slot& candidate) {
            return (hash == candidate.m_hash) && (m_keys[candidate.m_key - 1] == key);
        });
        if (!slot)
        {
            m_keys.push_back(key);
            m_table.Insert(slot, Slot{hash, static_cast<uint32_t>(m_keys.size())});
        }
        return slot.m_key;
    }
};

TEST(ETKeyHashTableTest, FindsEachKeyOnceAcrossSharedHashesAndGrowth)
{
    Keys keys;
    // Hashes: each key's own, one hash for many keys, and hashes that share
    // a home slot at any table size (equal low bits) and wrap past the end.
    using Hash = uint64_t (*)(uint64_t);
    const std::vector<Hash> hashes = {
        [](uint64_t i) -> uint64_t { return i * 0x9E3779B97F4A7C15ull; },
        [](uint64_t) -> uint64_t { return 42; },
        [](uint64_t i) -> uint64_t { return ~uint64_t(0) - (i << 40); },
    };
    for (size_t family = 0; family < hashes.size(); ++family)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            for (uint64_t i = 0; i < 300; ++i)
            {
                const std::string key = std::to_string(family) + "/" + std::to_string(i);
                const uint32_t found = keys.FindOrAdd(key, hashes[family](i));
                ASSERT_NE(0u, found);
                EXPECT_EQ(key, keys.m_keys[found - 1]) << pass;
            }
        }
    }
    EXPECT_EQ(900u, keys.m_keys.size());
    EXPECT_EQ(900u, keys.m_table.GetKeyCount());
    EXPECT_FALSE(keys.m_table.IsFullFor(keys.m_keys.size()));
}

TEST(ETKeyHashTableTest, SlotsForKnownCountsResetAndRelease)
{
    struct Case
    {
        uint64_t m_keys;
        uint64_t m_slots;
    };
    const Case cases[] = {{0, 16}, {11, 16}, {12, 32}, {1000, 2048}, {1366, 4096}};
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.m_slots, Table::GetSlotCountFor(test.m_keys)) << test.m_keys;
    }
    std::vector<Slot> slots(16, Slot{0, 0});
    std::vector<Slot> others(16, Slot{0, 0});
    Table table;
    EXPECT_EQ(nullptr, table.Reset(slots.data(), slots.size()));
    const auto isSeven = [](const Slot& slot) { return 7 == slot.m_hash; };
    table.Insert(table.Find(7, isSeven), Slot{7, 1});
    // 23 has 7's home slot: it probes past 7's key.
    table.Insert(table.Find(23, [](const Slot& slot) { return 23 == slot.m_hash; }), Slot{23, 2});
    EXPECT_EQ(1u, table.Find(7, isSeven).m_key);
    EXPECT_EQ(&slots[8], &table.Find(23, [](const Slot& slot) { return 23 == slot.m_hash; }));
    EXPECT_EQ(1u, table.GetHomeSlot(23).m_key);
    EXPECT_EQ(2u, table.GetKeyCount());
    // Reset starts from no keys in the other slots.
    EXPECT_EQ(slots.data(), table.Reset(others.data(), others.size()));
    EXPECT_EQ(0u, table.GetKeyCount());
    EXPECT_FALSE(table.Find(7, isSeven));
    EXPECT_EQ(others.data(), table.Release());
    EXPECT_FALSE(table.HasSlots());
}

} // namespace
} // namespace SQLEngine
} // namespace Orvel
