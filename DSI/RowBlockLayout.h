#pragma once

#include <cstdint>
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
struct RowBlockLayout
{
    uint64_t m_blockSize = 0;
    uint64_t m_rowSize = 0;
    uint64_t m_rowsPerBlock = 0;
    uint64_t m_rowsStart = 0;
    std::vector<RowBlockColumnSlot> m_columnSlots;
};

} // namespace DSI
} // namespace Orvel
