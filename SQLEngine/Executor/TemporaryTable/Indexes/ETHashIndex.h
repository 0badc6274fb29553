#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETKeyHashTable.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKey.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"

namespace Orvel {
namespace SQLEngine {

// Reads the key cells of rows in place, for an index that keeps no copy of
// them (the key is cells of the row).
class IRowKeyCells
{
public:
    virtual ~IRowKeyCells() = default;
    // Cells of each key.
    virtual size_t GetCellCount() const = 0;
    // Cell i of the key of the row at the location (as given to Add): its
    // bytes and length (null and -1 for NULL), valid until the rows change;
    // false when the row is not at hand in memory.
    virtual bool GetResidentCell(uint64_t location, size_t cell, const unsigned char*& bytes,
                                 int32_t& length) const = 0;
    // As GetResidentCell for row r wherever it lies, in a copy per side (0
    // or 1) kept until the next read of that side.
    virtual void ReadCell(int64_t rowNumber, size_t cell, int side, const unsigned char*& bytes,
                          int32_t& length) = 0;
    // Starts loading the row at the location, when it is in memory.
    virtual void Prefetch(uint64_t location) const = 0;
    // Whether rows may have left memory (a block of them was swapped out).
    virtual bool MayBeAway() const = 0;
};

// The in-memory entries of an index whose first key cells are only ever
// sought equal: each row's key packed into blocks of bytes (no allocation per
// key), or where the row lies when the key is read there (IRowKeyCells),
// beside its hash of those cells, in arrival order. The first seek after
// new entries sorts them by hash, then key, then arrival, and makes an
// open-addressing table from each group of equal first cells to its run of
// entries; seeks then find their group by hash (cells compared only on an
// equal hash) and their place in it by binary search, and scans end with the
// group. A scan from the first entry follows hash order.
class ETHashIndex
{
public:
    // The comparator orders whole keys (not owned); groups share their first
    // groupCellCount cells. With rowKeys (not owned) keys are read at their rows.
    ETHashIndex(const ETIndexKeyComparator& comparator, uint16_t groupCellCount, IRowKeyCells* rowKeys = nullptr);
    ~ETHashIndex();

    ETHashIndex(const ETHashIndex&) = delete;
    ETHashIndex& operator=(const ETHashIndex&) = delete;

    // The key is copied, unless it is read at the row's location (UINT64_MAX:
    // by the row number) and the rows are not yet away, so it must be the
    // row's; hash is that of its group cells.
    void Add(const ETIndexKey& key, uint64_t hash, int64_t rowNumber, uint64_t location = UINT64_MAX);
    // Bytes held: entries, packed keys and the table.
    uint64_t GetHeldBytes() const noexcept { return m_heldBytes; }
    // Modes 0 (every entry, in hash order), 3 to 5 (ITemporaryIndex), within
    // the group of the key's first cells, whose hash is given; any other mode
    // finds nothing. Moves then end with the group.
    bool Seek(const ETIndexKey& key, uint64_t hash, uint32_t mode, int64_t& rowNumber);
    // Before any seek the scan starts at the first entry.
    bool MoveNext(int64_t& rowNumber);
    // The next row of the delivered row's key; false after its last.
    bool MoveNextInKey(int64_t& rowNumber);
    // The delivered row's key (a copy kept until the next move); null when
    // none was delivered since the last new entry.
    const ETIndexKey* GetCurrentKey();
    // The location given with the delivered row's entry; UINT64_MAX when
    // none, or where keys are copied.
    uint64_t GetCurrentLocation() const noexcept
    {
        return ((SIZE_MAX == m_current) || (nullptr == m_rowKeys)) ? UINT64_MAX : m_entries[m_current].m_place;
    }
    // Once built, starts loading the hash's table slot, or (isEntryStep)
    // the key of the group found there.
    void PrefetchHash(uint64_t hash, bool isEntryStep) const;
    // Whether the entries are sorted and the table made since the last new entry.
    bool IsBuilt() const noexcept { return m_isBuilt; }
    // Every entry in order (hash, key, arrival); sorts first.
    void ForEach(const std::function<void(const ETIndexKey& key, int64_t rowNumber)>& visit);

private:
    // A key: its packed bytes, or its row's location (IRowKeyCells) and
    // number (read only where the row is not at hand).
    struct Key
    {
        uint64_t m_place;
        const int64_t* m_rowNumber;
    };
    struct Entry
    {
        uint64_t m_hash;
        uint64_t m_place;
        int64_t m_rowNumber;
    };
    // A group: its hash and first entry's key (a seek compares them without
    // waiting for the entries), and its run of entries.
    struct Slot
    {
        uint64_t m_hash;
        uint64_t m_place;
        uint32_t m_first;
        // Past the group's last entry; 0 marks an empty slot.
        uint32_t m_end;
        explicit operator bool() const noexcept { return 0 != m_end; }
    };

    void Build();
    // Orders the entries by hash, keeping arrival order among equal hashes.
    void SortByHash();
    static Key KeyOf(const Entry& entry) noexcept { return Key{entry.m_place, &entry.m_rowNumber}; }
    size_t GetCellCount(const Key& key) const;
    // Cell i of the key (side: IRowKeyCells::ReadCell); a length of -1 is NULL.
    void GetCell(const Key& key, size_t cell, int side, const unsigned char*& bytes, int32_t& length) const;
    void Prefetch(uint64_t place) const;
    // Orders keys as the comparator orders keys, over cellCount cells from
    // firstCell on (the cells before it are known equal).
    int32_t Compare(const Key& left, const Key& right, size_t cellCount, size_t firstCell = 0) const;
    int32_t Compare(const Key& left, const ETIndexKey& right, size_t cellCount, size_t firstCell = 0) const;
    void Unpack(const Key& from, ETIndexKey& key) const;
    // The key packed into the blocks.
    unsigned char* Pack(const ETIndexKey& key);
    // Once rows may be away, copies every key read at its row, so that seeks
    // no longer bring rows back per comparison.
    void CopyKeysOfAwayRows();
    bool Deliver(size_t position, int64_t& rowNumber);
    unsigned char* Allocate(size_t length);

    const ETIndexKeyComparator& m_comparator;
    uint16_t m_groupCellCount;
    IRowKeyCells* m_rowKeys;
    std::vector<Entry> m_entries;
    // Per entry: bit 0, the next entry is of its group; bit 1, of its key.
    std::vector<uint8_t> m_links;
    // The groups by the hash of their group cells, in the slots below.
    ETKeyHashTable<Slot> m_table;
    std::vector<Slot> m_slots;
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    size_t m_blockUsed;
    size_t m_blockSize;
    uint64_t m_heldBytes;
    // Of m_heldBytes, what keys read at their rows count as copies.
    uint64_t m_rowKeyBytes;
    bool m_isBuilt;
    // The next entry a move delivers, and where the scan ends.
    size_t m_next;
    size_t m_scanEnd;
    // The entry delivered last (SIZE_MAX: none), and whose key m_currentKey holds.
    size_t m_current;
    size_t m_unpacked;
    ETIndexKey m_currentKey;
};

} // namespace SQLEngine
} // namespace Orvel
