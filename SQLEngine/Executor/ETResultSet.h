#pragma once

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/Executor/ETResult.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEQuery;
class DSIExtResultSet;

// The rows of a materialized query: opened by SetCursorType, stepped forward
// only, read from the query's top relation.
class ETResultSet : public ETResult
{
public:
    // With ownsStatement the result set destroys the statement (a clone made
    // for this execution), also when making the columns fails.
    ETResultSet(AEQuery* statement, bool ownsStatement, Support::SharedPtr<ETQuery> query);
    ~ETResultSet() override;

    ETResultSet(const ETResultSet&) = delete;
    ETResultSet& operator=(const ETResultSet&) = delete;

    // True only when the query's top is a plain table read as it stands (a
    // scan whose projection and conditions were passed down), every column
    // reads as the result's type, and the table fetches them in blocks; the
    // blocks are then the table's.
    bool IsBulkFetchSupported(const std::set<uint16_t>& columns) override;
    // "InvalidOperation" "BulkFetch" unless open and the last
    // IsBulkFetchSupported accepted.
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;
    void CloseCursor() override;
    void SetDataNeeded(uint16_t, bool) override {}
    bool IsDataNeeded(uint16_t) override { return true; }
    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // True when every read of the top's cells only copies cells of tables
    // that say so or of the engine's own rows (sorts, groupings, DISTINCT,
    // the cached and indexed sides of joins), through filters, TOP, derived
    // tables, unions, joins and projections of values computed from the row
    // alone (no sub-query, no DISTINCT aggregate, no data store function). A
    // long value a sort keeps by its input's bookmark, or any other relation,
    // says no.
    bool CopiesCellsOnly() const noexcept override;
    void MarkCell(uint16_t) override {}
    int32_t GetResultType() override { return DSI::RESULT_TYPE_RESULT_SET; }
    bool HasRowCount() override { return -1 != GetRowCount(); }
    int64_t GetRowCount() override { return m_top->GetRowCount(); }
    DSI::IColumns* GetSelectColumns() override { return m_columns.Get(); }
    bool IsOptionalFeatureSupported() override { return false; }
    void SetCursorType(int32_t cursorType) override;
    void SetRowsetSize(uint64_t) override {}
    // The next row only: "InvalidOperation" "Move" before SetCursorType or
    // after CloseCursor, "ResultSetTraverseDirNotSupported" for another
    // direction.
    bool Move(int32_t direction, int64_t offset) override;
    ETResultSet* GetAsResultSet() override { return this; }

private:
    // The table the top reads unchanged; null for any other top.
    DSIExtResultSet* BlockSource() const;

    AEQuery* m_statement;
    bool m_ownsStatement;
    Support::SharedPtr<ETQuery> m_query;
    ETRelationalExpr* m_top;
    Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
    bool m_isOpen = false;
    bool m_isBlockAccepted = false;
};

} // namespace SQLEngine
} // namespace Orvel
