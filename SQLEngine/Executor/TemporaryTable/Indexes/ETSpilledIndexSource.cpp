#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

// ETSpilledIndex: records a source makes again, sorted in passes over ranges
// of their first cell's leading bits instead of runs; the last pass kept.

#include <algorithm>

#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndexLayout.h"

namespace Orvel {
namespace SQLEngine {

using namespace ETSpilledIndexLayout;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndexSource.cpp";

} // namespace

void ETSpilledIndex::SetEntrySource(EntrySource source)
{
    StopSource();
    // The counts by range must cover every entry.
    if ((0 == m_recordSize) || !source || (0 != GetEntryCount()))
    {
        return;
    }
    m_rangeCounts.assign(RANGE_COUNT, 0);
    m_manager.ChargeHeld(RANGE_COUNT * sizeof(uint32_t));
    m_source.swap(source);
    m_appendedCount = 0;
    m_maxRow = -1;
}

void ETSpilledIndex::StopSource() noexcept
{
    m_source = nullptr;
    if (!m_rangeCounts.empty())
    {
        std::vector<uint32_t>().swap(m_rangeCounts);
        m_manager.ReleaseHeld(RANGE_COUNT * sizeof(uint32_t));
    }
}

uint32_t ETSpilledIndex::GetRange(const ETIndexKeyCell& cell)
{
    const std::vector<unsigned char>& bytes = cell.m_bytes;
    if (cell.m_isNull || bytes.empty())
    {
        return 0;
    }
    return (uint32_t(bytes[0]) << (RANGE_BITS - 8)) |
           ((bytes.size() > 1) ? (bytes[1] >> (16 - RANGE_BITS)) : 0);
}

bool ETSpilledIndex::CanDropRecords() const
{
    // Rows 0 to the count, one entry each, none of them in a run.
    return m_source && m_runs.empty() && (static_cast<int64_t>(m_appendedCount) == m_maxRow + 1);
}

void ETSpilledIndex::RestoreDropped()
{
    EntrySource source;
    source.swap(m_source);
    StopSource();
    const uint64_t dropped = m_droppedRowCount;
    m_droppedRowCount = 0;
    ETIndexKey key(m_keyColumnCount);
    for (uint64_t row = 0; row < dropped; ++row)
    {
        source(static_cast<int64_t>(row), key);
        Append(key, static_cast<int64_t>(row));
    }
}

bool ETSpilledIndex::MergeFromSource()
{
    // Ranges of consecutive counts, each as many records as memory holds,
    // filled from the last down: the last pass, which may stay in memory,
    // holds the most.
    const uint64_t total = m_appendedCount;
    const uint64_t capacity = m_records.capacity() / m_recordSize;
    std::vector<uint32_t> ends{RANGE_COUNT};
    uint64_t held = 0;
    for (uint32_t range = RANGE_COUNT; range-- > 0;)
    {
        const uint64_t count = m_rangeCounts[range];
        if (count > capacity)
        {
            return false;
        }
        if (held + count > capacity)
        {
            ends.push_back(range + 1);
            held = 0;
        }
        held += count;
    }
    std::reverse(ends.begin(), ends.end());
    if (ends.size() > MAX_SOURCE_PASSES)
    {
        return false;
    }
    // Every row's record is made again, those held too.
    m_records.clear();
    m_order.clear();
    m_orderedCount = 0;
    m_droppedRowCount = total;
    ChoosePageRecords(total);
    const uint64_t blockRecords = m_pageRecords * PAGES_PER_BLOCK;
    const RecordRun merged{m_fileEnd, total};
    m_manager.ChargeHeld(blockRecords * m_recordSize);
    try
    {
        std::vector<unsigned char> block;
        block.reserve(blockRecords * m_recordSize);
        ETIndexKey key(m_keyColumnCount);
        uint32_t first = 0;
        for (uint32_t end : ends)
        {
            m_records.clear();
            for (uint64_t row = 0; row < total; ++row)
            {
                m_source(static_cast<int64_t>(row), key);
                CheckEntry(key, static_cast<int64_t>(row));
                const uint32_t range = GetRange(key[0]);
                if ((range < first) || (range >= end))
                {
                    continue;
                }
                const size_t start = m_records.size();
                if (start + m_recordSize > capacity * m_recordSize)
                {
                    // The source makes other entries than were counted.
                    throw SEInvalidOperationException("Sort", SOURCE_UNIT, __LINE__);
                }
                m_records.resize(start + m_recordSize);
                EncodeRecord(key, static_cast<int64_t>(row), m_records.data() + start);
            }
            OrderRecords();
            for (uint64_t i = 0; i < m_orderedCount; ++i)
            {
                AppendMergedRecord(GetOrderedRecord(i), block);
            }
            first = end;
        }
        if (!block.empty())
        {
            WriteFile(block.data(), block.size());
        }
    }
    catch (...)
    {
        // The rows' records are still made again at the next sort.
        m_manager.ReleaseHeld(blockRecords * m_recordSize);
        m_directory.clear();
        m_pageFirsts.clear();
        m_hashFirsts.clear();
        m_records.clear();
        m_order.clear();
        m_orderedCount = 0;
        m_fileEnd = merged.m_position;
        throw;
    }
    m_manager.ReleaseHeld(blockRecords * m_recordSize);
    m_droppedRowCount = 0;
    m_merged = merged;
    m_isMerged = true;
    m_blockCount = 0;
    StopSource();
    EndHashFirsts();
    ChargeDirectory();
    KeepLastPass();
    std::vector<unsigned char>(m_pageRecords * m_recordSize).swap(m_block);
    return true;
}

void ETSpilledIndex::KeepLastPass()
{
    // Records of hashed keys are sorted in place; the merged directory
    // finds them. While an owner keeps room (an operator above the join),
    // nothing is kept: the room it gives back is to be found free.
    const uint64_t count = m_isHashKeyed ? m_orderedCount : 0;
    std::vector<unsigned char> records;
    records.swap(m_records);
    ReleaseRecords();
    const uint64_t bytes = records.capacity();
    if ((0 != count) && !m_manager.IsRoomKept() && m_manager.CanHold(bytes))
    {
        m_manager.ChargeHeld(bytes);
        m_keptCharged = bytes;
        m_kept.swap(records);
        m_keptFirst = m_merged.m_count - count;
        if (nullptr != m_donor)
        {
            m_donor->SetSpareHolder(this);
        }
    }
}

void ETSpilledIndex::ReleaseKept() noexcept
{
    if ((UINT64_MAX != m_keptFirst) && (nullptr != m_donor))
    {
        m_donor->SetSpareHolder(nullptr);
    }
    std::vector<unsigned char>().swap(m_kept);
    m_keptFirst = UINT64_MAX;
    m_manager.ReleaseHeld(m_keptCharged);
    m_keptCharged = 0;
}

bool ETSpilledIndex::GiveUpSpare() noexcept
{
    if (UINT64_MAX == m_keptFirst)
    {
        return false;
    }
    ReleaseKept();
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
