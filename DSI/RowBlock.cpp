#include "DSI/RowBlock.h"

#include <cstring>

#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

constexpr uint32_t FIXED_VALUE_START = 4;
constexpr uint32_t LENGTH_START = 4;
constexpr uint32_t VARIABLE_DATA_START = 8;

// Bytes of value a slot holds.
uint32_t Capacity(const RowBlockColumnSlot& slot)
{
    const uint32_t header = slot.m_variableLength ? VARIABLE_DATA_START : FIXED_VALUE_START;
    return (slot.m_width > header) ? slot.m_width - header : 0;
}

[[noreturn]] void RaiseInvalidOffset()
{
    throw DSIException(orvel_wstring(u"SwapInvalidOffset"));
}

uint32_t ReadStoredLength(const unsigned char* cell)
{
    const unsigned char* bytes = cell + LENGTH_START;
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void WriteStoredLength(unsigned char* cell, uint32_t length)
{
    unsigned char* bytes = cell + LENGTH_START;
    bytes[0] = static_cast<unsigned char>(length);
    bytes[1] = static_cast<unsigned char>(length >> 8);
    bytes[2] = static_cast<unsigned char>(length >> 16);
    bytes[3] = static_cast<unsigned char>(length >> 24);
}

} // namespace

RowBlock::RowBlock(uint64_t swapTag, const RowBlockLayout& layout)
    : m_swapTag(swapTag), m_currentRowOffset(0), m_rowCount(0), m_firstRowNumber(0),
      m_data(new unsigned char[layout.m_blockSize]()), m_layout(&layout)
{}

RowBlock::~RowBlock()
{
    delete[] m_data;
}

void RowBlock::Reset(uint64_t swapTag) noexcept
{
    m_swapTag = swapTag;
    m_currentRowOffset = 0;
    m_rowCount = 0;
    m_firstRowNumber = 0;
}

void RowBlock::SetRows(uint64_t rowCount, int64_t firstRowNumber) noexcept
{
    m_rowCount = rowCount;
    m_firstRowNumber = firstRowNumber;
    m_currentRowOffset = static_cast<int64_t>(m_layout->m_rowsStart);
}

bool RowBlock::AppendRow(uint64_t rowNumber)
{
    const RowBlockLayout& layout = *m_layout;
    if ((0 != m_rowCount) && ((rowNumber != static_cast<uint64_t>(m_firstRowNumber) + m_rowCount)))
    {
        return false;
    }
    if (m_rowCount >= layout.m_rowsPerBlock)
    {
        return false;
    }
    // The row and its entry in the offset table must lie inside the block.
    const unsigned __int128 rowEnd = static_cast<unsigned __int128>(layout.m_rowsStart) +
                                     static_cast<unsigned __int128>(m_rowCount + 1) * layout.m_rowSize;
    const unsigned __int128 tableEnd = static_cast<unsigned __int128>(m_rowCount + 1) * sizeof(int64_t);
    if ((rowEnd > layout.m_blockSize) || (tableEnd > layout.m_rowsStart) || (rowEnd > INT64_MAX))
    {
        return false;
    }
    if (0 == m_rowCount)
    {
        m_firstRowNumber = static_cast<int64_t>(rowNumber);
    }
    const uint64_t offset = layout.m_rowsStart + m_rowCount * layout.m_rowSize;
    const int64_t storedOffset = static_cast<int64_t>(offset);
    std::memcpy(m_data + m_rowCount * sizeof(int64_t), &storedOffset, sizeof(storedOffset));
    std::memset(m_data + offset, 0, static_cast<size_t>(layout.m_rowSize));
    m_currentRowOffset = storedOffset;
    ++m_rowCount;
    return true;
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
        RaiseInvalidOffset();
    }
}

unsigned char* RowBlock::GetCell(uint16_t column) const
{
    const RowBlockLayout& layout = *m_layout;
    const RowBlockColumnSlot& slot = layout.m_columnSlots[column];
    if ((0 == m_rowCount) || (m_currentRowOffset < 0) ||
        (static_cast<uint64_t>(m_currentRowOffset) < layout.m_rowsStart) ||
        (slot.m_offset > layout.m_rowSize) || (slot.m_width > layout.m_rowSize - slot.m_offset) ||
        (static_cast<uint64_t>(m_currentRowOffset) > layout.m_blockSize) ||
        (layout.m_rowSize > layout.m_blockSize - static_cast<uint64_t>(m_currentRowOffset)))
    {
        RaiseInvalidOffset();
    }
    return m_data + m_currentRowOffset + slot.m_offset;
}

bool RowBlock::SetData(uint16_t column, const void* bytes, uint32_t length, int64_t offset)
{
    CheckColumn(column, offset);
    unsigned char* cell = GetCell(column);
    const RowBlockColumnSlot& slot = m_layout->m_columnSlots[column];
    const uint32_t capacity = Capacity(slot);
    if (nullptr == bytes)
    {
        cell[0] = 0;
        return false;
    }
    if (!slot.m_variableLength)
    {
        if (length > capacity)
        {
            RaiseInvalidOffset(); // the value would run past its cell
        }
        cell[0] = 1;
        std::memcpy(cell + FIXED_VALUE_START, bytes, length);
        return false;
    }
    const uint32_t start = static_cast<uint32_t>(offset);
    const uint32_t room = capacity - start;
    const bool cut = length > room;
    const uint32_t count = cut ? room : length;
    cell[0] = 1;
    WriteStoredLength(cell, start + count);
    std::memcpy(cell + VARIABLE_DATA_START + start, bytes, count);
    return cut;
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
    const unsigned char* cell = GetCell(column);
    const RowBlockColumnSlot& slot = m_layout->m_columnSlots[column];
    if (0 == cell[0])
    {
        data->SetNull(true);
        return false;
    }
    data->SetNull(false);
    const uint32_t capacity = Capacity(slot);
    if (!slot.m_variableLength)
    {
        DSITypeUtilities::OutputBinaryData(cell + FIXED_VALUE_START, capacity, data, 0, -1);
        return false;
    }
    // A stored length is never trusted beyond the cell: swapped-in bytes may be damaged.
    const uint32_t stored = ReadStoredLength(cell);
    const uint32_t length = (stored > capacity) ? capacity : stored;
    if (static_cast<uint64_t>(offset) > length)
    {
        RaiseInvalidOffset();
    }
    return DSITypeUtilities::OutputBinaryData(cell + VARIABLE_DATA_START, length, data, offset, maxSize);
}

} // namespace DSI
} // namespace Orvel
