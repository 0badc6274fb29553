/*
 * Sorts the rows of a block store by a key set. Blocks are first sorted in place, each by itself,
 * and then merged through a heap holding one cursor per input. When the whole store is in memory
 * the merge yields only an order to read the rows in; otherwise groups of blocks become sorted
 * runs in a swap file, which are merged back into the store. Both kinds of merge share the
 * cursors, the heap and the mark of the row handed out last, so one merge runs at a time. Runs
 * have to be written before a merge of runs starts, since writing sets up their layout, the file
 * and the write block.
 */
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"

#include <algorithm>
#include <cstring>

#include "DSI/DSIErrors.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockImage.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The most row bytes of a block that SortBlock copies through its scratch.
constexpr uint64_t ROW_MOVE_LIMIT = 1 << 20;
// Row bytes of a run block of packed rows, unless a longest row needs more:
// the fan-in of a merge is the memory it has over this. Run blocks are read
// back from the page cache mostly, where small reads cost little; four times
// the fan-in of 32 KiB blocks keeps sorts of a few hundred MiB within one
// merge at a few MiB of memory.
constexpr uint64_t RUN_BLOCK_ROW_BYTES = 8 << 10;
// Entries a reading order that grows starts with, at least.
constexpr uint64_t ORDER_START_ROWS = 4096;

} // namespace

// A fanInLimit of 0 means no limit, and a null cancelFlag means the sort cannot be canceled.
// Grouping starts out on only if the key set can be grouped; later it is only ever switched off,
// by OrderByGroups.
SortRunMerger::SortRunMerger(const ETKeySet& keySet, uint64_t fanInLimit, const std::atomic<bool>* cancelFlag,
                             bool isDroppingDuplicates)
    : m_keySet(keySet), m_fanInLimit(fanInLimit), m_cancelFlag(cancelFlag), m_hasRunLayout(false), m_fileEnd(0),
      m_bytesWritten(0), m_readerManager(nullptr), m_hasPopped(false), m_groups(keySet),
      m_isGroupingUseful(m_groups.CanGroup()), m_isDroppingDuplicates(isDroppingDuplicates),
      m_lastRow(nullptr)
{}

SortRunMerger::~SortRunMerger()
{
    // Reader blocks belong to the memory manager given to StartMerge, so that manager has to be
    // alive still if a merge was left open.
    ReleaseReaders();
}

bool SortRunMerger::IsCanceled() const
{
    // Relaxed order is enough: the flag is only polled, and no other data is read on the strength
    // of it.
    return (nullptr != m_cancelFlag) && m_cancelFlag->load(std::memory_order_relaxed);
}

// Sorts one block with its duplicates kept next to each other, whatever the merger does with
// duplicates elsewhere.
void SortRunMerger::SortBlock(DSI::RowBlock* block)
{
    SortRows(block, false);
}

// Fills m_entries by hashing rows of equal keys into groups and sorting one leader per group,
// which saves comparisons when keys repeat. With isLeadersFirst the sorted leaders come first and
// the other rows follow behind them, group by group in hash order; without it each leader is
// followed by its group. Returns false, with m_entries untouched, if the caller has to sort row by
// row.
bool SortRunMerger::OrderByGroups(const unsigned char* data, uint64_t rowCount, bool isLeadersFirst)
{
    // Group numbers rows in 32 bits and NO_ROW ends a chain, so a block with that many rows or
    // more is left to the plain sort.
    if (!m_isGroupingUseful || (rowCount < 2) || (rowCount >= ETEqualKeyGroups::NO_ROW))
    {
        return false;
    }
    // The data area starts with one int64_t offset per row, so the same pointer serves as the base
    // of the rows and as the offset array.
    m_groups.Group(data, reinterpret_cast<const int64_t*>(data), static_cast<uint32_t>(rowCount));
    const uint32_t groupCount = m_groups.GetGroupCount();
    // Mostly distinct keys: hashing costs more than it saves.
    if (2 * static_cast<uint64_t>(groupCount) > rowCount)
    {
        // This only affects later blocks and the shortcut in Step; the groups just found are still
        // used. Of 1000 rows, 501 groups switch grouping off, 500 leave it on.
        m_isGroupingUseful = false;
    }
    m_entries.resize(groupCount);
    m_groupOrder.resize(groupCount);
    for (uint32_t group = 0; group < groupCount; ++group)
    {
        int64_t offset = 0;
        std::memcpy(&offset, data + m_groups.GetLeader(group) * sizeof(offset), sizeof(offset));
        m_entries[group] = SortEntry{ETRowComparator::MakePrefix(m_keySet, data + offset), offset};
        m_groupOrder[group] = group;
    }
    const ETKeySet& keySet = m_keySet;
    const std::vector<SortEntry>& leaders = m_entries;
    // Group numbers are sorted rather than the entries, because a group's number is also what
    // leads to its leader and the chain behind it.
    std::sort(m_groupOrder.begin(), m_groupOrder.end(),
              [&keySet, &leaders, data](uint32_t left, uint32_t right) {
                  return ETRowComparator::Compare(keySet, leaders[left].m_prefix,
                                                  data + leaders[left].m_offset, leaders[right].m_prefix,
                                                  data + leaders[right].m_offset);
              });
    m_groupedEntries.clear();
    m_groupedEntries.reserve(rowCount);
    const auto appendRow = [this, data](uint32_t row) {
        int64_t offset = 0;
        std::memcpy(&offset, data + row * sizeof(offset), sizeof(offset));
        // The prefix stays zero as SortRows reads only the offsets from here on.
        m_groupedEntries.push_back(SortEntry{ETRowComparator::Prefix{0, 0}, offset});
    };
    for (uint32_t group : m_groupOrder)
    {
        appendRow(m_groups.GetLeader(group));
        for (uint32_t row = m_groups.GetNext(m_groups.GetLeader(group));
             !isLeadersFirst && (ETEqualKeyGroups::NO_ROW != row); row = m_groups.GetNext(row))
        {
            appendRow(row);
        }
    }
    // Second pass for isLeadersFirst: the leaders are all in by now, and the remaining rows go
    // behind them so that none is lost from the block.
    for (uint32_t group = 0; isLeadersFirst && (group < groupCount); ++group)
    {
        for (uint32_t row = m_groups.GetNext(m_groups.GetLeader(group)); ETEqualKeyGroups::NO_ROW != row;
             row = m_groups.GetNext(row))
        {
            appendRow(row);
        }
    }
    m_entries.swap(m_groupedEntries);
    return true;
}

// Sorts a block in place and returns how many rows at its front are in order: all of them, or with
// isLeadersFirst and grouping only the group leaders. The rows past that count are duplicates of
// leaders and stay in the block.
uint64_t SortRunMerger::SortRows(DSI::RowBlock* block, bool isLeadersFirst)
{
    unsigned char* data = block->GetDataArea();
    const uint64_t rowCount = static_cast<uint64_t>(block->GetRowCount());
    uint64_t ordered = rowCount;
    if (OrderByGroups(data, rowCount, isLeadersFirst))
    {
        ordered = isLeadersFirst ? m_groups.GetGroupCount() : rowCount;
    }
    else
    {
        m_entries.resize(rowCount);
        for (uint64_t i = 0; i < rowCount; ++i)
        {
            int64_t offset = 0;
            std::memcpy(&offset, data + i * sizeof(offset), sizeof(offset));
            m_entries[i] = SortEntry{ETRowComparator::MakePrefix(m_keySet, data + offset), offset};
        }
        const ETKeySet& keySet = m_keySet;
        std::sort(m_entries.begin(), m_entries.end(),
                  [&keySet, data](const SortEntry& left, const SortEntry& right) {
                      return ETRowComparator::Compare(keySet, left.m_prefix, data + left.m_offset,
                                                      right.m_prefix, data + right.m_offset);
                  });
    }
    // The rows move into their order too, so that a merge reads each block
    // front to back rather than all over it. In blocks larger than the
    // scratch may grow, only the offsets move.
    const DSI::RowBlockLayout& layout = block->GetLayout();
    const uint64_t rowBytes = block->GetUsedSize() - layout.m_rowsStart;
    const bool isMovingRows = (rowBytes <= ROW_MOVE_LIMIT);
    if (isMovingRows)
    {
        // The scratch is needed because a row copied straight to its new place could overwrite one
        // that has not moved yet.
        m_rowScratch.resize(rowBytes);
        uint64_t end = 0;
        for (SortEntry& entry : m_entries)
        {
            const uint64_t length = block->GetRowLength(entry.m_offset);
            std::memcpy(m_rowScratch.data() + end, data + entry.m_offset, length);
            // The new offset is where the row will lie once the scratch is copied back. With rows
            // starting at 800 and lengths of 40 and 24, the offsets become 800 and 840, and end is
            // 64.
            entry.m_offset = static_cast<int64_t>(layout.m_rowsStart + end);
            end += length;
        }
        if (0 != end)
        {
            std::memcpy(data + layout.m_rowsStart, m_rowScratch.data(), end);
        }
    }
    // Written last, since GetRowLength above is asked about rows at their old offsets while the
    // block is still unchanged.
    for (uint64_t i = 0; i < rowCount; ++i)
    {
        std::memcpy(data + i * sizeof(int64_t), &m_entries[i].m_offset, sizeof(int64_t));
    }
    return ordered;
}

void SortRunMerger::OpenBlock(DSI::RowBlock* block)
{
    // When duplicates are dropped, the cursor's count ends at the leaders, so the merge never
    // visits the duplicates that grouping found. Those that grouping did not find are left for
    // Step to drop.
    const uint64_t ordered = SortRows(block, m_isDroppingDuplicates);
    // NO_RUN marks a cursor over a store block, which has no further block to load once its count
    // is reached.
    m_cursors.push_back(MergeCursor{block, 0, ordered, NO_RUN, 0, nullptr, {0, 0}});
    if (0 != ordered)
    {
        Position(m_cursors.back());
    }
}

// Fixes the layout of run blocks at the first call. Later calls change nothing, because the write
// block, the readers and every run already in the file depend on the same layout.
void SortRunMerger::PrepareRunLayout(const DSI::RowBlockLayout& layout)
{
    if (m_hasRunLayout)
    {
        return;
    }
    // Rows keep their layout (cells and sizes); only packed blocks, sized
    // for rows that grow in place, are cut down for rows copied whole.
    m_runLayout = layout;
    if (layout.m_isPacked)
    {
        const uint64_t storeRowBytes = layout.m_blockSize - layout.m_rowsStart;
        // A block must hold at least one longest row, even if that takes more than
        // RUN_BLOCK_ROW_BYTES.
        const uint64_t rowBytes = std::max(layout.m_maxRowSize, std::min(RUN_BLOCK_ROW_BYTES, storeRowBytes));
        // Each row costs its fixed size plus an offset. With 8192 row bytes and a row size of 24
        // that is 8192 / 32 = 256 rows; the rows then start at 2048 and the block is 10240 bytes.
        m_runLayout.m_rowsPerBlock = std::max<uint64_t>(rowBytes / (layout.m_rowSize + sizeof(int64_t)), 1);
        m_runLayout.m_rowsStart = m_runLayout.m_rowsPerBlock * sizeof(int64_t);
        m_runLayout.m_blockSize = m_runLayout.m_rowsStart + rowBytes;
    }
    m_hasRunLayout = true;
}

// Counts the rows as written, so rows dropped or combined on the way into a run are not in the
// sum.
uint64_t SortRunMerger::GetRunRowCount() const noexcept
{
    uint64_t rows = 0;
    for (const SortRun& run : m_runs)
    {
        rows += run.m_rowCount;
    }
    return rows;
}

// Points the cursor at row m_index of its block and refreshes the key prefix. The block has to be
// loaded and m_index below m_count.
void SortRunMerger::Position(MergeCursor& cursor)
{
    const unsigned char* data = cursor.m_block->GetDataArea();
    int64_t offset = 0;
    std::memcpy(&offset, data + cursor.m_index * sizeof(offset), sizeof(offset));
    // A run block comes back from the file: its offsets are checked.
    if ((NO_RUN != cursor.m_run) &&
        ((offset < static_cast<int64_t>(m_runLayout.m_rowsStart)) ||
         (static_cast<uint64_t>(offset) + m_runLayout.m_rowSize > cursor.m_block->GetUsedSize())))
    {
        DSI::RaiseSwapReadError();
    }
    cursor.m_row = data + offset;
    cursor.m_prefix = ETRowComparator::MakePrefix(m_keySet, cursor.m_row);
}

// Reads the cursor's next block into the cursor's own buffer and stands on its first row. Pointers
// to rows of the previous block are overwritten by this. The cursor must have a block left.
void SortRunMerger::LoadRunBlock(MergeCursor& cursor)
{
    const RunBlock& runBlock = m_runs[cursor.m_run].m_blocks[cursor.m_nextBlock];
    ++cursor.m_nextBlock;
    // Every read seeks first, because the cursors take turns on one file and writing a merged run
    // moves the position too.
    if ((static_cast<int64_t>(runBlock.m_position) !=
         m_runFile->Seek(static_cast<int64_t>(runBlock.m_position), Support::SEEK_ORIGIN_START)))
    {
        DSI::RaiseSwapSeekError();
    }
    // Checked before reading, as the image has to fit a reader block of the run layout.
    if (runBlock.m_size > m_runLayout.m_blockSize)
    {
        DSI::RaiseSwapReadError();
    }
    // m_runBytes is shared with FlushRunBlock. Neither needs its content after returning, so reads
    // and writes can alternate in a merge.
    m_runBytes.resize(runBlock.m_size);
    if (runBlock.m_size != m_runFile->Read(m_runBytes.data(), static_cast<uint32_t>(runBlock.m_size)))
    {
        DSI::RaiseSwapReadError();
    }
    const uint64_t end = RowBlockImage::Load(m_runBytes.data(), m_runBytes.size(), runBlock.m_rowCount,
                                             m_runLayout, cursor.m_block->GetDataArea());
    cursor.m_block->Reset(0);
    cursor.m_block->SetRows(runBlock.m_rowCount, 0, end);
    cursor.m_index = 0;
    cursor.m_count = runBlock.m_rowCount;
    Position(cursor);
}

// Moves to the next row, loading the next run block when the current one is used up. Returns false
// at the end of the input, and the cursor then has no current row.
bool SortRunMerger::Advance(MergeCursor& cursor)
{
    if (++cursor.m_index < cursor.m_count)
    {
        Position(cursor);
        return true;
    }
    if ((NO_RUN != cursor.m_run) && (cursor.m_nextBlock < m_runs[cursor.m_run].m_blocks.size()))
    {
        LoadRunBlock(cursor);
        return true;
    }
    return false;
}

void RunMergeHeap::Start(ItemOrder order, const void* owner)
{
    m_order = order;
    m_owner = owner;
    // Builds the heap from the last entry that has a child up to the top. With 7 entries it places
    // indexes 2, 1 and 0; the leaves need no work.
    for (size_t i = m_entries.size() / 2; i-- > 0;)
    {
        Place(i, m_entries[i]);
    }
}

// The front input stays the same and only its row has changed. Its cursor must already stand on
// the new row, since ties on the prefix are settled by reading the rows through the cursors.
void RunMergeHeap::ReplaceFront(const Prefix& prefix)
{
    Place(0, Entry{prefix, m_entries.front().m_input});
}

void RunMergeHeap::DropFront()
{
    // The last entry fills the place of the front one; if it was the front itself, the heap is
    // simply empty. The heap must not be empty beforehand.
    const Entry last = m_entries.back();
    m_entries.pop_back();
    if (!m_entries.empty())
    {
        Place(0, last);
    }
}

// Puts entry into the subtree at hole, whose children are heaps already. The hole first sinks to a
// leaf, the smaller child moving up each time, and then entry climbs from there. That takes one
// comparison per level going down instead of two, and the climb is short when entry belongs near
// the bottom. entry is a copy because its old slot gets overwritten.
void RunMergeHeap::Place(size_t hole, Entry entry)
{
    const size_t top = hole;
    const size_t count = m_entries.size();
    for (size_t child = 2 * hole + 1; child < count; child = 2 * hole + 1)
    {
        if ((child + 1 < count) && SortsBefore(m_entries[child + 1], m_entries[child]))
        {
            ++child;
        }
        m_entries[hole] = m_entries[child];
        hole = child;
    }
    // The climb stops at the starting place: while Start builds the heap, entries above top are
    // not in order yet.
    while (hole > top)
    {
        const size_t parent = (hole - 1) / 2;
        if (!SortsBefore(entry, m_entries[parent]))
        {
            break;
        }
        m_entries[hole] = m_entries[parent];
        hole = parent;
    }
    m_entries[hole] = entry;
}

// Begins a merge over m_cursors. Heap items are indexes into that vector, so it must not change
// until the merge is over.
void SortRunMerger::StartHeap()
{
    m_heap.Clear();
    m_hasPopped = false;
    m_lastRow = nullptr;
    for (uint32_t i = 0; i < m_cursors.size(); ++i)
    {
        // An input without rows has no prefix to compare and stays out of the heap.
        if (0 != m_cursors[i].m_count)
        {
            m_heap.Add(i, m_cursors[i].m_prefix);
        }
    }
    // Rows of equal exact prefixes are equal.
    const RunMergeHeap::ItemOrder order =
        m_keySet.IsPrefixExact() ? nullptr : +[](const void* owner, uint32_t left, uint32_t right) {
            const SortRunMerger& merger = *static_cast<const SortRunMerger*>(owner);
            return ETRowComparator::Compare(merger.m_keySet, merger.m_cursors[left].m_row,
                                            merger.m_cursors[right].m_row);
        };
    m_heap.Start(order, this);
}

// Returns the cursor standing on the next row in order, or null when all inputs are used up. The
// row is valid until the next call, which is when its cursor moves on. When duplicates are
// dropped, the loop repeats until a row differs from the last one returned.
SortRunMerger::MergeCursor* SortRunMerger::Step()
{
    const ETKeySet& keySet = m_keySet;
    for (;;)
    {
        CheckOperationCanceled(IsCanceled());
        if (m_hasPopped)
        {
            // The row handed out last is left only now, so that it stayed valid.
            m_hasPopped = false;
            // The heap has not changed since the last row was handed out, so that row's cursor is
            // still at the front.
            MergeCursor& cursor = m_cursors[m_heap.GetFront()];
            const unsigned char* previous = cursor.m_row;
            // The previous row stays where it is while the next one is in the
            // same block (a run block loaded next takes the same buffer).
            const bool isSameBlock = (cursor.m_index + 1 < cursor.m_count);
            // isSameBlock has to be worked out before this call, which changes m_index. At index 6
            // of 8 the next row is in the same block; at index 7 a load may overwrite the row that
            // previous points to.
            if (Advance(cursor))
            {
                // A row equal to the one just taken sorts before every other
                // input's: it follows without a trip through the heap (or,
                // dropping duplicates, goes).
                if (m_isGroupingUseful && isSameBlock &&
                    ETRowComparator::Equal(keySet, previous, cursor.m_row))
                {
                    m_hasPopped = true;
                    if (m_isDroppingDuplicates)
                    {
                        continue;
                    }
                    return &cursor;
                }
                // Restores the heap for the new row, which may now sort behind other inputs.
                m_heap.ReplaceFront(cursor.m_prefix);
            }
            else
            {
                m_heap.DropFront();
            }
        }
        if (m_heap.IsEmpty())
        {
            return nullptr;
        }
        m_hasPopped = true;
        MergeCursor& cursor = m_cursors[m_heap.GetFront()];
        if (!m_isDroppingDuplicates)
        {
            return &cursor;
        }
        if ((nullptr != m_lastRow) && ETRowComparator::Equal(keySet, m_lastRow, cursor.m_row))
        {
            // m_hasPopped is set, so the next pass moves this cursor past the duplicate. This
            // catches equal rows from different inputs and those on either side of a block
            // boundary.
            continue;
        }
        if (NO_RUN == cursor.m_run)
        {
            m_lastRow = cursor.m_row; // a store block stays pinned through the merge
        }
        else
        {
            // A run row is copied, since loading that run's next block would overwrite it before
            // the comparison with the following row.
            const int64_t offset = cursor.m_row - cursor.m_block->GetDataArea();
            m_lastRowCopy.assign(cursor.m_row, cursor.m_row + cursor.m_block->GetRowLength(offset));
            m_lastRow = m_lastRowCopy.data();
        }
        return &cursor;
    }
}

// Writes the collected rows at the end of the file and notes them as one block of run. Without
// rows it does nothing, so a run never gets an empty block and callers may flush unconditionally.
void SortRunMerger::FlushRunBlock(SortRun& run)
{
    DSI::RowBlock* block = m_writeBlock.get();
    const uint64_t rows = block->GetRowCount();
    if (0 == rows)
    {
        return;
    }
    // Rows lie one after another: the block's image is written.
    m_runBytes.clear();
    RowBlockImage::Append(*block, m_runBytes);
    const uint64_t used = m_runBytes.size();
    const unsigned char* rowsData = m_runBytes.data();
    if ((used > UINT32_MAX) || (m_fileEnd > static_cast<uint64_t>(INT64_MAX)))
    {
        DSI::RaiseSwapWriteError();
    }
    if (static_cast<int64_t>(m_fileEnd) != m_runFile->Seek(static_cast<int64_t>(m_fileEnd), Support::SEEK_ORIGIN_START))
    {
        DSI::RaiseSwapSeekError();
    }
    if (used != m_runFile->Write(rowsData, static_cast<uint32_t>(used)))
    {
        DSI::RaiseSwapWriteError();
    }
    // The books change only after the whole write succeeded. After a failure m_fileEnd still
    // points to the old end, and the next write goes over the partial bytes.
    run.m_blocks.push_back(RunBlock{m_fileEnd, used, rows});
    run.m_rowCount += rows;
    m_fileEnd += used;
    // Neither ClearRuns nor the rollback in WriteRuns takes this back: it is the total written,
    // not the size of the file.
    m_bytesWritten += used;
    block->Reset(0);
}

// Adds a copy of row to the write block and flushes the block when it is full.
void SortRunMerger::AppendToRun(SortRun& run, const unsigned char* row, uint64_t length)
{
    DSI::RowBlock* block = m_writeBlock.get();
    if (!block->AppendRowCopy(block->GetRowCount(), row, length))
    {
        FlushRunBlock(run);
        // The block is empty now, so a second refusal cannot be for want of room taken by other
        // rows.
        if (!block->AppendRowCopy(0, row, length))
        {
            DSI::RaiseSwapInvalidRowNumber(); // a row longer than the layout allows
        }
    }
}

// Combines the state cell of row into the pending row, whose keys the caller has found equal.
// Returns false, changing nothing, if either cell holds no value or their lengths differ; the
// caller then keeps both rows, so no state is lost.
bool SortRunMerger::CombineIntoPending(const unsigned char* row)
{
    const uint64_t offset = m_runLayout.m_columnSlots[m_stateColumn].m_offset;
    const unsigned char* cell = row + offset;
    unsigned char* pendingCell = m_pendingRow.data() + offset;
    if ((DSI::CELL_VALUE != cell[0]) || (DSI::CELL_VALUE != pendingCell[0]) ||
        (DSI::GetVariableCellLength(cell) != DSI::GetVariableCellLength(pendingCell)))
    {
        return false;
    }
    // The pending row is a copy: its cell's data lies as far from the cell.
    unsigned char* into = pendingCell + (DSI::GetVariableCellData(pendingCell) - pendingCell);
    // The pending cell is updated in place and its length stays as it was, hence the check for
    // equal lengths.
    m_combiner->Combine(into, DSI::GetVariableCellData(cell));
    return true;
}

// Drains the merge into run. With a combiner, a row is held back until one arrives that cannot be
// combined with it: for three rows of key A and then one of B, the first A takes in the other two
// and is written when B comes.
void SortRunMerger::WriteMergedRows(SortRun& run)
{
    m_pendingRow.clear();
    while (MergeCursor* cursor = Step())
    {
        const uint64_t length = cursor->m_block->GetRowLength(cursor->m_row - cursor->m_block->GetDataArea());
        if (nullptr == m_combiner)
        {
            AppendToRun(run, cursor->m_row, length);
            continue;
        }
        if (!m_pendingRow.empty() && ETRowComparator::Equal(m_keySet, m_pendingRow.data(), cursor->m_row) &&
            CombineIntoPending(cursor->m_row))
        {
            continue;
        }
        if (!m_pendingRow.empty())
        {
            AppendToRun(run, m_pendingRow.data(), m_pendingRow.size());
        }
        // Copied, because the next Step may load over the row and because combining changes it.
        m_pendingRow.assign(cursor->m_row, cursor->m_row + length);
    }
    if (!m_pendingRow.empty())
    {
        AppendToRun(run, m_pendingRow.data(), m_pendingRow.size());
        m_pendingRow.clear();
    }
    FlushRunBlock(run);
}

// Sorts the store without moving rows between blocks: the blocks are sorted and merged into an
// array of row references that the store then reads by. Returns false if the store is not all in
// memory, is too large for the packed references, or gets no buffer. Its rows are all still there
// then, perhaps sorted within blocks, and Run goes on with runs.
bool SortRunMerger::SortInMemory(RowBlockStore& store)
{
    const uint64_t blocks = store.GetBlockCount();
    // A reference packs the block's tag and the row's offset into 32 bits each, so the block count
    // and the block size are both limited.
    if (!store.IsResident() || (blocks > UINT32_MAX) || (store.GetLayout().m_blockSize > UINT32_MAX))
    {
        return false;
    }
    DSI::MemoryManager& manager = store.GetMemoryManager();
    DSI::MemoryBuffer* order = nullptr;
    uint64_t capacity = store.GetRowCount();
    // Dropping duplicates, the order starts smaller and grows as the merge
    // fills it (up to the rows the sorted blocks leave); otherwise it holds
    // every row, and is had before the blocks are sorted.
    if (!m_isDroppingDuplicates)
    {
        order = manager.AllocateBuffer(capacity * sizeof(uint64_t));
        if (nullptr == order)
        {
            return false;
        }
    }
    store.SetReadOnly(false); // blocks are sorted in place
    const auto releaseBlocks = [this, &store]() {
        for (DSI::RowBlock* block : m_groupBlocks)
        {
            store.ReleaseReadBlock(block);
        }
        m_groupBlocks.clear();
        m_cursors.clear();
    };
    uint64_t count = 0;
    try
    {
        m_groupBlocks.clear();
        m_cursors.clear();
        uint64_t ordered = 0;
        for (uint64_t index = 0; index < blocks; ++index)
        {
            DSI::RowBlock* block = nullptr;
            store.GetRow(block, store.GetBlockFirstRow(index));
            // Noted before OpenBlock, so that releaseBlocks also covers a block whose sorting
            // throws.
            m_groupBlocks.push_back(block);
            OpenBlock(block);
            ordered += m_cursors.back().m_count;
        }
        if (nullptr == order)
        {
            // Starts at an eighth of the rows, but not below 4096 nor above what there is: 100000
            // rows give 12500 entries, 20000 give 4096 and 1000 give 1000.
            capacity = std::min(ordered, std::max<uint64_t>(ordered / 8, ORDER_START_ROWS));
            order = (0 != capacity) ? manager.AllocateBuffer(capacity * sizeof(uint64_t)) : nullptr;
        }
        StartHeap();
        MergeCursor* cursor = nullptr;
        while ((nullptr != order) && (nullptr != (cursor = Step())))
        {
            if (count == capacity)
            {
                // The merge returns at most ordered rows, so a full buffer here is smaller than
                // ordered and the new one is truly larger.
                const uint64_t larger = std::min(ordered, 2 * capacity);
                DSI::MemoryBuffer* grown = manager.AllocateBuffer(larger * sizeof(uint64_t));
                if (nullptr != grown)
                {
                    std::memcpy(grown->m_bytes.data(), order->m_bytes.data(), count * sizeof(uint64_t));
                    capacity = larger;
                }
                // The old buffer goes back whether or not the larger one was had; a refusal leaves
                // order null, which ends the merge and returns false.
                manager.ReleaseBuffer(order);
                order = grown;
                if (nullptr == order)
                {
                    break;
                }
            }
            // Tag 3 and offset 4096 make (3 << 32) | 4096 = 12884905984.
            const uint64_t entry = (cursor->m_block->GetSwapTag() << 32) |
                                   static_cast<uint64_t>(cursor->m_row - cursor->m_block->GetDataArea());
            std::memcpy(order->m_bytes.data() + count * sizeof(entry), &entry, sizeof(entry));
            ++count;
        }
    }
    catch (...)
    {
        releaseBlocks();
        manager.ReleaseBuffer(order);
        throw;
    }
    releaseBlocks();
    if (nullptr == order)
    {
        return false; // the manager refused the order's buffer
    }
    // The buffer is left to the store here; it is not released on this path.
    store.SetReadOrder(order, count);
    return true;
}

// Sorts and merges the store blocks from first up to, but not including, end into one new run. All
// of them are held at once; if something throws, WriteRuns releases them.
void SortRunMerger::WriteGroup(RowBlockStore& store, uint64_t first, uint64_t end)
{
    m_cursors.clear();
    for (uint64_t index = first; index < end; ++index)
    {
        DSI::RowBlock* block = nullptr;
        store.GetRow(block, store.GetBlockFirstRow(index));
        m_groupBlocks.push_back(block);
        OpenBlock(block);
    }
    StartHeap();
    m_runs.push_back(SortRun{{}, 0});
    // The reference into m_runs stays good because no run is added while this one is written.
    WriteMergedRows(m_runs.back());
    for (DSI::RowBlock* block : m_groupBlocks)
    {
        store.ReleaseReadBlock(block);
    }
    m_groupBlocks.clear();
    m_cursors.clear();
}

// Writes the store's rows as sorted runs behind any runs already there. The store keeps its rows,
// so the caller clears it. If it throws, the earlier runs are as they were before the call.
void SortRunMerger::WriteRuns(RowBlockStore& store)
{
    PrepareRunLayout(store.GetLayout());
    if (nullptr == m_writeBlock)
    {
        m_writeBlock.reset(new DSI::RowBlock(0, m_runLayout));
    }
    if (nullptr == m_runFile)
    {
        m_runFile.reset(SwapFile::MakeInSwapDirectory());
    }
    // A merge still open would share its cursors and heap with the groups sorted below.
    ReleaseReaders();
    store.ReleaseAppendAndReadBlocks();
    store.SetReadOnly(false); // blocks are sorted in place
    const size_t runCount = m_runs.size();
    const uint64_t fileEnd = m_fileEnd;
    try
    {
        // A store all in memory makes one run; otherwise a group is what the
        // store holds at once, less a block to load the next one into.
        const uint64_t blocks = store.GetBlockCount();
        const uint64_t held = store.GetHeldBlockCount();
        // With 5 blocks held, groups are of 4, so 12 blocks make 3 runs. Fewer than 2 held still
        // gives groups of 1, which keeps the loop moving.
        const uint64_t group = store.IsResident() ? blocks : std::max<uint64_t>(held, 2) - 1;
        for (uint64_t first = 0; first < blocks; first += group)
        {
            WriteGroup(store, first, std::min(blocks, first + group));
        }
    }
    catch (...)
    {
        for (DSI::RowBlock* block : m_groupBlocks)
        {
            store.ReleaseReadBlock(block);
        }
        m_groupBlocks.clear();
        m_cursors.clear();
        m_heap.Clear();
        // Drops the runs begun by this call. Resetting the file end as well lets the next write
        // reuse their space.
        m_runs.resize(runCount);
        m_fileEnd = fileEnd;
        m_writeBlock->Reset(0);
        throw;
    }
}

// Gives each of count consecutive runs a reader and loads its first block. There must be at least
// count readers.
void SortRunMerger::OpenRuns(uint64_t first, uint64_t count)
{
    m_cursors.clear();
    for (uint64_t i = 0; i < count; ++i)
    {
        m_cursors.push_back(MergeCursor{m_readers[i], 0, 0, first + i, 0, nullptr, {0, 0}});
        // An empty run keeps a count of 0, and StartHeap passes over it.
        if (!m_runs[first + i].m_blocks.empty())
        {
            LoadRunBlock(m_cursors.back());
        }
    }
    StartHeap();
}

// Replaces the count shortest runs by their merge. With sizes of 50, 10, 30 and 20 and a count of
// 2, the runs are reordered to 10, 20, 50, 30 and the first two become one.
void SortRunMerger::MergeShortestRuns(uint64_t count)
{
    // The chosen runs move to the front, the others keep their order.
    std::vector<uint64_t> bytes;
    bytes.reserve(m_runs.size());
    for (const SortRun& run : m_runs)
    {
        uint64_t size = 0;
        for (const RunBlock& block : run.m_blocks)
        {
            size += block.m_size;
        }
        bytes.push_back(size);
    }
    std::vector<uint64_t> order(m_runs.size());
    for (uint64_t i = 0; i < order.size(); ++i)
    {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&bytes](uint64_t a, uint64_t b) { return bytes[a] < bytes[b]; });
    std::vector<bool> isChosen(m_runs.size(), false);
    for (uint64_t i = 0; i < count; ++i)
    {
        isChosen[order[i]] = true;
    }
    std::vector<SortRun> runs;
    runs.reserve(m_runs.size());
    for (const bool chosen : {true, false})
    {
        for (uint64_t i = 0; i < m_runs.size(); ++i)
        {
            if (chosen == isChosen[i])
            {
                runs.push_back(std::move(m_runs[i]));
            }
        }
    }
    m_runs.swap(runs);
    // OpenRuns takes neighbouring runs only, which is why the chosen ones were moved to the front.
    OpenRuns(0, count);
    // The result is kept out of m_runs until it is complete. The cursors index m_runs during the
    // merge, and after a failure the source runs are all still listed for RestoreRows.
    SortRun merged{{}, 0};
    WriteMergedRows(merged);
    m_runs.erase(m_runs.begin() + 1, m_runs.begin() + static_cast<std::ptrdiff_t>(count));
    m_runs.front() = std::move(merged);
}

// Opens a merge of all runs, after which NextRow or MergeInto takes the rows. The number of reader
// blocks that can be had sets the fan-in, and a donor store may give up blocks for them. Returns
// false if canceled between passes, with every row still in the runs. WriteRuns must have come
// before.
bool SortRunMerger::StartMerge(DSI::MemoryManager& memoryManager, RowBlockStore* donor)
{
    ReleaseReaders();
    m_readerManager = &memoryManager;
    const uint64_t runs = m_runs.size();
    // A limit of 1 is raised to 2, because merging one run at a time would never reduce their
    // number.
    uint64_t wanted = (0 != m_fanInLimit) ? std::min(runs, std::max<uint64_t>(m_fanInLimit, 2)) : runs;
    m_readers.reserve(wanted);
    while (m_readers.size() < wanted)
    {
        // A merge cannot go on with fewer than two readers.
        DSI::RowBlock* block = memoryManager.AllocateBlock(0, m_runLayout, m_readers.size() < 2);
        if ((nullptr == block) && (nullptr != donor) &&
            donor->GiveUpBlocksFor(m_runLayout.m_blockSize + DSI::MemoryManager::BLOCK_OVERHEAD))
        {
            block = memoryManager.AllocateBlock(0, m_runLayout, m_readers.size() < 2);
        }
        if (nullptr == block)
        {
            break;
        }
        m_readers.push_back(block);
    }
    // Two run blocks are the least a merge goes on with, limit or not.
    while (m_readers.size() < std::min<uint64_t>(runs, 2))
    {
        DSI::RowBlock* block = memoryManager.AllocateBlockPastLimit(0, m_runLayout);
        if (nullptr == block)
        {
            ReleaseReaders();
            DSI::RaiseTemporaryMemoryExhausted();
        }
        m_readers.push_back(block);
    }
    const uint64_t fanIn = m_readers.size();
    try
    {
        // Runs beyond the fan-in are merged, the shortest first, until the
        // fan-in covers them all: the first merge takes just enough runs
        // that every later one takes fanIn. Runs a little past the fan-in
        // then write a few of them again, not every row.
        while (m_runs.size() > fanIn)
        {
            if (IsCanceled())
            {
                return false;
            }
            // Each merge of n runs removes n - 1. With a fan-in of 4, 9 runs give 8 % 3 = 2, so 3
            // are merged first, leaving 7; the next merge of 4 leaves 4, which the last one
            // covers.
            const uint64_t extra = (m_runs.size() - 1) % (fanIn - 1);
            MergeShortestRuns((0 == extra) ? fanIn : extra + 1);
        }
        OpenRuns(0, m_runs.size());
    }
    catch (...)
    {
        // Rows of an unfinished run may be left in the write block and must not end up in the next
        // one.
        m_writeBlock->Reset(0);
        m_cursors.clear();
        m_heap.Clear();
        throw;
    }
    return true;
}

// Returns the block with its current row set to the next row in order, or null at the end. Block
// and row are good until the next call.
DSI::RowBlock* SortRunMerger::NextRow()
{
    MergeCursor* cursor = Step();
    if (nullptr == cursor)
    {
        return nullptr;
    }
    cursor->m_block->SetCurrentRowOffset(cursor->m_row - cursor->m_block->GetDataArea());
    return cursor->m_block;
}

// Empties destination and fills it with the merged runs. The runs are cleared only after full
// success: on cancellation between passes or on an exception they stay, and destination is left
// without rows.
bool SortRunMerger::MergeRunsInto(RowBlockStore& destination, RowBlockStore* donor)
{
    destination.Clear();
    // Memory the destination no longer needs is given up before readers are allocated, since it
    // can come from the same manager and widen the fan-in.
    destination.TrimFreeBlocks();
    destination.PrepareBlocks();
    if (!StartMerge(destination.GetMemoryManager(), donor))
    {
        return false;
    }
    try
    {
        MergeInto(destination);
    }
    catch (...)
    {
        destination.Clear();
        ReleaseReaders();
        throw;
    }
    ClearRuns();
    return true;
}

void SortRunMerger::MergeInto(RowBlockStore& destination)
{
    while (MergeCursor* cursor = Step())
    {
        destination.AppendRow(cursor->m_row,
                              cursor->m_block->GetRowLength(cursor->m_row - cursor->m_block->GetDataArea()));
    }
}

// Ends a merge and returns its blocks. It may be called with no merge open: the manager is used
// only if there are readers.
void SortRunMerger::ReleaseReaders() noexcept
{
    for (DSI::RowBlock* block : m_readers)
    {
        m_readerManager->ReleaseBlock(block);
    }
    m_readers.clear();
    m_cursors.clear();
    m_heap.Clear();
    m_hasPopped = false;
}

// Forgets all runs, so that writing starts again at the front of the file.
void SortRunMerger::ClearRuns() noexcept
{
    ReleaseReaders();
    m_runs.clear();
    m_fileEnd = 0;
    if (nullptr != m_runFile)
    {
        try
        {
            m_runFile->Clear();
        }
        catch (...)
        {
            m_runFile.reset(); // a new file is made when runs are written again
        }
    }
}

// Puts the rows of the runs back into store after a merge that did not finish. They come run by
// run, so all are there but not in one overall order, and duplicates already dropped or combined
// do not return. The store should be empty and WriteRuns must have made the write block.
void SortRunMerger::RestoreRows(RowBlockStore& store) noexcept
{
    ReleaseReaders();
    try
    {
        // The write block, idle now, reads each run back.
        for (uint64_t run = 0; run < m_runs.size(); ++run)
        {
            MergeCursor cursor{m_writeBlock.get(), 0, 0, run, 0, nullptr, {0, 0}};
            while (cursor.m_nextBlock < m_runs[run].m_blocks.size())
            {
                LoadRunBlock(cursor);
                for (;;)
                {
                    // LoadRunBlock already stands on the first row, and no run block is empty, so
                    // the row is appended before the index moves.
                    store.AppendRow(cursor.m_row,
                                    cursor.m_block->GetRowLength(cursor.m_row - cursor.m_block->GetDataArea()));
                    if (++cursor.m_index >= cursor.m_count)
                    {
                        break;
                    }
                    Position(cursor);
                }
            }
        }
    }
    catch (...)
    {
        // The failure being reported stands; the rows read back so far stay.
    }
    m_writeBlock->Reset(0);
    store.ReleaseAppendAndReadBlocks();
}

// Sorts the whole store by the cheapest way that works: one block in place, then an order in
// memory, then runs in the swap file.
void SortRunMerger::Run(std::unique_ptr<RowBlockStore>& store)
{
    store->SetReadOnly(false); // blocks are sorted in place
    store->PrepareBlocks();
    store->ReleaseAppendAndReadBlocks();
    if (store->GetBlockCount() <= 1)
    {
        if (1 == store->GetBlockCount())
        {
            DSI::RowBlock* cursor = nullptr;
            store->GetRow(cursor, 0);
            SortBlock(cursor);
            store->ReleaseReadBlock(cursor);
        }
        return;
    }
    // Canceled here, the store is left as it is, with all rows and unsorted.
    if (IsCanceled() || SortInMemory(*store))
    {
        return;
    }
    DSI::MemoryManager& manager = store->GetMemoryManager();
    if (!manager.IsSwapAllowed())
    {
        DSI::RaiseTemporaryMemoryExhausted();
    }
    WriteRuns(*store);
    // The rows now live in the runs alone. Emptying the store makes room for the readers and for
    // the merged rows.
    store->Clear();
    store->TrimFreeBlocks();
    try
    {
        if (StartMerge(manager))
        {
            MergeInto(*store);
        }
        else
        {
            RestoreRows(*store);
        }
    }
    catch (...)
    {
        // Rows merged so far are in the runs too, so they are removed before the runs are read
        // back; otherwise they would appear twice.
        store->Clear();
        RestoreRows(*store);
        // Only after RestoreRows, which still reads the runs.
        ClearRuns();
        throw;
    }
    ClearRuns();
    store->ReleaseAppendAndReadBlocks();
}

} // namespace SQLEngine
} // namespace Orvel
