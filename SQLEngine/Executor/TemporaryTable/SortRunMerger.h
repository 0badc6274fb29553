#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"

namespace Orvel {
namespace DSI {
class RowBlock;
}
namespace SQLEngine {

class ETKeySet;

// The external merge sort of one store: every block is sorted in place (its
// offset table permuted) and becomes a run; passes then merge groups of runs
// through a binary heap into a second store, the two stores swapping roles,
// until one run remains. A group is as large as the fan-in limit and the
// blocks the memory manager grants allow (one resident block per run).
// Rows are ordered by their first key's prefix (ETRowComparator::Prefix),
// kept next to each row being sorted or merged, and by the rows themselves
// only where prefixes tie.
class SortRunMerger
{
public:
    // The key set and the flag (may be null) outlive the merger. A fan-in
    // limit of 0 leaves the group size to the blocks granted.
    SortRunMerger(const ETKeySet& keySet, uint64_t fanInLimit, const std::atomic<bool>* cancelFlag);

    // Sorts the store's rows; the owner then holds the store that holds them
    // in order (the given one or a new one; the other is deleted). When it
    // raises, the owner holds a store with every row. A cancel flag found set
    // between passes or groups ends the merge early, rows partly ordered;
    // found set while runs open or rows merge, it raises
    // SESqlEngineException "OperationCanceled". ErrorException
    // "DSIMemAllocErr" (HY013) when a pass cannot get its blocks.
    void Run(std::unique_ptr<RowBlockStore>& store);

    // Sorts the block's rows by the key set: the offset table is permuted,
    // and in blocks of up to 1 MiB of rows the rows move into that order.
    void SortBlock(DSI::RowBlock* block);

private:
    struct RunCursor
    {
        uint64_t m_endRow;
        uint64_t m_currentRow;
        DSI::RowBlock* m_block;
        // The current row and its prefix.
        const unsigned char* m_row;
        ETRowComparator::Prefix m_prefix;
    };
    // A run in the merge heap: its row's prefix and its cursor's index.
    struct HeapEntry
    {
        ETRowComparator::Prefix m_prefix;
        uint32_t m_cursor;
    };
    // A row of the block being sorted: its offset in the block's data.
    struct SortEntry
    {
        ETRowComparator::Prefix m_prefix;
        int64_t m_offset;
    };

    // Whether the flag is set, read without a lock.
    bool IsCanceled() const;
    void CheckCanceled() const;
    // Leaves the result in m_source.
    void MergePasses();
    void ReleaseRunCursors();
    void MergeGroup(uint64_t firstRun, uint64_t runCount, bool isFirstPass);
    // Positions the cursor on its current row, sorting a block newly loaded
    // on the first pass.
    void PositionRun(RunCursor& cursor, bool isFirstPass);

    const ETKeySet& m_keySet;
    uint64_t m_fanInLimit;
    const std::atomic<bool>* m_cancelFlag;
    std::unique_ptr<RowBlockStore> m_source;
    std::unique_ptr<RowBlockStore> m_destination;
    // The runs of the group being merged; m_block is null once a run ends.
    std::vector<RunCursor> m_cursors;
    std::vector<HeapEntry> m_heap;
    // Each run's first row of the pass, then the row count.
    std::vector<uint64_t> m_runStarts;
    // Scratch of SortBlock, one entry per row of a block.
    std::vector<SortEntry> m_entries;
    std::vector<unsigned char> m_rowScratch;
};

} // namespace SQLEngine
} // namespace Orvel
