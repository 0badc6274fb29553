#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

// ETSpilledIndex: seeks, by binary search over the sorted entries, through
// the directory of blocks or pages, or within a hash's range.

#include <algorithm>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndexLayout.h"

namespace Orvel {
namespace SQLEngine {

using namespace ETSpilledIndexLayout;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndexSeek.cpp";

} // namespace

int32_t ETSpilledIndex::CompareEntry(uint64_t entry, const SoughtKey& sought)
{
    if (0 != m_recordSize)
    {
        return CompareRecordToKey(GetRecord(entry), sought);
    }
    ReadEntry(entry, m_readKey);
    return m_comparator.Compare(m_readKey, sought.m_key);
}

int32_t ETSpilledIndex::CompareRecordToKey(const unsigned char* record, const SoughtKey& sought) const
{
    uint16_t i = 0;
    if (sought.m_hasHash)
    {
        const int32_t order = CompareHashes(ReadRecordHash(record), sought.m_hash);
        if (0 != order)
        {
            return order;
        }
        record += 1 + HASH_BYTES;
        i = 1;
    }
    const ETIndexKey& key = sought.m_key;
    for (size_t k = sought.m_first; (i < m_keyColumnCount) && (k < key.size()); ++i, ++k)
    {
        const ETIndexKeyCell& cell = key[k];
        const bool isNull = (0 == record[0]);
        if (isNull || cell.m_isNull)
        {
            if (isNull != cell.m_isNull)
            {
                return isNull ? -1 : 1;
            }
        }
        else
        {
            const int32_t order = m_comparator.GetComparator(i)->Compare(record + 1, record[0] - 1,
                                                                         cell.GetData(), cell.GetLength());
            if (0 != order)
            {
                return order;
            }
        }
        record += 1 + m_cellCapacities[i];
    }
    return 0;
}

void ETSpilledIndex::FitHashRanges() noexcept
{
    m_spanBase = 0;
    m_spanShift = 32;
    if (m_lowestHash > m_highestHash)
    {
        return;
    }
    const uint64_t span = m_highestHash - m_lowestHash;
    m_spanBase = m_lowestHash;
    m_spanShift = (span > UINT32_MAX) ? static_cast<uint32_t>(32 - __builtin_clzll(span)) : 0;
}

uint64_t ETSpilledIndex::GetHashSpot(uint64_t hash) const noexcept
{
    // Hashes outside the span go to its ends, so that the order holds.
    const uint64_t offset = (hash > m_spanBase) ? hash - m_spanBase : 0;
    return std::min<uint64_t>(offset >> m_spanShift, UINT32_MAX);
}

uint64_t ETSpilledIndex::GetHashRange(uint64_t hash, uint64_t ranges) const noexcept
{
    // The place scaled to the ranges: in hash order.
    return (GetHashSpot(hash) * ranges) >> 32;
}

uint64_t ETSpilledIndex::GetHashPlace(uint64_t hash, uint64_t ranges) const noexcept
{
    return (GetHashSpot(hash) * ranges) & UINT32_MAX;
}

const uint32_t* ETSpilledIndex::GetHashFirsts(uint64_t& ranges) const noexcept
{
    ranges = m_isMerged ? m_mergedRanges : m_orderRanges;
    if ((0 == ranges) || !HasHashedRecords())
    {
        return nullptr;
    }
    return m_isMerged ? m_hashFirsts.data() : m_order.data();
}

bool ETSpilledIndex::IsPastHashRange(uint64_t entry, uint64_t hash) const noexcept
{
    // The hash's range ends where the next one starts.
    uint64_t ranges = 0;
    const uint32_t* firsts = GetHashFirsts(ranges);
    return (nullptr != firsts) && (entry >= firsts[GetHashRange(hash, ranges) + 1]);
}

bool ETSpilledIndex::PrefetchHash(uint64_t hash, bool isEntryStep) const noexcept
{
    uint64_t ranges = 0;
    const uint32_t* firsts = GetHashFirsts(ranges);
    if ((nullptr == firsts) || !m_isSorted)
    {
        return false;
    }
    const uint64_t range = GetHashRange(hash, ranges);
    if (!isEntryStep)
    {
        __builtin_prefetch(firsts + range);
        return true;
    }
    const uint64_t low = firsts[range];
    const uint64_t high = firsts[range + 1];
    if (low < high)
    {
        // Where FindFirst's step starts; of merged records, only those kept
        // in memory (the rest are read from the file).
        const uint64_t entry = low + ((GetHashPlace(hash, ranges) * (high - low)) >> 32);
        if (!m_isMerged)
        {
            __builtin_prefetch(GetOrderedRecord(entry));
        }
        else if (entry >= m_keptFirst)
        {
            __builtin_prefetch(m_kept.data() + (entry - m_keptFirst) * m_recordSize);
        }
    }
    return true;
}

uint64_t ETSpilledIndex::FindFirst(const SoughtKey& sought, bool isStrict, uint64_t& end)
{
    const auto isPast = [&](uint64_t entry) {
        const int32_t order = CompareEntry(entry, sought);
        return isStrict ? (order > 0) : (order >= 0);
    };
    uint64_t low = 0;
    uint64_t high = GetSortedCount();
    end = high;
    const size_t blockCount = m_pageFirsts.empty() ? m_directory.size() : m_pageFirsts.size() / m_recordSize;
    uint64_t ranges = 0;
    const uint32_t* firsts = GetHashFirsts(ranges);
    if (sought.m_hasHash && (nullptr != firsts))
    {
        // Records of hashed keys: those of the hash's range, read at once.
        const uint64_t range = GetHashRange(sought.m_hash, ranges);
        low = firsts[range];
        high = firsts[range + 1];
        end = high;
        // Those past the kept first are in memory.
        const uint64_t onFile = std::min(high, m_keptFirst);
        const bool isRead = (low >= m_blockFirst) && (onFile <= m_blockFirst + m_blockCount);
        if (m_isMerged && (low < onFile) && (onFile - low <= m_pageRecords) && !isRead)
        {
            ReadRecords(low, onFile - low);
        }
        if (high - low <= MAX_STEPPED_RANGE)
        {
            // Hashes spread evenly over the range: from where the hash's
            // place in it falls, a step or two to the first entry past.
            uint64_t entry = low + ((GetHashPlace(sought.m_hash, ranges) * (high - low)) >> 32);
            // The hashes alone tell where they differ from the sought one.
            const auto isPastHash = [&](uint64_t e) {
                const uint64_t hash = ReadRecordHash(GetRecord(e));
                return (hash != sought.m_hash) ? (hash > sought.m_hash) : isPast(e);
            };
            while ((entry < high) && !isPastHash(entry))
            {
                ++entry;
            }
            while ((entry > low) && isPastHash(entry - 1))
            {
                --entry;
            }
            return entry;
        }
    }
    else if (0 != blockCount)
    {
        // The first block (page of records) whose first key is past the key:
        // the entry sought is in the one before it, or is that one's first.
        size_t first = 0;
        size_t last = blockCount;
        while (first < last)
        {
            const size_t middle = (first + last) / 2;
            const int32_t order =
                m_pageFirsts.empty()
                    ? m_comparator.Compare(m_directory[middle], sought.m_key)
                    : CompareRecordToKey(m_pageFirsts.data() + middle * m_recordSize, sought);
            if (isStrict ? (order > 0) : (order >= 0))
            {
                last = middle;
            }
            else
            {
                first = middle + 1;
            }
        }
        if (0 == first)
        {
            return 0;
        }
        low = GetBlockFirstEntry(first - 1);
        high = GetBlockFirstEntry(first);
    }
    while (low < high)
    {
        const uint64_t middle = low + (high - low) / 2;
        if (isPast(middle))
        {
            high = middle;
        }
        else
        {
            low = middle + 1;
        }
    }
    return low;
}

bool ETSpilledIndex::Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber)
{
    if (!m_isSorted)
    {
        Sort();
    }
    const uint64_t count = GetSortedCount();
    if (0 == count)
    {
        return false;
    }
    switch (mode)
    {
    case SEEK_FIRST:
        return Deliver(0, rowNumber);
    case SEEK_FIRST_NOT_NULL:
        return Seek(ETIndexKey(m_keyColumnCount), SEEK_GREATER, rowNumber);
    case SEEK_LAST:
        rowNumber =
            (0 != m_recordSize) ? GetRecordRow(GetRecord(count - 1)) : ReadEntry(count - 1, m_currentKey);
        // Nothing follows the last row.
        m_nextEntry = count;
        m_isDelivered = false;
        return true;
    case SEEK_EQUAL:
    case SEEK_GREATER:
    case SEEK_GREATER_OR_EQUAL:
    {
        // A hash as a hashed key's first cell is compared as the number.
        const bool hasHash =
            HasHashedRecords() && !key.empty() && !key[0].m_isNull && (HASH_BYTES == key[0].m_bytes.size());
        const uint64_t hash = hasHash ? ReadHash(key[0].m_bytes.data()) : 0;
        return SeekSought(SoughtKey{key, hasHash ? size_t(1) : 0, hasHash, hash}, mode, false, rowNumber);
    }
    default:
        return false;
    }
}

bool ETSpilledIndex::SeekHash(uint64_t hash, const ETIndexKey& key, size_t first, uint32_t mode,
                              int64_t& rowNumber)
{
    if (!m_isHashKeyed || (mode < SEEK_EQUAL) || (mode > SEEK_GREATER_OR_EQUAL))
    {
        throw SEInvalidOperationException("SeekHash", SOURCE_UNIT, __LINE__);
    }
    if (!m_isSorted)
    {
        Sort();
    }
    if (0 == GetSortedCount())
    {
        return false;
    }
    bool isFound = false;
    if (HasHashedRecords())
    {
        isFound = SeekSought(SoughtKey{key, first, true, hash}, mode, true, rowNumber);
    }
    else
    {
        // Entries kept as rows are compared as keys.
        std::vector<unsigned char>& bytes = m_soughtKey[0].m_bytes;
        bytes.resize(HASH_BYTES);
        for (size_t i = HASH_BYTES; i > 0; --i)
        {
            bytes[i - 1] = static_cast<unsigned char>(hash >> (8 * (HASH_BYTES - i)));
        }
        m_soughtKey.resize(1);
        for (size_t i = first; (i < key.size()) && (m_soughtKey.size() < m_keyColumnCount); ++i)
        {
            m_soughtKey.push_back(key[i]);
        }
        isFound = SeekSought(SoughtKey{m_soughtKey, 0, false, 0}, mode, false, rowNumber);
    }
    uint64_t found = 0;
    if (isFound && GetCurrentHash(found) && (found == hash))
    {
        return true;
    }
    m_isDelivered = false;
    return false;
}

bool ETSpilledIndex::SeekSought(const SoughtKey& sought, uint32_t mode, bool isWithinRange,
                                int64_t& rowNumber)
{
    const uint64_t count = GetSortedCount();
    uint64_t end = count;
    const uint64_t entry = FindFirst(sought, SEEK_GREATER == mode, end);
    // The first of the next range is not read where it cannot be sought.
    const bool isOut = (SEEK_EQUAL == mode) || isWithinRange;
    if ((entry < end) ? ((SEEK_EQUAL != mode) || (0 == CompareEntry(entry, sought))) : !isOut)
    {
        return Deliver(entry, rowNumber);
    }
    m_nextEntry = count;
    m_isDelivered = false;
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
