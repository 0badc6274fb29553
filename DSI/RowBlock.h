#pragma once

#include <cstdint>

#include "DSI/RowBlockLayout.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {

// A fixed-size byte area holding a run of consecutive rows of one layout: the
// row-offset table, then the rows, each cell at its slot's offset. A cell is a
// presence byte (CELL_NULL, CELL_VALUE, CELL_REFERENCED_VALUE), three unused
// bytes, then either the value (fixed-length slots) or an unsigned 32-bit
// little-endian stored length followed by up to width - 8 data bytes
// (variable-length slots; in a packed layout the data follows the row's
// fixed part, see RowBlockLayout).
// The used part of the data area is swapped out and in as it is.
//
// Made and released by the memory manager; used by one table at a time.
class RowBlock
{
public:
    // Data area of the layout's block size, zero-filled. Throws std::bad_alloc.
    RowBlock(uint64_t swapTag, const RowBlockLayout& layout);
    ~RowBlock();

    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;

    // Appends row rowNumber (the next one after the block's last row; any
    // number in an empty block) with every cell NULL and makes it current.
    // False when the number does not follow or the block is full.
    bool AppendRow(uint64_t rowNumber);
    // Appends a copy of a row of the same layout, length bytes (the fixed row
    // size unless packed); false as AppendRow, or when the block lacks room.
    bool AppendRowCopy(uint64_t rowNumber, const unsigned char* row, uint64_t length);
    // Bytes of the row at that offset of the data area.
    uint64_t GetRowLength(int64_t rowOffset) const noexcept;

    // Reads the current row's cell from offset (bytes of a variable-length
    // value already read), at most maxSize bytes (-1: no limit); true when
    // more remains. A NULL cell marks the holder NULL; a value clears the mark.
    bool GetData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize);
    // Writes the current row's cell: null bytes store NULL; a fixed-length
    // slot takes the whole value (length bytes, at most width - 4); a
    // variable-length slot takes the bytes at offset, cut to the cell (true
    // when cut). Nothing changes when it throws.
    bool SetData(uint16_t column, const void* bytes, uint32_t length, int64_t offset);
    bool SetDataFromSqlData(uint16_t column, Support::SqlData* data, int64_t offset);
    // Writes the current row's cell as a referenced value: its first length
    // bytes, then the reference (see CELL_REFERENCED_VALUE), which reads of a
    // variable-length cell do not return; a fixed-length cell keeps the
    // reference in its last bytes (GetFixedCellReference), zeros between.
    // DSIException "SwapInvalidOffset" when both do not fit the cell.
    void SetReferencedData(uint16_t column, const void* bytes, uint32_t length, const unsigned char* reference);
    // The current row's cell of the column, as stored; DSIException
    // "SwapInvalidOffset" as the reads.
    const unsigned char* GetCurrentCell(uint16_t column) const { return GetCell(column); }
    // The value of the column in the row at that offset of the data area, as
    // GetData reads it whole, without a copy; answers the cell's presence
    // byte (bytes are set unless CELL_NULL). DSIException "SwapInvalidOffset"
    // as the reads.
    unsigned char GetValueAt(int64_t rowOffset, uint16_t column, const unsigned char*& bytes,
                             uint32_t& length) const;
    // DSIException "SwapInvalidColumnNum" for a column past the layout,
    // "SwapInvalidOffset" for an offset outside the cell.
    void CheckColumn(uint16_t column, int64_t offset) const;

    uint64_t GetSwapTag() const noexcept { return m_swapTag; }
    void SetSwapTag(uint64_t swapTag) noexcept { m_swapTag = swapTag; }
    int64_t GetCurrentRowOffset() const noexcept { return m_currentRowOffset; }
    // Selects the row whose offset the table holds (after a swap-in).
    void SetCurrentRowOffset(int64_t offset) noexcept { m_currentRowOffset = offset; }
    uint64_t GetRowCount() const noexcept { return m_rowCount; }
    int64_t GetFirstRowNumber() const noexcept { return m_firstRowNumber; }
    unsigned char* GetDataArea() noexcept { return m_data; }
    const unsigned char* GetDataArea() const noexcept { return m_data; }
    const RowBlockLayout& GetLayout() const noexcept { return *m_layout; }

    // Empties the block for another place in its store: no rows, the swap tag
    // given. The data area is left as it is.
    void Reset(uint64_t swapTag) noexcept;
    // After the data area was read back from swap: rowCount rows starting at
    // firstRowNumber in usedSize bytes, positioned on the first physical row.
    void SetRows(uint64_t rowCount, int64_t firstRowNumber, uint64_t usedSize) noexcept;
    // Bytes of the data area in use: the offset table and the rows.
    uint64_t GetUsedSize() const noexcept { return m_usedSize; }
    // A block handed to another store takes that store's layout, which must
    // have the same block size.
    void SetLayout(const RowBlockLayout& layout) noexcept { m_layout = &layout; }

private:
    // The current row's cell of the column; DSIException "SwapInvalidOffset"
    // when no row is current or the cell does not lie inside the data area.
    unsigned char* GetCell(uint16_t column) const { return GetCellAt(m_currentRowOffset, column); }
    unsigned char* GetCellAt(int64_t rowOffset, uint16_t column) const;
    // GetValueAt without the column check (the callers make their own).
    unsigned char ReadValue(int64_t rowOffset, uint16_t column, const unsigned char*& bytes, uint32_t& length) const;
    // SetData of a variable-length value into a packed row.
    bool SetPackedData(unsigned char* cell, const RowBlockColumnSlot& slot, const void* bytes, uint32_t length,
                       uint32_t start);
    // Rewrites the current row's variable data without the gaps earlier
    // writes left, the value of lastCell (may be null) last; only for the
    // block's last row.
    void CompactCurrentRow(const unsigned char* lastCell);

    uint64_t m_swapTag;
    int64_t m_currentRowOffset;
    uint64_t m_rowCount;
    int64_t m_firstRowNumber;
    uint64_t m_usedSize;
    unsigned char* m_data;
    const RowBlockLayout* m_layout;
};

} // namespace DSI
} // namespace Orvel
