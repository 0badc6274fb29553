/*
 * Stores rows in one flat byte block: a table of 8-byte row offsets at the front, then the rows
 * from m_rowsStart on. Appending a row records its offset, advances m_usedSize and makes it the
 * current row, on which the setters and GetData then work; GetValueAt takes a row offset instead.
 * A packed row starts with its own 4-byte length and keeps variable-length data behind its fixed
 * part, so storing a longer value grows the row and m_usedSize together. Reads bound stored
 * lengths and positions by the cell and the block.
 */
#include "DSI/RowBlock.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

// Byte 0 of a cell is its state. A fixed value starts at byte 4; a variable-length cell has its
// length in bytes 4 to 7 and, unless the layout is packed, its data from byte 8. In a packed
// layout bytes 1 to 3 tell where the data lies.
constexpr uint32_t FIXED_VALUE_START = 4;
constexpr uint32_t LENGTH_START = 4;
constexpr uint32_t VARIABLE_DATA_START = 8;

// Bytes of value a slot holds.
uint32_t Capacity(const RowBlockColumnSlot& slot)
{
    const uint32_t header = slot.m_variableLength ? VARIABLE_DATA_START : FIXED_VALUE_START;
    // A variable-length slot of width 108 holds 100 bytes; a slot no wider than its header holds 0
    // instead of wrapping around.
    return (slot.m_width > header) ? slot.m_width - header : 0;
}

[[noreturn]] void RaiseInvalidOffset()
{
    throw DSIException(orvel_wstring(u"SwapInvalidOffset"));
}

uint32_t ReadUInt32(const unsigned char* bytes)
{
    // Assembled lowest byte first, so the stored form depends neither on the host's byte order nor
    // on alignment.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteUInt32(unsigned char* bytes, uint32_t value)
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t ReadStoredLength(const unsigned char* cell)
{
    return ReadUInt32(cell + LENGTH_START);
}

void WriteStoredLength(unsigned char* cell, uint32_t length)
{
    WriteUInt32(cell + LENGTH_START, length);
}

// A packed cell's data lies this far from the cell (below 2^24).
void WriteDataDistance(unsigned char* cell, uint64_t distance)
{
    // Byte 0, the cell's state, is left alone. A distance of 70000 is stored as 0x70, 0x11, 0x01.
    cell[1] = static_cast<unsigned char>(distance);
    cell[2] = static_cast<unsigned char>(distance >> 8);
    cell[3] = static_cast<unsigned char>(distance >> 16);
}

} // namespace

// The layout is kept by address, not copied, so it must outlive the block. The data area starts
// zeroed.
RowBlock::RowBlock(uint64_t swapTag, const RowBlockLayout& layout)
    : m_swapTag(swapTag), m_currentRowOffset(0), m_rowCount(0), m_firstRowNumber(0),
      m_usedSize(layout.m_rowsStart), m_data(new unsigned char[layout.m_blockSize]()), m_layout(&layout)
{}

RowBlock::~RowBlock()
{
    delete[] m_data;
}

void RowBlock::Reset(uint64_t swapTag) noexcept
{
    // The data bytes are not cleared; AppendRowCopy overwrites or zeroes the fixed part of each
    // row it adds.
    m_swapTag = swapTag;
    m_currentRowOffset = 0;
    m_rowCount = 0;
    m_firstRowNumber = 0;
    m_usedSize = m_layout->m_rowsStart;
}

void RowBlock::SetRows(uint64_t rowCount, int64_t firstRowNumber, uint64_t usedSize) noexcept
{
    // Only the bookkeeping changes: the offset table and the rows must already be in the data
    // area. The first row becomes the current one.
    m_rowCount = rowCount;
    m_firstRowNumber = firstRowNumber;
    m_usedSize = usedSize;
    m_currentRowOffset = static_cast<int64_t>(m_layout->m_rowsStart);
}

bool RowBlock::AppendRow(uint64_t rowNumber)
{
    return AppendRowCopy(rowNumber, nullptr, 0);
}

bool RowBlock::AppendRowCopy(uint64_t rowNumber, const unsigned char* row, uint64_t length)
{
    const RowBlockLayout& layout = *m_layout;
    // Row numbers run on without gaps: a block that starts at 100 and has five rows accepts only
    // 105. An empty block accepts any number.
    if ((0 != m_rowCount) && ((rowNumber != static_cast<uint64_t>(m_firstRowNumber) + m_rowCount)))
    {
        return false;
    }
    if (m_rowCount >= layout.m_rowsPerBlock)
    {
        return false;
    }
    // A new empty packed row needs room for all it may grow to.
    const uint64_t rowBytes =
        (nullptr != row) ? length : (layout.m_isPacked ? layout.m_maxRowSize : layout.m_rowSize);
    // Without packing both bounds are the same, so a copied row must have exactly m_rowSize bytes.
    if ((rowBytes < layout.m_rowSize) || (rowBytes > (layout.m_isPacked ? layout.m_maxRowSize : layout.m_rowSize)))
    {
        return false;
    }
    // The row and its entry in the offset table must lie inside the block.
    const unsigned __int128 rowEnd = static_cast<unsigned __int128>(m_usedSize) + rowBytes;
    // The offset table must end before the rows begin: with m_rowsStart at 800 it holds 100
    // entries, and row 101 would need 808 bytes. The 128-bit sums cannot wrap.
    const unsigned __int128 tableEnd = static_cast<unsigned __int128>(m_rowCount + 1) * sizeof(int64_t);
    if ((rowEnd > layout.m_blockSize) || (tableEnd > layout.m_rowsStart) || (rowEnd > INT64_MAX))
    {
        return false;
    }
    if (0 == m_rowCount)
    {
        // Nothing has been changed before this point, so a refused append leaves the block as it
        // was.
        m_firstRowNumber = static_cast<int64_t>(rowNumber);
    }
    const uint64_t offset = m_usedSize;
    const int64_t storedOffset = static_cast<int64_t>(offset);
    std::memcpy(m_data + m_rowCount * sizeof(int64_t), &storedOffset, sizeof(storedOffset));
    if (nullptr != row)
    {
        // A copied packed row brings its own length in its first four bytes, which should equal
        // the length passed in. Its cells keep distances relative to themselves, so they stay
        // right at the new place.
        std::memcpy(m_data + offset, row, static_cast<size_t>(length));
        m_usedSize += length;
    }
    else
    {
        // Needed because a reused block still has old bytes here; a zero state byte is also what
        // SetData writes for null.
        std::memset(m_data + offset, 0, static_cast<size_t>(layout.m_rowSize));
        if (layout.m_isPacked)
        {
            WriteUInt32(m_data + offset, static_cast<uint32_t>(layout.m_rowSize));
        }
        // Only the fixed part is used up so far. With m_rowSize 40 and m_maxRowSize 240, a packed
        // append requires 240 free bytes but takes 40, and later values claim the rest.
        m_usedSize += layout.m_rowSize;
    }
    m_currentRowOffset = storedOffset;
    ++m_rowCount;
    return true;
}

uint64_t RowBlock::GetRowLength(int64_t rowOffset) const noexcept
{
    const RowBlockLayout& layout = *m_layout;
    if (!layout.m_isPacked)
    {
        return layout.m_rowSize;
    }
    // Never trusted beyond the block: swapped-in bytes may be damaged.
    const uint64_t length = ReadUInt32(m_data + rowOffset);
    const uint64_t room = layout.m_blockSize - static_cast<uint64_t>(rowOffset);
    // With m_rowSize 40 and 1000 bytes left in the block, a stored length of 10 reads as 40 and
    // one of 5000 as 1000. Callers can thus subtract m_rowSize from the result without wrapping.
    return (length < layout.m_rowSize) ? layout.m_rowSize : ((length > room) ? room : length);
}

void RowBlock::CheckColumn(uint16_t column, int64_t offset) const
{
    if (column >= m_layout->m_columnSlots.size())
    {
        throw DSIException(orvel_wstring(u"SwapInvalidColumnNum"));
    }
    const RowBlockColumnSlot& slot = m_layout->m_columnSlots[column];
    if ((offset < 0) || (static_cast<uint64_t>(offset) >= slot.m_width))
    {
        RaiseInvalidOffset();
    }
    // A variable-length value's offset counts data bytes: past them is past the cell.
    if (slot.m_variableLength && (static_cast<uint64_t>(offset) > Capacity(slot)))
    {
        // With a capacity of 100, offset 100 is still accepted as the end of the value, while 101
        // to 107 lie within the slot's width and are stopped here.
        RaiseInvalidOffset();
    }
}

unsigned char* RowBlock::GetCellAt(int64_t rowOffset, uint16_t column) const
{
    const RowBlockLayout& layout = *m_layout;
    const RowBlockColumnSlot& slot = layout.m_columnSlots[column];
    // The column must be a valid index already. Each comparison comes before the subtraction that
    // relies on it, so none of them wraps. Only the fixed part of the row is covered; the place of
    // packed data is tested in ReadValue.
    if ((0 == m_rowCount) || (rowOffset < 0) || (static_cast<uint64_t>(rowOffset) < layout.m_rowsStart) ||
        (slot.m_offset > layout.m_rowSize) || (layout.GetInRowWidth(slot) > layout.m_rowSize - slot.m_offset) ||
        (static_cast<uint64_t>(rowOffset) > layout.m_blockSize) ||
        (layout.m_rowSize > layout.m_blockSize - static_cast<uint64_t>(rowOffset)))
    {
        RaiseInvalidOffset();
    }
    return m_data + rowOffset + slot.m_offset;
}

unsigned char RowBlock::GetValueAt(int64_t rowOffset, uint16_t column, const unsigned char*& bytes,
                                   uint32_t& length) const
{
    CheckColumn(column, 0);
    return ReadValue(rowOffset, column, bytes, length);
}

unsigned char RowBlock::ReadValue(int64_t rowOffset, uint16_t column, const unsigned char*& bytes,
                                  uint32_t& length) const
{
    const unsigned char* cell = GetCellAt(rowOffset, column);
    const RowBlockColumnSlot& slot = m_layout->m_columnSlots[column];
    // For null, bytes and length are left untouched, so callers must look at the result first.
    if (CELL_NULL == cell[0])
    {
        return CELL_NULL;
    }
    const uint32_t capacity = Capacity(slot);
    if (!slot.m_variableLength)
    {
        bytes = cell + FIXED_VALUE_START;
        // A fixed value is reported at its full capacity, whatever length was passed to SetData.
        length = capacity;
        return cell[0];
    }
    // A stored length is never trusted beyond the cell: swapped-in bytes may
    // be damaged. A reference is no part of the value.
    length = std::min(ReadStoredLength(cell), capacity);
    if (CELL_REFERENCED_VALUE == cell[0])
    {
        // The stored length of such a cell includes the reference, so it is taken off after the
        // clamp; a length too short to contain one gives 0.
        length = (length > VARIABLE_CELL_REFERENCE_SIZE) ? length - VARIABLE_CELL_REFERENCE_SIZE : 0;
    }
    bytes = GetVariableCellData(cell);
    // Packed data is found through a distance stored in the cell, so its end has to be tested
    // separately from the cell's own position.
    if (static_cast<uint64_t>(bytes - m_data) + length > m_layout->m_blockSize)
    {
        RaiseInvalidOffset();
    }
    return cell[0];
}

bool RowBlock::SetData(uint16_t column, const void* bytes, uint32_t length, int64_t offset)
{
    CheckColumn(column, offset);
    unsigned char* cell = GetCell(column);
    const RowBlockColumnSlot& slot = m_layout->m_columnSlots[column];
    const uint32_t capacity = Capacity(slot);
    if (nullptr == bytes)
    {
        // Only the state changes. Packed data of the old value stays in the row until
        // CompactCurrentRow drops it.
        cell[0] = 0;
        return false;
    }
    if (!slot.m_variableLength)
    {
        if (length > capacity)
        {
            RaiseInvalidOffset(); // the value would run past its cell
        }
        // A fixed value is written from its start whatever the offset, and a shorter one leaves
        // the remaining bytes of the cell unchanged.
        cell[0] = 1;
        std::memcpy(cell + FIXED_VALUE_START, bytes, length);
        return false;
    }
    const uint32_t start = static_cast<uint32_t>(offset);
    if (m_layout->m_isPacked)
    {
        return SetPackedData(cell, slot, bytes, length, start);
    }
    // CheckColumn has ensured that start is at most the capacity. With capacity 100, start 90 and
    // 25 bytes, 10 are copied, the length becomes 100 and the result is true.
    const uint32_t room = capacity - start;
    const bool cut = length > room;
    const uint32_t count = cut ? room : length;
    cell[0] = 1;
    // The value now ends where this write ends, so pieces must be written in ascending order, and
    // a write at offset 0 starts the value over.
    WriteStoredLength(cell, start + count);
    std::memcpy(cell + VARIABLE_DATA_START + start, bytes, count);
    return cut;
}

void RowBlock::SetReferencedData(uint16_t column, const void* bytes, uint32_t length, const unsigned char* reference)
{
    const RowBlockColumnSlot& slot = m_layout->m_columnSlots[column];
    // Raised rather than cut, since cutting would lose the reference at the end.
    if (static_cast<uint64_t>(length) + VARIABLE_CELL_REFERENCE_SIZE > Capacity(slot))
    {
        RaiseInvalidOffset(); // the reference would not fit its cell
    }
    // A fixed cell keeps the reference in its last bytes.
    const uint32_t referenceAt = slot.m_variableLength ? length : Capacity(slot) - VARIABLE_CELL_REFERENCE_SIZE;
    // The vector is zero-filled, so in a fixed cell the gap between value and reference reads as
    // zeros.
    std::vector<unsigned char> stored(referenceAt + VARIABLE_CELL_REFERENCE_SIZE);
    if (0 != length)
    {
        std::memcpy(stored.data(), bytes, length);
    }
    std::memcpy(stored.data() + referenceAt, reference, VARIABLE_CELL_REFERENCE_SIZE);
    SetData(column, stored.data(), static_cast<uint32_t>(stored.size()), 0);
    // Must follow SetData, which sets the state to 1.
    GetCell(column)[0] = CELL_REFERENCED_VALUE;
}

// A value no longer than the stored one is overwritten in place, in any row. A longer or new one
// must end the row, which is possible only in the block's last row and may require compacting it
// first.
bool RowBlock::SetPackedData(unsigned char* cell, const RowBlockColumnSlot& slot, const void* bytes,
                             uint32_t length, uint32_t start)
{
    const RowBlockLayout& layout = *m_layout;
    const uint32_t capacity = Capacity(slot);
    const uint32_t room = capacity - start;
    const bool cut = length > room;
    const uint32_t count = cut ? room : length;
    const uint64_t newLength = static_cast<uint64_t>(start) + count;
    unsigned char* row = m_data + m_currentRowOffset;
    const uint64_t cellAt = static_cast<uint64_t>(cell - row);
    uint64_t rowLength = GetRowLength(m_currentRowOffset);
    const bool isLastRow = (static_cast<uint64_t>(m_currentRowOffset) + rowLength == m_usedSize);
    // Where the value lies now (dataAt 0: nowhere yet).
    uint64_t dataAt = 0;
    uint64_t stored = 0;
    const auto findValue = [&]() {
        dataAt = static_cast<uint64_t>(GetVariableCellData(cell) - row);
        stored = std::min(ReadStoredLength(cell), capacity);
        // Real data never starts before m_rowSize, which is why dataAt 0 can mean that there is
        // none.
        if ((0 == cell[0]) || (dataAt < layout.m_rowSize) || (dataAt + stored > rowLength))
        {
            dataAt = 0;
            stored = 0;
        }
    };
    findValue();
    // Shrinking from 50 bytes to 20 keeps the place and the row length; the 30 bytes left over are
    // reclaimed only by a later compaction.
    if ((0 == dataAt) || (newLength > stored))
    {
        // The value must end the row to grow: only the block's last row can.
        if (!isLastRow)
        {
            RaiseInvalidOffset();
        }
        const uint64_t rowEnd = layout.m_blockSize - static_cast<uint64_t>(m_currentRowOffset);
        // With the value at the row's end (or none yet), whether it fits.
        const auto hasRoom = [&]() { return ((0 != dataAt) ? dataAt : rowLength) + newLength <= rowEnd; };
        // Say the fixed part is 40 bytes, A lies at 40 to 60 and B at 60 to 90. Growing A to 30
        // bytes compacts the row: B moves to 40, A to 70, and the row then ends at 100.
        if (((0 != dataAt) && (dataAt + stored != rowLength)) || !hasRoom())
        {
            // Earlier writes' leftovers go, and the value moves to the row's end.
            CompactCurrentRow((0 != dataAt) ? cell : nullptr);
            // Compaction has moved the data and may have shortened the row, so both are read again
            // before the room is tested.
            rowLength = GetRowLength(m_currentRowOffset);
            findValue();
            if (!hasRoom())
            {
                RaiseInvalidOffset();
            }
        }
        if (0 == dataAt)
        {
            dataAt = rowLength;
        }
        // Writing at 15 after a stored length of 10 leaves bytes 10 to 14 unset, and they could
        // show older data.
        if (start > stored)
        {
            std::memset(row + dataAt + stored, 0, static_cast<size_t>(start - stored));
        }
        rowLength = dataAt + newLength;
        WriteUInt32(row, static_cast<uint32_t>(rowLength));
        // Keeps the row's end equal to m_usedSize, the condition by which the next write
        // recognizes the last row.
        m_usedSize = static_cast<uint64_t>(m_currentRowOffset) + rowLength;
    }
    cell[0] = 1;
    WriteDataDistance(cell, dataAt - cellAt);
    WriteStoredLength(cell, static_cast<uint32_t>(newLength));
    // The source must not lie in this row, since compaction may have moved its data by now.
    std::memcpy(row + dataAt + start, bytes, count);
    return cut;
}

// Used only for the block's last row, as it sets m_usedSize to that row's new end. Null values and
// leftovers are dropped, and the value of lastCell is placed last so that it can grow.
void RowBlock::CompactCurrentRow(const unsigned char* lastCell)
{
    const RowBlockLayout& layout = *m_layout;
    unsigned char* row = m_data + m_currentRowOffset;
    const uint64_t rowLength = GetRowLength(m_currentRowOffset);
    std::vector<unsigned char> tail;
    tail.reserve(static_cast<size_t>(rowLength - layout.m_rowSize));
    const auto keep = [&](const RowBlockColumnSlot& slot) {
        unsigned char* cell = row + slot.m_offset;
        const uint64_t dataAt = static_cast<uint64_t>(GetVariableCellData(cell) - row);
        const uint64_t stored = std::min(ReadStoredLength(cell), Capacity(slot));
        if ((0 == cell[0]) || (dataAt < layout.m_rowSize) || (dataAt + stored > rowLength))
        {
            return;
        }
        // The distance is taken before the insertion, when the size of tail is still the value's
        // start. Collecting in tail keeps values from overwriting others not yet moved.
        WriteDataDistance(cell, layout.m_rowSize + tail.size() - slot.m_offset);
        tail.insert(tail.end(), row + dataAt, row + dataAt + stored);
    };
    const RowBlockColumnSlot* last = nullptr;
    for (const RowBlockColumnSlot& slot : layout.m_columnSlots)
    {
        if (!slot.m_variableLength)
        {
            continue;
        }
        if (row + slot.m_offset == lastCell)
        {
            last = &slot;
            continue;
        }
        keep(slot);
    }
    if (nullptr != last)
    {
        keep(*last);
    }
    std::memcpy(row + layout.m_rowSize, tail.data(), tail.size());
    const uint64_t compacted = layout.m_rowSize + tail.size();
    WriteUInt32(row, static_cast<uint32_t>(compacted));
    m_usedSize = static_cast<uint64_t>(m_currentRowOffset) + compacted;
}

bool RowBlock::SetDataFromSqlData(uint16_t column, SqlData* data, int64_t offset)
{
    if (data->IsNull())
    {
        return SetData(column, nullptr, 0, offset);
    }
    return SetData(column, data->GetBuffer(), data->GetLength(), offset);
}

bool RowBlock::GetData(uint16_t column, SqlData* data, int64_t offset, int64_t maxSize)
{
    CheckColumn(column, offset);
    const unsigned char* value = nullptr;
    uint32_t length = 0;
    if (CELL_NULL == ReadValue(m_currentRowOffset, column, value, length))
    {
        data->SetNull(true);
        return false;
    }
    data->SetNull(false);
    if (!m_layout->m_columnSlots[column].m_variableLength)
    {
        // Fixed values are handed over whole; offset and maxSize have no effect on them.
        DSITypeUtilities::OutputBinaryData(value, length, data, 0, -1);
        return false;
    }
    // CheckColumn knows only the capacity. With 30 of 100 bytes stored, offset 50 passes there and
    // is refused here.
    if (static_cast<uint64_t>(offset) > length)
    {
        RaiseInvalidOffset();
    }
    return DSITypeUtilities::OutputBinaryData(value, length, data, offset, maxSize);
}

} // namespace DSI
} // namespace Orvel
