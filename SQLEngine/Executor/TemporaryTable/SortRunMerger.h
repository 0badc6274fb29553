#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/RowBlockLayout.h"
#include "SQLEngine/Executor/TemporaryTable/ETEqualKeyGroups.h"
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
class RowBlock;
} // namespace DSI
namespace SQLEngine {

class ETKeySet;
class SwapFile;

// Folds one partial state into another where rows of equal keys meet (the
// partial aggregates of a grouping's rows).
class ETStateCombiner
{
public:
    virtual ~ETStateCombiner() = default;
    // Both states have the length the combiner's rows give them.
    virtual void Combine(unsigned char* into, const unsigned char* state) = 0;
};

// The k-way merge of sorted inputs, which the sort's runs and blocks and the
// spilled index's runs of records go through alike: a binary heap of the
// inputs by their current items, ordered by the items' prefixes and, where
// prefixes tie, by the owner's order of the items (none: tied items are
// equal). The front input's item comes next; once the owner moved that input
// on, ReplaceFront places it again (DropFront at its end).
class RunMergeHeap
{
public:
    using Prefix = ETRowComparator::Prefix;
    // Whether input left's current item sorts strictly before input right's.
    using ItemOrder = bool (*)(const void* owner, uint32_t left, uint32_t right);

    void Clear() noexcept { m_entries.clear(); }
    // Adds an input with an item; Start then orders them.
    void Add(uint32_t input, const Prefix& prefix) { m_entries.push_back(Entry{prefix, input}); }
    void Start(ItemOrder order, const void* owner);
    bool IsEmpty() const noexcept { return m_entries.empty(); }
    uint32_t GetFront() const noexcept { return m_entries.front().m_input; }
    // The front input moved on to an item of this prefix.
    void ReplaceFront(const Prefix& prefix);
    // The front input has no more items.
    void DropFront();

private:
    struct Entry
    {
        Prefix m_prefix;
        uint32_t m_input;
    };
    bool SortsBefore(const Entry& left, const Entry& right) const
    {
        if (left.m_prefix.m_rank != right.m_prefix.m_rank)
        {
            return left.m_prefix.m_rank < right.m_prefix.m_rank;
        }
        if (left.m_prefix.m_value != right.m_prefix.m_value)
        {
            return left.m_prefix.m_value < right.m_prefix.m_value;
        }
        return (nullptr != m_order) && m_order(m_owner, left.m_input, right.m_input);
    }
    // Places the entry at the hole: down to a leaf by the earlier child, then
    // up while it sorts before its parent (fewer comparisons than stopping on
    // the way down, where items come in no order).
    void Place(size_t hole, Entry entry);

    std::vector<Entry> m_entries;
    ItemOrder m_order = nullptr;
    const void* m_owner = nullptr;
};

// The sort of a store's rows. Rows that are all in memory are sorted where
// they lie: each block in place (its offset table permuted), then the blocks
// merged into a reading order of row references (RowBlockStore::SetReadOrder),
// with no second copy of the rows. Rows past memory go to runs: as many rows
// as memory holds, sorted across their blocks and written once, sequentially,
// to the run file, in run blocks of a few KiB. The runs are then
// merged in one pass, each read sequentially through one run block; only
// runs beyond the fan-in (the blocks memory grants, capped by the fan-in
// limit) take more merges first, each of the shortest runs, as few as bring
// the runs within the fan-in. The merge either
// hands its rows out one by one (NextRow) or appends them to a store.
//
// Merges pick rows through a RunMergeHeap of the runs' first key prefixes
// (ETRowComparator::Prefix), reading the rows only where prefixes tie. Rows
// whose key cells hold the same bytes are grouped before a block is sorted
// (ETEqualKeyGroups), one row per group compared, while grouping pays off;
// in a merge, a row equal to the one just taken from the same block follows
// without a trip through the heap.
//
// Dropping duplicates (DISTINCT), a sorted block yields the first row of
// each group, and a merge (into a reading order, a run or a store, or row by
// row) hands out no row equal to the one before: the rows read then have one
// row per key, except for a store of one block, which is sorted whole.
class SortRunMerger
{
public:
    // The key set and the flag (may be null) outlive the merger. A fan-in
    // limit of 0 leaves the fan-in to the blocks granted.
    SortRunMerger(const ETKeySet& keySet, uint64_t fanInLimit, const std::atomic<bool>* cancelFlag,
                  bool isDroppingDuplicates = false);
    ~SortRunMerger();

    SortRunMerger(const SortRunMerger&) = delete;
    SortRunMerger& operator=(const SortRunMerger&) = delete;

    // Sorts the store's rows; the owner then holds the store that reads them
    // in order (through a reading order, or rows rewritten in order). When it
    // raises, the store holds every row. A cancel flag found set before the
    // merge starts or between passes ends the sort early, rows partly
    // ordered; found set while rows are sorted or merged, it raises
    // SESqlEngineException "OperationCanceled". DSIException
    // "DSIMemAllocErr" (HY013) when the merge cannot get its blocks (the
    // process has no memory for two run blocks, or swapping is not allowed).
    void Run(std::unique_ptr<RowBlockStore>& store);

    // Gives the store a reading order of its rows, each block sorted in place;
    // false, with no order, when a block is not resident or the manager
    // refuses the order's buffer. The cancel flag raises as in Run.
    bool SortInMemory(RowBlockStore& store);

    // Sorts the block's rows by the key set: the offset table is permuted,
    // and in blocks of up to 1 MiB of rows the rows move into that order.
    void SortBlock(DSI::RowBlock* block);

    // After the key set changed (a key came to compare whole long values):
    // rows are no longer grouped by their key bytes unless they still can be.
    void StopGroupingUnlessPossible() noexcept { m_isGroupingUseful = m_isGroupingUseful && m_groups.CanGroup(); }

    // Applies to the runs written and the merges started from then on.
    void SetDroppingDuplicates(bool isDropping) noexcept { m_isDroppingDuplicates = isDropping; }
    // Rows of equal keys written to one run become one: the combiner (not
    // owned; null: none) folds the later row's state cell (the column's, a
    // binary value) into the first's. Rows without a state stay apart.
    void SetStateCombiner(ETStateCombiner* combiner, uint16_t column) noexcept
    {
        m_combiner = combiner;
        m_stateColumn = column;
    }

    // Writes the store's rows as runs (one per group of blocks held in memory
    // at once: one run for a store that is all resident). The store keeps its
    // rows, each block's in sorted order; the caller clears it. On failure
    // the runs of this call are dropped. The cancel flag raises as in Run.
    void WriteRuns(RowBlockStore& store);
    bool HasRuns() const noexcept { return !m_runs.empty(); }
    // Rows in the runs.
    uint64_t GetRunRowCount() const noexcept;
    // Merges runs until the fan-in covers them all, then positions a merge
    // of all runs before its first row (the runs stay, so that it can start
    // again). False when a cancel flag found set between passes ended it.
    // Run blocks come from the manager, two of them past its limit when it
    // refuses: DSIMemAllocErr (HY013) when the process has no memory for them.
    // Where the manager refuses, the donor's read-only rows (of the same
    // manager; null: none) give up blocks first, so that fewer passes write
    // the rows again.
    bool StartMerge(DSI::MemoryManager& memoryManager, RowBlockStore* donor = nullptr);
    // The run block positioned on the merge's next row, which stays valid
    // until the next call; null after the last row.
    DSI::RowBlock* NextRow();
    // Appends the merge's remaining rows to the store.
    void MergeInto(RowBlockStore& destination);
    // Empties the store and merges every run into it, then drops the runs;
    // false, the store empty and the runs kept, when a cancel flag ended the
    // merge. On failure the store is empty and the runs hold every row.
    bool MergeRunsInto(RowBlockStore& destination, RowBlockStore* donor = nullptr);
    // Gives the run blocks of the merge back to the memory manager.
    void ReleaseReaders() noexcept;
    // Drops the runs (and the merge).
    void ClearRuns() noexcept;
    // Bytes written to the run file so far.
    uint64_t GetBytesWritten() const noexcept { return m_bytesWritten; }

private:
    // A block image in the run file.
    struct RunBlock
    {
        uint64_t m_position;
        uint64_t m_size;
        uint64_t m_rowCount;
    };
    struct SortRun
    {
        std::vector<RunBlock> m_blocks;
        uint64_t m_rowCount;
    };
    static constexpr uint64_t NO_RUN = UINT64_MAX;
    // One input of a merge: a sorted block of a store, or a run read block
    // by block into m_block.
    struct MergeCursor
    {
        DSI::RowBlock* m_block;
        uint64_t m_index;
        uint64_t m_count;
        uint64_t m_run;
        uint64_t m_nextBlock;
        // The current row and its prefix.
        const unsigned char* m_row;
        ETRowComparator::Prefix m_prefix;
    };
    // A row of the block being sorted: its offset in the block's data.
    struct SortEntry
    {
        ETRowComparator::Prefix m_prefix;
        int64_t m_offset;
    };

    bool IsCanceled() const;
    // SortBlock; with leaders first, the first row of each group of equal
    // key bytes comes first, in order, and the others after them. Returns
    // the rows in order: all of them, or the groups' first rows.
    uint64_t SortRows(DSI::RowBlock* block, bool isLeadersFirst);
    // Puts m_entries in order through the groups of equal key bytes; false
    // when the rows are not grouped.
    bool OrderByGroups(const unsigned char* data, uint64_t rowCount, bool isLeadersFirst);
    // Sorts the block for a merge (its groups' first rows only while
    // dropping duplicates) and opens a cursor on it.
    void OpenBlock(DSI::RowBlock* block);
    // Run blocks hold rows of the store's layout in blocks of at most a few
    // KiB (at least one longest row).
    void PrepareRunLayout(const DSI::RowBlockLayout& layout);
    // Sorts and merges blocks [first, end) of the store, all pinned by
    // m_groupBlocks, into one new run.
    void WriteGroup(RowBlockStore& store, uint64_t first, uint64_t end);
    // The merge heap over m_cursors; Step pops the next row's cursor (first
    // advancing the one it popped before), null at the end.
    void StartHeap();
    MergeCursor* Step();
    bool Advance(MergeCursor& cursor);
    void Position(MergeCursor& cursor);
    void LoadRunBlock(MergeCursor& cursor);
    // Opens cursors over runs [first, first + count), one block each.
    void OpenRuns(uint64_t first, uint64_t count);
    // Merges the count runs of fewest bytes into one run, which takes their
    // place first of all.
    void MergeShortestRuns(uint64_t count);
    // Appends a row to the run being written, writing full run blocks out.
    void AppendToRun(SortRun& run, const unsigned char* row, uint64_t length);
    // Appends the merge's rows to the run (combined, with a combiner) and
    // writes the last run block out.
    void WriteMergedRows(SortRun& run);
    // Folds the row's state into the pending row's; false when either has none.
    bool CombineIntoPending(const unsigned char* row);
    void FlushRunBlock(SortRun& run);
    // Puts every row of the runs back into the store, in run order.
    void RestoreRows(RowBlockStore& store) noexcept;

    const ETKeySet& m_keySet;
    uint64_t m_fanInLimit;
    const std::atomic<bool>* m_cancelFlag;
    DSI::RowBlockLayout m_runLayout;
    bool m_hasRunLayout;
    std::unique_ptr<SwapFile> m_runFile;
    uint64_t m_fileEnd;
    uint64_t m_bytesWritten;
    std::vector<SortRun> m_runs;
    // The run being written; outside the memory manager's count, as the sort's
    // other scratch.
    std::unique_ptr<DSI::RowBlock> m_writeBlock;
    // Run blocks of the merge, from the memory manager.
    DSI::MemoryManager* m_readerManager;
    std::vector<DSI::RowBlock*> m_readers;
    std::vector<MergeCursor> m_cursors;
    RunMergeHeap m_heap;
    bool m_hasPopped;
    // Store blocks pinned while a group is written.
    std::vector<DSI::RowBlock*> m_groupBlocks;
    // Scratch of SortBlock, one entry per row of a block.
    std::vector<SortEntry> m_entries;
    std::vector<SortEntry> m_groupedEntries;
    std::vector<uint32_t> m_groupOrder;
    std::vector<unsigned char> m_rowScratch;
    ETEqualKeyGroups m_groups;
    // Cleared once a block's rows proved mostly distinct.
    bool m_isGroupingUseful;
    bool m_isDroppingDuplicates;
    // While dropping duplicates: the row the merge handed out last (in a
    // pinned store block, or copied from a run block), null before the first.
    const unsigned char* m_lastRow;
    std::vector<unsigned char> m_lastRowCopy;
    // A run block as the run file holds it, written or read.
    std::vector<unsigned char> m_runBytes;
    ETStateCombiner* m_combiner = nullptr;
    uint16_t m_stateColumn = 0;
    // The row the next rows of equal keys are combined into before it is written.
    std::vector<unsigned char> m_pendingRow;
};

} // namespace SQLEngine
} // namespace Orvel
