#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace Orvel {
namespace DSI {

// Where one column's cell lies in a row.
struct RowBlockColumnSlot
{
    uint64_t m_offset;     // byte offset of the cell within the row
    uint32_t m_width;      // size of the cell in bytes, header included
    bool m_variableLength; // stored length and data instead of a fixed value
};

// The layout of the row blocks of one table, shared by all its blocks. The
// row-offset table (one int64 per row) fills the bytes before rows start.
//
// Rows of a packed layout hold variable-length values by their real size: a
// row starts with its byte length (uint32, then four unused bytes), its
// variable-length cells keep only their 8-byte header in the row's fixed
// part, and their data follows the fixed part. m_rowSize is then the fixed
// part and m_maxRowSize the most a row may grow to; a block takes rows of any
// size until fewer than m_maxRowSize bytes are left.
struct RowBlockLayout
{
    uint64_t m_blockSize = 0;
    uint64_t m_rowSize = 0;
    uint64_t m_rowsPerBlock = 0; // packed: the most a block may hold
    uint64_t m_rowsStart = 0;
    std::vector<RowBlockColumnSlot> m_columnSlots;
    bool m_isPacked = false;
    uint64_t m_maxRowSize = 0;

    // Bytes the cell takes in the row's fixed part.
    uint64_t GetInRowWidth(const RowBlockColumnSlot& slot) const noexcept
    {
        return (m_isPacked && slot.m_variableLength) ? PACKED_CELL_WIDTH : slot.m_width;
    }

    static constexpr uint32_t PACKED_CELL_WIDTH = 8;
    static constexpr uint32_t PACKED_ROW_HEADER = 8;
    // A packed cell's data lies at most this far from its cell.
    static constexpr uint64_t PACKED_DATA_LIMIT = 1u << 24;
};

// A cell's presence byte: NULL, a value, or a value held elsewhere whole: a
// variable-length cell's stored bytes are its first bytes followed by a
// VARIABLE_CELL_REFERENCE_SIZE-byte reference to where it lies; a fixed-length
// cell ends with that reference (GetFixedCellReference).
constexpr unsigned char CELL_NULL = 0;
constexpr unsigned char CELL_VALUE = 1;
constexpr unsigned char CELL_REFERENCED_VALUE = 2;
constexpr uint32_t VARIABLE_CELL_REFERENCE_SIZE = 8;

// The data of a variable-length cell holding a value. The three bytes after
// the presence byte give its distance from the cell (little-endian); zero
// means right after the 8-byte header, as in layouts that are not packed.
inline const unsigned char* GetVariableCellData(const unsigned char* cell) noexcept
{
    const uint32_t distance = static_cast<uint32_t>(cell[1]) | (static_cast<uint32_t>(cell[2]) << 8) |
                              (static_cast<uint32_t>(cell[3]) << 16);
    return cell + ((0 == distance) ? 8 : distance);
}

// The stored length of a variable-length cell holding a value (a negative
// one is none); of a referenced value, the length of its first bytes.
inline uint32_t GetVariableCellLength(const unsigned char* cell) noexcept
{
    int32_t length = 0;
    std::memcpy(&length, cell + 4, sizeof(length));
    if (CELL_REFERENCED_VALUE == cell[0])
    {
        length -= static_cast<int32_t>(VARIABLE_CELL_REFERENCE_SIZE);
    }
    return (length < 0) ? 0 : static_cast<uint32_t>(length);
}

// The reference a cell holding a referenced value keeps after its bytes.
inline const unsigned char* GetVariableCellReference(const unsigned char* cell) noexcept
{
    return GetVariableCellData(cell) + GetVariableCellLength(cell);
}

// The reference a fixed-length cell of the slot's width keeps in its last
// bytes when it holds a referenced value.
inline const unsigned char* GetFixedCellReference(const unsigned char* cell, uint32_t width) noexcept
{
    return cell + width - VARIABLE_CELL_REFERENCE_SIZE;
}

} // namespace DSI
} // namespace Orvel
