/*
 * Sorts the rows of a block into groups with equal key bytes, without ordering them. Group hashes
 * each row, looks in a hash table for a group with the same hash and bytes, and either starts a
 * group or appends the row to that group's chain. Hash and AreSameBytes both read cells through
 * ReadCell, so rows with the same bytes also have the same hash. CanGroup tells whether the key
 * set suits this and belongs before Group.
 */
#include "SQLEngine/Executor/TemporaryTable/ETEqualKeyGroups.h"

#include <algorithm>
#include <cstring>

#include "DSI/RowBlockLayout.h"
#include "SQLEngine/Executor/TemporaryTable/ETByteHash.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"

namespace Orvel {
namespace SQLEngine {

namespace {

constexpr uint32_t FIXED_VALUE_START = 4;
// Mixed into a row's hash for a NULL cell.
constexpr uint64_t NULL_CELL_MARK = 1;

// The bytes of a key cell holding a value, as its comparison sees them.
struct CellBytes
{
    const unsigned char* m_data;
    uint32_t m_length;
};

CellBytes ReadCell(const ETKeyColumn& key, const unsigned char* cell) noexcept
{
    if (!key.m_isVariableLength)
    {
        return CellBytes{cell + FIXED_VALUE_START, key.m_valueWidth};
    }
    // Bytes 4 to 7 of a variable cell hold a signed length, copied out because the cell may be
    // unaligned. A negative length is taken as empty.
    int32_t stored;
    std::memcpy(&stored, cell + 4, sizeof(stored));
    const unsigned char* data = DSI::GetVariableCellData(cell);
    uint32_t length = (stored < 0) ? 0 : static_cast<uint32_t>(stored);
    // Only the length shrinks, the cell stays as it is: "ab" and "ab" with two blanks both give
    // length 2 and so share a group.
    if (ETKeyValueKind::BYTE_TEXT == key.m_kind)
    {
        // The default collation ignores trailing blanks and tabs.
        while ((0 < length) && ((0x20 == data[length - 1]) || (0x09 == data[length - 1])))
        {
            --length;
        }
    }
    return CellBytes{data, length};
}

} // namespace

ETEqualKeyGroups::ETEqualKeyGroups(const ETKeySet& keySet) : m_keySet(keySet), m_canGroup(true)
{
    for (const ETKeyColumn& key : keySet.GetKeyColumns())
    {
        // A fixed cell of another comparator has a width the key set does
        // not know.
        if (!key.m_isVariableLength && (0 == key.m_valueWidth))
        {
            // Such a column would be read as zero bytes, making all its non-NULL values look
            // equal.
            m_canGroup = false;
        }
    }
}

bool ETEqualKeyGroups::CanGroup() const noexcept
{
    return m_canGroup && !m_keySet.HasLongValues();
}

uint64_t ETEqualKeyGroups::Hash(const unsigned char* row) const noexcept
{
    uint64_t hash = 0;
    for (const ETKeyColumn& key : m_keySet.GetKeyColumns())
    {
        const unsigned char* cell = row + key.m_offset;
        // A zero first byte means NULL. Its marker is mixed in without the steps of HashBytes,
        // which an empty value does go through.
        if (0 == cell[0])
        {
            hash = MixHash(hash, NULL_CELL_MARK);
            continue;
        }
        const CellBytes bytes = ReadCell(key, cell);
        hash = HashBytes(hash, bytes.m_data, bytes.m_length);
    }
    return hash;
}

bool ETEqualKeyGroups::AreSameBytes(const unsigned char* left, const unsigned char* right) const noexcept
{
    for (const ETKeyColumn& key : m_keySet.GetKeyColumns())
    {
        const unsigned char* leftCell = left + key.m_offset;
        const unsigned char* rightCell = right + key.m_offset;
        const bool leftIsNull = (0 == leftCell[0]);
        // NULL matches only NULL, so rows with NULL in the same key column can share a group.
        if (leftIsNull != (0 == rightCell[0]))
        {
            return false;
        }
        if (leftIsNull)
        {
            continue;
        }
        const CellBytes leftBytes = ReadCell(key, leftCell);
        const CellBytes rightBytes = ReadCell(key, rightCell);
        // Comparing lengths first keeps memcmp within both values; two empty values are equal
        // without calling it.
        if ((leftBytes.m_length != rightBytes.m_length) ||
            ((0 != leftBytes.m_length) &&
             (0 != std::memcmp(leftBytes.m_data, rightBytes.m_data, leftBytes.m_length))))
        {
            return false;
        }
    }
    return true;
}

void ETEqualKeyGroups::Group(const unsigned char* data, const int64_t* offsets, uint32_t rowCount)
{
    // There can be no more groups than rows, so the table is sized once for rowCount. The slots
    // are assigned before Reset, which is given their address.
    m_slots.assign(ETKeyHashTable<Slot>::GetSlotCountFor(rowCount), Slot{0});
    m_table.Reset(m_slots.data(), m_slots.size());
    m_groupHashes.clear();
    m_leaders.clear();
    m_tails.clear();
    m_next.assign(rowCount, NO_ROW);
    for (uint32_t row = 0; row < rowCount; ++row)
    {
        int64_t offset;
        std::memcpy(&offset, offsets + row, sizeof(offset));
        const unsigned char* bytes = data + offset;
        const uint64_t hash = Hash(bytes);
        Slot& slot = m_table.Find(hash, [&](const Slot& candidate) {
            const uint32_t group = candidate.m_group - 1;
            int64_t leaderOffset;
            std::memcpy(&leaderOffset, offsets + m_leaders[group], sizeof(leaderOffset));
            // The full hash is compared first to avoid most byte comparisons. Testing the leader
            // alone is enough, as all rows of a group have the same key bytes.
            return (m_groupHashes[group] == hash) && AreSameBytes(data + leaderOffset, bytes);
        });
        if (!slot)
        {
            // Slots hold the group number plus one, since 0 marks a free slot. The number comes
            // from the size of m_leaders, so this must precede the push_back calls.
            m_table.Insert(slot, Slot{static_cast<uint32_t>(m_leaders.size()) + 1});
            m_groupHashes.push_back(hash);
            m_leaders.push_back(row);
            m_tails.push_back(row);
            continue;
        }
        const uint32_t group = slot.m_group - 1;
        // The old tail is linked before it is replaced. If rows 0, 2 and 5 match, m_next[0] is 2,
        // m_next[2] is 5, and m_next[5] stays NO_ROW, so a chain keeps the row order.
        m_next[m_tails[group]] = row;
        m_tails[group] = row;
    }
}

} // namespace SQLEngine
} // namespace Orvel
