/*
 * Keeps index entries, each a key and its row number, in one of two forms chosen at construction:
 * packed fixed-size records when these are small enough (m_recordSize is not 0), or rows of a
 * block store that can swap out. Appending collects entries and drops the sorted state; the next
 * MoveNext sorts again. Moves then walk positions in the sorted order and remember the delivered
 * entry, against which the moves within a key or hash compare the one that follows. Memory charged
 * for the directory is given back before entries change or are sorted again.
 */
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.h"

#include <algorithm>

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
#include "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndexLayout.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/SortRunMerger.h"
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTableInfo.h"

namespace Orvel {
namespace SQLEngine {

using namespace ETSpilledIndexLayout;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/Indexes/ETSpilledIndex.cpp";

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
    // The guard keeps the unsigned difference above 0, since a result of 0 means that the type
    // cannot be a key cell here.
    if (!isVariable && (width > RowBlockStore::FIXED_CELL_HEADER))
    {
        width -= RowBlockStore::FIXED_CELL_HEADER;
    }
    // Too wide a cell gives 0 instead of being cut to 16 bits, where 65537 would pass for 1; the
    // constructor refuses a capacity of 0.
    return (width > UINT16_MAX) ? 0 : static_cast<uint16_t>(width);
}

// Sums the record size first and sets up the block store, its key set and the merger only if that
// sum is over MAX_RECORD_SIZE. There must be one capacity per comparator column, none of them 0.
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
        // Each cell takes one byte more than its capacity: cells of 8 and 4 bytes, both within
        // MAX_RECORD_CELL, make a record of RECORD_ROW_NUMBER_BYTES + 9 + 5.
        m_recordSize = (capacity > MAX_RECORD_CELL) ? UINT16_MAX : m_recordSize + 1 + capacity;
    }
    // In record form m_store, m_keySet and m_merger stay null, so code that uses them must first
    // find m_recordSize to be 0 or test the pointer.
    if (m_recordSize <= MAX_RECORD_SIZE)
    {
        m_currentRecord.resize(m_recordSize);
        return;
    }
    // From here on 0 marks the row form; the other methods branch on it.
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
    // The loop runs one past the key columns: the row number's cell is the last sort column and
    // decides between entries of equal keys.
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

// This body runs before the members are destroyed, so m_store can still take its read block back
// and the manager gets back what was charged.
ETSpilledIndex::~ETSpilledIndex()
{
    StopSource();
    ReleaseCursor();
    ClearDirectory();
    ReleaseRecords();
    ReleaseKept();
}

// Gives the block being read back to the store, which must happen before the store's rows change
// or are sorted. Without a cursor it does nothing, so it can be called in either form and
// repeatedly.
void ETSpilledIndex::ReleaseCursor() noexcept
{
    if ((nullptr != m_cursor) && (nullptr != m_store))
    {
        m_store->ReleaseReadBlock(m_cursor);
        m_cursor = nullptr;
    }
}

void ETSpilledIndex::ClearDirectory() noexcept
{
    m_directory.clear();
    // Swapping with an empty vector frees the buffer, which clear() alone would keep.
    std::vector<unsigned char>().swap(m_pageFirsts);
    std::vector<uint32_t>().swap(m_hashFirsts);
    m_manager.ReleaseHeld(m_directoryBytes);
    // Zeroed so that a second call does not release the same bytes again.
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

// Allowed only while the index is empty, because CheckEntry demands a non-NULL hash of full length
// only from entries appended after this call. The first cell must have a capacity of exactly
// HASH_BYTES.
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

// Adds up the places where entries can lie. In record form m_records is measured in bytes, so 400
// bytes of 20-byte records count as 20 entries. In row form AppendRow clears the store once its
// rows are written as a run, so no entry is counted twice there.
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

// The bound on the positions that Deliver accepts. It means something only once sorted: before
// that, the row form leaves out entries already written as runs.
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
        // Clamped so that the start of the block after the last is the end of the entries: with
        // 100 records a page and 250 merged, block 2 starts at 200 and block 3 gives 250, not 300.
        return std::min(block * m_pageRecords, m_merged.m_count);
    }
    return m_store->GetBlockFirstRow(block);
}

// Always throws: the order is settled by the comparator given at construction, from which the row
// form also builds its key set.
void ETSpilledIndex::SetComparators(const std::vector<ICellComparator*>& /*comparators*/)
{
    throw SEInvalidOperationException("SetComparators", SOURCE_UNIT, __LINE__);
}

void ETSpilledIndex::Insert(ETIndexKey* key, int64_t rowNumber)
{
    // Takes the key over, so it is deleted even when Append throws. It must not be null, as it is
    // dereferenced at once.
    std::unique_ptr<ETIndexKey> owned(key);
    Append(*owned, rowNumber);
}

void ETSpilledIndex::Append(const ETIndexKey& key, int64_t rowNumber)
{
    // Checked before anything changes, so a refused entry leaves the index as it was, with its
    // sorted order and scan position.
    CheckEntry(key, rowNumber);
    // With records dropped and m_appendedCount at 500, only row 500 can be appended without
    // restoring them first.
    if ((0 != m_droppedRowCount) && (rowNumber != static_cast<int64_t>(m_appendedCount)))
    {
        // Not the next row: the dropped records cannot be made again later.
        RestoreDropped();
    }
    // The cursor and the directory describe the old order, so both go before the entry is added.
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
    // Only the record form bounds the row number, because it packs it into
    // RECORD_ROW_NUMBER_BYTES; the row form sets no limit here.
    if ((0 != m_recordSize) && ((rowNumber < 0) || (rowNumber >= RECORD_ROW_NUMBER_LIMIT)))
    {
        throw SEInvalidArgumentException("Append", SOURCE_UNIT, __LINE__);
    }
}

void ETSpilledIndex::AppendRow(const ETIndexKey& key, int64_t rowNumber)
{
    // A run is written only from a store that holds rows, has no room for another and may swap.
    // Where swapping is not allowed, the row is appended without writing a run.
    if ((0 != m_store->GetRowCount()) && !m_store->HasRoomForRow() && m_manager.IsSwapAllowed())
    {
        // Past memory the entries held go out as a sorted run, written once.
        m_merger->WriteRuns(*m_store);
        // Rows left here would be counted, and later merged, a second time beside their run.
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

// Puts all entries in order and rewinds to the first one, so a scan that was under way is lost. In
// row form the sorted entries end up in m_store, whether they were merged from runs or ordered in
// place.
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
        // The rows still in the store become a run too, so that the merge finds all entries in
        // runs.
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
    // Comes last, since it copies the first key of each block and those are final only after the
    // sort.
    MakeDirectory();
}

// Copies the first key of each block into memory, so that the block holding a sought key can be
// chosen without reading blocks: among 1000 blocks, about 10 comparisons by halving.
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

// Estimates the directory's memory and charges it. For a key whose two cells have buffers of 8 and
// 20 bytes it adds two ETIndexKeyCell sizes, 28 bytes and three allocation overheads, beside the
// ETIndexKey itself. The total overwrites m_directoryBytes, so an earlier charge must have been
// released through ClearDirectory first.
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

// Fills the key with the entry at a position of the sorted order and returns its row number. The
// key must already have m_keyColumnCount cells, as the row form writes them by index. In row form
// the read moves m_cursor.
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
        // A first byte of 0 marks a NULL cell; an empty value has another first byte and a length
        // of 0.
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

// Makes the entry at a position the current one. Past the end it leaves rowNumber alone, parks the
// position at the count and forgets the current entry, so further moves return false as well.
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
        // Copied so that the moves within a key or hash can compare with it after other records
        // are read. Its key is decoded only when GetCurrentKey asks, which spares scans that need
        // row numbers alone.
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
        // Sort sets the position to 0, so a scan resumed after an append starts over at the first
        // entry.
        Sort();
    }
    return Deliver(m_nextEntry, rowNumber);
}

// Looks at the next entry and advances only if its key equals the current one. On false neither
// the position nor the current key changes, so a following MoveNext delivers the entry that was
// looked at.
bool ETSpilledIndex::MoveNextInKey(int64_t& rowNumber)
{
    if (!m_isSorted || !m_isDelivered || (m_nextEntry >= GetSortedCount()))
    {
        return false;
    }
    if (0 != m_recordSize)
    {
        // A key's entries lie in its hash's range: none past it is read.
        if ((m_isHashKeyed && IsPastHashRange(m_nextEntry, ReadRecordHash(m_currentRecord.data()))) ||
            (0 != CompareRecordKeys(GetRecord(m_nextEntry), m_currentRecord.data())))
        {
            return false;
        }
        return Deliver(m_nextEntry, rowNumber);
    }
    // Read into m_readKey, so that a different key does not overwrite the current one.
    const int64_t row = ReadEntry(m_nextEntry, m_readKey);
    if (0 != m_comparator.Compare(m_readKey, m_currentKey))
    {
        return false;
    }
    rowNumber = row;
    // m_currentKey is not replaced: it still holds the bytes of the entry delivered before, which
    // the comparator finds equal. The record form goes through Deliver and takes the new entry's
    // bytes.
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
        // Lying within the range is not enough, so the hash itself is compared too; testing the
        // range first avoids fetching a record beyond it.
        isInHash = !IsPastHashRange(m_nextEntry, hash) && (hash == ReadRecordHash(GetRecord(m_nextEntry)));
    }
    else
    {
        ReadEntry(m_nextEntry, m_readKey);
        isInHash = (hash == ReadHash(m_readKey[0].m_bytes.data()));
    }
    if (!isInHash)
    {
        // Unlike MoveNextInKey, leaving the hash also forgets the current entry: GetCurrentKey
        // then gives null and another call here returns false. The position stays, so MoveNext
        // delivers the first entry of the next hash.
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
    // Reading the cell without a NULL or length test relies on CheckEntry, which admits only hash
    // cells of exactly HASH_BYTES to a hash-keyed index.
    hash = (0 != m_recordSize) ? ReadRecordHash(m_currentRecord.data())
                               : ReadHash(m_currentKey[0].m_bytes.data());
    return true;
}

// Decodes a packed record at most once per delivered entry, on the first request. The pointer
// leads to a member that later deliveries overwrite, so a caller that keeps the key past the next
// move must copy it.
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

} // namespace SQLEngine
} // namespace Orvel
