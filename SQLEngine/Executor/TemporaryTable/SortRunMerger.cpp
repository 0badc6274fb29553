#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"

#include <algorithm>
#include <cstring>

#include "DSI/RowBlock.h"
#include "SQLEngine/DSIExt/CheckOperationCanceled.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETRowComparator.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {

namespace {

// The most row bytes of a block that SortBlock copies through its scratch.
constexpr uint64_t ROW_MOVE_LIMIT = 1 << 20;

[[noreturn]] void RaiseNoBlocksForPass()
{
    throw Support::ErrorException(Support::DIAG_HY013, Support::COMPONENT_ID_DSI,
                                  Support::orvel_wstring(u"DSIMemAllocErr"));
}

} // namespace

SortRunMerger::SortRunMerger(const ETKeySet& keySet, uint64_t fanInLimit, const std::atomic<bool>* cancelFlag,
                             bool isDroppingDuplicates)
    : m_keySet(keySet), m_fanInLimit(fanInLimit), m_cancelFlag(cancelFlag), m_groups(keySet),
      m_isGroupingUseful(m_groups.CanGroup()), m_isDroppingDuplicates(isDroppingDuplicates)
{}

bool SortRunMerger::IsCanceled() const
{
    return (nullptr != m_cancelFlag) && m_cancelFlag->load(std::memory_order_relaxed);
}

void SortRunMerger::CheckCanceled() const
{
    CheckOperationCanceled(IsCanceled());
}

void SortRunMerger::SortBlock(DSI::RowBlock* block)
{
    SortRows(block, false);
}

bool SortRunMerger::OrderByGroups(const unsigned char* data, uint64_t rowCount, bool isLeadersFirst)
{
    if (!m_isGroupingUseful || (rowCount < 2) || (rowCount >= ETEqualKeyGroups::NO_ROW))
    {
        return false;
    }
    m_groups.Group(data, reinterpret_cast<const int64_t*>(data), static_cast<uint32_t>(rowCount));
    const uint32_t groupCount = m_groups.GetGroupCount();
    // Mostly distinct keys: hashing costs more than it saves.
    if (2 * static_cast<uint64_t>(groupCount) > rowCount)
    {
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
    std::sort(
        m_groupOrder.begin(), m_groupOrder.end(), [&keySet, &leaders, data](uint32_t left, uint32_t right) {
            return ETRowComparator::Compare(keySet, leaders[left].m_prefix, data + leaders[left].m_offset,
                                            leaders[right].m_prefix, data + leaders[right].m_offset);
        });
    m_groupedEntries.clear();
    m_groupedEntries.reserve(rowCount);
    const auto appendRow = [this, data](uint32_t row) {
        int64_t offset = 0;
        std::memcpy(&offset, data + row * sizeof(offset), sizeof(offset));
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
    // The rows move into their order too, so that a merge reads each run
    // front to back rather than all over the block. In blocks larger than
    // the scratch may grow, only the offsets move.
    const DSI::RowBlockLayout& layout = block->GetLayout();
    const uint64_t rowBytes = block->GetUsedSize() - layout.m_rowsStart;
    const bool isMovingRows = (rowBytes <= ROW_MOVE_LIMIT);
    if (isMovingRows)
    {
        m_rowScratch.resize(rowBytes);
        uint64_t end = 0;
        for (SortEntry& entry : m_entries)
        {
            const uint64_t length = block->GetRowLength(entry.m_offset);
            std::memcpy(m_rowScratch.data() + end, data + entry.m_offset, length);
            entry.m_offset = static_cast<int64_t>(layout.m_rowsStart + end);
            end += length;
        }
        if (0 != end)
        {
            std::memcpy(data + layout.m_rowsStart, m_rowScratch.data(), end);
        }
    }
    for (uint64_t i = 0; i < rowCount; ++i)
    {
        std::memcpy(data + i * sizeof(int64_t), &m_entries[i].m_offset, sizeof(int64_t));
    }
    return ordered;
}

void SortRunMerger::PositionRun(RunCursor& cursor, bool isFirstPass)
{
    // The cursor's block is pinned while the cursor holds it.
    DSI::RowBlock* block = cursor.m_block;
    const uint64_t first = (nullptr == block) ? 0 : static_cast<uint64_t>(block->GetFirstRowNumber());
    if ((nullptr != block) && (first <= cursor.m_currentRow) &&
        (cursor.m_currentRow < first + block->GetRowCount()))
    {
        RowBlockStore::PositionOnRow(block, cursor.m_currentRow);
    }
    else if (m_source->GetRow(cursor.m_block, cursor.m_currentRow) && isFirstPass)
    {
        // A run of the first pass is its block.
        const uint64_t ordered = SortRows(cursor.m_block, m_isDroppingDuplicates);
        cursor.m_endRow = static_cast<uint64_t>(cursor.m_block->GetFirstRowNumber()) + ordered;
        RowBlockStore::PositionOnRow(cursor.m_block, cursor.m_currentRow);
    }
    cursor.m_row = cursor.m_block->GetDataArea() + cursor.m_block->GetCurrentRowOffset();
    cursor.m_prefix = ETRowComparator::MakePrefix(m_keySet, cursor.m_row);
}

void SortRunMerger::Run(std::unique_ptr<RowBlockStore>& store)
{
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
    const uint64_t quota = store->GetBlockQuota();
    store->SetBlockQuota(2);
    try
    {
        m_destination.reset(new RowBlockStore(*store));
        m_source = std::move(store);
        MergePasses();
    }
    catch (...)
    {
        // The source of the pass that failed holds every row.
        ReleaseRunCursors();
        if (nullptr != m_source)
        {
            store = std::move(m_source);
        }
        m_destination.reset();
        store->SetBlockQuota(quota);
        store->ReleaseAppendAndReadBlocks();
        throw;
    }
    m_destination.reset();
    store = std::move(m_source);
    store->SetBlockQuota(quota);
    store->PrepareBlocks();
    store->ReleaseAppendAndReadBlocks();
}

void SortRunMerger::ReleaseRunCursors()
{
    if (nullptr != m_source)
    {
        for (RunCursor& cursor : m_cursors)
        {
            // A null block would name the store's own read block.
            if (nullptr != cursor.m_block)
            {
                m_source->ReleaseReadBlock(cursor.m_block);
            }
        }
    }
    m_cursors.clear();
    m_heap.clear();
}

void SortRunMerger::MergePasses()
{
    // The first pass's runs are the blocks.
    const uint64_t blocks = m_source->GetBlockCount();
    m_runStarts.clear();
    for (uint64_t block = 0; block <= blocks; ++block)
    {
        m_runStarts.push_back(m_source->GetBlockFirstRow(block));
    }
    uint64_t runs = blocks;
    bool isFirstPass = true;
    while (!IsCanceled() && (runs > 1))
    {
        m_source->SetBlockQuota(2);
        m_destination->SetBlockQuota(1);
        const uint64_t held = m_source->GetHeldBlockCount() + m_destination->GetHeldBlockCount();
        // A fan-in limit of 0 sets no cap of its own.
        uint64_t fanIn = (held > 0) ? held - 1 : 0;
        if (0 != m_fanInLimit)
        {
            fanIn = std::min(fanIn, m_fanInLimit);
        }
        // A merge of fewer than two runs would never end.
        fanIn = std::max<uint64_t>(fanIn, 2);
        fanIn = std::min(fanIn, runs);
        m_destination->Clear();
        while ((m_source->GetHeldBlockCount() < fanIn) && m_destination->TransferBlockTo(*m_source))
        {
        }
        if (!m_source->PrepareBlocks())
        {
            RaiseNoBlocksForPass();
        }
        const uint64_t groupSize = std::min(fanIn, m_source->GetHeldBlockCount());
        if (groupSize < 2)
        {
            RaiseNoBlocksForPass();
        }
        // A group's output is one run of the next pass.
        std::vector<uint64_t> merged;
        for (uint64_t start = 0; !IsCanceled() && (start < runs); start += groupSize)
        {
            merged.push_back(m_destination->GetRowCount());
            MergeGroup(start, std::min(groupSize, runs - start), isFirstPass);
        }
        const uint64_t groups = merged.size();
        merged.push_back(m_destination->GetRowCount());
        m_runStarts.swap(merged);
        m_destination->ReleaseAppendAndReadBlocks();
        std::swap(m_source, m_destination);
        isFirstPass = false;
        runs = groups;
    }
    m_destination->SetBlockQuota(0);
    m_destination->GiveBlocks(*m_source, 3);
}

void SortRunMerger::AppendMergedRow(const RunCursor& cursor)
{
    const uint64_t length = cursor.m_block->GetRowLength(cursor.m_block->GetCurrentRowOffset());
    if (!m_isDroppingDuplicates)
    {
        m_destination->AppendRow(cursor.m_row, length);
    }
    else if (!m_hasLastRow || !ETRowComparator::Equal(m_keySet, m_lastRow.data(), cursor.m_row))
    {
        m_destination->AppendRow(cursor.m_row, length);
        m_lastRow.assign(cursor.m_row, cursor.m_row + length);
        m_hasLastRow = true;
    }
}

void SortRunMerger::MergeGroup(uint64_t firstRun, uint64_t runCount, bool isFirstPass)
{
    // A heap of the runs' prefixes, ordered so that its front is the run
    // whose row sorts first; rows are read only where prefixes tie.
    const ETKeySet& keySet = m_keySet;
    const std::vector<RunCursor>& cursors = m_cursors;
    const auto sortsAfter = [&keySet, &cursors](const HeapEntry& left, const HeapEntry& right) {
        return ETRowComparator::Compare(keySet, right.m_prefix, cursors[right.m_cursor].m_row, left.m_prefix,
                                        cursors[left.m_cursor].m_row);
    };
    m_heap.clear();
    m_cursors.clear();
    m_hasLastRow = false;
    m_cursors.reserve(runCount);
    m_heap.reserve(runCount);
    for (uint64_t run = firstRun; run < firstRun + runCount; ++run)
    {
        CheckCanceled();
        m_cursors.push_back(RunCursor{m_runStarts[run + 1], m_runStarts[run], nullptr, nullptr,
                                      ETRowComparator::Prefix{0, 0}});
        RunCursor& cursor = m_cursors.back();
        PositionRun(cursor, isFirstPass);
        m_heap.push_back(HeapEntry{cursor.m_prefix, static_cast<uint32_t>(m_cursors.size() - 1)});
        std::push_heap(m_heap.begin(), m_heap.end(), sortsAfter);
    }
    while (CheckOperationCanceled(IsCanceled()) && !m_heap.empty())
    {
        std::pop_heap(m_heap.begin(), m_heap.end(), sortsAfter);
        HeapEntry& entry = m_heap.back();
        RunCursor& cursor = m_cursors[entry.m_cursor];
        bool isEnded = false;
        for (;;)
        {
            AppendMergedRow(cursor);
            ++cursor.m_currentRow;
            if (cursor.m_currentRow >= cursor.m_endRow)
            {
                isEnded = true;
                break;
            }
            // The row written stays where it is while the next one is in the
            // same block (a block loaded next may take the same buffer).
            const bool isSameBlock =
                cursor.m_currentRow <
                static_cast<uint64_t>(cursor.m_block->GetFirstRowNumber()) + cursor.m_block->GetRowCount();
            const unsigned char* written = cursor.m_row;
            PositionRun(cursor, isFirstPass);
            // A row equal to the one just written sorts before every other
            // run's: it follows without a trip through the heap.
            if (!m_isGroupingUseful || !isSameBlock ||
                !ETRowComparator::Equal(m_keySet, written, cursor.m_row))
            {
                break;
            }
            CheckCanceled();
        }
        if (!isEnded)
        {
            entry.m_prefix = cursor.m_prefix;
            std::push_heap(m_heap.begin(), m_heap.end(), sortsAfter);
        }
        else
        {
            m_source->ReleaseReadBlock(cursor.m_block);
            cursor.m_block = nullptr;
            m_heap.pop_back();
        }
    }
    // A run of the next pass holds blocks of its own: two runs sharing a
    // block would unpin it under each other. (Runs of fixed-width rows end
    // where blocks end.)
    m_destination->CloseLastBlock();
    ReleaseRunCursors();
}

} // namespace SQLEngine
} // namespace Orvel
