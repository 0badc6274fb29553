#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIDefaultCollation.h"
#include "DSI/DSIErrors.h"
#include "DSI/MemoryManager.h"
#include "DSI/RowBlock.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ETKeySet.h"
#include "SQLEngine/Executor/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"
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
// A record's row number: 5 bytes, big-endian, short of any table's rows.
constexpr uint16_t RECORD_ROW_NUMBER_BYTES = 5;
constexpr int64_t RECORD_ROW_NUMBER_LIMIT = int64_t(1) << (8 * RECORD_ROW_NUMBER_BYTES);
// What the heap adds to each allocation, as charged for directory keys.
constexpr uint64_t ALLOCATION_OVERHEAD = 16;
// Keys whose records take at most this many bytes are kept as records.
constexpr uint64_t MAX_RECORD_SIZE = 64;
// A record cell's first byte: 0 for NULL, else the value's length + 1.
constexpr uint16_t MAX_RECORD_CELL = 254;
// Merged records are read a page at a time, so that a probe reads one page
// (the directory keeps each page's first record): pages of at least this
// size, larger where their directory would take more than a sixteenth of the
// memory limit, up to the largest. They are written in blocks of pages.
constexpr uint64_t MIN_RECORD_PAGE_SIZE = 512;
constexpr uint64_t MAX_RECORD_PAGE_SIZE = 16384;
constexpr uint64_t DIRECTORY_SHARE = 16;
constexpr uint64_t PAGES_PER_BLOCK = 8;
// Each run is read through a buffer of this size in the merge.
constexpr uint64_t RUN_READ_SIZE = 65536;
constexpr uint64_t MIN_RUN_READ_SIZE = 4096;
// The records' memory grows by at least this much.
constexpr uint64_t MIN_RECORDS_GROWTH = 65536;
// Entries made again by a source are counted by the leading bits of their
// first cell, and sorted in at most so many passes over ranges of them (each
// pass makes every entry again); beyond, runs cost less.
constexpr uint32_t RANGE_BITS = 12;
constexpr uint32_t RANGE_COUNT = uint32_t(1) << RANGE_BITS;
constexpr uint64_t MAX_SOURCE_PASSES = 4;
// A hashed key's first cell: 8 bytes, after the cell's length byte.
constexpr uint16_t HASH_BYTES = 8;
// Records of hashed keys: ranges of at most this many are sorted by
// insertion, larger ones (many keys of one hash) by heap.
constexpr uint64_t MAX_INSERTION_SORT = 16;
// Records of hashed keys in memory fall in ranges of about this many: their
// directory stays in a near cache, and a seek steps through a few records
// from where its hash falls, in ranges of at most so many (binary search in
// larger ones).
constexpr uint64_t RECORDS_PER_RANGE = 8;
constexpr uint64_t MAX_STEPPED_RANGE = 32;
// Ranges of hashes are told by the hash's leading 32 bits.
constexpr uint64_t HASH_RANGE_LIMIT = uint64_t(1) << 32;

// The big-endian number of a hash's 8 bytes.
uint64_t ReadHash(const unsigned char* bytes)
{
    // Shifts of each byte, which the compiler reads as one load and a swap.
    return (uint64_t(bytes[0]) << 56) | (uint64_t(bytes[1]) << 48) | (uint64_t(bytes[2]) << 40) |
           (uint64_t(bytes[3]) << 32) | (uint64_t(bytes[4]) << 24) | (uint64_t(bytes[5]) << 16) |
           (uint64_t(bytes[6]) << 8) | uint64_t(bytes[7]);
}

uint64_t ReadRecordHash(const unsigned char* record)
{
    return ReadHash(record + 1);
}

int32_t CompareHashes(uint64_t left, uint64_t right)
{
    return (left == right) ? 0 : ((left < right) ? -1 : 1);
}

// Copies a record (at most MAX_RECORD_SIZE bytes, apart from the target) in
// two pieces of a fixed size, which may overlap: inline moves, where a copy
// of a runtime size calls the library.
void CopyRecord(unsigned char* to, const unsigned char* from, uint64_t size)
{
    const auto copyPieces = [&](auto piece) {
        constexpr uint64_t PIECE = decltype(piece)::value;
        std::memcpy(to, from, PIECE);
        std::memcpy(to + size - PIECE, from + size - PIECE, PIECE);
    };
    if (size >= 32)
    {
        copyPieces(std::integral_constant<uint64_t, 32>());
    }
    else if (size >= 16)
    {
        copyPieces(std::integral_constant<uint64_t, 16>());
    }
    else if (size >= 8)
    {
        copyPieces(std::integral_constant<uint64_t, 8>());
    }
    else
    {
        for (uint64_t i = 0; i < size; ++i)
        {
            to[i] = from[i];
        }
    }
}

void SwapRecords(unsigned char* left, unsigned char* right, uint64_t size)
{
    unsigned char spare[MAX_RECORD_SIZE];
    CopyRecord(spare, left, size);
    CopyRecord(left, right, size);
    CopyRecord(right, spare, size);
}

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
    const bool isVariable = metadata.IsCharacterOrWide() || metadata.m_isBinary;
    if (isVariable)
    {
        columnMetadata->m_columnLength = static_cast<uint32_t>(metadata.m_lengthOrIntervalPrecision);
    }
    DSI::DSIColumn column(std::move(type), std::move(columnMetadata));
    // As the indexed table's row holds it: text and binary of any declared
    // length in a bounded cell.
    uint64_t width = RowBlockStore::GetCellWidth(&column, TemporaryTable::LONG_DATA_INLINE_SIZE,
                                                 TemporaryTable::OVERFLOW_CELL_LIMIT);
    if (!isVariable && (width > RowBlockStore::FIXED_CELL_HEADER))
    {
        width -= RowBlockStore::FIXED_CELL_HEADER;
    }
    return (width > UINT16_MAX) ? 0 : static_cast<uint16_t>(width);
}

ETSpilledIndex::ETSpilledIndex(const std::vector<uint16_t>& cellCapacities,
                               const ETIndexKeyComparator& comparator, DSI::MemoryManager& manager)
    : m_comparator(comparator), m_keyColumnCount(static_cast<uint16_t>(cellCapacities.size())),
      m_columns(new DSI::DSIResultSetColumns()), m_rowNumberComparator(new ETBinaryCellComparator()),
      m_manager(manager), m_cursor(nullptr), m_isSorted(true), m_nextEntry(0), m_isDelivered(false),
      m_isKeyDecoded(false), m_currentKey(cellCapacities.size()), m_readKey(cellCapacities.size()),
      m_isHashKeyed(false), m_directoryBytes(0), m_recordSize(RECORD_ROW_NUMBER_BYTES),
      m_cellCapacities(cellCapacities), m_donor(nullptr), m_orderedCount(0), m_orderRanges(0),
      m_recordsCharged(0), m_fileEnd(0), m_runRecordCount(0), m_isMerged(false), m_merged{0, 0},
      m_blockFirst(0), m_blockCount(0), m_mergedRanges(0), m_mergedAppended(0),
      m_recordBytesWritten(0), m_fileReads(0), m_keptFirst(UINT64_MAX), m_keptCharged(0),
      m_appendedCount(0), m_maxRow(-1), m_droppedRowCount(0)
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
        m_recordSize = (capacity > MAX_RECORD_CELL) ? UINT16_MAX : m_recordSize + 1 + capacity;
    }
    if (m_recordSize <= MAX_RECORD_SIZE)
    {
        m_currentRecord.resize(m_recordSize);
        return;
    }
    m_recordSize = 0;
    for (uint16_t capacity : cellCapacities)
    {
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
    StopSource();
    ReleaseCursor();
    ClearDirectory();
    ReleaseRecords();
    ReleaseKept();
}

void ETSpilledIndex::ReleaseCursor() noexcept
{
    if ((nullptr != m_cursor) && (nullptr != m_store))
    {
        m_store->ReleaseReadBlock(m_cursor);
        m_cursor = nullptr;
    }
}

void ETSpilledIndex::ChoosePageRecords(uint64_t recordCount)
{
    const uint64_t limit = std::max<uint64_t>(m_manager.GetLimit(), 1);
    const unsigned __int128 bytes = static_cast<unsigned __int128>(recordCount) * m_recordSize * DIRECTORY_SHARE;
    const uint64_t forDirectory = static_cast<uint64_t>(std::min<unsigned __int128>(bytes / limit + 1, UINT64_MAX));
    m_pageRecords = std::max<uint64_t>(
        std::min(std::max(MIN_RECORD_PAGE_SIZE / m_recordSize, forDirectory), MAX_RECORD_PAGE_SIZE / m_recordSize), 1);
    m_mergedAppended = 0;
    m_mergedRanges = 0;
    if (HasHashedRecords() && (recordCount < UINT32_MAX))
    {
        // As many ranges as their first entries take the bytes of the pages' first records.
        const uint64_t pages = (recordCount + m_pageRecords - 1) / m_pageRecords;
        m_mergedRanges =
            std::min(std::max<uint64_t>(pages * m_recordSize / sizeof(uint32_t), 1), HASH_RANGE_LIMIT);
        m_hashFirsts.reserve(m_mergedRanges + 1);
    }
}

void ETSpilledIndex::ClearDirectory() noexcept
{
    m_directory.clear();
    std::vector<unsigned char>().swap(m_pageFirsts);
    std::vector<uint32_t>().swap(m_hashFirsts);
    m_manager.ReleaseHeld(m_directoryBytes);
    m_directoryBytes = 0;
}

void ETSpilledIndex::SetDonor(RowBlockStore* donor) noexcept
{
    ReleaseKept();
    m_donor = donor;
    if (nullptr != m_store)
    {
        m_store->SetDonor(donor);
    }
}

void ETSpilledIndex::SetHashKeyed()
{
    if ((HASH_BYTES != m_cellCapacities[0]) || (0 != GetEntryCount()))
    {
        throw SEInvalidOperationException("SetHashKeyed", SOURCE_UNIT, __LINE__);
    }
    m_isHashKeyed = true;
    m_soughtKey.resize(m_keyColumnCount);
    m_soughtKey[0].m_isNull = false;
}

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

uint64_t ETSpilledIndex::GetEntryCount() const
{
    if (0 != m_recordSize)
    {
        return m_droppedRowCount + m_runRecordCount + (m_isMerged ? m_merged.m_count : 0) +
               m_records.size() / m_recordSize;
    }
    return m_merger->GetRunRowCount() + m_store->GetRowCount();
}

uint64_t ETSpilledIndex::GetSwapBytesWritten() const
{
    if (0 != m_recordSize)
    {
        return m_recordBytesWritten;
    }
    return m_store->GetSwapBytesWritten() + m_merger->GetBytesWritten();
}

uint64_t ETSpilledIndex::GetSortedCount() const
{
    if (0 != m_recordSize)
    {
        return m_isMerged ? m_merged.m_count : m_orderedCount;
    }
    return m_store->GetRowCount();
}

uint64_t ETSpilledIndex::GetBlockFirstEntry(uint64_t block) const
{
    if (0 != m_recordSize)
    {
        return std::min(block * m_pageRecords, m_merged.m_count);
    }
    return m_store->GetBlockFirstRow(block);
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
    CheckEntry(key, rowNumber);
    if ((0 != m_droppedRowCount) && (rowNumber != static_cast<int64_t>(m_appendedCount)))
    {
        // Not the next row: the dropped records cannot be made again later.
        RestoreDropped();
    }
    ReleaseCursor();
    ClearDirectory();
    m_isSorted = false;
    m_isDelivered = false;
    if (0 != m_recordSize)
    {
        AppendRecord(key, rowNumber);
        return;
    }
    AppendRow(key, rowNumber);
}

void ETSpilledIndex::CheckEntry(const ETIndexKey& key, int64_t rowNumber) const
{
    if ((key.size() != m_keyColumnCount) ||
        (m_isHashKeyed && (key[0].m_isNull || (HASH_BYTES != key[0].m_bytes.size()))))
    {
        throw SEInvalidArgumentException("Append", SOURCE_UNIT, __LINE__);
    }
    for (uint16_t i = 0; i < m_keyColumnCount; ++i)
    {
        // A row's variable-length cell holds its 8-byte header and its data.
        const uint64_t room =
            (0 != m_recordSize) ? m_cellCapacities[i] : m_store->GetLayout().m_columnSlots[i].m_width - 8;
        if (!key[i].m_isNull && (key[i].m_bytes.size() > room))
        {
            throw SEInvalidArgumentException("Append", SOURCE_UNIT, __LINE__);
        }
    }
    if ((0 != m_recordSize) && ((rowNumber < 0) || (rowNumber >= RECORD_ROW_NUMBER_LIMIT)))
    {
        throw SEInvalidArgumentException("Append", SOURCE_UNIT, __LINE__);
    }
}

void ETSpilledIndex::AppendRow(const ETIndexKey& key, int64_t rowNumber)
{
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
    if (0 != m_recordSize)
    {
        SortRecords();
        m_isSorted = true;
        m_nextEntry = 0;
        m_isDelivered = false;
        return;
    }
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
    for (uint64_t block = 0; block < blockCount; ++block)
    {
        m_directory.emplace_back(m_keyColumnCount);
        ReadEntry(m_store->GetBlockFirstRow(block), m_directory.back());
    }
    ReleaseCursor();
    ChargeDirectory();
}

void ETSpilledIndex::ChargeDirectory()
{
    m_pageFirsts.shrink_to_fit();
    uint64_t bytes = m_directory.size() * sizeof(ETIndexKey) + m_pageFirsts.capacity() +
                     m_hashFirsts.capacity() * sizeof(uint32_t);
    for (const ETIndexKey& key : m_directory)
    {
        bytes += m_keyColumnCount * sizeof(ETIndexKeyCell) + ALLOCATION_OVERHEAD;
        for (const ETIndexKeyCell& cell : key)
        {
            bytes += cell.m_bytes.capacity() + ALLOCATION_OVERHEAD;
        }
    }
    m_manager.ChargeHeld(bytes);
    m_directoryBytes = bytes;
}

int64_t ETSpilledIndex::ReadEntry(uint64_t entry, ETIndexKey& key)
{
    if (0 != m_recordSize)
    {
        return DecodeRecord(GetRecord(entry), key);
    }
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
            const int32_t order = m_comparator.GetComparator(i)->Compare(record + 1, record[0] - 1, cell.GetData(),
                                                                         cell.GetLength());
            if (0 != order)
            {
                return order;
            }
        }
        record += 1 + m_cellCapacities[i];
    }
    return 0;
}

uint64_t ETSpilledIndex::GetHashRange(uint64_t hash, uint64_t ranges) noexcept
{
    // The leading 32 bits scaled to the ranges: in hash order.
    return ((hash >> 32) * ranges) >> 32;
}

uint64_t ETSpilledIndex::GetHashPlace(uint64_t hash, uint64_t ranges) noexcept
{
    return ((hash >> 32) * ranges) & UINT32_MAX;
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

bool ETSpilledIndex::Deliver(uint64_t entry, int64_t& rowNumber)
{
    if (entry >= GetSortedCount())
    {
        m_nextEntry = GetSortedCount();
        m_isDelivered = false;
        return false;
    }
    if (0 != m_recordSize)
    {
        const unsigned char* record = GetRecord(entry);
        CopyRecord(m_currentRecord.data(), record, m_recordSize);
        m_isKeyDecoded = false;
        rowNumber = GetRecordRow(record);
    }
    else
    {
        rowNumber = ReadEntry(entry, m_currentKey);
    }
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
    if (!m_isSorted || !m_isDelivered || (m_nextEntry >= GetSortedCount()))
    {
        return false;
    }
    if (0 != m_recordSize)
    {
        if (0 != CompareRecordKeys(GetRecord(m_nextEntry), m_currentRecord.data()))
        {
            return false;
        }
        return Deliver(m_nextEntry, rowNumber);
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

bool ETSpilledIndex::MoveNextInHash(int64_t& rowNumber)
{
    if (!m_isHashKeyed)
    {
        throw SEInvalidOperationException("MoveNextInHash", SOURCE_UNIT, __LINE__);
    }
    uint64_t hash = 0;
    if (!m_isSorted || !GetCurrentHash(hash) || (m_nextEntry >= GetSortedCount()))
    {
        return false;
    }
    bool isInHash = false;
    if (0 != m_recordSize)
    {
        // The hash's range ends where the next one starts.
        uint64_t ranges = 0;
        const uint32_t* firsts = GetHashFirsts(ranges);
        isInHash = ((nullptr == firsts) || (m_nextEntry < firsts[GetHashRange(hash, ranges) + 1])) &&
                   (hash == ReadRecordHash(GetRecord(m_nextEntry)));
    }
    else
    {
        ReadEntry(m_nextEntry, m_readKey);
        isInHash = (hash == ReadHash(m_readKey[0].m_bytes.data()));
    }
    if (!isInHash)
    {
        m_isDelivered = false;
        return false;
    }
    return Deliver(m_nextEntry, rowNumber);
}

bool ETSpilledIndex::GetCurrentHash(uint64_t& hash) const
{
    if (!m_isHashKeyed || !m_isDelivered)
    {
        return false;
    }
    hash = (0 != m_recordSize) ? ReadRecordHash(m_currentRecord.data())
                               : ReadHash(m_currentKey[0].m_bytes.data());
    return true;
}

const ETIndexKey* ETSpilledIndex::GetCurrentKey() const
{
    if (!m_isDelivered)
    {
        return nullptr;
    }
    if ((0 != m_recordSize) && !m_isKeyDecoded)
    {
        DecodeRecord(m_currentRecord.data(), m_currentKey);
        m_isKeyDecoded = true;
    }
    return &m_currentKey;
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
        const bool hasHash = HasHashedRecords() && !key.empty() && !key[0].m_isNull &&
                             (HASH_BYTES == key[0].m_bytes.size());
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

void ETSpilledIndex::ReleaseRecords() noexcept
{
    std::vector<unsigned char>().swap(m_records);
    std::vector<uint32_t>().swap(m_order);
    m_orderedCount = 0;
    m_manager.ReleaseHeld(m_recordsCharged);
    m_recordsCharged = 0;
}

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

bool ETSpilledIndex::GrowRecords()
{
    // Room for the records and, once sorted, their order.
    const uint64_t count = m_records.size() / m_recordSize;
    const uint64_t capacity = m_records.capacity() / m_recordSize;
    if ((count < capacity) && (count < UINT32_MAX))
    {
        return true;
    }
    if (count >= UINT32_MAX)
    {
        return false;
    }
    // By half the records held, or less where memory is short.
    const uint64_t minGrowth = MIN_RECORDS_GROWTH / m_recordSize;
    uint64_t growth = std::max(capacity / 2, minGrowth);
    while (!MakeRoom(growth * (m_recordSize + sizeof(uint32_t))))
    {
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
    if (m_source)
    {
        ++m_appendedCount;
        m_maxRow = std::max(m_maxRow, rowNumber);
        ++m_rangeCounts[GetRange(key[0])];
    }
}

void ETSpilledIndex::EncodeRecord(const ETIndexKey& key, int64_t rowNumber, unsigned char* record) const
{
    std::memset(record, 0, m_recordSize);
    for (uint16_t i = 0; i < m_keyColumnCount; ++i)
    {
        const ETIndexKeyCell& cell = key[i];
        record[0] = cell.m_isNull ? 0 : static_cast<unsigned char>(cell.m_bytes.size() + 1);
        if (!cell.m_isNull && !cell.m_bytes.empty())
        {
            std::memcpy(record + 1, cell.m_bytes.data(), cell.m_bytes.size());
        }
        record += 1 + m_cellCapacities[i];
    }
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
    // Ranges of the hash's leading bits, a few records each: their first
    // records and, while records move to their ranges, the next place in
    // each, within the room of the order of positions (charged).
    m_orderRanges = std::max<uint64_t>(count / RECORDS_PER_RANGE, 1);
    const uint64_t buckets = m_orderRanges;
    m_order.assign(2 * buckets + 1, 0);
    uint32_t* starts = m_order.data();
    uint32_t* next = starts + buckets + 1;
    unsigned char* records = m_records.data();
    const uint64_t size = m_recordSize;
    for (uint64_t i = 0; i < count; ++i)
    {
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
            SwapRecords(records + uint64_t(next[home]++) * size, record, size);
        }
    }
    for (uint64_t bucket = 0; bucket < buckets; ++bucket)
    {
        SortRecordRange(records + uint64_t(starts[bucket]) * size, starts[bucket + 1] - starts[bucket]);
    }
    m_order.resize(buckets + 1);
}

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
    for (uint64_t root = count / 2; root-- > 0;)
    {
        sift(root, count);
    }
    for (uint64_t end = count - 1; end > 0; --end)
    {
        swap(0, end);
        sift(0, end);
    }
}

const unsigned char* ETSpilledIndex::GetOrderedRecord(uint64_t i) const
{
    return m_records.data() + (m_isHashKeyed ? i : uint64_t(m_order[i])) * m_recordSize;
}

void ETSpilledIndex::WriteFile(const unsigned char* bytes, uint64_t size)
{
    if (nullptr == m_file)
    {
        m_file.reset(SwapFile::MakeInSwapDirectory());
    }
    if ((size > UINT32_MAX) || (static_cast<int64_t>(m_fileEnd) !=
                                m_file->Seek(static_cast<int64_t>(m_fileEnd), Support::SEEK_ORIGIN_START)))
    {
        DSI::RaiseSwapSeekError();
    }
    if (size != m_file->Write(bytes, static_cast<uint32_t>(size)))
    {
        DSI::RaiseSwapWriteError();
    }
    m_fileEnd += size;
    m_recordBytesWritten += size;
}

void ETSpilledIndex::ReadFile(uint64_t position, unsigned char* bytes, uint64_t size)
{
    if ((position > INT64_MAX) || (size > UINT32_MAX) ||
        (size != m_file->ReadAt(static_cast<int64_t>(position), bytes, static_cast<uint32_t>(size))))
    {
        DSI::RaiseSwapReadError();
    }
    ++m_fileReads;
}

void ETSpilledIndex::WriteRun()
{
    OrderRecords();
    const RecordRun run{m_fileEnd, m_orderedCount};
    std::vector<unsigned char> buffer;
    buffer.reserve(RUN_READ_SIZE / m_recordSize * m_recordSize);
    for (uint64_t i = 0; i < m_orderedCount; ++i)
    {
        const unsigned char* record = GetOrderedRecord(i);
        buffer.insert(buffer.end(), record, record + m_recordSize);
        if (buffer.size() + m_recordSize > buffer.capacity())
        {
            WriteFile(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    if (!buffer.empty())
    {
        WriteFile(buffer.data(), buffer.size());
    }
    m_runs.push_back(run);
    m_runRecordCount += run.m_count;
    m_records.clear();
    m_order.clear();
    m_orderedCount = 0;
}

void ETSpilledIndex::MergeRuns()
{
    // One input per run, read through a buffer, and one for the records in
    // memory (sorted, their position an entry of their order), merged through
    // the sort's heap by their current records (row numbers differ: no ties).
    struct Input
    {
        uint64_t m_position;
        uint64_t m_left;
        std::vector<unsigned char> m_bytes;
        size_t m_offset;
        bool m_isInMemory;
    };
    const uint64_t memoryCount = m_orderedCount;
    // The runs' buffers share the room the records left, within bounds.
    const uint64_t used = m_manager.GetUsed();
    const uint64_t room = (used < m_manager.GetLimit()) ? m_manager.GetLimit() - used : 0;
    const uint64_t readBytes =
        std::min(std::max(room / (m_runs.size() + 1), MIN_RUN_READ_SIZE), RUN_READ_SIZE);
    const uint64_t readRecords = std::max<uint64_t>(readBytes / m_recordSize, 1);
    std::vector<Input> inputs;
    inputs.reserve(m_runs.size() + 1);
    ChoosePageRecords(m_runRecordCount + memoryCount);
    const uint64_t charged =
        (m_runs.size() + 1) * readRecords * m_recordSize + m_pageRecords * PAGES_PER_BLOCK * m_recordSize;
    m_manager.ChargeHeld(charged);
    try
    {
        const auto fill = [&](Input& input) {
            const uint64_t count = std::min(readRecords, input.m_left);
            input.m_bytes.resize(count * m_recordSize);
            if (input.m_isInMemory)
            {
                for (uint64_t i = 0; i < count; ++i)
                {
                    std::memcpy(input.m_bytes.data() + i * m_recordSize,
                                GetOrderedRecord(input.m_position + i), m_recordSize);
                }
                input.m_position += count;
            }
            else
            {
                ReadFile(input.m_position, input.m_bytes.data(), input.m_bytes.size());
                input.m_position += input.m_bytes.size();
            }
            input.m_left -= count;
            input.m_offset = 0;
        };
        // Records of hashed keys order by their hash first.
        const auto prefixOf = [this](const Input& input) {
            return RunMergeHeap::Prefix{m_isHashKeyed ? ReadRecordHash(input.m_bytes.data() + input.m_offset) : 0, 1};
        };
        struct Merge
        {
            const ETSpilledIndex* m_index;
            const std::vector<Input>* m_inputs;
        };
        const Merge merge{this, &inputs};
        const auto sortsBefore = [](const void* owner, uint32_t left, uint32_t right) {
            const Merge& of = *static_cast<const Merge*>(owner);
            const Input& leftInput = (*of.m_inputs)[left];
            const Input& rightInput = (*of.m_inputs)[right];
            return of.m_index->CompareRecords(leftInput.m_bytes.data() + leftInput.m_offset,
                                              rightInput.m_bytes.data() + rightInput.m_offset) < 0;
        };
        RunMergeHeap heap;
        for (const RecordRun& run : m_runs)
        {
            inputs.push_back(Input{run.m_position, run.m_count, {}, 0, false});
        }
        inputs.push_back(Input{0, memoryCount, {}, 0, true});
        for (uint32_t i = 0; i < inputs.size(); ++i)
        {
            if (0 != inputs[i].m_left)
            {
                fill(inputs[i]);
                heap.Add(i, prefixOf(inputs[i]));
            }
        }
        heap.Start(sortsBefore, &merge);
        const uint64_t blockRecords = m_pageRecords * PAGES_PER_BLOCK;
        const RecordRun merged{m_fileEnd, m_runRecordCount + memoryCount};
        std::vector<unsigned char> block;
        block.reserve(blockRecords * m_recordSize);
        while (!heap.IsEmpty())
        {
            Input& input = inputs[heap.GetFront()];
            AppendMergedRecord(input.m_bytes.data() + input.m_offset, block);
            input.m_offset += m_recordSize;
            if ((input.m_offset == input.m_bytes.size()) && (0 != input.m_left))
            {
                fill(input);
            }
            if (input.m_offset < input.m_bytes.size())
            {
                heap.ReplaceFront(prefixOf(input));
            }
            else
            {
                heap.DropFront();
            }
        }
        if (!block.empty())
        {
            WriteFile(block.data(), block.size());
        }
        m_merged = merged;
    }
    catch (...)
    {
        m_manager.ReleaseHeld(charged);
        m_directory.clear();
        m_pageFirsts.clear();
        m_hashFirsts.clear();
        throw;
    }
    m_manager.ReleaseHeld(charged);
    m_runs.clear();
    m_runRecordCount = 0;
    m_isMerged = true;
    m_blockCount = 0;
    EndHashFirsts();
    ChargeDirectory();
}

void ETSpilledIndex::EndHashFirsts()
{
    // The ranges past the last record's start at the end.
    while ((0 != m_mergedRanges) && (m_hashFirsts.size() <= m_mergedRanges))
    {
        m_hashFirsts.push_back(static_cast<uint32_t>(m_mergedAppended));
    }
}

void ETSpilledIndex::AppendMergedRecord(const unsigned char* record, std::vector<unsigned char>& block)
{
    if (0 != m_mergedRanges)
    {
        // Each range up to the record's starts at or before it.
        const uint64_t range = GetHashRange(ReadRecordHash(record), m_mergedRanges);
        while (m_hashFirsts.size() <= range)
        {
            m_hashFirsts.push_back(static_cast<uint32_t>(m_mergedAppended));
        }
    }
    else if (0 == block.size() / m_recordSize % m_pageRecords)
    {
        // Blocks are whole pages: a page starts where the block's records do.
        m_pageFirsts.insert(m_pageFirsts.end(), record, record + m_recordSize);
    }
    ++m_mergedAppended;
    block.insert(block.end(), record, record + m_recordSize);
    if (block.size() == m_pageRecords * PAGES_PER_BLOCK * m_recordSize)
    {
        WriteFile(block.data(), block.size());
        block.clear();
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

void ETSpilledIndex::SortRecords()
{
    if (0 != m_droppedRowCount)
    {
        if (MergeFromSource())
        {
            return;
        }
        RestoreDropped();
    }
    // The source serves until the first sort.
    StopSource();
    if (m_runs.empty())
    {
        if (m_orderedCount != m_records.size() / m_recordSize)
        {
            OrderRecords();
        }
        return;
    }
    // The records in memory join the merge as they are.
    OrderRecords();
    MergeRuns();
    ReleaseRecords();
    std::vector<unsigned char>(m_pageRecords * m_recordSize).swap(m_block);
}

const unsigned char* ETSpilledIndex::GetRecord(uint64_t entry)
{
    if (!m_isMerged)
    {
        return GetOrderedRecord(entry);
    }
    if (entry >= m_keptFirst)
    {
        return m_kept.data() + (entry - m_keptFirst) * m_recordSize;
    }
    if ((entry < m_blockFirst) || (entry - m_blockFirst >= m_blockCount))
    {
        const uint64_t first = entry / m_pageRecords * m_pageRecords;
        ReadRecords(first, std::min(m_pageRecords, m_merged.m_count - first));
    }
    return m_block.data() + (entry - m_blockFirst) * m_recordSize;
}

void ETSpilledIndex::ReadRecords(uint64_t first, uint64_t count)
{
    m_blockCount = 0;
    ReadFile(m_merged.m_position + first * m_recordSize, m_block.data(), count * m_recordSize);
    m_blockFirst = first;
    m_blockCount = count;
}

} // namespace SQLEngine
} // namespace Orvel
