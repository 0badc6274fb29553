/*
 * Keeps index entries in memory as fixed-size byte records and sorts them by key, then row number.
 * AppendRecord gets room through GrowRecords, which charges the memory manager and has MakeRoom
 * draw blocks from the donor, then encodes the entry at the end of m_records; when room is
 * refused, the records held are dropped or written as a run. An append clears the sorted order, so
 * OrderRecords must run again before GetOrderedRecord is used. What m_order holds depends on the
 * keys: positions of records, or for hashed keys the first record of each range. m_recordsCharged
 * sums the bytes charged, for ReleaseRecords to give back.
 */
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

// ETSpilledIndex: records in memory, their bytes, their order and their sort.

#include <algorithm>

#include "DSI/DSIErrors.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndexLayout.h"

namespace Orvel {
namespace SQLEngine {

using namespace ETSpilledIndexLayout;

void ETSpilledIndex::ReleaseRecords() noexcept
{
    // Swapping with an empty vector frees the allocation, which clear would keep; the charge may
    // be released only once the memory is really gone.
    std::vector<unsigned char>().swap(m_records);
    std::vector<uint32_t>().swap(m_order);
    m_orderedCount = 0;
    m_manager.ReleaseHeld(m_recordsCharged);
    m_recordsCharged = 0;
}

// Takes one block at a time from the donor until the manager accepts the size, and fails once the
// donor has none to give. Nothing is charged here: the caller charges after it has reserved.
bool ETSpilledIndex::MakeRoom(uint64_t size)
{
    while (!m_manager.CanHold(size))
    {
        if ((nullptr == m_donor) || !m_donor->GiveUpBlock())
        {
            return false;
        }
    }
    return true;
}

// Each record is charged with 4 bytes more for its place in m_order, so that sorting needs no new
// grant. With records of 14 bytes the least growth is 65536 / 14 = 4681 records, charged as 4681 *
// 18 = 84258 bytes.
bool ETSpilledIndex::GrowRecords()
{
    // Room for the records and, once sorted, their order.
    const uint64_t count = m_records.size() / m_recordSize;
    const uint64_t capacity = m_records.capacity() / m_recordSize;
    if ((count < capacity) && (count < UINT32_MAX))
    {
        return true;
    }
    // Positions in m_order are 32-bit, so a full count is refused like missing memory and the
    // caller empties the records.
    if (count >= UINT32_MAX)
    {
        return false;
    }
    // By half the records held, or less where memory is short.
    const uint64_t minGrowth = MIN_RECORDS_GROWTH / m_recordSize;
    uint64_t growth = std::max(capacity / 2, minGrowth);
    while (!MakeRoom(growth * (m_recordSize + sizeof(uint32_t))))
    {
        // From a capacity of 40000 such records the tries are 20000, 10000, 5000 and 4681; a
        // refusal of the least growth ends them.
        if (growth == minGrowth)
        {
            return false;
        }
        growth = std::max(growth / 2, minGrowth);
    }
    const uint64_t bytes = growth * (m_recordSize + sizeof(uint32_t));
    m_records.reserve((capacity + growth) * m_recordSize);
    m_manager.ChargeHeld(bytes);
    m_recordsCharged += bytes;
    return true;
}

void ETSpilledIndex::AppendRecord(const ETIndexKey& key, int64_t rowNumber)
{
    if (m_isMerged)
    {
        // The merged records are one sorted run of those to come.
        ReleaseKept();
        // The file's merged sequence becomes an ordinary run again, to be merged with the new
        // entries at the next sort.
        m_runs.push_back(m_merged);
        m_runRecordCount += m_merged.m_count;
        m_isMerged = false;
        m_blockCount = 0;
    }
    m_order.clear();
    m_orderedCount = 0;
    if (!GrowRecords())
    {
        if (!m_manager.IsSwapAllowed())
        {
            DSI::RaiseTemporaryMemoryExhausted();
        }
        if (CanDropRecords())
        {
            // The source makes them again at the sort.
            m_droppedRowCount = m_appendedCount;
            // clear keeps the capacity and its charge, so the second GrowRecords can succeed
            // without asking for memory.
            m_records.clear();
        }
        else if (!m_records.empty())
        {
            // Past memory the records held go out as a sorted run, written once.
            StopSource();
            WriteRun();
        }
        if (!GrowRecords())
        {
            // The first records are granted past the limit.
            const uint64_t bytes = MIN_RECORDS_GROWTH / m_recordSize * (m_recordSize + sizeof(uint32_t));
            m_records.reserve(m_records.capacity() + MIN_RECORDS_GROWTH / m_recordSize * m_recordSize);
            m_manager.ChargeHeld(bytes);
            m_recordsCharged += bytes;
        }
    }
    const size_t start = m_records.size();
    m_records.resize(start + m_recordSize, 0);
    EncodeRecord(key, rowNumber, m_records.data() + start);
    if (m_isHashKeyed)
    {
        // The lowest and highest hash only widen here; they bound the span that FitHashRanges
        // divides.
        const uint64_t hash = ReadRecordHash(m_records.data() + start);
        m_lowestHash = std::min(m_lowestHash, hash);
        m_highestHash = std::max(m_highestHash, hash);
    }
    if (m_source)
    {
        // Counted after the drop above, so m_droppedRowCount leaves out the entry being added.
        ++m_appendedCount;
        m_maxRow = std::max(m_maxRow, rowNumber);
        ++m_rangeCounts[GetRange(key[0])];
    }
}

// Cells lie at fixed offsets whatever their values' lengths: with capacities 8 and 4 they start at
// bytes 0 and 9, and the row number at 14. The key must have been checked before, since a value
// longer than its capacity would run into the next cell.
void ETSpilledIndex::EncodeRecord(const ETIndexKey& key, int64_t rowNumber, unsigned char* record) const
{
    std::memset(record, 0, m_recordSize);
    for (uint16_t i = 0; i < m_keyColumnCount; ++i)
    {
        const ETIndexKeyCell& cell = key[i];
        // Storing the length plus one tells an empty value (1) from NULL (0).
        record[0] = cell.m_isNull ? 0 : static_cast<unsigned char>(cell.m_bytes.size() + 1);
        if (!cell.m_isNull && !cell.m_bytes.empty())
        {
            std::memcpy(record + 1, cell.m_bytes.data(), cell.m_bytes.size());
        }
        record += 1 + m_cellCapacities[i];
    }
    // Just the low 5 bytes are kept, with no sign: row 258 becomes 0, 0, 0, 1, 2. Row numbers must
    // therefore lie from 0 to below RECORD_ROW_NUMBER_LIMIT.
    uint64_t value = static_cast<uint64_t>(rowNumber);
    for (int i = RECORD_ROW_NUMBER_BYTES - 1; i >= 0; --i, value >>= 8)
    {
        record[i] = static_cast<unsigned char>(value & 0xFF);
    }
}

int32_t ETSpilledIndex::CompareRecords(const unsigned char* left, const unsigned char* right) const
{
    const int32_t order = CompareRecordKeys(left, right);
    if (0 != order)
    {
        return order;
    }
    // Big-endian bytes compare as the numbers do. This tie-break matters because neither std::sort
    // nor the heap sort keeps equal keys in their order of arrival.
    const uint64_t row = m_recordSize - RECORD_ROW_NUMBER_BYTES;
    return std::memcmp(left + row, right + row, RECORD_ROW_NUMBER_BYTES);
}

int32_t ETSpilledIndex::CompareRecordKeys(const unsigned char* left, const unsigned char* right) const
{
    uint16_t i = 0;
    if (m_isHashKeyed)
    {
        const int32_t order = CompareHashes(ReadRecordHash(left), ReadRecordHash(right));
        if (0 != order)
        {
            return order;
        }
        left += 1 + HASH_BYTES;
        right += 1 + HASH_BYTES;
        i = 1;
    }
    for (; i < m_keyColumnCount; ++i)
    {
        // NULL sorts before every value and equals another NULL; the comparator sees only values
        // present.
        if ((0 == left[0]) || (0 == right[0]))
        {
            if (left[0] != right[0])
            {
                return (0 == left[0]) ? -1 : 1;
            }
        }
        else
        {
            const int32_t order =
                m_comparator.GetComparator(i)->Compare(left + 1, left[0] - 1, right + 1, right[0] - 1);
            if (0 != order)
            {
                return order;
            }
        }
        left += 1 + m_cellCapacities[i];
        right += 1 + m_cellCapacities[i];
    }
    return 0;
}

int64_t ETSpilledIndex::DecodeRecord(const unsigned char* record, ETIndexKey& key) const
{
    const unsigned char* cell = record;
    for (uint16_t i = 0; i < m_keyColumnCount; ++i)
    {
        ETIndexKeyCell& keyCell = key[i];
        keyCell.m_isNull = (0 == cell[0]);
        if (keyCell.m_isNull)
        {
            keyCell.m_bytes.clear();
        }
        else
        {
            // The first byte is the length plus one, so it is also the offset of the value's end:
            // for 3 bytes it is 4, and bytes 1 to 3 are copied.
            keyCell.m_bytes.assign(cell + 1, cell + cell[0]);
        }
        cell += 1 + m_cellCapacities[i];
    }
    return GetRecordRow(record);
}

int64_t ETSpilledIndex::GetRecordRow(const unsigned char* record) const
{
    record += m_recordSize - RECORD_ROW_NUMBER_BYTES;
    int64_t rowNumber = 0;
    for (int i = 0; i < RECORD_ROW_NUMBER_BYTES; ++i)
    {
        rowNumber = (rowNumber << 8) | record[i];
    }
    return rowNumber;
}

void ETSpilledIndex::OrderRecords()
{
    const uint64_t count = m_records.size() / m_recordSize;
    m_orderedCount = count;
    if (m_isHashKeyed)
    {
        SortHashedRecords(count);
        return;
    }
    // Positions are sorted rather than records, which stay where they were appended.
    m_order.resize(count);
    for (uint64_t i = 0; i < count; ++i)
    {
        m_order[i] = static_cast<uint32_t>(i);
    }
    const unsigned char* records = m_records.data();
    const uint64_t size = m_recordSize;
    std::sort(m_order.begin(), m_order.end(), [&](uint32_t left, uint32_t right) {
        return CompareRecords(records + left * size, records + right * size) < 0;
    });
}

void ETSpilledIndex::SortHashedRecords(uint64_t count)
{
    // Ranges of hashes, a few records each: their first records and, while
    // records move to their ranges, the next place in each, within the room
    // of the order of positions (charged).
    FitHashRanges();
    // 80 records give 10 ranges, and m_order then takes 21 numbers: 11 starts, the last being the
    // count, and 10 next places.
    m_orderRanges = std::max<uint64_t>(count / RECORDS_PER_RANGE, 1);
    const uint64_t buckets = m_orderRanges;
    m_order.assign(2 * buckets + 1, 0);
    uint32_t* starts = m_order.data();
    uint32_t* next = starts + buckets + 1;
    unsigned char* records = m_records.data();
    const uint64_t size = m_recordSize;
    for (uint64_t i = 0; i < count; ++i)
    {
        // Counting one slot ahead lets the running sum below turn counts into starts: counts 3, 0,
        // 2 become starts 0, 3, 3, 5.
        ++starts[GetHashRange(ReadRecordHash(records + i * size), buckets) + 1];
    }
    for (uint64_t bucket = 0; bucket < buckets; ++bucket)
    {
        starts[bucket + 1] += starts[bucket];
        next[bucket] = starts[bucket];
    }
    // Each record not in its range swaps with the next place of its own.
    for (uint64_t bucket = 0; bucket < buckets; ++bucket)
    {
        while (next[bucket] < starts[bucket + 1])
        {
            unsigned char* record = records + uint64_t(next[bucket]) * size;
            const uint64_t home = GetHashRange(ReadRecordHash(record), buckets);
            if (home == bucket)
            {
                ++next[bucket];
                continue;
            }
            // The range's own next place does not advance, as the record swapped in must be looked
            // at too. Each swap settles one record for good, so the loop ends.
            SwapRecords(records + uint64_t(next[home]++) * size, record, size);
        }
    }
    for (uint64_t bucket = 0; bucket < buckets; ++bucket)
    {
        // Ranges follow hash order, so sorting each one alone puts the whole sequence in order.
        SortRecordRange(records + uint64_t(starts[bucket]) * size, starts[bucket + 1] - starts[bucket]);
    }
    // Cuts off the next places and leaves the starts with the closing count, so that each range
    // ends where the following one starts.
    m_order.resize(buckets + 1);
}

// Sorts without allocating. A record already in place costs the insertion sort one comparison; the
// heap sort keeps a range of many equal hashes from taking quadratic time.
void ETSpilledIndex::SortRecordRange(unsigned char* records, uint64_t count) const
{
    const uint64_t size = m_recordSize;
    const auto at = [&](uint64_t i) { return records + i * size; };
    unsigned char spare[MAX_RECORD_SIZE];
    if (count <= MAX_INSERTION_SORT)
    {
        for (uint64_t i = 1; i < count; ++i)
        {
            if (CompareRecords(at(i - 1), at(i)) <= 0)
            {
                continue;
            }
            CopyRecord(spare, at(i), size);
            uint64_t j = i;
            for (; (0 != j) && (CompareRecords(at(j - 1), spare) > 0); --j)
            {
                CopyRecord(at(j), at(j - 1), size);
            }
            CopyRecord(at(j), spare, size);
        }
        return;
    }
    const auto swap = [&](uint64_t left, uint64_t right) { SwapRecords(at(left), at(right), size); };
    // Sifts the record at the root down the heap of the first end records.
    const auto sift = [&](uint64_t root, uint64_t end) {
        for (uint64_t child = 2 * root + 1; child < end; root = child, child = 2 * root + 1)
        {
            if ((child + 1 < end) && (CompareRecords(at(child), at(child + 1)) < 0))
            {
                ++child;
            }
            if (CompareRecords(at(root), at(child)) >= 0)
            {
                return;
            }
            swap(root, child);
        }
    };
    // Builds a heap with the greatest record at the root, from the last record that has a child:
    // of 17 records, number 7 down to 0.
    for (uint64_t root = count / 2; root-- > 0;)
    {
        sift(root, count);
    }
    // The greatest record left moves behind the shrinking heap, which is then repaired from its
    // root.
    for (uint64_t end = count - 1; end > 0; --end)
    {
        swap(0, end);
        sift(0, end);
    }
}

const unsigned char* ETSpilledIndex::GetOrderedRecord(uint64_t i) const
{
    // Hashed records already lie in sorted order, and their m_order holds range starts, which must
    // not be read as positions.
    return m_records.data() + (m_isHashKeyed ? i : uint64_t(m_order[i])) * m_recordSize;
}

} // namespace SQLEngine
} // namespace Orvel
