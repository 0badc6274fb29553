/*
 * Collects rows and hands them back in key order, from memory if they fit and otherwise by merging
 * sorted runs. AppendRow fills the store and spills it as a run when no more room can be found;
 * Sort then orders the store or starts a merge, and Move reads the result as m_moveMode asks.
 * m_isSorted tells that Sort has run since the last append, m_isOrdered that it was not cancelled,
 * and m_isMerging that the current row lies in a block of the merger, not of the store. Code that
 * adds, spills or merges rows has to reset these flags and the block pointers along with them. Key
 * comparisons call back into ReadWholeValue for values that a cell holds only in part.
 */
#include "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.h"

#include <algorithm>

#include <string>

#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/Executor/TemporaryTable/LongDataCacheTable.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/ETSortedTemporaryTable.cpp";
constexpr uint64_t BLOCK_QUOTA = 3;

// The constructor resolves the manager separately for the swap assistant and for the base class;
// going through one function keeps both on the same manager.
DSI::MemoryManager* ManagerOrDefault(DSI::MemoryManager* memoryManager)
{
    return (nullptr != memoryManager) ? memoryManager : DSI::MemoryManager::GetInstance();
}

// Packed rows stay resident while the manager's limit allows (0: no count).
uint64_t ResidentLimit(DSI::MemoryManager* memoryManager, uint64_t residentLimit, bool isPacked)
{
    return isPacked ? 0 : ManagerOrDefault(memoryManager)->FilterByStrategy(residentLimit);
}

} // namespace

// The merge fan-in limit is the caller's resident limit as given, whereas the swap assistant gets
// it filtered by the manager's strategy, or 0 for packed rows.
ETSortedTemporaryTable::ETSortedTemporaryTable(const std::vector<ETSortColumn>& sortColumns,
                                               ETTemporaryTableInfo* info, ETRelationalExpr* source,
                                               uint64_t blockSize, uint64_t residentLimit,
                                               const std::atomic<bool>* cancelFlag,
                                               DSIExtCustomBehaviorProvider* provider, uint32_t nullCollation,
                                               DSI::MemoryManager* memoryManager, bool isPacked)
    : ETTemporaryTable(info, source, blockSize, BLOCK_QUOTA,
                       new ETMSSwapAssistant(ResidentLimit(memoryManager, residentLimit, isPacked),
                                             ManagerOrDefault(memoryManager)),
                       ManagerOrDefault(memoryManager), isPacked),
      m_previousBlock(nullptr), m_moveMode(MOVE_MODE_FULL), m_mergeFanInLimit(residentLimit),
      m_cancelFlag(cancelFlag), m_isPositioned(false), m_isSorted(false), m_isOrdered(false), m_isMerging(false)
{
    // Uses m_info and m_store, which the base class has set up by now, and must come before the
    // merger, which is built on the finished key set.
    BuildSortKeySet(sortColumns, provider, nullCollation);
    m_merger.reset(new SortRunMerger(*m_keySet, m_mergeFanInLimit, m_cancelFlag));
}

ETSortedTemporaryTable::~ETSortedTemporaryTable()
{
    // The reservation is registered under this object's address, so it must be returned before the
    // object is gone.
    GiveKeptRoom();
}

void ETSortedTemporaryTable::BuildSortKeySet(const std::vector<ETSortColumn>& sortColumns,
                                             DSIExtCustomBehaviorProvider* provider, uint32_t nullCollation)
{
    DSI::IColumns* columns = m_info->GetColumns();
    const DSI::RowBlockLayout& layout = m_store->GetLayout();
    std::vector<ETKeyColumnDefinition> definitions;
    definitions.reserve(sortColumns.size());
    for (const ETSortColumn& sortColumn : sortColumns)
    {
        // Only visible columns can be keys. The check also bounds the index into the column slots
        // below and into m_wholeValues, which has room for visible columns only.
        if (sortColumn.m_column >= m_info->GetVisibleColumnCount())
        {
            throw SEInvalidArgumentException("ETSortedTemporaryTable", SOURCE_UNIT, __LINE__);
        }
        DSI::IColumn* column = columns->GetColumn(sortColumn.m_column);
        definitions.push_back(ETKeyColumnDefinition(layout.m_columnSlots[sortColumn.m_column].m_offset,
                                                    column->GetMetadata(), column->GetCollation(),
                                                    sortColumn.m_isAscending));
    }
    m_keySet.reset(new ETKeySet(definitions, provider, nullCollation));
    // Filled in the same order as the definitions, so that index i means the same key here and in
    // the key set; OnValueOverflowed relies on this.
    for (const ETSortColumn& sortColumn : sortColumns)
    {
        m_sortKeyColumns.push_back(sortColumn.m_column);
    }
    if (!m_info->HasLongDataCache())
    {
        return;
    }
    for (size_t key = 0; key < sortColumns.size(); ++key)
    {
        if (m_info->IsLongDataCached() && m_info->IsLongDataColumn(sortColumns[key].m_column))
        {
            // A cell shorter than the inline size then counts as whole, and one that reaches it
            // makes the comparator ask ReadWholeValue.
            m_keySet->SetLongValueReader(key, this, sortColumns[key].m_column, LONG_DATA_INLINE_SIZE);
        }
    }
    // Two holders for each visible column, one for each side of a comparison: column 3 uses
    // entries 6 and 7.
    m_wholeValues.resize(2 * static_cast<size_t>(m_info->GetVisibleColumnCount()));
}

void ETSortedTemporaryTable::OnValueOverflowed(uint16_t column)
{
    // Keys compare their cells in place until a value of theirs overflows;
    // from then on referenced cells compare whole values (rows sorted before
    // hold whole values in theirs, which compare alike). Only those lack
    // their value's end: no cell length marks a cut one.
    for (size_t key = 0; key < m_sortKeyColumns.size(); ++key)
    {
        // A key that already has a reader keeps it, along with the inline limit set in
        // BuildSortKeySet, and a second overflow of the same column changes nothing. The loop runs
        // on because a column may be a key more than once.
        if ((column == m_sortKeyColumns[key]) && (nullptr == m_keySet->GetKeyColumns()[key].m_longValues))
        {
            m_keySet->SetLongValueReader(key, this, column, UINT32_MAX);
            m_merger->StopGroupingUnlessPossible();
        }
    }
}

// Gives the full bytes of one key value, from the cache if it is stored there and else from the
// cell. A result from the cache lives in the holder for this column and side, so it lasts only
// until the next read with the same pair; length is set on both paths.
const unsigned char* ETSortedTemporaryTable::ReadWholeValue(uint32_t side, const unsigned char* row,
                                                            uint16_t column, uint32_t& length)
{
    const DSI::RowBlockLayout& layout = m_store->GetLayout();
    const unsigned char* cell = row + layout.m_columnSlots[column].m_offset;
    // A long value's cache row is the row's hidden key; an overflowing
    // value's, the reference its cell keeps.
    const unsigned char* reference = nullptr;
    if (DSI::CELL_REFERENCED_VALUE == cell[0])
    {
        reference = DSI::GetVariableCellReference(cell);
    }
    else if (m_info->IsLongDataColumn(column))
    {
        const unsigned char* key = row + layout.m_columnSlots[m_info->GetKeyColumnIndex()].m_offset;
        reference = (DSI::CELL_NULL == key[0]) ? nullptr : DSI::GetVariableCellData(key);
    }
    LongDataCacheTable* cache = m_info->GetLongDataCache();
    // The order of the tests matters: HasStoredValue asks about the cache row that GotoBookmark
    // has just moved to. If any test fails, the cell's own bytes are the answer.
    if ((nullptr == reference) || (nullptr == cache) || !cache->GotoBookmark(reference) ||
        !cache->HasStoredValue(column))
    {
        length = DSI::GetVariableCellLength(cell);
        return DSI::GetVariableCellData(cell);
    }
    // The holder is made on first use and then reused, which spares an allocation for each
    // comparison.
    Support::AutoPtr<Support::SqlData>& holder = m_wholeValues[2 * static_cast<size_t>(column) + side];
    if (holder.IsNull())
    {
        holder = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
            m_info->GetColumns()->GetColumn(column)->GetMetadata());
    }
    cache->RetrieveData(column, holder.Get(), 0, -1);
    length = holder->GetLength();
    return static_cast<const unsigned char*>(holder->GetBuffer());
}

// Unpins the block that MoveNextSorted held back. Clearing the pointer makes a repeated call do
// nothing, so callers need not check first.
void ETSortedTemporaryTable::ReleasePreviousBlock()
{
    if (nullptr != m_previousBlock)
    {
        m_store->ReleaseReadBlock(m_previousBlock);
        m_previousBlock = nullptr;
    }
}

// Called before each sort or spill, not once at the start, because the move mode may have changed
// since the last one.
void ETSortedTemporaryTable::PrepareMerger()
{
    // Read once per run of equal keys, the other rows of a run are not needed.
    m_merger->SetDroppingDuplicates(m_isDroppingDuplicates || (MOVE_MODE_DISTINCT == m_moveMode));
}

void ETSortedTemporaryTable::SetStateCombiner(ETStateCombiner* combiner, uint16_t column) noexcept
{
    m_merger->SetStateCombiner(combiner, column);
}

void ETSortedTemporaryTable::AppendRow(bool moveTo)
{
    // Runs written earlier stay; only their readers are closed. The new rows gather in the store
    // and join those runs at the next Sort or full-mode move.
    if (m_isSorted)
    {
        // New rows: the order read so far no longer holds.
        ReleasePreviousBlock();
        m_merger->ReleaseReaders();
        m_currentBlock = nullptr;
        m_isMerging = false;
    ForgetStepBack();
        m_isPositioned = false;
        m_isSorted = false;
        m_isOrdered = false;
    }
    // The conditions run in order of need: an empty store has nothing to spill, so a first row is
    // appended whatever the room; then the table's own reservation is given up, then the source is
    // asked, and only if neither helps are the rows spilled. Where swapping is not allowed, no run
    // is written and the append simply goes ahead.
    if ((0 != m_store->GetRowCount()) && !m_store->HasRoomForRow() && m_store->GetMemoryManager().IsSwapAllowed() &&
        !(GiveKeptRoom() && m_store->HasRoomForRow()) && !HasRoomFromSource())
    {
        SpillRun();
    }
    TemporaryTable::AppendRow(moveTo);
}

// No row is counted twice, as SpillRun empties the store once its rows are in a run.
int64_t ETSortedTemporaryTable::GetRowCount()
{
    return static_cast<int64_t>(m_store->GetRowCount() + m_merger->GetRunRowCount());
}

uint64_t ETSortedTemporaryTable::GetSwapBytesWritten() const noexcept
{
    return m_store->GetSwapBytesWritten() + m_merger->GetBytesWritten();
}

RowBlockStore* ETSortedTemporaryTable::GetSourceDonor()
{
    RowBlockStore* donor =
        (nullptr == GetSource()) ? nullptr : GetSource()->FindMemoryDonor(m_store->GetMemoryManager());
    // The source may name this very store as the donor; that counts as none, since a table cannot
    // gain memory from itself.
    return (donor == m_store.get()) ? nullptr : donor;
}

bool ETSortedTemporaryTable::HasRoomFromSource()
{
    RowBlockStore* donor = GetSourceDonor();
    if (nullptr == donor)
    {
        return false;
    }
    // The donor is attached for this one question and detached again whatever the answer, so the
    // store is left without one.
    m_store->SetDonor(donor);
    const bool hasRoom = m_store->HasRoomForRow();
    m_store->SetDonor(nullptr);
    return hasRoom;
}

void ETSortedTemporaryTable::KeepRoomFromJoin()
{
    // An earlier reservation goes back first, so that at most one stands for this table.
    GiveKeptRoom();
    DSI::MemoryManager& manager = m_store->GetMemoryManager();
    const uint64_t room = (nullptr == GetSource()) ? 0 : GetSource()->GetRoomKeptFromJoin(manager);
    // With no room asked for, or none granted, the flag stays false and GiveKeptRoom will not
    // release what was never reserved.
    m_isRoomKept = (0 != room) && (0 != manager.ReserveRoom(this, room));
}

// The result tells whether a reservation was released; AppendRow tests for room again only in that
// case.
bool ETSortedTemporaryTable::GiveKeptRoom() noexcept
{
    if (!m_isRoomKept)
    {
        return false;
    }
    m_store->GetMemoryManager().ReleaseReservation(this);
    m_isRoomKept = false;
    return true;
}

void ETSortedTemporaryTable::SpillRun()
{
    ReleasePreviousBlock();
    PrepareMerger();
    // The rows must be in runs before the next line clears the store, or they would be lost.
    m_merger->WriteRuns(*m_store);
    m_store->Clear();
    // Row numbers start again in the emptied store.
    m_currentBlock = nullptr;
    m_position = 0;
    m_currentRow = 0;
    m_keyedPosition = -1;
}

// Brings the rows of all runs into the store so that any kind of move can work there. The position
// is lost; MaterializeAtPosition is the variant that keeps it. If the merge reports failure,
// m_isOrdered is cleared, so the next Sort does the work again instead of returning early.
void ETSortedTemporaryTable::Materialize()
{
    ReleasePreviousBlock();
    m_currentBlock = nullptr;
    m_isMerging = false;
    ForgetStepBack();
    m_isPositioned = false;
    if (!m_merger->MergeRunsInto(*m_store, GetSourceDonor()))
    {
        m_isOrdered = false;
        return;
    }
    m_store->ReleaseAppendAndReadBlocks();
    m_store->SetReadOnly(true);
}

void ETSortedTemporaryTable::MaterializeAtPosition()
{
    // Saved first because Materialize resets the position. The number still fits afterwards: the
    // merge and the filled store both count rows from 0 in key order.
    const bool wasPositioned = m_isPositioned;
    const uint64_t position = m_position;
    Materialize();
    if (wasPositioned && (position < m_store->GetRowCount()))
    {
        m_position = position;
        PositionOn(position);
        m_isPositioned = true;
    }
}

bool ETSortedTemporaryTable::CarriesLongNumbers(uint16_t column)
{
    // Keys, and every column where equal rows are dropped, are compared.
    return !m_isDroppingDuplicates && (MOVE_MODE_DISTINCT != m_moveMode) &&
           (m_sortKeyColumns.end() == std::find(m_sortKeyColumns.begin(), m_sortKeyColumns.end(), column)) &&
           TemporaryTable::CarriesLongNumbers(column);
}

// The merge is turned into stored rows without leaving the current row, so the write reaches the
// row the caller stands on.
bool ETSortedTemporaryTable::WriteData(uint16_t column, Support::SqlData* data, int64_t offset)
{
    if (m_isMerging)
    {
        MaterializeAtPosition(); // the merge's blocks are not the table's
    }
    return TemporaryTable::WriteData(column, data, offset);
}

void ETSortedTemporaryTable::Sort()
{
    ReleasePreviousBlock();
    m_currentBlock = nullptr;
    m_position = 0;
    m_isPositioned = false;
    m_isMerging = false;
    ForgetStepBack();
    m_merger->ReleaseReaders();
    // With runs present there is no early exit: the readers were released just above, so the merge
    // has to be started again.
    if (m_isSorted && m_isOrdered && !m_merger->HasRuns())
    {
        return; // already in order
    }
    m_isSorted = false;
    m_isOrdered = false;
    GiveKeptRoom();
    PrepareMerger();
    // A relaxed load is enough, as the flag only asks for a stop and no other data is read on the
    // strength of it.
    const bool isCanceled = (nullptr != m_cancelFlag) && m_cancelFlag->load(std::memory_order_relaxed);
    if (!m_merger->HasRuns())
    {
        if (isCanceled || (m_store->GetBlockCount() <= 1) || !m_store->GetMemoryManager().IsSwapAllowed())
        {
            m_merger->Run(m_store);
        }
        else if (!m_merger->SortInMemory(*m_store))
        {
            SpillRun(); // the rows are merged as runs, without a second copy in memory
        }
    }
    // Runs may date from earlier spills or from the one just above, hence the second test.
    if (m_merger->HasRuns() && !isCanceled)
    {
        // Rows appended since the last spill become a run too, so that the merge covers every row.
        if (0 != m_store->GetRowCount())
        {
            SpillRun();
        }
        // The merge takes the memory the store gives up.
        m_store->ReleaseAllBlocks();
        // If the merge does not start, the runs remain and m_isMerging is false; a move in full
        // mode then merges them into the store.
        m_isMerging = m_merger->StartMerge(m_store->GetMemoryManager(), GetSourceDonor());
    }
    // Set even after a cancel, so that the forward modes do not throw in Move. The flag is read
    // again on the next line because a cancel may arrive during the sort, and a false m_isOrdered
    // makes the next Sort start over.
    m_isSorted = true;
    m_isOrdered = !isCanceled && ((nullptr == m_cancelFlag) || !m_cancelFlag->load(std::memory_order_relaxed));
}

void ETSortedTemporaryTable::CloseCursor()
{
    GiveKeptRoom();
    ReleasePreviousBlock();
    // Drops the runs as well, so a reopened table does not count or merge rows of the previous
    // pass.
    m_merger->ClearRuns();
    m_isMerging = false;
    ForgetStepBack();
    m_isPositioned = false;
    m_isSorted = false;
    m_isOrdered = false;
    TemporaryTable::CloseCursor();
}

// Goes back exactly one row. At position 5 the current block becomes a copy of row 4 and
// m_position becomes 4, while m_mergeBlock remembers the merger's block, still on row 5. A set
// m_mergeBlock means the copy is already in use, so a second step back is refused.
bool ETSortedTemporaryTable::StepBackFromMerge()
{
    if ((nullptr != m_mergeBlock) || !m_isPositioned || (0 == m_position) || m_previousRow.empty())
    {
        return false;
    }
    if (!m_backBlock)
    {
        m_backBlock.reset(new DSI::RowBlock(0, m_store->GetLayout()));
    }
    m_backBlock->Reset(0);
    // Nothing has been changed yet if the copy fails, so Move can go on to merge into the store
    // from the same position.
    if (!m_backBlock->AppendRowCopy(0, m_previousRow.data(), m_previousRow.size()))
    {
        return false;
    }
    m_mergeBlock = m_currentBlock;
    m_currentBlock = m_backBlock.get();
    --m_position;
    m_currentRow = m_position;
    return true;
}

// To be called whenever the merger's blocks are given up: m_mergeBlock is dropped without being
// restored, since it may no longer point to a live block.
void ETSortedTemporaryTable::ForgetStepBack() noexcept
{
    m_mergeBlock = nullptr;
    m_previousRow.clear();
}

// The merger did not move during the step back, so restoring its block and adding 1 to the
// position is enough.
void ETSortedTemporaryTable::ReturnToMerge() noexcept
{
    if (nullptr != m_mergeBlock)
    {
        m_currentBlock = m_mergeBlock;
        m_mergeBlock = nullptr;
        ++m_position;
        m_currentRow = m_position;
    }
}

bool ETSortedTemporaryTable::MoveMerged()
{
    // The row after the copy is the one the merger already stands on; calling NextRow here would
    // skip it.
    if (nullptr != m_mergeBlock)
    {
        ReturnToMerge();
        return true;
    }
    // Sorted mode neither steps back nor compares with the row before, so it is spared the copy.
    // Before the first row there is no current block to copy from.
    if (m_isPositioned && (MOVE_MODE_SORTED != m_moveMode))
    {
        // The merge may reuse the previous row's block: its bytes are kept.
        const int64_t offset = m_currentBlock->GetCurrentRowOffset();
        const unsigned char* row = m_currentBlock->GetDataArea() + offset;
        m_previousRow.assign(row, row + m_currentBlock->GetRowLength(offset));
    }
    for (;;)
    {
        DSI::RowBlock* block = m_merger->NextRow();
        if (nullptr == block)
        {
            return false;
        }
        const bool isFirst = !m_isPositioned;
        m_position = isFirst ? 0 : m_position + 1;
        m_currentRow = m_position;
        m_currentBlock = block;
        m_isPositioned = true;
        // Distinct mode passes over rows whose key equals that of the row last handed out, and the
        // position counts them too. With keys 3, 3, 5 and the position on row 0, row 1 is skipped
        // and row 2 returned. The saved row needs no refresh in the loop, as the skipped rows
        // share its key.
        if (isFirst || (MOVE_MODE_DISTINCT != m_moveMode) ||
            !ETRowComparator::Equal(*m_keySet, m_previousRow.data(),
                                    block->GetDataArea() + block->GetCurrentRowOffset()))
        {
            return true;
        }
    }
}

bool ETSortedTemporaryTable::MoveFirstForward()
{
    ReleasePreviousBlock();
    m_position = 0;
    if (0 == m_store->GetRowCount())
    {
        // An empty store leaves the table unpositioned, so a further step comes through here again
        // and also returns false.
        m_currentBlock = nullptr;
        m_isPositioned = false;
        return false;
    }
    PositionOn(0);
    m_isPositioned = true;
    return true;
}

bool ETSortedTemporaryTable::MoveNextSorted()
{
    // Adding to the position instead of subtracting from the count avoids an unsigned wrap at a
    // count of 0. At the end the position stays on the last row.
    if (m_position + 1 >= m_store->GetRowCount())
    {
        return false;
    }
    // Within block A the first step makes A the previous block as well. The step into B leaves A
    // pinned, and the step after that releases A and puts B in its place, so the row before the
    // current one is always in a pinned block.
    if (m_previousBlock != m_currentBlock)
    {
        ReleasePreviousBlock();
        m_previousBlock = m_currentBlock;
    }
    ++m_position;
    // A block whose first row is 100 and which holds 50 rows ends at 149, so position 150 needs
    // the next block.
    if ((nullptr != m_currentBlock) &&
        (m_position >= static_cast<uint64_t>(m_currentBlock->GetFirstRowNumber()) + m_currentBlock->GetRowCount()))
    {
        // The next block is loaded while the previous one stays pinned.
        m_currentBlock = nullptr;
    }
    PositionOn(m_position);
    return true;
}

// Comparing each row with its direct neighbour is enough, because sorting puts equal keys side by
// side. When the rows run out inside a group, the result is false and the position is on the last
// row.
bool ETSortedTemporaryTable::MoveNextDistinct()
{
    for (;;)
    {
        // The row before the step stays pinned (as the current block, or as
        // the previous block) until the next step.
        const unsigned char* previousRow = m_currentBlock->GetDataArea() + m_currentBlock->GetCurrentRowOffset();
        if (!MoveNextSorted())
        {
            return false;
        }
        const unsigned char* row = m_currentBlock->GetDataArea() + m_currentBlock->GetCurrentRowOffset();
        if (!ETRowComparator::Equal(*m_keySet, previousRow, row))
        {
            return true;
        }
    }
}

// Full mode allows every direction and brings the runs into the store when a move cannot be served
// from the merge. The distinct and sorted modes only go forward and need Sort first.
bool ETSortedTemporaryTable::Move(int32_t direction, int64_t offset)
{
    if (MOVE_MODE_FULL == m_moveMode)
    {
        if (m_isMerging)
        {
            // Steps forward read the merge as it goes (so that rows read in
            // order are written once); another move needs the rows merged
            // into the store.
            const uint64_t next = m_isPositioned ? m_position + 1 : 0;
            if ((DIRECTION_NEXT == direction) || ((DIRECTION_RELATIVE == direction) && (1 == offset)) ||
                ((DIRECTION_ABSOLUTE == direction) && (offset >= 0) && (static_cast<uint64_t>(offset) == next)))
            {
                // An absolute move counts as a step forward if it names the next row: 5 when
                // standing on 4, or 0 before the first row.
                return MoveMerged();
            }
            // One step back (a run of equal keys ending) stands on a copy of
            // the previous row; the next step forward returns to the merge.
            if (((DIRECTION_PRIOR == direction) || ((DIRECTION_RELATIVE == direction) && (-1 == offset)) ||
                 ((DIRECTION_ABSOLUTE == direction) && m_isPositioned && (offset >= 0) &&
                  (static_cast<uint64_t>(offset) + 1 == m_position))) &&
                StepBackFromMerge())
            {
                // StepBackFromMerge comes last in the condition because it changes the position,
                // and so must run only when the move really is one step back. If it refuses, the
                // code below merges the rows into the store.
                return true;
            }
            if (m_isPositioned && (DIRECTION_ABSOLUTE == direction) && (offset >= 0) &&
                (static_cast<uint64_t>(offset) == m_position))
            {
                // Already on the requested row, so the merge can stay as it is.
                return true;
            }
            if (DIRECTION_FIRST == direction)
            {
                if (m_isPositioned)
                {
                    // The merge starts again.
                    m_currentBlock = nullptr;
                    m_isPositioned = false;
                    ForgetStepBack();
                    // The runs are read from their beginning again, which avoids filling the store
                    // just to return to the first row. If the merge does not start, control falls
                    // through to MaterializeAtPosition.
                    m_isMerging = m_merger->StartMerge(m_store->GetMemoryManager(), GetSourceDonor());
                }
                if (m_isMerging)
                {
                    return MoveMerged();
                }
            }
            MaterializeAtPosition();
        }
        // Reached with runs but no merge under way, for instance when rows were spilled while
        // appending and Sort was not called.
        if (m_merger->HasRuns())
        {
            // Every move needs every row in the store: rows held (unsorted)
            // join the runs, and the runs are merged into the store.
            if (0 != m_store->GetRowCount())
            {
                SpillRun();
            }
            Materialize();
        }
        return TemporaryTable::Move(direction, offset);
    }
    if ((MOVE_MODE_DISTINCT != m_moveMode) && (MOVE_MODE_SORTED != m_moveMode))
    {
        throw SELogicErrorException(
            {Support::orvel_wstring::FromAscii(SOURCE_UNIT), Support::orvel_wstring::FromAscii(std::to_string(__LINE__))});
    }
    // The forward modes read neighbouring rows as ordered, which holds only after Sort; an append
    // clears the flag.
    if (!m_isSorted)
    {
        throw SEInvalidOperationException("Move", SOURCE_UNIT, __LINE__);
    }
    if (DIRECTION_NEXT != direction)
    {
        throw SEInvalidArgumentException("Move", SOURCE_UNIT, __LINE__);
    }
    if (m_isMerging)
    {
        return MoveMerged();
    }
    if (!m_isPositioned)
    {
        return MoveFirstForward();
    }
    return (MOVE_MODE_SORTED == m_moveMode) ? MoveNextSorted() : MoveNextDistinct();
}

} // namespace SQLEngine
} // namespace Orvel
