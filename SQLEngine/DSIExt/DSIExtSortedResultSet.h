#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IResult.h"
#include "SQLEngine/DSIExt/DSIExtDataNeededFlags.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

// One key of a sort: a result column (0-based) and its direction.
struct DSIExtSortSpecification
{
    uint16_t m_column;
    bool m_isAscending;
};

// A catalog result sorted by some of its columns. The wrapped result is read
// whole at construction (catalog results are small) and its rows are served
// in order; NULLs sort by the connection's NULL collation.
class DSIExtSortedResultSet : public DSI::IResult
{
public:
    // Takes the result; SEInvalidArgumentException for a null one. The NULL
    // collation is the connection's SQL_NULL_COLLATION: 1 (SQL_NC_LOW) puts
    // NULL first in ascending order, any other value puts it last.
    DSIExtSortedResultSet(Support::AutoPtr<DSI::IResult> result,
                          const std::vector<DSIExtSortSpecification>& sortSpecification,
                          uint32_t nullCollation);
    ~DSIExtSortedResultSet() override;

    DSIExtSortedResultSet(const DSIExtSortedResultSet&) = delete;
    DSIExtSortedResultSet& operator=(const DSIExtSortedResultSet&) = delete;

    // DSIException "FuncNotSupported".
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t column, bool needed) override;
    bool IsDataNeeded(uint16_t column) override;
    // BadColumnException "InvalidColumnNum" past the last column; a read off
    // a row is refused the same way a forward-only cursor refuses it.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    void MarkCell(uint16_t) override {}
    int32_t GetResultType() override { return DSI::RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override { return true; }
    int64_t GetRowCount() override;
    DSI::IColumns* GetSelectColumns() override;
    bool IsOptionalFeatureSupported() override { return false; }
    // Only forward-only; DSIException "CursorTypeNotSupported" otherwise.
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    // Only the next row; DSIException "ResultSetTraverseDirNotSupported"
    // otherwise.
    bool Move(int32_t direction, int64_t offset) override;

private:
    struct Cell;
    struct Row;

    void ReadRows();

    Support::AutoPtr<DSI::IResult> m_result;
    std::vector<DSIExtSortSpecification> m_sortSpecification;
    Support::AutoVector<Row> m_rows;
    DSIExtDataNeededFlags m_dataNeeded;
    // Index of the current row; -1 before the first.
    int64_t m_position;
    uint32_t m_nullCollation;
};

} // namespace SQLEngine
} // namespace Orvel
