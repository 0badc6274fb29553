#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CassandraODBC/CQLQueryContext.h"
#include "CassandraODBC/ConnectionSettings.h"
#include "CassandraODBC/DataEngine/CQLBlockReader.h"
#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "CassandraODBC/DataEngine/HeldCellText.h"
#include "CassandraODBC/DataEngine/WriteBatchSize.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExt/DSIExtSimpleResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;
class CODataEngine;
class CollectionTableWriter;

// One Cassandra table or collection virtual table as the SQL engine reads
// it: the data engine opens one per table reference, the engine marks the
// columns it needs, the pass-down handlers add conditions and a limit, and
// the first move sends the SELECT; rows are then read page by page. The
// catalog sources read the table's names, keys and indexes through the
// accessors. Used by one thread at a time.
class COTable : public SQLEngine::DSIExtSimpleResultSet
{
public:
    // Takes the columns and the record. Unless keySkip is set (a table
    // opened for a catalog call or after a fall-back to CQL), asks the schema
    // for the table's keys and raises "CONoPrimaryKeys" when it has none.
    COTable(CassandraClient* client, const ConnectionSettings* settings,
            Support::AutoPtr<DSI::IColumns> columns, CassandraTableRecord tableRecord,
            CODataEngine* dataEngine, Support::ILogger* log, bool isReadOnly, bool keySkip);
    ~COTable() override;

    COTable(const COTable&) = delete;
    COTable& operator=(const COTable&) = delete;

    bool RetrieveData(uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // Rows of the page in hand, of a table's own rows (not a collection's).
    bool CanPeek(uint64_t ahead) override;
    bool PeekData(uint64_t ahead, uint16_t column, Support::SqlData* data, int64_t offset, int64_t maxSize) override;
    // The page's rows from the current one on, all of them at the last page.
    uint64_t CountRowsAtHand(bool& isAll) override;
    // Cells are read from the row the client holds (pages are fetched by
    // moves only).
    bool CopiesCellsOnly() const noexcept override { return true; }
    // The rows in blocks, read as CQL mode reads its results, when every
    // column asked for is a selected column of a Cassandra table whose cells
    // read as the type the engine reports for it; a collection virtual table
    // steps through its elements row by row.
    bool IsBulkFetchSupported(const std::set<uint16_t>& columns) override;
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;
    bool HasRowCount() override { return false; }
    int64_t GetRowCount() override { return -1; }
    // The projected columns when a projection is set, else the table's.
    DSI::IColumns* GetSelectColumns() override;
    void GetCatalogName(Support::orvel_wstring& catalogName) override;
    void GetSchemaName(Support::orvel_wstring& schemaName) override;
    void GetTableName(Support::orvel_wstring& tableName) override;

    // Writes, keyed by the current row's primary key: DELETE becomes a
    // prepared CQL DELETE of the key, INSERT and UPDATE a prepared CQL INSERT
    // of the key and the written columns (with EnableNullInsert off, an
    // INSERT row names only the columns it gives a value), an UPDATE of
    // counters a CQL UPDATE adding the amounts. Rows go to Cassandra in
    // batches of at most BatchLimit rows, split further so that no batch
    // exceeds what Cassandra accepts and no row is in a batch twice, and the
    // rest at OnFinishDMLBatch. A batch that fails
    // is dropped and reported with the numbers of the rows it held
    // ("COBatchWriteFailed", or "COBatchWriteUnknown" when it may have been
    // applied in part); rows of earlier batches stay written, and nothing
    // after it is sent.
    void OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate) override;
    void AppendRow() override;
    void OnStartRowUpdate() override;
    // For what Cassandra cannot store: "COKeyColumnNull" and
    // "COPartitionKeyEmpty" (23000, naming the key column), for a virtual row
    // "COKeyColumnDefaultValueError" and "COInsertNullPrimaryKeyError" (23000),
    // and "COUpdatePrimaryKeyError". Posts 01S07 for timestamp digits below
    // the millisecond.
    bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault) override;
    void OnFinishRowUpdate() override;
    // A counter column takes only amounts: an UPDATE that sets it otherwise
    // is refused ("COCounterAssignmentError"), and its rows become CQL
    // UPDATEs adding the amounts ("COCounterNullAmountError" for a NULL
    // one). An INSERT into a counter table is refused at its start
    // ("COCounterInsertError").
    bool IsWrittenByAmount(uint16_t column, bool isAmount) override;
    // Another reference to the same table, of the same engine, with the same
    // conditions and projection, neither scanned yet nor limited nor a count.
    bool ScansSameRowsAs(SQLEngine::DSIExtResultSet& other) override;
    // The partition key, for a Cassandra table none of whose conditions or
    // limit went to Cassandra yet, whose key columns the engine reads and
    // compare in the engine as Cassandra compares them (integers, text,
    // uuids); null otherwise. Made once.
    SQLEngine::DSIExtIndexMetadata* GetKeyLookupIndex() override;
    void ExpectSeeks(uint64_t most) override { m_mostSeeks = most; }
    // A key gives at most one row of a table without clustering columns.
    void ExpectKeys(uint64_t keys) override
    {
        m_mostSeeks = keys;
        m_givenKeys = keys;
    }
    // At most FEW_SEEKS seeks are expected: they stay lookups.
    bool IsFewSeeks() const noexcept { return m_mostSeeks <= FEW_SEEKS; }
    static constexpr uint64_t FEW_SEEKS = 1000;
    uint64_t GetMostRows() override
    {
        return m_hasLimit                                           ? m_limit
               : ((0 != m_givenKeys) && m_clusteringKeys.empty()) ? m_givenKeys
                                                                    : UINT64_MAX;
    }
    Support::AutoPtr<SQLEngine::DSIExtIndex> OpenIndex(SQLEngine::DSIExtIndexMetadata* index) override;
    // Reads the rows of the key values (in partition-key order) with the
    // table's SELECT and "WHERE" each key column "= ?", prepared at the first
    // lookup; the rows are then read by MoveToNextLookupRow and RetrieveData.
    // Scans are refused after it.
    void LookUpKey(const std::vector<Support::SqlData*>& keyValues);
    // Sends the lookup's PREPARE ahead of the first lookup, which then only
    // waits for it.
    void SendLookupPrepare();
    // Whether a partition key can be the key values (non-NULL, in
    // partition-key order): Cassandra refuses to look up a key it could not
    // hold (empty, longer than 65,535 bytes, a value its column's type does
    // not take), and such a key matches no row.
    bool IsHoldableKey(const std::vector<Support::SqlData*>& keyValues) const;
    // Whether a partition key of that many columns can take that many bytes
    // of values together.
    static bool IsHoldableKeySize(size_t keyBytes, size_t keyColumns);
    static constexpr size_t LONGEST_KEY_BYTES = 65535;
    bool MoveToNextLookupRow() { return MoveToNextRow(); }
    // A lookup in two steps, so that several are in flight together:
    // SendLookup sends the lookup of the key values in a context of the
    // caller's (a fresh one), TakeLookup waits for its answer and makes its
    // rows the lookup's rows, as LookUpKey does.
    void SendLookup(const std::vector<Support::SqlData*>& keyValues, CQLQueryContext& lookup);
    void TakeLookup(CQLQueryContext& lookup);
    // When the table has its key lookup and its rows are plain rows (no
    // collection elements): sends the lookup's SELECT without its key
    // condition in the context, a read of the whole table (of its first
    // limit rows, unless UINT64_MAX) whose pages the caller asks for and
    // keeps; each row carries its partition key's token where asked (the
    // node computes it for every row).
    bool SendWholeRead(CQLQueryContext& context, uint64_t limit, bool withTokens);
    // The partitions Cassandra estimates the table holds, in two steps:
    // SendSizeEstimate asks system.size_estimates in the context,
    // ReadSizeEstimate waits for the answer and sums it over the token
    // ranges; -1 when it has none or fails (it counts only what the node
    // flushed).
    void SendSizeEstimate(CQLQueryContext& context);
    // The rows of a page of a read (UINT64_MAX: reads are not paged).
    uint64_t GetRowsPerPage() const noexcept
    {
        return m_settings->m_enablePaging ? static_cast<uint64_t>(std::max(m_settings->m_rowsPerPage, 1))
                                          : UINT64_MAX;
    }
    int64_t ReadSizeEstimate(CQLQueryContext& context);
    void AwaitWholeRead(CQLQueryContext& context);
    // The share of the token ring a page of the whole read covers from the
    // ring's start to its last row (the read goes in token order); 0 for an
    // empty page or one read without tokens.
    double GetRingShareRead(const CassResult* page) const;
    // A column of a row of a whole read (its cells in result order), as
    // RetrieveData reads the current row's.
    bool RetrieveRowData(const CassValue* const* cells, uint16_t column, Support::SqlData* data, int64_t offset,
                         int64_t maxSize);
    // Whether the rows of a whole read carry the column (as the engine
    // numbers it).
    bool IsColumnRead(uint16_t column) const
    {
        column = TableColumn(column);
        return (column < m_visibleColumns.size()) && IsSelected(column);
    }
    void WriteAmount(uint16_t column, Support::SqlData* amount, bool isSubtracted) override;
    void DeleteRow() override;
    void OnFinishDMLBatch() override;
    // How many of the first rows finished Cassandra acknowledged, every row
    // before them too (nothing more is sent once a batch failed).
    int64_t GetWrittenRowCount() override { return m_writtenRows; }
    // The first rows finished that went to Cassandra, answered or not (the
    // rows after them were never sent).
    int64_t GetSentRowCount() override { return m_sentRows; }

    // Clauses of the SELECT, added before the first scan: " WHERE " before
    // the first condition and " AND " before the others; " LIMIT n", a new
    // limit replacing the one set. Clearing the filter keeps the limit. The
    // first scan hands the SELECT to its statement, which every later scan
    // sends again; adding to the clause after it, or after a count took it,
    // is refused.
    void AddFilter(std::string condition);
    void AddLimit(uint64_t limit);
    void ClearFilter();
    bool HasLimit() const noexcept { return m_hasLimit; }

    // Partition-key and clustering-key names in key order (asked of the
    // schema when not known yet).
    void GetKeyColumns(std::vector<Support::orvel_wstring>& partitionKeys,
                       std::vector<Support::orvel_wstring>& clusteringKeys);
    // Column name to index name of the table's secondary indexes, as the
    // data engine read them for the statement.
    void GetIndexedColumns(std::map<Support::orvel_wstring, Support::orvel_wstring>& indexes);
    // The indexed columns whose index's = may find more than the equal values.
    void GetInexactIndexedColumns(std::set<Support::orvel_wstring>& columns);
    // For a virtual table: the name and the CQL name of every visible key
    // column; nothing for a Cassandra table.
    void GetKeyColumnPairs(std::vector<Support::orvel_wstring>& names,
                           std::vector<Support::orvel_wstring>& cqlNames);
    // (keyspace, display name) of every virtual table of the map whose base
    // table is table in keyspace schema (both without regard to case), other
    // than table itself (compared exactly).
    static void
    ListVirtualTables(const Support::orvel_wstring& schema, const Support::orvel_wstring& table,
                      const CassandraTableMap& tables,
                      std::vector<std::pair<Support::orvel_wstring, Support::orvel_wstring>>& pairs);
    void GetKeyspaceName(Support::orvel_wstring& keyspace) { keyspace = m_keyspace; }
    void GetBaseTableName(Support::orvel_wstring& baseTableName) { baseTableName = m_baseTableName; }
    const CassandraTableRecord& GetTableRecord() const noexcept { return m_tableRecord; }
    CODataEngine* GetDataEngine() const noexcept { return m_dataEngine; }
    bool IsVirtualTable() const noexcept { return m_tableRecord.IsVirtual(); }
    // Opened for reading only (not the target of a write).
    bool IsReadOnly() const noexcept { return m_isReadOnly; }
    // Always false for a table; a COUNT(*) result says true.
    bool IsCountResult() const noexcept { return m_isCountResult; }
    // The statement's time-out and cancel, for the queries made for the table.
    RequestControl* GetRequestControl() const noexcept { return m_scanContext.m_control; }

    // Takes the projected columns (null: none), deleting the previous ones.
    void SetProjectedColumns(Support::AutoPtr<DSI::IColumns> columns);
    void SwapColumnMap(std::vector<uint16_t>& columnMap) { m_columnMap.swap(columnMap); }

    // The record of a column as the engine numbers it (through the
    // projection's map when there is one); null beyond the columns.
    const CassandraColumnRecord* GetColumnRecord(uint16_t column) const noexcept
    {
        if (!m_columnMap.empty())
        {
            column = (column < m_columnMap.size()) ? m_columnMap[column] : UINT16_MAX;
        }
        return (column < m_visibleColumns.size()) ? &m_visibleColumns[column] : nullptr;
    }
    // The projected column number to the table's column number; empty
    // without a projection.
    const std::vector<uint16_t>& GetColumnMap() const noexcept { return m_columnMap; }

    // The SELECT the first scan sends, from the data-needed flags as they
    // stand (builds the select positions and the context's counts).
    std::string BuildSelectText();
    // "SELECT COUNT(*) FROM" the table with its conditions, never its limit.
    std::string BuildCountText() const;
    // The same text for the count that stands for the table, which gives its
    // conditions away with it: the table is not scanned after (a scan is
    // refused).
    std::string TakeCountText();

    // Sends the scan now (a table's rows, not a virtual table's); its first
    // read waits for the answer. Resetting, closing or clearing the filter
    // drops an answer not read.
    void StartReading() override;
    // Where the scan was sent or answered.
    bool TellsAnswer() override { return m_isExecuted || !m_scanContext.m_pendingScan.IsNull(); }
    bool IsAnswerIn() override;

protected:
    void DoCloseCursor() override;
    void DoReset() override;
    bool MoveToNextRow() override;

private:
    bool IsSelected(size_t column) const;
    // "COTableChanged" when the scan's result gives a selected column another
    // scalar type than the table's record.
    void CheckResultTypes() const;
    // The column as the table numbers it: through the projection's map.
    uint16_t TableColumn(uint16_t column) const
    {
        return (!m_columnMap.empty() && (column < m_columnMap.size())) ? m_columnMap[column] : column;
    }
    // Sends the SELECT (built at the first scan, the statement's again at
    // later ones) unless StartReading sent it, and waits for its answer; the
    // block reader learns where each column lands.
    void ExecuteScan();
    // Waits for a scan's or a lookup's answer (a failure of a stale plan
    // marks the plan so), checks its types and tells the block reader where
    // each column lands.
    void ReceiveAnswer(const std::function<void()>& wait);
    // Runs a read of the scan's rows (its answer or a later page): a failure
    // of a stale plan marks the plan so and says the table changed.
    template <typename Read>
    auto ReadScan(const Read& read) -> decltype(read());
    // Reads the cell of the table column as its record's type.
    bool ReadCellValue(const CassValue* cell, uint16_t tableColumn, Support::SqlData* data, int64_t offset,
                       int64_t maxSize);
    // Whether the table column's cells read as the SQL type are text made
    // for the read (a collection, a user type, a tuple), not Cassandra's own
    // bytes.
    bool IsMadeText(uint16_t tableColumn, int16_t sqlType) const;
    void SendScan();
    // Raises SEInvalidOperationException once the clause left the table.
    void RequireClauseHere(const char* operation) const;
    // Prepares the lookup's SELECT at the first lookup.
    void PrepareLookup();
    void MakeLookupTexts();
    // Write steps.
    void LoadKeyValues();
    // Binds the row finished as the ordinal-th of the DML batch into the open
    // batch, sending that first when the row would take it over the size
    // Cassandra accepts or when the open batch holds the row's key already.
    // parameterColumns: the columns in the prepared statement's order, when
    // that is not the masked columns in column order.
    void BindToBatch(const std::vector<bool>& mask, const std::vector<Support::SqlData*>& row, int64_t ordinal,
                     const std::vector<uint16_t>* parameterColumns = nullptr);
    // Cassandra acknowledged the row: the written rows grow while the rows
    // finished before it are written too.
    void AcknowledgeRow(int64_t ordinal);
    void PrepareAndBindCachedRows(bool isForced);
    void FlushBatchedOps(bool isForced);
    // Sends the open batch. When Cassandra refuses it whole, its rows are
    // sent one at a time up to the first refused.
    void SendBatch();
    // Marks the writes failed and raises the failure of the rows: as rows
    // that may be written in part when so or when the error leaves it open.
    [[noreturn]] void RaiseBatchFailure(const Support::ErrorException& error, int64_t firstRow, int64_t lastRow,
                                        bool isPartlyWritten);
    // Once the statement is canceled or its call's time limit has passed
    // nothing more is sent: rows first to last, and every row the statement
    // was to write after them, are then certainly not written, which is
    // raised (HY008, HYT00).
    void RefuseSendingWhenStopped(int64_t firstRow, int64_t lastRow);
    bool HasCounterColumn() const;
    bool IsKeyColumn(uint16_t column) const noexcept { return column < m_keyValues.size(); }
    // Raises 23000 naming the column for a NULL key value (data nullptr) and
    // for an empty one that Cassandra refuses.
    void CheckKeyValue(uint16_t column, const Support::SqlData* data) const;
    // Posts 01S07 for a timestamp with digits below the millisecond, which
    // Cassandra does not keep.
    void WarnOfDroppedDigits(uint16_t column, const Support::SqlData& data) const;
    bool IsListIndexColumn(uint16_t column) const;
    // Makes the virtual table's writer on its first change.
    void CreateWriter();
    // A name of the schema, quoted exactly (never folded: it names the
    // table or column the statement resolved).
    std::string Quote(const std::string& utf8Name) const;
    // The conditions, the limit and, when either is there, " ALLOW FILTERING".
    void AppendClause(std::string& text, bool withLimit) const;

    bool m_isCountResult;
    CQLQueryContext m_scanContext;
    // The last scan cell read cut, while its pieces are read.
    HeldCellText m_heldText;
    CQLQueryContext m_writeContext;
    CassandraClient* m_client;
    const ConnectionSettings* m_settings;
    // Write state, sized at construction for a writable table.
    std::vector<Support::AutoPtr<Support::SqlData>> m_keyValues;
    std::vector<bool> m_keyColumnMask;
    // Counter columns an UPDATE changes by an amount, and those subtracting it.
    std::vector<bool> m_amountMask;
    std::vector<bool> m_subtractedMask;
    bool m_hasAmounts = false;
    std::vector<Support::SqlData*> m_rowValues;
    // Copies of the current row's values.
    std::vector<Support::AutoPtr<Support::SqlData>> m_rowCopies;
    // INSERT rows waiting to be bound (EnableNullInsert off).
    std::vector<std::vector<Support::AutoPtr<Support::SqlData>>> m_cachedRows;
    // Of each cached row, the ordinal it was finished as.
    std::vector<int64_t> m_cachedOrdinals;
    // CQL names of the columns (UTF-8), for the write statements.
    std::vector<std::string> m_columnNames;
    int32_t m_dmlKind = 0;
    bool m_isRowAppend = false;
    bool m_isRowUpdateStarted = false;
    bool m_isFirstRowWritten = false;
    // Rows finished in the DML batch, how many of the first of them
    // Cassandra acknowledged, which ones it did (by ordinal from 1), and
    // whether a write failed.
    int64_t m_finishedRows = 0;
    int64_t m_writtenRows = 0;
    int64_t m_sentRows = 0;
    // The rows the statement is to write (every set of a parameter array),
    // -1 when not known beforehand.
    int64_t m_expectedRows = -1;
    std::vector<bool> m_isRowWritten;
    bool m_isWriteFailed = false;
    // The ordinals of the rows in the open batch, with a bound of what
    // Cassandra counts of them.
    std::vector<int64_t> m_batchedOrdinals;
    uint64_t m_batchedBytes = 0;
    // The primary keys of the rows in the open batch, as bytes.
    std::set<std::string> m_batchedKeys;
    // Scratch of BindToBatch, kept across rows: the bound columns in the
    // prepared statement's order and what each counts in the batch's size.
    std::vector<uint16_t> m_boundColumns;
    std::vector<BoundKind> m_boundKinds;
    Support::AutoPtr<DSI::IColumns> m_columns;
    Support::AutoPtr<DSI::IColumns> m_projectedColumns;
    CassandraTableRecord m_tableRecord;
    std::vector<CassandraColumnRecord> m_visibleColumns;
    // The scan context reads the records through pointers.
    std::vector<CassandraColumnRecord*> m_visibleColumnPointers;
    std::vector<uint16_t> m_selectPositions;
    std::vector<Support::orvel_wstring> m_partitionKeys;
    std::vector<Support::orvel_wstring> m_clusteringKeys;
    std::set<std::string> m_keyColumnNames;
    CODataEngine* m_dataEngine;
    Support::ILogger* m_log;
    // " WHERE ..." of the conditions added, in UTF-8, while the table holds
    // them.
    std::string m_filterText;
    // Who holds the clause: the table, the scan context's statement (the
    // whole SELECT) or a count's statement.
    enum ClauseHolder
    {
        CLAUSE_IN_TABLE,
        CLAUSE_IN_SCAN,
        CLAUSE_IN_COUNT,
    };
    ClauseHolder m_clauseHolder = CLAUSE_IN_TABLE;
    uint64_t m_limit;
    bool m_hasLimit;
    Support::orvel_wstring m_keyspace;
    Support::orvel_wstring m_displayName;
    Support::orvel_wstring m_baseTableName;
    int64_t m_pendingOperations;
    int32_t m_listIndex;
    std::vector<uint16_t> m_columnMap;
    bool m_isExecuted;
    bool m_isReadOnly;
    Support::AutoPtr<CollectionTableWriter> m_writer;
    CQLBlockReader m_blockReader;
    Support::AutoPtr<SQLEngine::DSIExtIndexMetadata> m_keyLookupIndex;
    bool m_isKeyLookupChecked = false;
    uint64_t m_mostSeeks = UINT64_MAX;
    // The keys a seek of values that read no row gives (0: none told).
    uint64_t m_givenKeys = 0;
    // Whether the lookup is prepared in the scan context, and whether its
    // text and the whole read's are made (the clause then in the scan).
    bool m_isLookupPrepared = false;
    bool m_isLookupTextMade = false;
    std::string m_lookupText;
    // The lookup's SELECT without its key condition, and the same with the
    // token of each row's partition key after the lookup's columns.
    std::string m_wholeReadText;
    std::string m_tokenReadText;
    size_t m_wholeReadTokenCell = SIZE_MAX;
};

} // namespace CassandraODBC
} // namespace Orvel
