#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {

class IBlockColumnConverter;

// Result types.
constexpr int32_t RESULT_TYPE_ROW_COUNT = 0;
constexpr int32_t RESULT_TYPE_RESULT_SET = 1;
// Cursor types and move directions.
constexpr int32_t CURSOR_TYPE_FORWARD_ONLY = 0;
constexpr int32_t DIRECTION_NEXT = 2;

// What an executed statement or a catalog function hands back: a row count or
// a forward-only result set whose cells the ODBC cursor retrieves.
class IResult
{
public:
    virtual ~IResult() = default;

    // Whether the result fetches the bound columns (0-based indexes) in
    // blocks; no result does unless it says so.
    virtual bool IsBulkFetchSupported(const std::set<uint16_t>& columns)
    {
        (void)columns;
        return false;
    }
    // Fetches up to rowCount rows into the bound columns through the block
    // converters; returns the rows fetched.
    virtual int64_t BulkFetch(int64_t rowCount, std::vector<IBlockColumnConverter*>& converters) = 0;
    virtual void CloseCursor() = 0;
    virtual void SetDataNeeded(uint16_t column, bool needed) = 0;
    virtual bool IsDataNeeded(uint16_t column) = 0;
    // Writes the cell of the current row into data from offset (bytes already
    // delivered), at most maxSize bytes (-1: no limit); true when more of the
    // cell remains.
    virtual bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) = 0;
    // The whole cell of the current row as the bytes RetrieveData would
    // write into a holder of the metadata's type (character data in its
    // encoding), without a holder: bytes stays valid until the result moves
    // or reads another cell; size -1 for NULL. False when the result does not
    // give the cell so (nothing read: the caller takes RetrieveData, which
    // answers and raises as ever); no result does unless it says so.
    virtual bool PeekData(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& bytes,
                          int64_t& size)
    {
        (void)column;
        (void)metadata;
        (void)bytes;
        (void)size;
        return false;
    }
    // PeekData for a cell of a type with a value record: the record
    // RetrieveData would write into a fixed-length holder of the metadata's
    // type, without the holder (valid as PeekData's bytes; size the record's
    // size, -1 for NULL). False as for PeekData; no result gives one unless
    // it says so.
    virtual bool PeekRecord(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& record,
                            int64_t& size)
    {
        (void)column;
        (void)metadata;
        (void)record;
        (void)size;
        return false;
    }
    // Whether reading a cell of the current row (RetrieveData, PeekData,
    // PeekRecord) only copies it out of what the result holds: no engine
    // loop, no wait for the data store, nothing a cancel or the query
    // time-out could end. The ODBC layer then reads such cells without
    // setting the call's cancel and time-out on the thread. No result does
    // unless it says so.
    virtual bool CopiesCellsOnly() const noexcept { return false; }
    virtual void MarkCell(uint16_t column) = 0;
    virtual int32_t GetResultType() = 0;
    virtual bool HasRowCount() = 0;
    virtual int64_t GetRowCount() = 0;
    // Owned by the result; null for a row count.
    virtual IColumns* GetSelectColumns() = 0;
    virtual bool IsOptionalFeatureSupported() = 0;
    virtual void SetCursorType(int32_t cursorType) = 0;
    virtual void SetRowsetSize(uint64_t rowsetSize) = 0;
    // True while positioned on a row.
    virtual bool Move(int32_t direction, int64_t offset) = 0;
};

} // namespace DSI
} // namespace Orvel
