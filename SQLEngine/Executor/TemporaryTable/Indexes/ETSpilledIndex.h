#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace DSI {
class DSIResultSetColumns;
class MemoryManager;
class RowBlock;
} // namespace DSI
namespace SQLEngine {

class ETKeySet;
class RowBlockStore;
class SortRunMerger;

// The entries of an index that does not fit in memory: one row per (key, row
// number) in a row-block store, which swaps like a table's, sorted by key and
// then row number at the first seek after new entries (past memory through
// sorted runs, merged into the store once). A seek finds its entry by binary
// search: in a store beyond memory first among the first keys of its blocks,
// so that a probe reads one block. Scans and seeks behave as those of
// ETBPlusTreeIndex. With a donor, the entries take its memory before they
// go to runs or the swap file.
class ETSpilledIndex : public ITemporaryIndex
{
public:
    // Key cells of at most these many bytes (GetCellCapacity), compared by
    // the comparator (not owned; it outlives the index); blocks from the
    // manager (not owned). SEInvalidArgumentException for no cells or a
    // capacity of 0.
    ETSpilledIndex(const std::vector<uint16_t>& cellCapacities, const ETIndexKeyComparator& comparator,
                   DSI::MemoryManager& manager);
    ~ETSpilledIndex() override;

    ETSpilledIndex(const ETSpilledIndex&) = delete;
    ETSpilledIndex& operator=(const ETSpilledIndex&) = delete;

    // The most bytes a key cell of the type takes in a temporary table's row
    // (long data: the prefix a row keeps); 0 beyond what an entry holds.
    static uint16_t GetCellCapacity(const Support::SqlTypeMetadata& metadata);

    // Takes the key. SEInvalidArgumentException for a cell longer than its
    // capacity or a key of another cell count (the index is unchanged).
    void Insert(ETIndexKey* key, int64_t rowNumber) override;
    // Adds an entry with a copy of the key; as Insert for its errors.
    void Append(const ETIndexKey& key, int64_t rowNumber);
    bool MoveNext(int64_t& rowNumber) override;
    bool MoveNextInKey(int64_t& rowNumber) override;
    bool Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber) override;
    const ETIndexKey* GetCurrentKey() const override;
    // The comparator comes with construction: SEInvalidOperationException.
    void SetComparators(const std::vector<ICellComparator*>& comparators) override;

    // Entries stay in memory in place of the donor's rows (see
    // RowBlockStore::SetDonor); null: no donor.
    void SetDonor(RowBlockStore* donor) noexcept;

    uint64_t GetEntryCount() const;
    // Bytes written to the swap and run files so far.
    uint64_t GetSwapBytesWritten() const;

private:
    // Sorts the entries added since the last sort; the scan starts again.
    void Sort();
    // After a sort beyond memory: the first key of each block.
    void MakeDirectory();
    // Reads entry e's key into the holder; answers its row number.
    int64_t ReadEntry(uint64_t entry, ETIndexKey& key);
    // The first entry whose key is greater than the key (strictly), or
    // greater or equal; the entry count when there is none.
    uint64_t FindFirst(const ETIndexKey& key, bool isStrict);
    bool IsPast(uint64_t entry, const ETIndexKey& key, bool isStrict);
    // Delivers entry e (the scan's next); false past the last.
    bool Deliver(uint64_t entry, int64_t& rowNumber);
    void ReleaseCursor() noexcept;
    void ClearDirectory() noexcept;

    const ETIndexKeyComparator& m_comparator;
    uint16_t m_keyColumnCount;
    std::unique_ptr<DSI::DSIResultSetColumns> m_columns;
    std::unique_ptr<RowBlockStore> m_store;
    std::unique_ptr<ICellComparator> m_rowNumberComparator;
    std::unique_ptr<ETKeySet> m_keySet;
    std::unique_ptr<SortRunMerger> m_merger;
    DSI::MemoryManager& m_manager;
    DSI::RowBlock* m_cursor;
    bool m_isSorted;
    // The entry the scan delivers next; and whether an entry was delivered
    // (its key is m_currentKey).
    uint64_t m_nextEntry;
    bool m_isDelivered;
    ETIndexKey m_currentKey;
    ETIndexKey m_readKey;
    // The first key of each block, and the bytes charged for them.
    std::vector<ETIndexKey> m_directory;
    uint64_t m_directoryBytes;
};

} // namespace SQLEngine
} // namespace Orvel
