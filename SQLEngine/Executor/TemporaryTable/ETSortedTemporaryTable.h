#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETTemporaryTable.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtCustomBehaviorProvider;

// One key of a sort, in order of significance.
struct ETSortColumn
{
    uint16_t m_column;
    bool m_isAscending;
};

// A temporary table filled in any order and then sorted on key columns by an
// external merge sort within the memory manager's limits. After sorting it
// is read with every move (mode 2), forward only (mode 1), or forward only
// once per run of equal keys (mode 0).
class ETSortedTemporaryTable : public ETTemporaryTable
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

    // Sorts the rows appended so far; the table is then not positioned.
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
    bool IsSorted() const noexcept { return m_isSorted; }

private:
    void BuildSortKeySet(const std::vector<ETSortColumn>& sortColumns, DSIExtCustomBehaviorProvider* provider,
                         uint32_t nullCollation);
    void ReleasePreviousBlock();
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
    bool m_isDroppingDuplicates = false;
};

} // namespace SQLEngine
} // namespace Orvel
