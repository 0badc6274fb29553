#include "SQLEngine/Executor/TemporaryTable/Indexes/ETHashIndex.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/Indexes/ETHashIndex.cpp";
// Packed keys share blocks of this size; a longer key has a block of its own.
constexpr size_t BLOCK_SIZE = 65536;
// A packed key: its cell count, then per cell its length (-1: NULL) and bytes.
constexpr int32_t NULL_LENGTH = -1;
constexpr uint8_t SAME_GROUP = 1;
constexpr uint8_t SAME_KEY = 2;
// A seek loads ahead the keys of up to this many entries of its group, and
// of each key the lines a short key spans.
constexpr size_t PREFETCHED_ENTRIES = 4;
constexpr size_t PREFETCHED_KEY_LINES = 4;
constexpr size_t CACHE_LINE = 64;
// The hash sort takes this many bits a pass.
constexpr size_t RADIX_BITS = 8;
constexpr size_t RADIX_BUCKETS = size_t(1) << RADIX_BITS;
constexpr size_t RADIX_PASSES = 64 / RADIX_BITS;
// Runs of one hash up to this long are sorted by insertion; the build loads
// the keys of runs up to this many entries ahead.
constexpr size_t SHORT_RUN = 8;
constexpr size_t PREFETCHED_RUN_ENTRIES = 16;

void PrefetchKey(const unsigned char* packed)
{
    for (size_t i = 0; i < PREFETCHED_KEY_LINES; ++i)
    {
        __builtin_prefetch(packed + i * CACHE_LINE);
    }
}

template <typename T>
T ReadPacked(const unsigned char*& packed)
{
    T value;
    std::memcpy(&value, packed, sizeof(value));
    packed += sizeof(value);
    return value;
}

size_t PackedLength(const ETIndexKey& key)
{
    size_t length = sizeof(uint16_t);
    for (const ETIndexKeyCell& cell : key)
    {
        length += sizeof(int32_t) + (cell.m_isNull ? 0 : cell.m_bytes.size());
    }
    return length;
}

// A NULL cell sorts before any value and equals another NULL.
int32_t CompareCells(ICellComparator& comparator, const unsigned char* left, int32_t leftLength,
                     const unsigned char* right, int32_t rightLength)
{
    if ((NULL_LENGTH == leftLength) || (NULL_LENGTH == rightLength))
    {
        return (leftLength == rightLength) ? 0 : ((NULL_LENGTH == leftLength) ? -1 : 1);
    }
    return comparator.Compare(left, leftLength, right, rightLength);
}

} // namespace

ETHashIndex::ETHashIndex(const ETIndexKeyComparator& comparator, uint16_t groupCellCount, IRowKeyCells* rowKeys)
    : m_comparator(comparator), m_groupCellCount(groupCellCount), m_rowKeys(rowKeys), m_blockUsed(0), m_blockSize(0), m_heldBytes(0),
      m_rowKeyBytes(0),
      m_isBuilt(false), m_next(0), m_scanEnd(SIZE_MAX), m_current(SIZE_MAX), m_unpacked(SIZE_MAX)
{}

ETHashIndex::~ETHashIndex() {}

unsigned char* ETHashIndex::Allocate(size_t length)
{
    if (m_blockUsed + length > m_blockSize)
    {
        const size_t size = std::max(length, BLOCK_SIZE);
        m_blocks.emplace_back(new unsigned char[size]);
        m_heldBytes += size;
        m_blockSize = size;
        m_blockUsed = 0;
    }
    unsigned char* bytes = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += length;
    return bytes;
}

void ETHashIndex::Add(const ETIndexKey& key, uint64_t hash, int64_t rowNumber, uint64_t location)
{
    if ((key.size() > UINT16_MAX) || (m_entries.size() >= UINT32_MAX - 1))
    {
        throw SEInvalidArgumentException("Add", SOURCE_UNIT, __LINE__);
    }
    Entry entry{hash, location, rowNumber};
    if (nullptr != m_rowKeys)
    {
        // Counted as if copied: seeks read the keys in the rows, which must
        // then stay in memory, so the index spills where one with copies would.
        const size_t length = PackedLength(key);
        m_heldBytes += length;
        m_rowKeyBytes += length;
    }
    else
    {
        entry.m_place = reinterpret_cast<uintptr_t>(Pack(key));
    }
    const size_t capacity = m_entries.capacity();
    m_entries.push_back(entry);
    m_heldBytes += (m_entries.capacity() - capacity) * (sizeof(Entry) + sizeof(uint8_t));
    // Sorted again, with a new table, at the next seek; the scan restarts.
    m_isBuilt = false;
    m_next = 0;
    m_scanEnd = SIZE_MAX;
    m_current = SIZE_MAX;
    m_unpacked = SIZE_MAX;
}

unsigned char* ETHashIndex::Pack(const ETIndexKey& key)
{
    unsigned char* const packed = Allocate(PackedLength(key));
    unsigned char* cursor = packed;
    const uint16_t cellCount = static_cast<uint16_t>(key.size());
    std::memcpy(cursor, &cellCount, sizeof(cellCount));
    cursor += sizeof(cellCount);
    for (const ETIndexKeyCell& cell : key)
    {
        const int32_t cellLength = cell.m_isNull ? NULL_LENGTH : cell.GetLength();
        std::memcpy(cursor, &cellLength, sizeof(cellLength));
        cursor += sizeof(cellLength);
        if (cellLength > 0)
        {
            std::memcpy(cursor, cell.m_bytes.data(), static_cast<size_t>(cellLength));
            cursor += cellLength;
        }
    }
    return packed;
}

void ETHashIndex::CopyKeysOfAwayRows()
{
    if ((nullptr == m_rowKeys) || !m_rowKeys->MayBeAway())
    {
        return;
    }
    // In row order, so that each block of rows comes back once; the entries
    // change only once every key is copied.
    std::vector<uint32_t> order(m_entries.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = static_cast<uint32_t>(i);
    }
    std::sort(order.begin(), order.end(), [this](uint32_t left, uint32_t right) {
        return m_entries[left].m_rowNumber < m_entries[right].m_rowNumber;
    });
    std::vector<uint64_t> places(m_entries.size());
    ETIndexKey key;
    for (const uint32_t i : order)
    {
        Unpack(KeyOf(m_entries[i]), key);
        places[i] = reinterpret_cast<uintptr_t>(Pack(key));
    }
    for (size_t i = 0; i < places.size(); ++i)
    {
        m_entries[i].m_place = places[i];
    }
    for (Slot& slot : m_slots)
    {
        if (0 != slot.m_end)
        {
            slot.m_place = m_entries[slot.m_first].m_place;
        }
    }
    // The copies now count as what they hold.
    m_heldBytes -= m_rowKeyBytes;
    m_rowKeyBytes = 0;
    m_rowKeys = nullptr;
}

size_t ETHashIndex::GetCellCount(const Key& key) const
{
    if (nullptr != m_rowKeys)
    {
        return m_rowKeys->GetCellCount();
    }
    const unsigned char* packed = reinterpret_cast<const unsigned char*>(key.m_place);
    return ReadPacked<uint16_t>(packed);
}

void ETHashIndex::GetCell(const Key& key, size_t cell, int side, const unsigned char*& bytes, int32_t& length) const
{
    if (nullptr != m_rowKeys)
    {
        if (!m_rowKeys->GetResidentCell(key.m_place, cell, bytes, length))
        {
            m_rowKeys->ReadCell(*key.m_rowNumber, cell, side, bytes, length);
        }
        return;
    }
    const unsigned char* packed = reinterpret_cast<const unsigned char*>(key.m_place) + sizeof(uint16_t);
    for (size_t i = 0; i < cell; ++i)
    {
        packed += std::max(ReadPacked<int32_t>(packed), 0);
    }
    length = ReadPacked<int32_t>(packed);
    bytes = packed;
}

void ETHashIndex::PrefetchHash(uint64_t hash, bool isEntryStep) const
{
    if (!m_isBuilt || !m_table.HasSlots())
    {
        return;
    }
    const Slot& slot = m_table.GetHomeSlot(hash);
    if (!isEntryStep)
    {
        __builtin_prefetch(&slot);
    }
    else if ((0 != slot.m_end) && (hash == slot.m_hash))
    {
        Prefetch(slot.m_place);
    }
}

void ETHashIndex::Prefetch(uint64_t place) const
{
    if (nullptr != m_rowKeys)
    {
        m_rowKeys->Prefetch(place);
        return;
    }
    PrefetchKey(reinterpret_cast<const unsigned char*>(place));
}

int32_t ETHashIndex::Compare(const Key& left, const Key& right, size_t cellCount, size_t firstCell) const
{
    const size_t count =
        std::min({GetCellCount(left), GetCellCount(right), m_comparator.GetColumnCount(), cellCount});
    for (size_t i = firstCell; i < count; ++i)
    {
        const unsigned char* leftBytes = nullptr;
        const unsigned char* rightBytes = nullptr;
        int32_t leftLength = 0;
        int32_t rightLength = 0;
        if ((nullptr != m_rowKeys) && (!m_rowKeys->GetResidentCell(left.m_place, i, leftBytes, leftLength) ||
                                       !m_rowKeys->GetResidentCell(right.m_place, i, rightBytes, rightLength)))
        {
            // Reading a row that is away may take the other's block away too.
            m_rowKeys->ReadCell(*left.m_rowNumber, i, 0, leftBytes, leftLength);
            m_rowKeys->ReadCell(*right.m_rowNumber, i, 1, rightBytes, rightLength);
        }
        else if (nullptr == m_rowKeys)
        {
            GetCell(left, i, 0, leftBytes, leftLength);
            GetCell(right, i, 1, rightBytes, rightLength);
        }
        const int32_t order =
            CompareCells(*m_comparator.GetComparator(i), leftBytes, leftLength, rightBytes, rightLength);
        if (0 != order)
        {
            return order;
        }
    }
    return 0;
}

int32_t ETHashIndex::Compare(const Key& left, const ETIndexKey& right, size_t cellCount, size_t firstCell) const
{
    const size_t count = std::min({GetCellCount(left), right.size(), m_comparator.GetColumnCount(), cellCount});
    for (size_t i = firstCell; i < count; ++i)
    {
        const unsigned char* leftBytes = nullptr;
        int32_t leftLength = 0;
        GetCell(left, i, 0, leftBytes, leftLength);
        const ETIndexKeyCell& cell = right[i];
        const int32_t order = CompareCells(*m_comparator.GetComparator(i), leftBytes, leftLength, cell.GetData(),
                                           cell.m_isNull ? NULL_LENGTH : cell.GetLength());
        if (0 != order)
        {
            return order;
        }
    }
    return 0;
}

void ETHashIndex::Unpack(const Key& from, ETIndexKey& key) const
{
    key.resize(GetCellCount(from));
    for (size_t i = 0; i < key.size(); ++i)
    {
        const unsigned char* bytes = nullptr;
        int32_t length = 0;
        GetCell(from, i, 0, bytes, length);
        key[i].m_isNull = (NULL_LENGTH == length);
        key[i].m_bytes.assign(bytes, bytes + std::max(length, 0));
    }
}

void ETHashIndex::SortByHash()
{
    // A least-significant-digit radix sort: stable, and each pass reads and
    // writes the entries in order; a digit all entries share is skipped.
    if (m_entries.empty())
    {
        return;
    }
    std::array<std::array<size_t, RADIX_BUCKETS>, RADIX_PASSES> counts{};
    for (const Entry& entry : m_entries)
    {
        for (size_t pass = 0; pass < RADIX_PASSES; ++pass)
        {
            ++counts[pass][(entry.m_hash >> (pass * RADIX_BITS)) & (RADIX_BUCKETS - 1)];
        }
    }
    std::vector<Entry> sorted;
    for (size_t pass = 0; pass < RADIX_PASSES; ++pass)
    {
        std::array<size_t, RADIX_BUCKETS>& starts = counts[pass];
        if (m_entries.size() == starts[(m_entries.front().m_hash >> (pass * RADIX_BITS)) & (RADIX_BUCKETS - 1)])
        {
            continue;
        }
        size_t start = 0;
        for (size_t& bucket : starts)
        {
            const size_t count = bucket;
            bucket = start;
            start += count;
        }
        // As much room as the entries had: the held bytes stay as counted.
        sorted.reserve(m_entries.capacity());
        sorted.resize(m_entries.size());
        for (const Entry& entry : m_entries)
        {
            sorted[starts[(entry.m_hash >> (pass * RADIX_BITS)) & (RADIX_BUCKETS - 1)]++] = entry;
        }
        m_entries.swap(sorted);
    }
}

void ETHashIndex::Build()
{
    CopyKeysOfAwayRows();
    if (m_isBuilt)
    {
        return;
    }
    // By hash, then by key only within runs of one hash, so that keys are
    // read only for entries that share a hash; both sorts are stable, so
    // rows of one key stay in arrival order.
    SortByHash();
    m_heldBytes -= m_slots.capacity() * sizeof(Slot);
    m_links.assign(m_entries.size(), 0);
    const auto isInRun = [this](size_t i) {
        return ((0 != i) && (m_entries[i - 1].m_hash == m_entries[i].m_hash)) ||
               ((i + 1 < m_entries.size()) && (m_entries[i + 1].m_hash == m_entries[i].m_hash));
    };
    size_t groupCount = 0;
    size_t prefetched = 0;
    for (size_t first = 0; first < m_entries.size();)
    {
        size_t end = first + 1;
        while ((end < m_entries.size()) && (m_entries[end].m_hash == m_entries[first].m_hash))
        {
            ++end;
        }
        // The keys of runs ahead lie anywhere: their loads start early.
        for (prefetched = std::max(prefetched, end);
             (prefetched < m_entries.size()) && (prefetched < end + PREFETCHED_RUN_ENTRIES); ++prefetched)
        {
            if (isInRun(prefetched))
            {
                Prefetch(m_entries[prefetched].m_place);
            }
        }
        ++groupCount;
        if (end - first > 1)
        {
            const auto isBefore = [this](const Entry& left, const Entry& right) {
                return Compare(KeyOf(left), KeyOf(right), SIZE_MAX) < 0;
            };
            if (end - first > SHORT_RUN)
            {
                std::stable_sort(m_entries.begin() + static_cast<std::ptrdiff_t>(first),
                                 m_entries.begin() + static_cast<std::ptrdiff_t>(end), isBefore);
            }
            else
            {
                for (size_t i = first + 1; i < end; ++i)
                {
                    for (size_t j = i; (j > first) && isBefore(m_entries[j], m_entries[j - 1]); --j)
                    {
                        std::swap(m_entries[j], m_entries[j - 1]);
                    }
                }
            }
            for (size_t i = first + 1; i < end; ++i)
            {
                if (0 != Compare(KeyOf(m_entries[i - 1]), KeyOf(m_entries[i]), m_groupCellCount))
                {
                    ++groupCount;
                    continue;
                }
                m_links[i - 1] = SAME_GROUP;
                if (0 == Compare(KeyOf(m_entries[i - 1]), KeyOf(m_entries[i]), SIZE_MAX, m_groupCellCount))
                {
                    m_links[i - 1] |= SAME_KEY;
                }
            }
        }
        first = end;
    }
    m_slots.assign(ETKeyHashTable<Slot>::GetSlotCountFor(groupCount), Slot{0, 0, 0, 0});
    m_heldBytes += m_slots.capacity() * sizeof(Slot);
    m_table.Reset(m_slots.data(), m_slots.size());
    // Groups differ in their keys: each goes to an empty slot.
    const auto isNone = [](const Slot&) { return false; };
    for (size_t first = 0; first < m_entries.size();)
    {
        size_t end = first + 1;
        while (0 != (m_links[end - 1] & SAME_GROUP))
        {
            ++end;
        }
        const uint64_t hash = m_entries[first].m_hash;
        m_table.Insert(m_table.Find(hash, isNone), Slot{hash, m_entries[first].m_place, static_cast<uint32_t>(first),
                                                        static_cast<uint32_t>(end)});
        first = end;
    }
    m_isBuilt = true;
}

bool ETHashIndex::Deliver(size_t position, int64_t& rowNumber)
{
    if (position >= std::min(m_scanEnd, m_entries.size()))
    {
        m_next = position;
        m_current = SIZE_MAX;
        return false;
    }
    m_current = position;
    m_next = position + 1;
    rowNumber = m_entries[position].m_rowNumber;
    return true;
}

bool ETHashIndex::Seek(const ETIndexKey& key, uint64_t hash, uint32_t mode, int64_t& rowNumber)
{
    Build();
    if (ITemporaryIndex::SEEK_FIRST == mode)
    {
        m_scanEnd = SIZE_MAX;
        return Deliver(0, rowNumber);
    }
    if ((mode < ITemporaryIndex::SEEK_EQUAL) || (mode > ITemporaryIndex::SEEK_GREATER_OR_EQUAL))
    {
        m_current = SIZE_MAX;
        m_scanEnd = 0;
        return false;
    }
    // The group's key, its entries and the keys a search within it reads
    // lie apart in memory: their loads are started together, so that the
    // comparisons wait for one of them rather than for each in turn.
    const Slot& group = m_table.Find(hash, [this, hash, &key](const Slot& candidate) {
        if (hash != candidate.m_hash)
        {
            return false;
        }
        Prefetch(candidate.m_place);
        const Entry* const entries = m_entries.data() + candidate.m_first;
        const size_t entryCount = candidate.m_end - candidate.m_first;
        for (size_t i = 1; i < std::min(entryCount, PREFETCHED_ENTRIES); ++i)
        {
            Prefetch(entries[i].m_place);
        }
        return 0 == Compare(Key{candidate.m_place, &entries->m_rowNumber}, key, m_groupCellCount);
    });
    if (group)
    {
        // The group's first key at or past the sought one (past it for
        // SEEK_GREATER); its keys differ only after the group cells.
        const auto first = m_entries.begin() + group.m_first;
        const auto end = m_entries.begin() + group.m_end;
        const auto found =
            (ITemporaryIndex::SEEK_GREATER == mode)
                ? std::upper_bound(first, end, key,
                                   [this](const ETIndexKey& sought, const Entry& entry) {
                                       return Compare(KeyOf(entry), sought, SIZE_MAX, m_groupCellCount) > 0;
                                   })
                : std::lower_bound(first, end, key, [this](const Entry& entry, const ETIndexKey& sought) {
                      return Compare(KeyOf(entry), sought, SIZE_MAX, m_groupCellCount) < 0;
                  });
        if ((ITemporaryIndex::SEEK_EQUAL != mode) ||
            ((end != found) && (0 == Compare(KeyOf(*found), key, SIZE_MAX, m_groupCellCount))))
        {
            m_scanEnd = group.m_end;
            return Deliver(static_cast<size_t>(found - m_entries.begin()), rowNumber);
        }
    }
    m_current = SIZE_MAX;
    m_scanEnd = 0;
    return false;
}

bool ETHashIndex::MoveNext(int64_t& rowNumber)
{
    Build();
    return Deliver(m_next, rowNumber);
}

bool ETHashIndex::MoveNextInKey(int64_t& rowNumber)
{
    if ((SIZE_MAX == m_current) || !m_isBuilt || (0 == (m_links[m_current] & SAME_KEY)))
    {
        return false;
    }
    return Deliver(m_current + 1, rowNumber);
}

const ETIndexKey* ETHashIndex::GetCurrentKey()
{
    if ((SIZE_MAX == m_current) || !m_isBuilt)
    {
        return nullptr;
    }
    if (m_unpacked != m_current)
    {
        Unpack(KeyOf(m_entries[m_current]), m_currentKey);
        m_unpacked = m_current;
    }
    return &m_currentKey;
}

void ETHashIndex::ForEach(const std::function<void(const ETIndexKey& key, int64_t rowNumber)>& visit)
{
    Build();
    ETIndexKey key;
    for (const Entry& entry : m_entries)
    {
        Unpack(KeyOf(entry), key);
        visit(key, entry.m_rowNumber);
    }
}

} // namespace SQLEngine
} // namespace Orvel
