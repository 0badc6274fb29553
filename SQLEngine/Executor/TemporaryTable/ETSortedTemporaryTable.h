#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/ILongValueReader.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;
class ETStateCombiner;
class SortRunMerger;

// One key of a sort, in order of significance.
struct ETSortColumn
{
    uint16_t m_column;
    bool m_isAscending;
};

// A temporary table filled in any order and then sorted on key columns
// within the memory manager's limits. Rows that stay in memory are sorted
// where they lie and read through a reading order. When a new row finds no
// memory (and swapping is allowed), the rows held are sorted and written out
// as one run, and filling goes on in the same blocks; the runs are merged
// once the table is sorted (see SortRunMerger). After sorting it is read with
// every move (mode 2), forward only (mode 1), or forward only once per run
// of equal keys (mode 0). Past memory, the merge hands its rows out as they
// are read forward; in mode 2, any other move first merges the rows in order
// into the table's store (written once more when it spills). Keys of long
// data compare whole values: where the rows' prefixes cannot decide, the
// values are read from the table's long-data cache (keys of a table without
// one compare by their prefixes).
class ETSortedTemporaryTable : public ETTemporaryTable, public ILongValueReader
{
public:
    static constexpr int32_t MOVE_MODE_DISTINCT = 0;
    static constexpr int32_t MOVE_MODE_SORTED = 1;
    static constexpr int32_t MOVE_MODE_FULL = 2;

    // Takes the info. The resident limit caps the runs merged at once and,
    // unless rows are packed, the blocks kept in memory (through the memory
    // manager's strategy); packed rows stay in memory while the manager's
    // limit allows.
    // The cancel flag (may be null), provider (may be null), source and
    // manager (null: the process's) are not owned. SEInvalidArgumentException
    // for a NULL collation other than 0, 1, 2 or 4 or a sort column that the
    // table does not have.
    ETSortedTemporaryTable(const std::vector<ETSortColumn>& sortColumns, ETTemporaryTableInfo* info,
                           ETRelationalExpr* source, uint64_t blockSize, uint64_t residentLimit,
                           const std::atomic<bool>* cancelFlag, DSIExtCustomBehaviorProvider* provider,
                           uint32_t nullCollation, DSI::MemoryManager* memoryManager = nullptr,
                           bool isPacked = true);
    ~ETSortedTemporaryTable() override;

    // Writes the rows held as a run first when the new row finds no memory.
    void AppendRow(bool moveTo) override;
    // Rows in memory and in runs (before the runs' merge drops duplicates).
    int64_t GetRowCount() override;
    // A row handed out by the runs' merge is first merged into the store.
    bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset) override;

    // Sorts the rows appended so far; the table is then not positioned. As
    // SortRunMerger::Run for the cancel flag and its errors; when the flag
    // raises or ends the sort early, every row is kept and a later Sort
    // sorts them again.
    void Sort();
    // Discards the rows; unsorted and not positioned. The mode stays.
    void CloseCursor() override;
    // Mode 2: every move of a temporary table. Modes 0 and 1: only next,
    // after Sort (SEInvalidOperationException "Move" before it,
    // SEInvalidArgumentException for another direction). Another mode raises
    // SELogicErrorException.
    bool Move(int32_t direction, int64_t offset) override;

    int32_t GetMoveMode() const noexcept { return m_moveMode; }
    void SetMoveMode(int32_t moveMode) noexcept { m_moveMode = moveMode; }
    // Sort may then keep one row of each run of equal keys (as it does in
    // mode 0); equal keys may still follow each other where it keeps all.
    void SetDroppingDuplicates(bool isDropping) noexcept { m_isDroppingDuplicates = isDropping; }
    // Rows of equal keys written to one run become one (see
    // SortRunMerger::SetStateCombiner); the combiner is not owned.
    void SetStateCombiner(ETStateCombiner* combiner, uint16_t column) noexcept;
    // Columns that are no sort key, while equal rows are kept.
    bool CarriesLongNumbers(uint16_t column) override;
    bool IsSorted() const noexcept { return m_isSorted; }
    // Bytes written to swap and run files so far.
    uint64_t GetSwapBytesWritten() const noexcept;
    // Keeps the room the source's join leaves to the rows
    // (ETRelationalExpr::GetRoomKeptFromJoin) from the join's index while it
    // fills: charged to the manager until a new row finds no other memory,
    // or the rows are sorted or discarded.
    void KeepRoomFromJoin();

    // From the long-data cache, through the row's hidden key; the prefix the
    // row holds when the value has no cache row.
    const unsigned char* ReadWholeValue(uint32_t side, const unsigned char* row, uint16_t column,
                                        uint32_t& length) override;

protected:
    void OnValueOverflowed(uint16_t column) override;

private:
    void BuildSortKeySet(const std::vector<ETSortColumn>& sortColumns, DSIExtCustomBehaviorProvider* provider,
                         uint32_t nullCollation);
    void ReleasePreviousBlock();
    // Tells the merger whether rows of equal keys may be dropped.
    void PrepareMerger();
    // Whether a new row finds memory once the source's read-only rows gave
    // up blocks (see ETRelationalExpr::GetMemoryDonor): rows already written
    // drop at no cost, where small runs would write the sort's rows again at
    // every merge pass.
    bool HasRoomFromSource();
    // The source's read-only rows of this table's manager (see
    // ETRelationalExpr::GetMemoryDonor); null for none.
    RowBlockStore* GetSourceDonor();
    // Gives the kept room back to the manager; whether there was any.
    bool GiveKeptRoom() noexcept;
    // Writes the store's rows as runs and empties it.
    void SpillRun();
    // Merges the runs into the store (their rows in order).
    void Materialize();
    // Materialize, staying on the row the merge was on.
    void MaterializeAtPosition();
    bool MoveMerged();
    // While merging: stands on a copy of the previous row, one step back
    // from the merge's row; false when there is none to stand on.
    bool StepBackFromMerge();
    // Back on the merge's row after a step back.
    void ReturnToMerge() noexcept;
    // The merge stopped or starts again: no row to step back to.
    void ForgetStepBack() noexcept;
    bool MoveFirstForward();
    bool MoveNextSorted();
    bool MoveNextDistinct();

    DSI::RowBlock* m_previousBlock;
    int32_t m_moveMode;
    uint64_t m_mergeFanInLimit;
    std::unique_ptr<ETKeySet> m_keySet;
    const std::atomic<bool>* m_cancelFlag;
    bool m_isPositioned;
    bool m_isSorted;
    // Sorted with no cancel cutting it short.
    bool m_isOrdered;
    std::unique_ptr<SortRunMerger> m_merger;
    // Modes 0 and 1 read the runs' merge.
    bool m_isMerging;
    bool m_isDroppingDuplicates = false;
    // While merging: the previous row's bytes (mode 0: to skip equal keys;
    // mode 2: to step back to it).
    std::vector<unsigned char> m_previousRow;
    // A step back from the merge: the block of the previous row's copy, and
    // the merge's block, to return to on the next step forward (null when
    // not stepped back).
    std::unique_ptr<DSI::RowBlock> m_backBlock;
    DSI::RowBlock* m_mergeBlock = nullptr;
    // The whole long values read for comparisons: per column, one holder per side.
    std::vector<Support::AutoPtr<Support::SqlData>> m_wholeValues;
    // The table column of each sort key.
    std::vector<uint16_t> m_sortKeyColumns;
    // Room is kept for the rows (KeepRoomFromJoin).
    bool m_isRoomKept = false;
};

} // namespace SQLEngine
} // namespace Orvel
