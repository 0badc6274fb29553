#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace DSI {
class IColumns;
}
namespace SQLEngine {

class ETSortedTemporaryTable;
struct ETSortColumn;

// One key of a sort: a result column (0-based) and its direction.
struct DSIExtSortSpecification
{
    uint16_t m_column;
    bool m_isAscending;
};

// A catalog result sorted by some of its columns through a sorted temporary
// table (1 MiB blocks, at most 8 of them in memory, the rest swapped out).
// The wrapped result is read whole at construction; rows with equal keys keep
// the wrapped result's order, and every value is kept whole, also one longer
// than its column's declared length.
class DSIExtSortedResultSet : public DSI::IResult
{
public:
    // Takes the result; SEInvalidArgumentException for a null one, for a
    // sort column the result does not have, or for a NULL collation other
    // than the connection's SQL_NULL_COLLATION values: 0 (NULL is the
    // largest value), 1 (NULL is the smallest), 2 (NULLs first whatever the
    // direction), 4 (NULLs last).
    DSIExtSortedResultSet(Support::AutoPtr<DSI::IResult> result,
                          const std::vector<DSIExtSortSpecification>& sortSpecification,
                          uint32_t nullCollation);
    ~DSIExtSortedResultSet() override;

    DSIExtSortedResultSet(const DSIExtSortedResultSet&) = delete;
    DSIExtSortedResultSet& operator=(const DSIExtSortedResultSet&) = delete;

    // DSIException "FuncNotSupported".
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;
    // Discards the sorted rows.
    void CloseCursor() override;
    void SetDataNeeded(uint16_t column, bool needed) override;
    bool IsDataNeeded(uint16_t column) override;
    // BadColumnException "InvalidColumnNum" past the result's last column;
    // DSIException "CannotAccessDataWithCursor" before the first row.
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    void MarkCell(uint16_t) override {}
    int32_t GetResultType() override { return DSI::RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override;
    int64_t GetRowCount() override;
    DSI::IColumns* GetSelectColumns() override;
    bool IsOptionalFeatureSupported() override { return false; }
    // Only forward-only; DSIException "CursorTypeNotSupported" otherwise.
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    // Only the next row (the first call reaches the table as "first"); a
    // forward-only result refuses the other directions with DSIException
    // "ResultSetTraverseDirNotSupported".
    bool Move(int32_t direction, int64_t offset) override;

private:
    class RowSource;

    // A table over the description; null lengths keep every character and
    // binary column as long data (whole values, the first bytes in the row),
    // otherwise such a column is a plain cell of that many bytes.
    std::unique_ptr<ETSortedTemporaryTable> MakeTable(const std::vector<uint64_t>& cellLengths);
    // Copies the source's rows (moved from the first with the first
    // direction when it is not the wrapped result) and numbers them; records
    // the longest value of each sort column.
    void CopyRows(DSI::IResult& source, bool moveFirst, ETSortedTemporaryTable& table,
                  std::vector<uint64_t>& keyLengths);

    // Never set: a catalog sort is not cancelled. Declared before the table,
    // which keeps its address.
    std::atomic<bool> m_isCanceled;
    Support::AutoPtr<DSI::IResult> m_result;
    std::vector<ETSortColumn> m_sortColumns;
    uint32_t m_nullCollation;
    // The source and the description outlive the tables made over them.
    std::unique_ptr<RowSource> m_rowSource;
    std::vector<std::unique_ptr<DSI::IColumns>> m_descriptions;
    std::unique_ptr<ETSortedTemporaryTable> m_table;
    bool m_isFirstMoveDone;
};

} // namespace SQLEngine
} // namespace Orvel
