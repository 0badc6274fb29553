#pragma once

#include <cstdint>
#include <memory>

#include "SQLEngine/Executor/TemporaryTable/ITemporaryTable.h"
#include "SQLEngine/Executor/TemporaryTable/RowBlockStore.h"
#include "SQLEngine/Executor/TemporaryTable/TemporaryTableInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace DSI {
class MemoryManager;
class RowBlock;
} // namespace DSI
namespace SQLEngine {

class LongDataCacheTable;

// The engine's scratch result: rows in a row-block store, read back by
// position in any direction. Long-data columns keep a prefix of
// LONG_DATA_INLINE_SIZE bytes in the row; the rest is found through the
// row's hidden key. A value of an overflow column longer than its cell lies
// whole in a row of the long-data cache; its cell keeps the first bytes that
// fit beside a reference to that row (DSI::CELL_REFERENCED_VALUE), as does
// the cell of a number no exact record holds (its record marked). Used by
// the one thread that executes its statement.
class TemporaryTable : public ITemporaryTable
{
public:
    static constexpr uint32_t LONG_DATA_INLINE_SIZE = 256;
    // Data bytes a cell of an overflow column holds at most, whatever its
    // declared length (room for 4,000 characters of UTF-8): rows are sized
    // by it, and longer values go to the cache.
    static constexpr uint32_t OVERFLOW_CELL_LIMIT = 16384;

    // Takes the info and the assistant (deleted when construction fails). The manager (null: the process's) is
    // not owned. Packed rows hold values by their real size (see RowBlockLayout).
    TemporaryTable(TemporaryTableInfo* info, uint64_t blockSize, uint64_t blockQuota,
                   ISwapAssistant* swapAssistant, DSI::MemoryManager* memoryManager = nullptr,
                   bool isPacked = false);
    ~TemporaryTable() override;

    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;

    void AppendRow(bool moveTo) override;
    // DSIException "CannotAccessDataWithCursor" without a current row;
    // InvalidArgumentException past the visible columns. Character data is
    // clipped between characters; a value of an overflow column is kept
    // whole.
    bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset) override;
    bool RetrieveLongData(uint16_t, Support::SqlData*, int64_t, int64_t) override { return false; }
    void WriteLongData(uint16_t, uint16_t, Support::SqlData*, int64_t) override {}
    // Exact numeric columns of a table whose description gives them a cache.
    bool CarriesLongNumbers(uint16_t column) override { return m_info->IsLongNumberColumn(column); }

    // DSIException "FuncNotSupported".
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;
    // Discards every row (not those of a long-data cache).
    void CloseCursor() override;
    // Forgets the block the cursor is on, before the store gives its blocks
    // back; the next move positions it again.
    void ForgetCursorBlock() noexcept { m_currentBlock = nullptr; }
    void SetDataNeeded(uint16_t, bool) override {}
    bool IsDataNeeded(uint16_t) override { return true; }
    // As WriteData for its errors. A number no record holds goes to a holder
    // that accepts it (SqlData::SetLongNumber); into another it is 22003
    // naming the number.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // The current row's value of the column read in place (bytes null for
    // NULL), as RetrieveData would deliver it whole; false where RetrieveData
    // must read it (a long-data column, a value kept beyond its cell). Errors
    // as RetrieveData's.
    bool ReadCurrentValue(uint16_t column, const unsigned char*& bytes, uint32_t& length) const;
    void MarkCell(uint16_t) override {}
    int32_t GetResultType() override { return DSI::RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override { return static_cast<int64_t>(m_store->GetRowCount()); }
    DSI::IColumns* GetSelectColumns() override { return m_info->GetColumns(); }
    bool IsOptionalFeatureSupported() override { return false; }
    void SetCursorType(int32_t) override {}
    void SetRowsetSize(uint64_t) override {}
    // Directions: first 0, last 1, next 2, prior 3, absolute 4, relative 6;
    // another, or a negative absolute position, raises DSIException
    // "TempTableTraverseDirNotSupported".
    bool Move(int32_t direction, int64_t offset) override;

    // Move directions.
    static constexpr int32_t DIRECTION_FIRST = 0;
    static constexpr int32_t DIRECTION_LAST = 1;
    static constexpr int32_t DIRECTION_NEXT = 2;
    static constexpr int32_t DIRECTION_PRIOR = 3;
    static constexpr int32_t DIRECTION_ABSOLUTE = 4;
    static constexpr int32_t DIRECTION_RELATIVE = 6;

    RowBlockStore& GetStore() const noexcept { return *m_store; }
    TemporaryTableInfo& GetInfo() const noexcept { return *m_info; }
    uint64_t GetPosition() const noexcept { return m_position; }

protected:
    // Positions the current block on the row.
    void PositionOn(uint64_t rowNumber);
    // Moves to the row (which exists) as PositionOn, reading it alone where
    // its block is swapped out (RowBlockStore::GetSingleRow; the row's
    // location when known).
    void PositionOnSingleRow(uint64_t rowNumber, uint64_t location = UINT64_MAX);
    bool MoveForward(int64_t count);
    bool MoveBackward(int64_t count);
    // Writes the cell, clipped to its capacity on a character boundary for
    // text; true when clipped.
    bool WriteCell(uint16_t column, Support::SqlData* data, int64_t offset);
    // The bytes of the value that fit room bytes: whole characters of text.
    static uint32_t GetFittingLength(const Support::SqlData& data, uint64_t room);
    // A value of an overflow column longer than its cell goes to the cache
    // and the cell references it; false (nothing written) when it fits.
    bool WriteOverflowingCell(uint16_t column, Support::SqlData* data);
    void CheckCellAccess(uint16_t column) const;
    // Gives the current row a cache row for its long values and keeps its
    // bookmark in the row's hidden key, once per row.
    void KeyRowInCache(LongDataCacheTable& cache);
    // The cache positioned on the row that keeps the current row's whole
    // value of the overflow column; null when its cell holds the value.
    LongDataCacheTable* FindOverflowValue(uint16_t column);
    // RetrieveData of a long-data column: the inline prefix, then what lies
    // beyond it in the cache or the source.
    bool RetrieveLongValue(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize);
    // A number no record holds goes whole to a cache row of its own, which
    // its cell references; false (nothing written) for any other value.
    bool WriteLongNumberCell(uint16_t column, Support::SqlData* data);
    // Reads the number the cell references into the holder; false when the
    // cell holds its value.
    bool RetrieveLongNumber(uint16_t column, Support::SqlData* data);
    // Called when a value of an overflow column did not fit its cell.
    virtual void OnValueOverflowed(uint16_t) {}

    std::unique_ptr<TemporaryTableInfo> m_info;
    std::unique_ptr<RowBlockStore> m_store;
    DSI::RowBlock* m_currentBlock;
    uint64_t m_position;
    int64_t m_keyedPosition;
    // The row the current block is positioned on.
    uint64_t m_currentRow;
    // A long number's cache bytes as read back (made when first needed).
    Support::AutoPtr<Support::SqlTypeMetadata> m_longNumberMetadata;
    Support::AutoPtr<Support::SqlData> m_longNumberBytes;
};

} // namespace SQLEngine
} // namespace Orvel
