#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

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

    // Sorts the block's offset-table entries by the key set.
    static void SortBlock(const ETKeySet& keySet, DSI::RowBlock* block);

private:
    struct RunCursor
    {
        uint64_t m_firstRow;
        uint64_t m_currentRow;
        DSI::RowBlock* m_block;
    };

    // Whether the flag is set, read without a lock.
    bool IsCanceled() const;
    void CheckCanceled() const;
    // Leaves the result in m_source.
    void MergePasses();
    void ReleaseRunCursors();
    void MergeGroup(uint64_t firstRun, uint64_t runCount, uint64_t runLength, bool isFirstPass);
    // Positions the cursor on its current row, sorting a block newly loaded
    // on the first pass.
    void PositionRun(RunCursor& cursor, bool isFirstPass);
    const unsigned char* RowOf(const RunCursor& cursor) const;

    const ETKeySet& m_keySet;
    uint64_t m_fanInLimit;
    const std::atomic<bool>* m_cancelFlag;
    std::unique_ptr<RowBlockStore> m_source;
    std::unique_ptr<RowBlockStore> m_destination;
    std::vector<RunCursor> m_heap;
};

} // namespace SQLEngine
} // namespace Orvel
