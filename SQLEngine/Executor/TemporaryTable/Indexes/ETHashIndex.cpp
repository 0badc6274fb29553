#include "SQLEngine/Executor/TemporaryTable/Indexes/ETHashIndex.h"

#include <algorithm>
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
constexpr uint8_t SAME_KEY = 1;
// Groups of at most this many entries are sorted by insertion.
constexpr size_t SMALL_GROUP = 16;
// The fewest slots; there are at least half as many slots again as groups.
constexpr size_t MIN_SLOTS = 16;

template <typename T>
T ReadPacked(const unsigned char*& packed)
{
    T value;
    std::memcpy(&value, packed, sizeof(value));
    packed += sizeof(value);
    return value;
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

ETHashIndex::ETHashIndex(const ETIndexKeyComparator& comparator, uint16_t groupCellCount)
    : m_comparator(comparator), m_groupCellCount(groupCellCount), m_blockUsed(0), m_blockSize(0), m_blockBytes(0),
      m_isBuilt(false), m_next(0), m_scanEnd(SIZE_MAX), m_current(SIZE_MAX), m_unpacked(SIZE_MAX)
{}

ETHashIndex::~ETHashIndex() {}

uint64_t ETHashIndex::GetHeldBytes() const noexcept
{
    return m_blockBytes + m_entries.capacity() * sizeof(Entry) +
           (m_order.capacity() + m_groupEnds.capacity()) * sizeof(uint32_t) + m_links.capacity() +
           m_slots.capacity() * sizeof(uint64_t);
}

unsigned char* ETHashIndex::Allocate(size_t length)
{
    if (m_blockUsed + length > m_blockSize)
    {
        const size_t size = std::max(length, BLOCK_SIZE);
        m_blocks.emplace_back(new unsigned char[size]);
        m_blockBytes += size;
        m_blockSize = size;
        m_blockUsed = 0;
    }
    unsigned char* bytes = m_blocks.back().get() + m_blockUsed;
    m_blockUsed += length;
    return bytes;
}

void ETHashIndex::Add(const ETIndexKey& key, uint64_t hash, int64_t rowNumber)
{
    if ((key.size() > UINT16_MAX) || (m_entries.size() >= UINT32_MAX - 1))
    {
        throw SEInvalidArgumentException("Add", SOURCE_UNIT, __LINE__);
    }
    size_t length = sizeof(uint16_t);
    for (const ETIndexKeyCell& cell : key)
    {
        length += sizeof(int32_t) + (cell.m_isNull ? 0 : cell.m_bytes.size());
    }
    unsigned char* packed = Allocate(length);
    const Entry entry{hash, packed, rowNumber};
    const uint16_t cellCount = static_cast<uint16_t>(key.size());
    std::memcpy(packed, &cellCount, sizeof(cellCount));
    packed += sizeof(cellCount);
    for (const ETIndexKeyCell& cell : key)
    {
        const int32_t cellLength = cell.m_isNull ? NULL_LENGTH : cell.GetLength();
        std::memcpy(packed, &cellLength, sizeof(cellLength));
        packed += sizeof(cellLength);
        if (cellLength > 0)
        {
            std::memcpy(packed, cell.m_bytes.data(), static_cast<size_t>(cellLength));
            packed += cellLength;
        }
    }
    m_entries.push_back(entry);
    // Grouped again, with a new table, at the next seek; the scan restarts.
    m_isBuilt = false;
    m_next = 0;
    m_scanEnd = SIZE_MAX;
    m_current = SIZE_MAX;
    m_unpacked = SIZE_MAX;
}

int32_t ETHashIndex::Compare(const unsigned char* left, const unsigned char* right, size_t cellCount,
                             size_t firstCell) const
{
    const size_t count = std::min({static_cast<size_t>(ReadPacked<uint16_t>(left)),
                                   static_cast<size_t>(ReadPacked<uint16_t>(right)), m_comparator.GetColumnCount(),
                                   cellCount});
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t leftLength = ReadPacked<int32_t>(left);
        const int32_t rightLength = ReadPacked<int32_t>(right);
        const int32_t order = (i < firstCell) ? 0
                                              : CompareCells(*m_comparator.GetComparator(i), left, leftLength,
                                                             right, rightLength);
        if (0 != order)
        {
            return order;
        }
        left += std::max(leftLength, 0);
        right += std::max(rightLength, 0);
    }
    return 0;
}

int32_t ETHashIndex::Compare(const unsigned char* left, const ETIndexKey& right, size_t cellCount,
                             size_t firstCell) const
{
    const size_t count = std::min(
        {static_cast<size_t>(ReadPacked<uint16_t>(left)), right.size(), m_comparator.GetColumnCount(), cellCount});
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t leftLength = ReadPacked<int32_t>(left);
        if (i < firstCell)
        {
            left += std::max(leftLength, 0);
            continue;
        }
        const ETIndexKeyCell& cell = right[i];
        const int32_t order = CompareCells(*m_comparator.GetComparator(i), left, leftLength, cell.GetData(),
                                           cell.m_isNull ? NULL_LENGTH : cell.GetLength());
        if (0 != order)
        {
            return order;
        }
        left += std::max(leftLength, 0);
    }
    return 0;
}

void ETHashIndex::Unpack(const unsigned char* packed, ETIndexKey& key)
{
    key.resize(ReadPacked<uint16_t>(packed));
    for (ETIndexKeyCell& cell : key)
    {
        const int32_t length = ReadPacked<int32_t>(packed);
        cell.m_isNull = (NULL_LENGTH == length);
        cell.m_bytes.assign(packed, packed + std::max(length, 0));
        packed += std::max(length, 0);
    }
}

size_t ETHashIndex::GetSlotCount(size_t count)
{
    size_t slotCount = MIN_SLOTS;
    while (slotCount < count + count / 2)
    {
        slotCount *= 2;
    }
    return slotCount;
}

void ETHashIndex::Build()
{
    if (m_isBuilt)
    {
        return;
    }
    const size_t count = m_entries.size();
    // Each entry's group (the number of its first entry) and each group's
    // size, through a table of first entries sized for every entry.
    std::vector<uint32_t> groups(count);
    std::vector<uint32_t> sizes(count, 0);
    size_t groupCount = 0;
    {
        std::vector<uint64_t> firsts(GetSlotCount(count), 0);
        const size_t mask = firsts.size() - 1;
        for (size_t i = 0; i < count; ++i)
        {
            const Entry& entry = m_entries[i];
            const uint64_t tag = entry.m_hash >> 32;
            size_t slot = entry.m_hash & mask;
            for (; 0 != firsts[slot]; slot = (slot + 1) & mask)
            {
                const size_t first = static_cast<size_t>(firsts[slot] & UINT32_MAX) - 1;
                if (((firsts[slot] >> 32) == tag) && (m_entries[first].m_hash == entry.m_hash) &&
                    (0 == Compare(m_entries[first].m_key, entry.m_key, m_groupCellCount)))
                {
                    break;
                }
            }
            if (0 == firsts[slot])
            {
                firsts[slot] = (tag << 32) | (i + 1);
                ++groupCount;
            }
            groups[i] = static_cast<uint32_t>((firsts[slot] & UINT32_MAX) - 1);
            ++sizes[groups[i]];
        }
    }
    // Runs in the order the groups' first keys came; sizes become the next
    // position of each group's run.
    m_order.resize(count);
    m_groupEnds.assign(count, 0);
    m_slots.assign(GetSlotCount(groupCount), 0);
    const size_t mask = m_slots.size() - 1;
    size_t start = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (groups[i] != i)
        {
            continue;
        }
        size_t slot = m_entries[i].m_hash & mask;
        while (0 != m_slots[slot])
        {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = ((m_entries[i].m_hash >> 32) << 32) | (start + 1);
        m_groupEnds[start] = static_cast<uint32_t>(start + sizes[i]);
        const uint32_t size = sizes[i];
        sizes[i] = static_cast<uint32_t>(start);
        start += size;
    }
    for (size_t i = 0; i < count; ++i)
    {
        m_order[sizes[groups[i]]++] = static_cast<uint32_t>(i);
    }
    // Each group in key order, rows of a key in arrival order.
    m_links.assign(count, 0);
    const bool isKeyGrouped = (m_groupCellCount >= m_comparator.GetColumnCount());
    for (size_t first = 0; first < count; first = m_groupEnds[first])
    {
        const size_t end = m_groupEnds[first];
        const auto isBefore = [this](uint32_t left, uint32_t right) {
            return Compare(m_entries[left].m_key, m_entries[right].m_key, SIZE_MAX, m_groupCellCount) < 0;
        };
        if (!isKeyGrouped && (end - first <= SMALL_GROUP))
        {
            // In place and stable, without the merge sort's buffer.
            for (size_t position = first + 1; position < end; ++position)
            {
                const uint32_t entry = m_order[position];
                size_t place = position;
                for (; (place > first) && isBefore(entry, m_order[place - 1]); --place)
                {
                    m_order[place] = m_order[place - 1];
                }
                m_order[place] = entry;
            }
        }
        else if (!isKeyGrouped)
        {
            std::stable_sort(m_order.begin() + first, m_order.begin() + end, isBefore);
        }
        for (size_t position = first; position + 1 < end; ++position)
        {
            if (isKeyGrouped || (0 == Compare(EntryAt(position).m_key, EntryAt(position + 1).m_key, SIZE_MAX,
                                              m_groupCellCount)))
            {
                m_links[position] = SAME_KEY;
            }
        }
    }
    m_isBuilt = true;
}

bool ETHashIndex::Deliver(size_t position, int64_t& rowNumber)
{
    if (position >= std::min(m_scanEnd, m_order.size()))
    {
        m_next = position;
        m_current = SIZE_MAX;
        return false;
    }
    m_current = position;
    m_next = position + 1;
    rowNumber = EntryAt(position).m_rowNumber;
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
    const size_t mask = m_slots.size() - 1;
    const uint64_t tag = hash >> 32;
    for (size_t slot = hash & mask; 0 != m_slots[slot]; slot = (slot + 1) & mask)
    {
        if ((m_slots[slot] >> 32) != tag)
        {
            continue;
        }
        const size_t first = static_cast<size_t>(m_slots[slot] & UINT32_MAX) - 1;
        const Entry& firstEntry = EntryAt(first);
        if ((hash != firstEntry.m_hash) || (0 != Compare(firstEntry.m_key, key, m_groupCellCount)))
        {
            continue;
        }
        const size_t groupEnd = m_groupEnds[first];
        // The group's first key at or past the sought one (past it for
        // SEEK_GREATER); its keys differ only after the group cells.
        auto found = m_order.begin() + first;
        const auto end = m_order.begin() + groupEnd;
        if (key.size() > m_groupCellCount)
        {
            found = (ITemporaryIndex::SEEK_GREATER == mode)
                        ? std::upper_bound(found, end, key,
                                           [this](const ETIndexKey& sought, uint32_t entry) {
                                               return Compare(m_entries[entry].m_key, sought, SIZE_MAX,
                                                              m_groupCellCount) > 0;
                                           })
                        : std::lower_bound(found, end, key, [this](uint32_t entry, const ETIndexKey& sought) {
                              return Compare(m_entries[entry].m_key, sought, SIZE_MAX, m_groupCellCount) < 0;
                          });
            if ((ITemporaryIndex::SEEK_EQUAL == mode) &&
                ((end == found) || (0 != Compare(m_entries[*found].m_key, key, SIZE_MAX, m_groupCellCount))))
            {
                break;
            }
        }
        else if (ITemporaryIndex::SEEK_GREATER == mode)
        {
            // Every key of the group equals the sought cells.
            break;
        }
        m_scanEnd = groupEnd;
        return Deliver(static_cast<size_t>(found - m_order.begin()), rowNumber);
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
        Unpack(EntryAt(m_current).m_key, m_currentKey);
        m_unpacked = m_current;
    }
    return &m_currentKey;
}

void ETHashIndex::ForEach(const std::function<void(const ETIndexKey& key, int64_t rowNumber)>& visit)
{
    Build();
    ETIndexKey key;
    for (size_t position = 0; position < m_order.size(); ++position)
    {
        Unpack(EntryAt(position).m_key, key);
        visit(key, EntryAt(position).m_rowNumber);
    }
}

} // namespace SQLEngine
} // namespace Orvel
