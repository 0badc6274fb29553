#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETEqualKeyGroups.h"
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
// only where prefixes tie. Rows whose key cells hold the same bytes are
// grouped before a block is sorted (ETEqualKeyGroups): one row per group is
// compared, while grouping keeps paying off.
//
// Dropping duplicates (DISTINCT), a run of the first pass is the first row
// of each group of its block, and a merge writes no row equal to the one it
// wrote before: the sorted store then holds one row per key, except where
// the store is a single block, which is sorted whole.
class SortRunMerger
{
public:
    // The key set and the flag (may be null) outlive the merger. A fan-in
    // limit of 0 leaves the group size to the blocks granted.
    SortRunMerger(const ETKeySet& keySet, uint64_t fanInLimit, const std::atomic<bool>* cancelFlag,
                  bool isDroppingDuplicates = false);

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

    // SortBlock; with leaders first, the first row of each group of equal
    // key bytes comes first, in order, and the others after them. Returns the
    // rows in order: all of them, or the groups' first rows.
    uint64_t SortRows(DSI::RowBlock* block, bool isLeadersFirst);
    // Puts m_entries in order through the groups of equal key bytes; false
    // when the rows are not grouped.
    bool OrderByGroups(const unsigned char* data, uint64_t rowCount, bool isLeadersFirst);
    // Whether the flag is set, read without a lock.
    bool IsCanceled() const;
    void CheckCanceled() const;
    // Leaves the result in m_source.
    void MergePasses();
    void ReleaseRunCursors();
    void MergeGroup(uint64_t firstRun, uint64_t runCount, bool isFirstPass);
    // Writes the cursor's row to the destination, unless it duplicates the
    // row written before while dropping duplicates.
    void AppendMergedRow(const RunCursor& cursor);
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
    std::vector<SortEntry> m_groupedEntries;
    std::vector<uint32_t> m_groupOrder;
    std::vector<unsigned char> m_rowScratch;
    ETEqualKeyGroups m_groups;
    // Cleared once a block's rows proved mostly distinct.
    bool m_isGroupingUseful;
    bool m_isDroppingDuplicates;
    // The row a merge wrote last, while dropping duplicates.
    std::vector<unsigned char> m_lastRow;
    bool m_hasLastRow = false;
};

} // namespace SQLEngine
} // namespace Orvel
