#pragma once

#include <string>

#include <cstdint>
#include <vector>

#include "CassandraODBC/DataEngine/CQLBlockReader.h"
#include "CassandraODBC/DataEngine/CassandraValueConverter.h"
#include "CassandraODBC/DataEngine/HeldCellText.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;
class CQLQueryContext;

// The forward-only rows of a pass-through statement, read page by page from
// the executor's query context. Its columns are those of the CQL result
// (catalog "Cassandra"); a column that shows a table column names it and its
// table and keyspace as its base.
class CQLResultSet : public DSI::DSISimpleResultSet
{
public:
    // The context must hold the executed result and outlive this result set;
    // the text (CQL, UTF-8) is the statement's, which names the columns.
    CQLResultSet(CQLQueryContext* context, CassandraClient* client, Support::ILogger* log,
                 const std::string& cqlText);
    ~CQLResultSet() override;

    CQLResultSet(const CQLResultSet&) = delete;
    CQLResultSet& operator=(const CQLResultSet&) = delete;

    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // Text and binary cells of the row's columns (see RetrieveData) as the
    // client holds them; a list or set of integers as text kept here.
    bool PeekData(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& bytes,
                  int64_t& size) override;
    // The record of any other cell of the row's columns, kept here.
    bool PeekRecord(uint16_t column, const Support::SqlTypeMetadata& metadata, const void*& record,
                    int64_t& size) override;
    // Cells are read from the row the client holds (pages are fetched by
    // moves only).
    bool CopiesCellsOnly() const noexcept override { return true; }
    int32_t GetResultType() override;
    bool HasRowCount() override;
    int64_t GetRowCount() override;
    DSI::IColumns* GetSelectColumns() override;
    // Rows go to the cursor's block converters when every bound column can
    // be read into blocks (see CQLBlockReader).
    bool IsBulkFetchSupported(const std::set<uint16_t>& columns) override;

protected:
    // Releases the context's result and iterators: the rows are gone, and a
    // later move answers no row.
    void DoCloseCursor() override;
    bool MoveToNextRow() override;
    int64_t DoBulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;

private:
    // False when the cursor is closed; else whether rows come page by page
    // (the context then has the session to fetch pages with).
    bool PrepareToMove(bool& isPaging);
    // The columns of a result without column records, outside a collection
    // scan, are the row's cells in order, read by plan.
    bool IsPlannedColumn(uint16_t column) const;
    // PeekData of any cell: the plan made again for another SQL type, the
    // cells asked for, NULL, lists and sets.
    [[gnu::noinline]] bool PeekDataInGeneral(uint16_t column, const Support::SqlTypeMetadata& metadata,
                                             const void*& bytes, int64_t& size);
    // PeekData of a kept cell of the row (NULL, a list or set) for a column
    // whose plan stands and is peekable.
    [[gnu::noinline]] bool PeekKeptCell(uint16_t column, const void*& bytes, int64_t& size);
    // The column's plan for the SQL type, made again for another type.
    const CassandraValueConverter::CellPlan& PlanOf(uint16_t column, int16_t sqlType)
    {
        CassandraValueConverter::CellPlan& plan = m_plans[column];
        if (plan.m_sqlType != sqlType)
        {
            Replan(plan, sqlType);
        }
        return plan;
    }
    // Out of line: the road of a plan kept from row to row stays short.
    [[gnu::noinline]] static void Replan(CassandraValueConverter::CellPlan& plan, int16_t sqlType);
    // The current row (null: none).
    const CassRow* CurrentRow() const;
    // The column's cell of the current row read from the row's kept cells
    // (asked for on the first call after a move): false, nothing read, while
    // the context's iterator is not the one the move left or the row has no
    // such cell (the row is then asked for cell by cell).
    bool ReadKeptCell(uint16_t column, CassValueType& valueType, const cass_byte_t*& bytes, cass_int32_t& size);
    // ReadKeptCell's check: true when the kept cells hold the column's cell
    // (m_cells then holds them).
    bool HasKeptCell(uint16_t column);
    // Asks for the row's cells (once per row: out of line).
    [[gnu::noinline]] void KeepCells();
    // PeekRecord's every road (out of line: the usual one stays short).
    [[gnu::noinline]] bool PeekRecordAside(uint16_t column, const Support::SqlTypeMetadata& metadata,
                                           const void*& record, int64_t& size);
    // PeekRecord's first call after a move, the row's cells not yet asked
    // for (the plan has a peek and the row is the move's).
    [[gnu::noinline]] bool PeekFirstRecord(uint16_t column, const CassandraValueConverter::CellPlan& plan,
                                           const void*& record, int64_t& size);
    // PeekRecord of the cell asked of the current row (no kept cells).
    bool PeekRowRecord(uint16_t column, const CassandraValueConverter::CellPlan& plan, const void*& record,
                       int64_t& size);
    // Forgets the row's cells (a move, a close).
    void ForgetRow()
    {
        m_row = nullptr;
        m_rowOf = nullptr;
        m_hasCells = false;
    }

    CQLQueryContext* m_queryContext;
    // The last cell read cut, while its pieces are read.
    HeldCellText m_heldText;
    DSI::DSIResultSetColumns m_columns;
    CassandraClient* m_client;
    Support::ILogger* m_log;
    int64_t m_rowCount;
    CQLBlockReader m_blockReader;
    // Per column: how its cells are read, kept from row to row while the
    // SQL type asked for stays the same (a plan made by default is the plan
    // of type 0).
    std::vector<CassandraValueConverter::CellPlan> m_plans;
    // The current row as the row iterator m_rowOf gave it after the last
    // move; asked of the context's iterator when that is another one.
    const CassRow* m_row = nullptr;
    const CassIterator* m_rowOf = nullptr;
    // The cells of m_row as cass_row_get_cells gave them, once m_hasCells.
    const void* m_cells = nullptr;
    size_t m_cellCount = 0;
    bool m_hasCells = false;
    // The text PeekData gave last.
    std::string m_cellText;
    // The record PeekRecord gave last.
    alignas(8) unsigned char m_cellRecord[CassandraValueConverter::MAX_RECORD_SIZE];
};

} // namespace CassandraODBC
} // namespace Orvel
