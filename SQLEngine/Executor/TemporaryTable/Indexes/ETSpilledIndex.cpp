#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

#include <cstdint>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTableInfo.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.cpp";
// Entries are small and probes read one block each: blocks as the indexed
// table's.
constexpr uint64_t BLOCK_SIZE = 32768;
constexpr uint16_t ROW_NUMBER_BYTES = 8;
// What the heap adds to each allocation, as charged for directory keys.
constexpr uint64_t ALLOCATION_OVERHEAD = 16;

// Row numbers are stored big-endian with the sign bit flipped, so that their
// bytes order as the numbers do.
void EncodeRowNumber(int64_t rowNumber, unsigned char* bytes)
{
    uint64_t value = static_cast<uint64_t>(rowNumber) ^ (uint64_t(1) << 63);
    for (int i = ROW_NUMBER_BYTES - 1; i >= 0; --i)
    {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

int64_t DecodeRowNumber(const unsigned char* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < ROW_NUMBER_BYTES; ++i)
    {
        value = (value << 8) | bytes[i];
    }
    return static_cast<int64_t>(value ^ (uint64_t(1) << 63));
}

} // namespace

uint16_t ETSpilledIndex::GetCellCapacity(const Support::SqlTypeMetadata& metadata)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type(new Support::SqlTypeMetadata(metadata));
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(
        new DSI::DSIColumnMetadata(DSI::GetDefaultCollation()));
    if (metadata.IsCharacterOrWide() || metadata.m_isBinary)
    {
        columnMetadata->m_columnLength = static_cast<uint32_t>(metadata.m_lengthOrIntervalPrecision);
    }
    DSI::DSIColumn column(std::move(type), std::move(columnMetadata));
    const uint64_t width = RowBlockStore::GetCellWidth(&column, TemporaryTable::LONG_DATA_INLINE_SIZE);
    return (width > UINT16_MAX) ? 0 : static_cast<uint16_t>(width);
}

ETSpilledIndex::ETSpilledIndex(const std::vector<uint16_t>& cellCapacities,
                               const ETIndexKeyComparator& comparator, DSI::MemoryManager& manager)
    : m_comparator(comparator), m_keyColumnCount(static_cast<uint16_t>(cellCapacities.size())),
      m_columns(new DSI::DSIResultSetColumns()), m_rowNumberComparator(new ETBinaryCellComparator()),
      m_manager(manager), m_cursor(nullptr), m_isSorted(true), m_nextEntry(0), m_isDelivered(false),
      m_currentKey(cellCapacities.size()), m_readKey(cellCapacities.size()), m_directoryBytes(0)
{
    if (cellCapacities.empty() || (cellCapacities.size() != comparator.GetColumnCount()))
    {
        throw SEInvalidArgumentException("ETSpilledIndex", SOURCE_UNIT, __LINE__);
    }
    for (uint16_t capacity : cellCapacities)
    {
        if (0 == capacity)
        {
            throw SEInvalidArgumentException("ETSpilledIndex", SOURCE_UNIT, __LINE__);
        }
        m_columns->AddColumn(TemporaryTableInfo::MakeBinaryColumn(capacity));
    }
    m_columns->AddColumn(TemporaryTableInfo::MakeBinaryColumn(ROW_NUMBER_BYTES));
    // Resident while the manager allows, swapped out beyond.
    m_store.reset(new RowBlockStore(BLOCK_SIZE, m_columns.get(), nullptr,
                                    TemporaryTable::LONG_DATA_INLINE_SIZE, 1,
                                    new ETMSSwapAssistant(0, &manager), &manager, true));
    std::vector<ICellComparator*> comparators;
    std::vector<uint64_t> offsets;
    for (uint16_t i = 0; i <= m_keyColumnCount; ++i)
    {
        comparators.push_back((i < m_keyColumnCount) ? comparator.GetComparator(i)
                                                     : m_rowNumberComparator.get());
        offsets.push_back(m_store->GetLayout().m_columnSlots[i].m_offset);
    }
    // NULL cells first, as the index's comparator orders them.
    m_keySet.reset(new ETKeySet(comparators, offsets));
    m_merger.reset(new SortRunMerger(*m_keySet, 0, nullptr));
}

ETSpilledIndex::~ETSpilledIndex()
{
    ReleaseCursor();
    ClearDirectory();
}

void ETSpilledIndex::ReleaseCursor() noexcept
{
    if (nullptr != m_cursor)
    {
        m_store->ReleaseReadBlock(m_cursor);
        m_cursor = nullptr;
    }
}

void ETSpilledIndex::ClearDirectory() noexcept
{
    m_directory.clear();
    m_manager.ReleaseHeld(m_directoryBytes);
    m_directoryBytes = 0;
}

void ETSpilledIndex::SetDonor(RowBlockStore* donor) noexcept
{
    m_store->SetDonor(donor);
}

uint64_t ETSpilledIndex::GetEntryCount() const
{
    return m_merger->GetRunRowCount() + m_store->GetRowCount();
}

uint64_t ETSpilledIndex::GetSwapBytesWritten() const
{
    return m_store->GetSwapBytesWritten() + m_merger->GetBytesWritten();
}

void ETSpilledIndex::SetComparators(const std::vector<ICellComparator*>& /*comparators*/)
{
    throw SEInvalidOperationException("SetComparators", SOURCE_UNIT, __LINE__);
}

void ETSpilledIndex::Insert(ETIndexKey* key, int64_t rowNumber)
{
    std::unique_ptr<ETIndexKey> owned(key);
    Append(*owned, rowNumber);
}

void ETSpilledIndex::Append(const ETIndexKey& key, int64_t rowNumber)
{
    const DSI::RowBlockLayout& layout = m_store->GetLayout();
    if (key.size() != m_keyColumnCount)
    {
        throw SEInvalidArgumentException("Append", SOURCE_UNIT, __LINE__);
    }
    for (uint16_t i = 0; i < m_keyColumnCount; ++i)
    {
        // A variable-length cell holds its 8-byte header and its data.
        if (!key[i].m_isNull && (key[i].m_bytes.size() + 8 > layout.m_columnSlots[i].m_width))
        {
            throw SEInvalidArgumentException("Append", SOURCE_UNIT, __LINE__);
        }
    }
    ReleaseCursor();
    ClearDirectory();
    m_isSorted = false;
    m_isDelivered = false;
    if ((0 != m_store->GetRowCount()) && !m_store->HasRoomForRow() && m_manager.IsSwapAllowed())
    {
        // Past memory the entries held go out as a sorted run, written once.
        m_merger->WriteRuns(*m_store);
        m_store->Clear();
    }
    DSI::RowBlock* block = m_store->AppendRow();
    for (uint16_t i = 0; i < m_keyColumnCount; ++i)
    {
        // An empty value is not NULL: its bytes need an address.
        static const unsigned char EMPTY = 0;
        const ETIndexKeyCell& cell = key[i];
        const unsigned char* bytes =
            cell.m_isNull ? nullptr : (cell.m_bytes.empty() ? &EMPTY : cell.m_bytes.data());
        block->SetData(i, bytes, static_cast<uint32_t>(cell.m_bytes.size()), 0);
    }
    unsigned char rowBytes[ROW_NUMBER_BYTES];
    EncodeRowNumber(rowNumber, rowBytes);
    block->SetData(m_keyColumnCount, rowBytes, ROW_NUMBER_BYTES, 0);
}

void ETSpilledIndex::Sort()
{
    ReleaseCursor();
    ClearDirectory();
    if (m_merger->HasRuns())
    {
        if (0 != m_store->GetRowCount())
        {
            m_merger->WriteRuns(*m_store);
        }
        if (!m_merger->MergeRunsInto(*m_store))
        {
            throw SEInvalidOperationException("Sort", SOURCE_UNIT,
                                              __LINE__); // only a cancel flag stops a merge
        }
    }
    else
    {
        // The reading order of entries in memory takes the donor's room too.
        m_store->MakeRoom(m_store->GetRowCount() * sizeof(uint64_t) + DSI::MemoryManager::BUFFER_OVERHEAD);
        m_merger->Run(m_store);
    }
    m_store->ReleaseAppendAndReadBlocks();
    // Probes only read: a block brought back from the swap file is dropped again.
    m_store->SetReadOnly(true);
    m_isSorted = true;
    m_nextEntry = 0;
    m_isDelivered = false;
    MakeDirectory();
}

void ETSpilledIndex::MakeDirectory()
{
    if (m_store->HasReadOrder() || (m_store->GetBlockCount() <= 1))
    {
        return; // in memory: the search reads no block from the swap file
    }
    const uint64_t blockCount = m_store->GetBlockCount();
    m_directory.reserve(blockCount);
    uint64_t bytes = blockCount * sizeof(ETIndexKey);
    for (uint64_t block = 0; block < blockCount; ++block)
    {
        m_directory.emplace_back(m_keyColumnCount);
        ReadEntry(m_store->GetBlockFirstRow(block), m_directory.back());
        bytes += m_keyColumnCount * sizeof(ETIndexKeyCell) + ALLOCATION_OVERHEAD;
        for (const ETIndexKeyCell& cell : m_directory.back())
        {
            bytes += cell.m_bytes.capacity() + ALLOCATION_OVERHEAD;
        }
    }
    ReleaseCursor();
    m_manager.ChargeHeld(bytes);
    m_directoryBytes = bytes;
}

int64_t ETSpilledIndex::ReadEntry(uint64_t entry, ETIndexKey& key)
{
    m_store->GetRow(m_cursor, entry);
    for (uint16_t i = 0; i < m_keyColumnCount; ++i)
    {
        const unsigned char* cell = m_cursor->GetCurrentCell(i);
        ETIndexKeyCell& keyCell = key[i];
        keyCell.m_isNull = (0 == cell[0]);
        if (keyCell.m_isNull)
        {
            keyCell.m_bytes.clear();
            continue;
        }
        const unsigned char* data = DSI::GetVariableCellData(cell);
        keyCell.m_bytes.assign(data, data + DSI::GetVariableCellLength(cell));
    }
    return DecodeRowNumber(DSI::GetVariableCellData(m_cursor->GetCurrentCell(m_keyColumnCount)));
}

bool ETSpilledIndex::IsPast(uint64_t entry, const ETIndexKey& key, bool isStrict)
{
    ReadEntry(entry, m_readKey);
    const int32_t order = m_comparator.Compare(m_readKey, key);
    return isStrict ? (order > 0) : (order >= 0);
}

uint64_t ETSpilledIndex::FindFirst(const ETIndexKey& key, bool isStrict)
{
    uint64_t low = 0;
    uint64_t high = m_store->GetRowCount();
    if (!m_directory.empty())
    {
        // The first block whose first key is past the key: the entry sought
        // is in the block before it, or is that block's first.
        size_t first = 0;
        size_t last = m_directory.size();
        while (first < last)
        {
            const size_t middle = (first + last) / 2;
            const int32_t order = m_comparator.Compare(m_directory[middle], key);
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
        low = m_store->GetBlockFirstRow(first - 1);
        high = m_store->GetBlockFirstRow(first);
    }
    while (low < high)
    {
        const uint64_t middle = low + (high - low) / 2;
        if (IsPast(middle, key, isStrict))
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

bool ETSpilledIndex::Deliver(uint64_t entry, int64_t& rowNumber)
{
    if (entry >= m_store->GetRowCount())
    {
        m_nextEntry = m_store->GetRowCount();
        m_isDelivered = false;
        return false;
    }
    rowNumber = ReadEntry(entry, m_currentKey);
    m_nextEntry = entry + 1;
    m_isDelivered = true;
    return true;
}

bool ETSpilledIndex::MoveNext(int64_t& rowNumber)
{
    if (!m_isSorted)
    {
        Sort();
    }
    return Deliver(m_nextEntry, rowNumber);
}

bool ETSpilledIndex::MoveNextInKey(int64_t& rowNumber)
{
    if (!m_isSorted || !m_isDelivered || (m_nextEntry >= m_store->GetRowCount()))
    {
        return false;
    }
    const int64_t row = ReadEntry(m_nextEntry, m_readKey);
    if (0 != m_comparator.Compare(m_readKey, m_currentKey))
    {
        return false;
    }
    rowNumber = row;
    ++m_nextEntry;
    return true;
}

const ETIndexKey* ETSpilledIndex::GetCurrentKey() const
{
    return m_isDelivered ? &m_currentKey : nullptr;
}

bool ETSpilledIndex::Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber)
{
    if (!m_isSorted)
    {
        Sort();
    }
    const uint64_t count = m_store->GetRowCount();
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
        rowNumber = ReadEntry(count - 1, m_currentKey);
        // Nothing follows the last row.
        m_nextEntry = count;
        m_isDelivered = false;
        return true;
    case SEEK_EQUAL:
    {
        const uint64_t entry = FindFirst(key, false);
        if ((entry < count) && (ReadEntry(entry, m_readKey), 0 == m_comparator.Compare(m_readKey, key)))
        {
            return Deliver(entry, rowNumber);
        }
        m_nextEntry = count;
        m_isDelivered = false;
        return false;
    }
    case SEEK_GREATER:
    case SEEK_GREATER_OR_EQUAL:
        return Deliver(FindFirst(key, SEEK_GREATER == mode), rowNumber);
    default:
        return false;
    }
}

} // namespace SQLEngine
} // namespace Orvel
