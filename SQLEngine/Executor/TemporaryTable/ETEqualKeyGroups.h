#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETKeyHashTable.h"

namespace Orvel {
namespace SQLEngine {

class ETKeySet;

// Groups the rows of a block whose key cells hold the same bytes (NULL in
// the same columns, the same values, text of the default collation without
// its trailing blanks): such rows compare equal under every comparator, so a
// sort orders one row of each group and places the others after it. Rows
// equal under their collation but stored differently fall into different
// groups, which the sort then places side by side.
//
// Only cells whose bytes the key set knows can be grouped: every
// variable-length cell, and fixed cells of the built-in plain orders; not
// the cells of long values, which may hold only their first bytes.
class ETEqualKeyGroups
{
public:
    // The key set outlives the groups.
    explicit ETEqualKeyGroups(const ETKeySet& keySet);

    // Whether every key cell can be grouped.
    bool CanGroup() const noexcept;

    // Groups the rows at the offsets of the data. Afterwards, group g starts
    // at row GetLeader(g) (groups in the order their first rows come) and
    // each row's next member is GetNext(row) (NO_ROW ending the group).
    void Group(const unsigned char* data, const int64_t* offsets, uint32_t rowCount);

    uint32_t GetGroupCount() const noexcept { return static_cast<uint32_t>(m_leaders.size()); }
    uint32_t GetLeader(uint32_t group) const noexcept { return m_leaders[group]; }
    uint32_t GetNext(uint32_t row) const noexcept { return m_next[row]; }

    static constexpr uint32_t NO_ROW = UINT32_MAX;

private:
    uint64_t Hash(const unsigned char* row) const noexcept;
    bool AreSameBytes(const unsigned char* left, const unsigned char* right) const noexcept;

    const ETKeySet& m_keySet;
    bool m_canGroup;
    // The groups by their first rows' keys.
    struct Slot
    {
        // The group's index plus one.
        uint32_t m_group;
        explicit operator bool() const noexcept { return 0 != m_group; }
    };
    ETKeyHashTable<Slot> m_table;
    std::vector<Slot> m_slots;
    std::vector<uint64_t> m_groupHashes;
    std::vector<uint32_t> m_leaders;
    // Per group, its last row so far.
    std::vector<uint32_t> m_tails;
    std::vector<uint32_t> m_next;
};

} // namespace SQLEngine
} // namespace Orvel
