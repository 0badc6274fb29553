#pragma once

#include <cstdint>
#include <vector>

#include "DSI/IResult.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtIndexColumn.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/UnsafeSharedObject.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtBookmarkSource;
class DSIExtIndex;
class DSIExtIndexMetadata;
class IIndexMetadataList;

// DML kinds, the first argument of OnStartDMLBatch.
constexpr int32_t DML_KIND_INSERT = 0;
constexpr int32_t DML_KIND_UPDATE = 1;
constexpr int32_t DML_KIND_DELETE = 2;

// A data store's table as the SQL engine reads, writes and indexes it. The
// engine opens tables through DSIExtSqlDataEngine::OpenTable and holds them
// through shared references (SharedPtr<DSIExtResultSet>).
class DSIExtResultSet : public Support::UnsafeSharedObject, public DSI::IResult
{
public:
    // Starts a new row to be filled by WriteData.
    virtual void AppendRow() = 0;
    // Creates an index over the columns (key order); the qualifier and the
    // unique flag come from CREATE INDEX.
    virtual void CreateIndex(const Support::orvel_wstring& indexName,
                             Support::AutoVector<DSIExtIndexColumn>& indexColumns,
                             const Support::orvel_wstring& qualifier, bool isUnique) = 0;
    // Deletes the current row.
    virtual void DeleteRow() = 0;
    virtual void DropIndex(DSIExtIndexMetadata* index) = 0;
    virtual void GetCatalogName(Support::orvel_wstring& catalogName) = 0;
    // Owned by the table.
    virtual IIndexMetadataList* GetIndexMetadataList() = 0;
    virtual void GetSchemaName(Support::orvel_wstring& schemaName) = 0;
    virtual void GetTableName(Support::orvel_wstring& tableName) = 0;
    virtual bool IsBookmarkable() = 0;
    // Ends the batch of rows that OnStartDMLBatch began.
    virtual void OnFinishDMLBatch() = 0;
    // How many of the batch's rows, counted in the order they were finished,
    // the data store has written for certain (valid after a failure too);
    // -1 when every finished row is written once the batch ended without
    // failure.
    virtual int64_t GetWrittenRowCount() { return -1; }
    // How many of the batch's first rows went to the data store, written or
    // not (the rows after them were never sent); -1 when not known.
    virtual int64_t GetSentRowCount() { return -1; }
    // Ends the row that AppendRow or OnStartRowUpdate began.
    virtual void OnFinishRowUpdate() = 0;
    virtual Support::AutoPtr<DSIExtIndex> OpenIndex(DSIExtIndexMetadata* index) = 0;
    // Starts a batch of writes of one DML kind (DML_KIND_*); the row
    // estimate may be -1 (unknown).
    virtual void OnStartDMLBatch(int32_t dmlKind, int64_t rowEstimate) = 0;
    // Starts changing the current row.
    virtual void OnStartRowUpdate() = 0;
    // Back to before the first row.
    virtual void Reset() = 0;
    // The number of the column of the name; false when there is none.
    virtual bool ResolveColumn(const Support::orvel_wstring& columnName, uint16_t& columnNumber) = 0;
    // For a table the data store joined: its column number for a column of
    // one of the joined tables, -1 when it does not deliver that column. A
    // table that joins nothing has none to give ("InvalidOperation").
    virtual int16_t ResolveColumn(Support::SharedPtr<DSIExtResultSet> /*joinedTable*/,
                                  uint16_t /*columnNumber*/)
    {
        throw SEInvalidOperationException("ResolveColumn", "SQLEngine/DSIExt/DSIExtResultSet.h", __LINE__);
    }
    // The walk to follow instead of scanning; null stops following one.
    virtual void SetBookmarkSource(DSIExtBookmarkSource* bookmarkSource) = 0;
    // Writes a column of the row being built or changed from offset (bytes
    // already written); with isDefault the value is absent and the column
    // takes its default. True when the value was cut to fit the column.
    virtual bool WriteData(uint16_t column, Support::SqlData* data, int64_t offset, bool isDefault) = 0;
    // Asked for each SET clause of an UPDATE when the statement is prepared;
    // isAmount says whether the clause changes the column by an amount that
    // reads no column (SET c = c + n, SET c = n + c, SET c = c - n). True:
    // each row's amount is written with WriteAmount; false (the default):
    // the value the clause computes is written with WriteData. A store raises
    // its own error for a clause it cannot write.
    // The rows will be read from the first, with no change to the result set
    // before: one whose rows come from a server may ask for them now, so that
    // the wait overlaps the reading of other relations.
    virtual void StartReading() {}
    // Whether the result set tells (IsAnswerIn) when the answer StartReading
    // asked for has come; not by default.
    virtual bool TellsAnswer() { return false; }
    virtual bool IsAnswerIn() { return false; }
    // Whether the row that many rows past the current one is in memory, for
    // PeekData; none is by default.
    virtual bool CanPeek(uint64_t /*ahead*/) { return false; }
    // RetrieveData of that row, without moving; only where CanPeek.
    using DSI::IResult::PeekData;
    virtual bool PeekData(uint64_t /*ahead*/, uint16_t /*column*/, Support::SqlData* /*data*/, int64_t /*offset*/,
                          int64_t /*maxSize*/)
    {
        return false;
    }
    // The rows from the current one on (counting it) that are in memory;
    // isAll tells whether no row follows them. None by default.
    virtual uint64_t CountRowsAtHand(bool& isAll)
    {
        isAll = false;
        return 0;
    }
    // Whether a scan gives the rows a scan of the other gives, in the same
    // column order (the same table under the same conditions); none does
    // by default.
    virtual bool ScansSameRowsAs(DSIExtResultSet& /*other*/) { return false; }
    // The most rows a limit the data store took, or the keys it is sought
    // by, leave: a join seeks its other side's key-lookup index at most that
    // many times for them. UINT64_MAX (no bound) by default.
    virtual uint64_t GetMostRows() { return UINT64_MAX; }
    // An index whose every seek is a lookup of the key in the data store (a
    // query of its own), holding all the table's columns; null when the
    // table has none. The engine seeks it for the inner side of a join, once
    // for each outer row; the index may read the table once when the seeks
    // prove many. Owned by the table; OpenIndex opens it.
    virtual DSIExtIndexMetadata* GetKeyLookupIndex() { return nullptr; }
    // The key-lookup index will be sought at most that many times in an
    // execution (the other side of the join reads at most that many rows).
    virtual void ExpectSeeks(uint64_t /*most*/) {}
    // The key-lookup index will be sought once an execution by at most that
    // many whole keys, given by values that read no row.
    virtual void ExpectKeys(uint64_t keys) { ExpectSeeks(keys); }
    virtual bool IsWrittenByAmount(uint16_t /*column*/, bool /*isAmount*/) { return false; }
    // Changes a column of the row being updated by the amount: added, or
    // subtracted with isSubtracted.
    virtual void WriteAmount(uint16_t /*column*/, Support::SqlData* /*amount*/, bool /*isSubtracted*/)
    {
        throw SEInvalidOperationException("WriteAmount", "SQLEngine/DSIExt/DSIExtResultSet.h", __LINE__);
    }

protected:
    virtual void DoCloseCursor() = 0;
    virtual void DoReset() = 0;
    // True while a row is current.
    virtual bool MoveToNextRow() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
