#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKey.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"

namespace Orvel {
namespace SQLEngine {

// The in-memory entries of an index whose first key cells are only ever
// sought equal: each row's key packed into blocks of bytes (no allocation per
// key) beside its hash of those cells, in arrival order. The first seek after
// new entries makes an open-addressing table from each group of equal first
// cells to its run in a list of entry numbers: groups in the order their
// first keys came, each in key order (rows of one key in arrival order).
// Seeks find their group by hash (cells compared only on an equal hash) and
// their place in it by binary search; moves end with the group. Keys and
// rows are then read near where they arrived, as the rows of the table
// beside the index: a join whose outer rows come in the inner rows' order
// reads both nearly in sequence.
class ETHashIndex
{
public:
    // The comparator orders whole keys (not owned); groups share their first
    // groupCellCount cells.
    ETHashIndex(const ETIndexKeyComparator& comparator, uint16_t groupCellCount);
    ~ETHashIndex();

    ETHashIndex(const ETHashIndex&) = delete;
    ETHashIndex& operator=(const ETHashIndex&) = delete;

    // The key is copied; hash is that of its group cells.
    void Add(const ETIndexKey& key, uint64_t hash, int64_t rowNumber);
    // Bytes held: entries, packed keys, the list and the table.
    uint64_t GetHeldBytes() const noexcept;
    // Modes 0 (every entry, group by group), 3 to 5 (ITemporaryIndex) within
    // the group of the key's first cells, whose hash is given; any other
    // mode finds nothing. Moves then end with the group.
    bool Seek(const ETIndexKey& key, uint64_t hash, uint32_t mode, int64_t& rowNumber);
    // Before any seek the scan starts at the first entry.
    bool MoveNext(int64_t& rowNumber);
    // The next row of the delivered row's key; false after its last.
    bool MoveNextInKey(int64_t& rowNumber);
    // The delivered row's key (a copy kept until the next move); null when
    // none was delivered since the last new entry.
    const ETIndexKey* GetCurrentKey();
    // Whether the table was made since the last new entry.
    bool IsBuilt() const noexcept { return m_isBuilt; }
    // Every entry, group by group in key order.
    void ForEach(const std::function<void(const ETIndexKey& key, int64_t rowNumber)>& visit);

private:
    struct Entry
    {
        uint64_t m_hash;
        const unsigned char* m_key;
        int64_t m_rowNumber;
    };
    void Build();
    // Slots for count groups: a power of 2, half as many again at least.
    static size_t GetSlotCount(size_t count);
    // Orders packed keys as the comparator orders keys, over cellCount cells
    // from firstCell on (the cells before it are known equal).
    int32_t Compare(const unsigned char* left, const unsigned char* right, size_t cellCount,
                    size_t firstCell = 0) const;
    int32_t Compare(const unsigned char* left, const ETIndexKey& right, size_t cellCount, size_t firstCell = 0) const;
    static void Unpack(const unsigned char* packed, ETIndexKey& key);
    // Delivers list position p.
    bool Deliver(size_t position, int64_t& rowNumber);
    const Entry& EntryAt(size_t position) const { return m_entries[m_order[position]]; }
    unsigned char* Allocate(size_t length);

    const ETIndexKeyComparator& m_comparator;
    uint16_t m_groupCellCount;
    std::vector<Entry> m_entries;
    // Entry numbers, group by group.
    std::vector<uint32_t> m_order;
    // Per list position: 1 when the next position is of its key.
    std::vector<uint8_t> m_links;
    // At the list position of each group's first entry: past its last.
    std::vector<uint32_t> m_groupEnds;
    // Open addressing from a group's hash to its first list position: the
    // hash's high half, then the position plus 1; 0 marks an empty slot. A
    // seek compares the entry's whole hash and cells.
    std::vector<uint64_t> m_slots;
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    // Of the last block.
    size_t m_blockUsed;
    size_t m_blockSize;
    // Of every block.
    uint64_t m_blockBytes;
    bool m_isBuilt;
    // The next list position a move delivers, and where the scan ends.
    size_t m_next;
    size_t m_scanEnd;
    // The position delivered last (SIZE_MAX: none), and whose key m_currentKey holds.
    size_t m_current;
    size_t m_unpacked;
    ETIndexKey m_currentKey;
};

} // namespace SQLEngine
} // namespace Orvel
