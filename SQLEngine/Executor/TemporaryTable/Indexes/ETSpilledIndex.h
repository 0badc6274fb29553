#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/Indexes/ETIndexKeyComparator.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace DSI {
class DSIResultSetColumns;
class MemoryManager;
class RowBlock;
} // namespace DSI
namespace SQLEngine {

class ETKeySet;
class SortRunMerger;
class SwapFile;

// The entries of an index that does not fit in memory, sorted by key and then
// row number at the first seek after new entries. Entries of small keys (as a
// hash and a few short cells) are fixed-size records: each cell a presence
// and length byte and its capacity's bytes, then the row number. They stay
// in memory, sorted there through an order of their positions; past memory
// they go out as sorted runs, merged once into blocks of records in the swap
// file. Entries of wider keys are rows of a row-block store, which swaps like
// a table's (past memory through sorted runs, merged into the store once).
// A seek finds its entry by binary search: beyond memory first among the
// first keys of the blocks (for records, the first records of small pages),
// so that a probe reads one block or page. Records whose first cell is a
// hash are found through the first record of each range of hashes (equal
// spans between the lowest and the highest), in memory and beyond, and a
// probe reads its range alone.
// Scans and seeks behave as those of ETBPlusTreeIndex. With a donor, the
// entries take its memory before they go to runs or the swap file. With a
// source that makes a row's entry again, records past memory are dropped
// rather than written as runs, and the merged blocks are made in passes over
// hash ranges; the last pass's records, of hashed keys, then stay in memory
// while the manager lets the index hold them, until the donor is asked for
// memory.
//
// Its code: ETSpilledIndex.cpp (entries in, scans, entries kept as rows),
// ETSpilledIndexSeek.cpp, ETSpilledIndexRecords.cpp (records in memory),
// ETSpilledIndexRuns.cpp (runs, their merge, reading back) and
// ETSpilledIndexSource.cpp (passes over ranges of a source's entries).
class ETSpilledIndex : public ITemporaryIndex, private RowBlockStore::SpareHolder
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

    // The most bytes a key cell of the type holds: a fixed-width value's
    // bytes, else what its cell takes in a temporary table's row (long data:
    // the prefix a row keeps); 0 beyond what an entry holds.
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

    // Every entry's first cell is a 64-bit hash: 8 bytes, ordered as the
    // big-endian number they spell (the comparator's first cell orders
    // bytes). Records in memory are then sorted in place and found through
    // the first record of each range of hashes (FitHashRanges); hashes are
    // compared as numbers. Before the first entry, with a first cell of
    // capacity 8; else SEInvalidOperationException. Append then raises
    // SEInvalidArgumentException for a first cell of another length or NULL.
    void SetHashKeyed();
    // Seek of the entry key made of the hash and the key's cells from the
    // first, as Seek of modes 3 to 5, without building it; an entry of
    // another hash is not delivered (false). SEInvalidOperationException for
    // another mode or without SetHashKeyed.
    bool SeekHash(uint64_t hash, const ETIndexKey& key, size_t first, uint32_t mode, int64_t& rowNumber);
    // MoveNext while the next entry has the hash of the one delivered last;
    // false, and nothing delivered, at the first of another hash.
    // SEInvalidOperationException without SetHashKeyed.
    bool MoveNextInHash(int64_t& rowNumber);
    // The hash of the entry delivered last, of hashed keys; false when none.
    bool GetCurrentHash(uint64_t& hash) const;

    // Of sorted hashed records: starts loading the hash range's first entry
    // in the directory, or (isEntryStep) the record where the hash falls in
    // its range, where it is in memory; false, nothing loaded, for other
    // entries.
    bool PrefetchHash(uint64_t hash, bool isEntryStep) const noexcept;

    // Entries stay in memory in place of the donor's rows (see
    // RowBlockStore::SetDonor), and records kept after the sort's passes
    // until the donor gives up blocks (RowBlockStore::SetSpareHolder); null:
    // no donor.
    void SetDonor(RowBlockStore* donor) noexcept;

    // Makes the entry key of row r again.
    using EntrySource = std::function<void(int64_t rowNumber, ETIndexKey& key)>;
    // For records whose first cell orders by its bytes (a hash), when entries
    // come one per row, rows 0, 1, ... (those appended before may come in any
    // order) and the source makes any row's entry again. Past memory the
    // records held are then dropped, not written as runs; the sort makes the
    // merged blocks in passes over ranges of the first cell's leading bits,
    // each asking the source for every row's entry and sorting those in its
    // range in memory, so that records go out once. Entries that break the
    // rule, ranges that do not fit in memory, or too many passes, take the
    // runs (the dropped records made again). The source serves until the
    // first sort. Nothing for entries kept as rows.
    void SetEntrySource(EntrySource source);

    uint64_t GetEntryCount() const;
    // Bytes written to the swap and run files so far.
    uint64_t GetSwapBytesWritten() const;
    // Reads of records from the swap file so far.
    uint64_t GetFileReadCount() const noexcept { return m_fileReads; }

private:
    // Sorts the entries added since the last sort; the scan starts again.
    void Sort();
    void SortRecords();
    // SEInvalidArgumentException for a key or row number an entry cannot hold.
    void CheckEntry(const ETIndexKey& key, int64_t rowNumber) const;
    void AppendRow(const ETIndexKey& key, int64_t rowNumber);
    void AppendRecord(const ETIndexKey& key, int64_t rowNumber);
    void EncodeRecord(const ETIndexKey& key, int64_t rowNumber, unsigned char* record) const;
    // The range of the entry's first cell: its leading bits.
    static uint32_t GetRange(const ETIndexKeyCell& cell);
    // Whether the records held may be dropped, the source making them again.
    bool CanDropRecords() const;
    // Makes the dropped records again as records, past memory into runs;
    // the source serves no more.
    void RestoreDropped();
    void StopSource() noexcept;
    // The sort's passes over ranges: false, nothing changed, when a range
    // does not fit in the records' memory or the passes would be too many.
    bool MergeFromSource();
    // Whether the manager accepts a charge of n bytes, once the donor gave
    // up blocks while it did not.
    bool MakeRoom(uint64_t size);
    // Grows the records' memory for one more; false when memory is refused.
    bool GrowRecords();
    // Sorts the records in memory: through m_order, or, of hashed keys, in
    // place (m_order then holds the first record of each hash range).
    void OrderRecords();
    void SortHashedRecords(uint64_t count);
    // Sorts so many records in place.
    void SortRecordRange(unsigned char* records, uint64_t count) const;
    // Sorted record i of those in memory.
    const unsigned char* GetOrderedRecord(uint64_t i) const;
    // Spreads the ranges of hashes over the records' hashes, lowest to
    // highest (those of one partition of a join share their leading bits).
    void FitHashRanges() noexcept;
    // The hash's place in that span as a 32-bit number, in hash order.
    uint64_t GetHashSpot(uint64_t hash) const noexcept;
    // The range of the hash among so many, by its place in the span.
    uint64_t GetHashRange(uint64_t hash, uint64_t ranges) const noexcept;
    // Where the hash falls within its range, as a 32-bit fraction.
    uint64_t GetHashPlace(uint64_t hash, uint64_t ranges) const noexcept;
    // Whether the entry lies past the range of the hash, of records found
    // through ranges (false otherwise).
    bool IsPastHashRange(uint64_t entry, uint64_t hash) const noexcept;
    // The first entry of each of the ranges of hashes and of none (the
    // count); null where entries are found otherwise.
    const uint32_t* GetHashFirsts(uint64_t& ranges) const noexcept;
    bool HasHashedRecords() const noexcept { return m_isHashKeyed && (0 != m_recordSize); }
    // Writes the records in memory as a sorted run and drops them.
    void WriteRun();
    // Merges the runs and the records in memory (sorted) into blocks of
    // records at the file's end.
    void MergeRuns();
    // Appends a record of the merged sequence to its block (the directory
    // takes a block's first key), writing the block out once full.
    void AppendMergedRecord(const unsigned char* record, std::vector<unsigned char>& block);
    // After the merged records: the hash ranges past the last record's.
    void EndHashFirsts();
    void WriteFile(const unsigned char* bytes, uint64_t size);
    void ReadFile(uint64_t position, unsigned char* bytes, uint64_t size);
    // Drops the records in memory and gives their memory back.
    void ReleaseRecords() noexcept;
    // After the passes: keeps the last pass's records of hashed keys (the
    // merged records' last) where the manager lets the index hold them and
    // no owner keeps room, else drops them.
    void KeepLastPass();
    void ReleaseKept() noexcept;
    bool GiveUpSpare() noexcept override;
    int32_t CompareRecords(const unsigned char* left, const unsigned char* right) const;
    // Their keys alone.
    int32_t CompareRecordKeys(const unsigned char* left, const unsigned char* right) const;
    // A sought key: the key's cells from the first, after the hash where
    // it has one (an entry of hashed keys sought without being built).
    struct SoughtKey
    {
        const ETIndexKey& m_key;
        size_t m_first;
        bool m_hasHash;
        uint64_t m_hash;
    };
    // The record's key against the sought key, as the comparator orders
    // keys, over the cells both have.
    int32_t CompareRecordToKey(const unsigned char* record, const SoughtKey& sought) const;
    // Entry e's key against the sought key.
    int32_t CompareEntry(uint64_t entry, const SoughtKey& sought);
    // Modes 3 to 5 once sorted; within the sought hash's range alone.
    bool SeekSought(const SoughtKey& sought, uint32_t mode, bool isWithinRange, int64_t& rowNumber);
    // Record e of the sorted entries.
    const unsigned char* GetRecord(uint64_t entry);
    int64_t DecodeRecord(const unsigned char* record, ETIndexKey& key) const;
    int64_t GetRecordRow(const unsigned char* record) const;
    // Sets the records per page for a merge of so many records, and the
    // ranges of their directory where they are of hashed keys.
    void ChoosePageRecords(uint64_t recordCount);
    // Records [first, first + count) into m_block.
    void ReadRecords(uint64_t first, uint64_t count);
    // The sorted entries, and the first of a directory block (for records,
    // of a page).
    uint64_t GetSortedCount() const;
    uint64_t GetBlockFirstEntry(uint64_t block) const;
    // Charges the directory's keys.
    void ChargeDirectory();
    // After a sort beyond memory: the first key of each block.
    void MakeDirectory();
    // Reads entry e's key into the holder; answers its row number.
    int64_t ReadEntry(uint64_t entry, ETIndexKey& key);
    // The first entry whose key is greater than the key (strictly), or
    // greater or equal; the entry count when there is none. The end of the
    // entries it may be among: the first of the next hash range, or the count.
    uint64_t FindFirst(const SoughtKey& sought, bool isStrict, uint64_t& end);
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
    // (its key is m_currentKey; of records, m_currentRecord, decoded into
    // m_currentKey when asked).
    uint64_t m_nextEntry;
    bool m_isDelivered;
    mutable bool m_isKeyDecoded;
    mutable ETIndexKey m_currentKey;
    std::vector<unsigned char> m_currentRecord;
    ETIndexKey m_readKey;
    // The first cell is a hash (SetHashKeyed); a hashed seek's entry key
    // where entries are rows.
    bool m_isHashKeyed;
    ETIndexKey m_soughtKey;
    // The first key of each block, and the bytes charged for them.
    std::vector<ETIndexKey> m_directory;
    uint64_t m_directoryBytes;

    // A record's bytes; 0 for entries in rows.
    uint64_t m_recordSize;
    std::vector<uint16_t> m_cellCapacities;
    RowBlockStore* m_donor;
    // Records in memory, in the order appended, and (sorted) the order of
    // their positions; the bytes charged for both. Records of hashed keys
    // are sorted in place: m_order then holds the first record of each
    // range of hashes, and of none (the count).
    // m_orderedCount records are sorted, in m_orderRanges ranges of hashes.
    std::vector<unsigned char> m_records;
    std::vector<uint32_t> m_order;
    uint64_t m_orderedCount;
    uint64_t m_orderRanges;
    // Of hashed keys: the lowest and highest hash appended, and the span the
    // ranges cover (FitHashRanges): from the base, shifted right so many bits.
    uint64_t m_lowestHash = UINT64_MAX;
    uint64_t m_highestHash = 0;
    uint64_t m_spanBase = 0;
    uint32_t m_spanShift = 32;
    uint64_t m_recordsCharged;
    // Runs and the merged blocks lie in the swap file.
    struct RecordRun
    {
        uint64_t m_position;
        uint64_t m_count;
    };
    std::unique_ptr<SwapFile> m_file;
    uint64_t m_fileEnd;
    std::vector<RecordRun> m_runs;
    uint64_t m_runRecordCount;
    // The merged records (m_isMerged); the records read last (m_blockCount
    // from m_blockFirst), and the first record of each page (the directory
    // of records, charged with it). Of hashed keys, the directory is in
    // place the first entry of each hash range, as many as the first records
    // of pages take bytes: a probe reads its range alone.
    bool m_isMerged;
    RecordRun m_merged;
    std::vector<unsigned char> m_block;
    uint64_t m_blockFirst;
    uint64_t m_blockCount;
    std::vector<unsigned char> m_pageFirsts;
    std::vector<uint32_t> m_hashFirsts;
    uint64_t m_mergedRanges;
    uint64_t m_mergedAppended;
    uint64_t m_pageRecords = 1;
    uint64_t m_recordBytesWritten;
    uint64_t m_fileReads;
    // The merged records from m_keptFirst on, kept in memory after the
    // passes (charged); UINT64_MAX where none are.
    std::vector<unsigned char> m_kept;
    uint64_t m_keptFirst;
    uint64_t m_keptCharged;
    EntrySource m_source;
    // While the source serves: the entries appended, the highest row among
    // them, and their counts by range (charged); records of rows below
    // m_droppedRowCount were dropped.
    uint64_t m_appendedCount;
    int64_t m_maxRow;
    std::vector<uint32_t> m_rangeCounts;
    uint64_t m_droppedRowCount;
};

} // namespace SQLEngine
} // namespace Orvel
