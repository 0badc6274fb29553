/*
 * Implements a movable cursor over rows held in a RowBlockStore: rows are appended, cells of the
 * current row are written and read by column, and moves step or jump between rows. A null
 * m_currentBlock means there is no current row, so an append that moves to its row, or a
 * successful move, has to come before cell access. Values too big for their cell go to a
 * LongDataCacheTable, found again through a reference inside the cell or, for long data, through a
 * bookmark in the row's hidden key column. Writes answer true when data was clipped, reads when
 * more of the value remains.
 */
#include "SQLEngine/Executor/TemporaryTable/TemporaryTable.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/RowBlock.h"
#include "DSI/RowBlockLayout.h"
#include "SQLEngine/Executor/TemporaryTable/LongDataCacheTable.h"
#include "Support/InvalidArgumentException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"

namespace Orvel {
namespace SQLEngine {

using Support::SqlData;

namespace {

// Names the source in the invalid-argument errors raised below, next to the line number.
const char* const SOURCE_UNIT = "SQLEngine/Executor/TemporaryTable/TemporaryTable.cpp";
// Bytes of a variable-length cell's width that its data cannot use: a slot 40 wide has room for 32
// bytes.
constexpr uint32_t VARIABLE_HEADER = 8;

} // namespace

TemporaryTable::TemporaryTable(TemporaryTableInfo* info, uint64_t blockSize, uint64_t blockQuota,
                               ISwapAssistant* swapAssistant, DSI::MemoryManager* memoryManager, bool isPacked)
    : m_info(info), m_currentBlock(nullptr), m_position(0), m_keyedPosition(-1), m_currentRow(0)
{
    // Long data cells keep just an inline prefix of LONG_DATA_INLINE_SIZE. Cells are capped at
    // OVERFLOW_CELL_LIMIT when the table has overflow columns, since the rest of a long value can
    // then live in the cache.
    m_store.reset(new RowBlockStore(blockSize, info->GetColumns(), info->GetHiddenKeyColumn(),
                                    LONG_DATA_INLINE_SIZE, blockQuota, swapAssistant, memoryManager,
                                    isPacked, false,
                                    info->HasOverflowColumns() ? OVERFLOW_CELL_LIMIT
                                                               : RowBlockStore::NO_CELL_LIMIT));
}

TemporaryTable::~TemporaryTable() {}

// With moveTo the new row becomes the current one; otherwise the cursor stays on the row it had,
// or on none.
void TemporaryTable::AppendRow(bool moveTo)
{
    DSI::RowBlock* block = m_store->AppendRow();
    if (moveTo)
    {
        m_currentBlock = block;
        // m_position is set to the row count while m_currentRow names the row the block shows:
        // after the fifth append they are 5 and 4. MoveForward then finds no further row.
        m_position = m_store->GetRowCount();
        m_currentRow = m_position - 1;
    }
    else if (nullptr != m_currentBlock)
    {
        // The append unpinned the current row's block: hold it again (it may
        // have been swapped out and its buffer reused).
        PositionOn(m_currentRow);
    }
}

// Guards the public cell calls. The bound is the visible column count, so the hidden key column is
// refused here; this class reads and writes that one directly on the block.
void TemporaryTable::CheckCellAccess(uint16_t column) const
{
    if (nullptr == m_currentBlock)
    {
        DSI::RaiseNoCurrentTemporaryRow();
    }
    if (column >= m_info->GetVisibleColumnCount())
    {
        Support::RaiseInvalidArgument("TemporaryTable", SOURCE_UNIT, __LINE__);
    }
}

// Answers how many leading bytes of the value to store in the room given. Character data is cut
// back to a whole character: four characters of three bytes each, in a room of 10, give 9 bytes,
// not 10. The casts of room lose nothing, because room is below a 32-bit length by then.
uint32_t TemporaryTable::GetFittingLength(const SqlData& data, uint64_t room)
{
    const uint32_t length = data.GetLength();
    if (length <= room)
    {
        return length;
    }
    const Support::SqlTypeMetadata* metadata = data.GetMetadata();
    if ((nullptr == metadata) || !metadata->IsCharacterOrWide())
    {
        return static_cast<uint32_t>(room);
    }
    return DSI::DSITypeUtilities::GetWholeCharacterPrefix(static_cast<const unsigned char*>(data.GetBuffer()),
                                                          static_cast<uint32_t>(room), length, metadata->m_encoding);
}

// Writes the value, or the piece of it that starts at offset, into the cell itself; true when some
// of it did not fit.
bool TemporaryTable::WriteCell(uint16_t column, SqlData* data, int64_t offset)
{
    if (data->IsNull())
    {
        return m_currentBlock->SetData(column, nullptr, 0, offset);
    }
    const DSI::RowBlockColumnSlot& slot = m_store->GetLayout().m_columnSlots[column];
    const Support::SqlTypeMetadata* metadata = data->GetMetadata();
    uint32_t length = data->GetLength();
    bool isClipped = false;
    if (slot.m_variableLength && (nullptr != metadata) && metadata->IsCharacterOrWide() && (offset >= 0))
    {
        // A slot 40 wide written at offset 10 leaves 40 - 8 - 10 = 22 bytes. The comparison comes
        // first because the unsigned subtraction would wrap when the offset lies at or past the
        // cell's end.
        const uint64_t room = (slot.m_width > VARIABLE_HEADER + static_cast<uint64_t>(offset))
                                  ? slot.m_width - VARIABLE_HEADER - static_cast<uint64_t>(offset)
                                  : 0;
        length = GetFittingLength(*data, room);
        isClipped = length < data->GetLength();
    }
    // SetData sees the already shortened length and cannot know of the cut made above, so
    // isClipped is added to its answer.
    return m_currentBlock->SetData(column, data->GetBuffer(), length, offset) || isClipped;
}

// Moves a value longer than its cell to the cache; false leaves the write to WriteCell, which
// clips. That happens when the value fits, when the cell cannot hold even a reference, or when
// there is no cache.
bool TemporaryTable::WriteOverflowingCell(uint16_t column, SqlData* data)
{
    const uint32_t width = m_store->GetLayout().m_columnSlots[column].m_width;
    const uint32_t room = (width > VARIABLE_HEADER) ? width - VARIABLE_HEADER : 0;
    // The second test also keeps the subtraction of the reference size below from wrapping.
    if ((data->GetLength() <= room) || (room < DSI::VARIABLE_CELL_REFERENCE_SIZE))
    {
        return false;
    }
    LongDataCacheTable* cache = m_info->ObtainLongDataCache();
    if (nullptr == cache)
    {
        return false;
    }
    // The whole value gets a cache row of its own, which the cell references
    // after the first bytes that fit beside the reference.
    cache->AppendRow(true);
    cache->StoreValue(column, *data);
    unsigned char reference[DSI::VARIABLE_CELL_REFERENCE_SIZE];
    // The bookmark is that of the cache's current row, so it is taken after AppendRow(true) and
    // before anything else moves the cache.
    cache->GetBookmark(reference);
    const uint32_t kept = GetFittingLength(*data, room - DSI::VARIABLE_CELL_REFERENCE_SIZE);
    m_currentBlock->SetReferencedData(column, data->GetBuffer(), kept, reference);
    OnValueOverflowed(column);
    return true;
}

// Stores a number too long for the fixed-size numeric record as bytes in the cache, leaving a
// marked cell with a reference. Null and ordinary numbers answer false and are written the usual
// way.
bool TemporaryTable::WriteLongNumberCell(uint16_t column, SqlData* data)
{
    const Support::TDWLongNumber* number =
        data->IsNull() ? nullptr : Support::ConversionUtilities::LongNumberOf(*data);
    if (nullptr == number)
    {
        return false;
    }
    // A compared cell cannot reference its value.
    LongDataCacheTable* cache = CarriesLongNumbers(column) ? m_info->ObtainLongDataCache() : nullptr;
    // Without a cache to hold it the number is refused with an error, as a clipped number would be
    // a different value.
    if (nullptr == cache)
    {
        Support::ConversionUtilities::RaiseLongNumberOutOfRange(*number);
    }
    const std::string bytes = Support::LongNumberBytes(*number);
    cache->AppendRow(true);
    cache->StoreValue(column, bytes.data(), static_cast<uint32_t>(bytes.size()));
    unsigned char reference[DSI::VARIABLE_CELL_REFERENCE_SIZE];
    cache->GetBookmark(reference);
    // The marked record's fields before its words; the words are zero.
    Support::TDWExactNumericType marked;
    marked.IsInvalid = Support::TDWExactNumericType::LONG_NUMBER;
    m_currentBlock->SetReferencedData(column, &marked, offsetof(Support::TDWExactNumericType, Words), reference);
    return true;
}

// Reads back what WriteLongNumberCell stored; false means the cell holds its value itself and the
// caller reads it there.
bool TemporaryTable::RetrieveLongNumber(uint16_t column, SqlData* data)
{
    const unsigned char* cell = m_currentBlock->GetCurrentCell(column);
    if (DSI::CELL_REFERENCED_VALUE != cell[0])
    {
        return false;
    }
    unsigned char reference[DSI::VARIABLE_CELL_REFERENCE_SIZE];
    std::memcpy(reference,
                DSI::GetFixedCellReference(cell, m_store->GetLayout().m_columnSlots[column].m_width),
                sizeof(reference));
    LongDataCacheTable* cache = m_info->GetLongDataCache();
    // A marked cell has no usable digits of its own, so a missing cache row or value raises here.
    // FindOverflowValue, by contrast, answers null and lets the caller read the cell.
    if ((nullptr == cache) || !cache->GotoBookmark(reference) || !cache->HasStoredValue(column))
    {
        Support::RaiseInvalidArgument("TemporaryTable", SOURCE_UNIT, __LINE__);
    }
    // The holder for the raw bytes is made on the first long number read and reused for later
    // ones.
    if (m_longNumberBytes.IsNull())
    {
        m_longNumberMetadata = Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(-3, false, 0);
        m_longNumberBytes = Support::SqlDataFactory::GetInstance()->MakeNewSqlData(m_longNumberMetadata.Get());
    }
    cache->RetrieveData(column, m_longNumberBytes.Get(), 0, -1);
    Support::TDWLongNumber number;
    if (!Support::LongNumberFromBytes(m_longNumberBytes->GetBuffer(), m_longNumberBytes->GetLength(), number))
    {
        Support::RaiseInvalidArgument("TemporaryTable", SOURCE_UNIT, __LINE__);
    }
    // The caller's data may still be null from an earlier row.
    data->SetNull(false);
    if (!data->SetLongNumber(number))
    {
        Support::ConversionUtilities::RaiseLongNumberOutOfRange(number);
    }
    return true;
}

// Leaves the cache positioned on the current row's own cache row, adding one when the row has
// none, so that the row's long values share it.
void TemporaryTable::KeyRowInCache(LongDataCacheTable& cache)
{
    SqlData* key = m_info->GetKeyHolder();
    const uint16_t keyColumn = m_info->GetKeyColumnIndex();
    // A row keyed before has its cache row (reads may have moved the cache).
    m_currentBlock->GetData(keyColumn, key, 0, m_info->GetHiddenKeyLength());
    if (!key->IsNull() && cache.GotoBookmark(static_cast<const unsigned char*>(key->GetBuffer())))
    {
        return;
    }
    cache.AppendRow(true);
    // The key was just read from the row and may be null, so it is made non-null and given its
    // length before the bookmark is written into its buffer.
    key->SetNull(false);
    key->SetLength(m_info->GetHiddenKeyLength());
    cache.GetBookmark(static_cast<unsigned char*>(key->GetBuffer()));
    m_currentBlock->SetDataFromSqlData(keyColumn, key, 0);
    m_keyedPosition = static_cast<int64_t>(m_position);
}

// Answers the cache positioned on the row holding this cell's full value, or null when the cell is
// to be read itself.
LongDataCacheTable* TemporaryTable::FindOverflowValue(uint16_t column)
{
    LongDataCacheTable* cache = m_info->GetLongDataCache();
    if (nullptr == cache)
    {
        return nullptr; // no value has overflowed
    }
    const unsigned char* cell = m_currentBlock->GetCurrentCell(column);
    // The order of the tests matters: a cell without the marker has no reference to follow, and
    // HasStoredValue asks about the row GotoBookmark moved to.
    if ((DSI::CELL_REFERENCED_VALUE != cell[0]) || !cache->GotoBookmark(DSI::GetVariableCellReference(cell)) ||
        !cache->HasStoredValue(column))
    {
        return nullptr;
    }
    return cache;
}

// Chooses where the value goes by the column's kind. A null is written to the cell whatever the
// kind.
bool TemporaryTable::WriteData(uint16_t column, SqlData* data, int64_t offset)
{
    CheckCellAccess(column);
    m_store->SetReadOnly(false);
    if (m_info->IsLongDataColumn(column) && !data->IsNull())
    {
        bool isClipped = false;
        // A piece starting at or past the inline size leaves the cell alone and goes to
        // WriteLongData only.
        if (offset < LONG_DATA_INLINE_SIZE)
        {
            isClipped = WriteCell(column, data, offset);
        }
        WriteLongData(column, column, data, offset);
        // Without a key the inline prefix is all the table keeps.
        return (nullptr == m_info->GetKeyHolder()) && isClipped;
    }
    // Overflow is decided on a write from offset 0; a later piece goes into the cell and is
    // clipped there.
    if ((0 == offset) && !data->IsNull() && m_info->IsOverflowColumn(column) && WriteOverflowingCell(column, data))
    {
        return false;
    }
    // No null test is needed here, since WriteLongNumberCell answers false for null.
    if ((0 == offset) && m_info->IsLongNumberColumn(column) && WriteLongNumberCell(column, data))
    {
        return false;
    }
    return WriteCell(column, data, offset);
}

bool TemporaryTable::RetrieveData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    CheckCellAccess(column);
    switch (m_info->GetColumnKind(column))
    {
        case TemporaryTableInfo::PLAIN_COLUMN:
            break;
        case TemporaryTableInfo::LONG_DATA_COLUMN:
            return RetrieveLongValue(column, data, offset, maxSize);
        case TemporaryTableInfo::OVERFLOW_COLUMN:
            // Until the cache is made no value has overflowed its cell.
            if (nullptr != m_info->GetLongDataCache())
            {
                if (LongDataCacheTable* cache = FindOverflowValue(column))
                {
                    // The cache holds the value from its first byte, so offset applies unchanged
                    // and the prefix kept in the cell is not used.
                    return cache->RetrieveData(column, data, offset, maxSize);
                }
            }
            break;
        case TemporaryTableInfo::LONG_NUMBER_COLUMN:
            // A long number is handed over whole: offset and maxSize play no part, and nothing
            // remains to be read.
            if (RetrieveLongNumber(column, data))
            {
                return false;
            }
            break;
    }
    return m_currentBlock->GetData(column, data, offset, maxSize);
}

// Finds the current row's value as bytes and length without an SqlData. Long data columns answer
// false, because their cell may hold no more than a prefix.
bool TemporaryTable::ReadCurrentValue(uint16_t column, const unsigned char*& bytes, uint32_t& length) const
{
    CheckCellAccess(column);
    return !m_info->IsLongDataColumn(column) &&
           RowBlockStore::GetValueInRow(*m_currentBlock, m_currentBlock->GetCurrentRowOffset(), column, bytes,
                                        length);
}

// Serves a long value from the inline prefix when the request ends there, and otherwise reads the
// same range again from the cache or through RetrieveLongData.
bool TemporaryTable::RetrieveLongValue(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    // The prefix keeps whole characters, so it may end short of its room: a
    // piece from an offset past its end comes from beyond it.
    bool isInPrefix = (offset < LONG_DATA_INLINE_SIZE);
    if (isInPrefix && (offset > 0))
    {
        // Reads the prefix to learn its real length. With 7 bytes kept, offset 7 still counts as
        // inside and offset 8 does not. A null cell counts as inside too, so that the null is
        // reported below.
        m_currentBlock->GetData(column, data, 0, -1);
        isInPrefix = data->IsNull() || (static_cast<uint64_t>(offset) <= data->GetLength());
    }
    if (isInPrefix)
    {
        if (m_currentBlock->GetData(column, data, offset, maxSize))
        {
            return true; // the request ended inside the inline prefix
        }
        if (data->IsNull())
        {
            return false;
        }
    }
    SqlData* key = m_info->GetKeyHolder();
    if (nullptr == key)
    {
        // Nothing lies beyond the inline value.
        if (!isInPrefix)
        {
            data->SetNull(false);
            data->SetLength(0);
        }
        return false;
    }
    m_currentBlock->GetData(m_info->GetKeyColumnIndex(), key, 0, m_info->GetHiddenKeyLength());
    if (key->IsNull())
    {
        return false; // the value was never written past its prefix
    }
    if (m_info->IsLongDataCached())
    {
        LongDataCacheTable* cache = m_info->GetLongDataCache();
        if ((nullptr == cache) || !cache->GotoBookmark(static_cast<const unsigned char*>(key->GetBuffer())))
        {
            return false; // no cache row: only the prefix is known
        }
        return cache->RetrieveData(column, data, offset, maxSize);
    }
    return RetrieveLongData(column, data, offset, maxSize);
}

// Raises for any call; rows are read through moves and RetrieveData.
int64_t TemporaryTable::BulkFetch(int64_t, std::vector<DSI::IBlockColumnConverter*>&)
{
    DSI::RaiseFuncNotSupported();
}

// Empties the table as well as resetting the cursor: the rows are gone afterwards. Free blocks are
// trimmed after Clear, once the rows no longer need them.
void TemporaryTable::CloseCursor()
{
    m_currentBlock = nullptr;
    m_position = 0;
    m_keyedPosition = -1;
    m_store->Clear();
    m_store->TrimFreeBlocks();
}

// Sets m_currentRow but not m_position, which callers keep themselves; AppendRow relies on that
// when it takes hold of the current row again.
void TemporaryTable::PositionOn(uint64_t rowNumber)
{
    m_store->GetRow(m_currentBlock, rowNumber);
    m_currentRow = rowNumber;
}

// Fetches one row through GetSingleRow, with the location its caller supplies, and unlike
// PositionOn moves m_position too.
void TemporaryTable::PositionOnSingleRow(uint64_t rowNumber, uint64_t location)
{
    m_position = rowNumber;
    m_store->GetSingleRow(m_currentBlock, rowNumber, location);
    m_currentRow = rowNumber;
}

// Steps row by row and stops at the last row with false, staying there: a count of 5 from row 0 of
// 3 rows ends on row 2. A count of 0 answers true without moving.
bool TemporaryTable::MoveForward(int64_t count)
{
    if (count < 0)
    {
        DSI::RaiseTempTableTraverseDirNotSupported();
    }
    const uint64_t rowCount = m_store->GetRowCount();
    for (int64_t step = 0; step < count; ++step)
    {
        // The test for an empty table sends it to the bounds check, where 0 + 1 >= 0 answers
        // false; otherwise the first step would position on a row that does not exist.
        if ((nullptr != m_currentBlock) || (0 == rowCount))
        {
            if (m_position + 1 >= rowCount)
            {
                return false;
            }
            ++m_position;
        }
        else
        {
            m_position = 0; // the first step from before the first row
        }
        PositionOn(m_position);
    }
    return true;
}

// Mirror of MoveForward: stops on row 0 with false when the count reaches past it, and fails at
// once without a current row.
bool TemporaryTable::MoveBackward(int64_t count)
{
    for (int64_t step = 0; step < count; ++step)
    {
        if ((nullptr == m_currentBlock) || (0 == m_position))
        {
            return false;
        }
        --m_position;
        PositionOn(m_position);
    }
    return true;
}

// Answers whether the requested row was reached. False does not always mean there is no current
// row, as moves that run past an end stay on the nearest row.
bool TemporaryTable::Move(int32_t direction, int64_t offset)
{
    const uint64_t rowCount = m_store->GetRowCount();
    switch (direction)
    {
        case DIRECTION_FIRST:
        case DIRECTION_LAST:
            if (0 == rowCount)
            {
                m_position = 0;
                m_currentBlock = nullptr;
                return false;
            }
            m_position = (DIRECTION_FIRST == direction) ? 0 : rowCount - 1;
            PositionOn(m_position);
            return true;
        case DIRECTION_NEXT:
            return MoveForward(1);
        case DIRECTION_PRIOR:
            return MoveBackward(1);
        case DIRECTION_ABSOLUTE:
            if (offset < 0)
            {
                DSI::RaiseTempTableTraverseDirNotSupported();
            }
            // Offsets count from 0: with 3 rows, offset 2 is the last row, while offset 3 also
            // lands on row 2 but answers false.
            if (static_cast<uint64_t>(offset) < rowCount)
            {
                m_position = static_cast<uint64_t>(offset);
                PositionOn(m_position);
                return true;
            }
            if (0 == rowCount)
            {
                m_currentBlock = nullptr;
                m_position = 0;
            }
            else
            {
                m_position = rowCount - 1;
                PositionOn(m_position);
            }
            return false;
        case DIRECTION_RELATIVE:
            // The most negative offset has no positive counterpart: it is
            // farther back than any row.
            if (INT64_MIN == offset)
            {
                // Together the two calls ask for 2^63 steps, yet the first ends with false as soon
                // as row 0 is reached.
                return MoveBackward(INT64_MAX) && MoveBackward(1);
            }
            return (offset < 0) ? MoveBackward(-offset) : MoveForward(offset);
        default:
            DSI::RaiseTempTableTraverseDirNotSupported();
    }
}

} // namespace SQLEngine
} // namespace Orvel
