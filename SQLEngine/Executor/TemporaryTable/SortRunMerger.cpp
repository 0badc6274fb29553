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

[[noreturn]] void RaiseNoBlocksForPass()
{
    throw Support::ErrorException(Support::DIAG_HY013, Support::COMPONENT_ID_DSI,
                                  Support::orvel_wstring(u"DSIMemAllocErr"));
}

} // namespace

SortRunMerger::SortRunMerger(const ETKeySet& keySet, uint64_t fanInLimit, const std::atomic<bool>* cancelFlag)
    : m_keySet(keySet), m_fanInLimit(fanInLimit), m_cancelFlag(cancelFlag)
{}

bool SortRunMerger::IsCanceled() const
{
    return (nullptr != m_cancelFlag) && m_cancelFlag->load(std::memory_order_relaxed);
}

void SortRunMerger::CheckCanceled() const
{
    CheckOperationCanceled(IsCanceled());
}

void SortRunMerger::SortBlock(const ETKeySet& keySet, DSI::RowBlock* block)
{
    unsigned char* data = block->GetDataArea();
    int64_t* entries = reinterpret_cast<int64_t*>(data);
    std::sort(entries, entries + block->GetRowCount(), [&keySet, data](int64_t left, int64_t right) {
        return ETRowComparator::Compare(keySet, data + left, data + right);
    });
}

const unsigned char* SortRunMerger::RowOf(const RunCursor& cursor) const
{
    return cursor.m_block->GetDataArea() + cursor.m_block->GetCurrentRowOffset();
}

void SortRunMerger::PositionRun(RunCursor& cursor, bool isFirstPass)
{
    DSI::RowBlock* block = cursor.m_block;
    if (nullptr != block)
    {
        // The cursor's block is pinned while the cursor holds it.
        const uint64_t first = static_cast<uint64_t>(block->GetFirstRowNumber());
        if ((first <= cursor.m_currentRow) && (cursor.m_currentRow < first + block->GetRowCount()))
        {
            RowBlockStore::PositionOnRow(block, cursor.m_currentRow);
            return;
        }
    }
    if (m_source->GetRow(cursor.m_block, cursor.m_currentRow) && isFirstPass)
    {
        SortBlock(m_keySet, cursor.m_block);
        RowBlockStore::PositionOnRow(cursor.m_block, cursor.m_currentRow);
    }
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
            SortBlock(m_keySet, cursor);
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
        for (RunCursor& cursor : m_heap)
        {
            m_source->ReleaseReadBlock(cursor.m_block);
        }
    }
    m_heap.clear();
}

void SortRunMerger::MergePasses()
{
    uint64_t runLength = m_source->GetLayout().m_rowsPerBlock;
    uint64_t runs = m_source->GetBlockCount();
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
        uint64_t groups = 0;
        for (uint64_t start = 0; !IsCanceled() && (start < runs); start += groupSize)
        {
            MergeGroup(start, std::min(groupSize, runs - start), runLength, isFirstPass);
            ++groups;
        }
        runLength *= groupSize;
        m_destination->ReleaseAppendAndReadBlocks();
        std::swap(m_source, m_destination);
        isFirstPass = false;
        runs = groups;
    }
    m_destination->SetBlockQuota(0);
    m_destination->GiveBlocks(*m_source, 3);
}

void SortRunMerger::MergeGroup(uint64_t firstRun, uint64_t runCount, uint64_t runLength, bool isFirstPass)
{
    // A heap ordered so that its front is the cursor whose row sorts first.
    const auto sortsAfter = [this](const RunCursor& left, const RunCursor& right) {
        return ETRowComparator::Compare(m_keySet, RowOf(right), RowOf(left));
    };
    const uint64_t rowCount = m_source->GetRowCount();
    const uint64_t rowSize = m_source->GetLayout().m_rowSize;
    m_heap.clear();
    for (uint64_t run = firstRun; run < firstRun + runCount; ++run)
    {
        CheckCanceled();
        RunCursor cursor{run * runLength, run * runLength, nullptr};
        PositionRun(cursor, isFirstPass);
        m_heap.push_back(cursor);
        std::push_heap(m_heap.begin(), m_heap.end(), sortsAfter);
    }
    while (CheckOperationCanceled(IsCanceled()) && !m_heap.empty())
    {
        std::pop_heap(m_heap.begin(), m_heap.end(), sortsAfter);
        RunCursor& cursor = m_heap.back();
        DSI::RowBlock* target = m_destination->AppendRow();
        std::memcpy(target->GetDataArea() + target->GetCurrentRowOffset(), RowOf(cursor), rowSize);
        ++cursor.m_currentRow;
        if (((cursor.m_currentRow - cursor.m_firstRow) < runLength) && (cursor.m_currentRow < rowCount))
        {
            PositionRun(cursor, isFirstPass);
            std::push_heap(m_heap.begin(), m_heap.end(), sortsAfter);
        }
        else
        {
            m_source->ReleaseReadBlock(cursor.m_block);
            m_heap.pop_back();
        }
    }
    ReleaseRunCursors();
}

} // namespace SQLEngine
} // namespace Orvel
