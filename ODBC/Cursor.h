#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include <sql.h>

#include "ODBC/ColumnDataRetriever.h"
#include "ODBC/CursorBlockColumnConverter.h"
#include "ODBC/ValueChunks.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace DSI {
class IResult;
class IStatement;
} // namespace DSI

namespace Support {
class CDataWrapper;
class SqlToCBulkConverterFactory;
class SqlTypeMetadata;
} // namespace Support

namespace ODBC {

class AppDescRecord;
class AppDescriptor;
class HandleDiagnostics;
class Statement;

// The forward-only cursor over one data-store result: moves the result one
// row at a time, fills the application's rowset through the ARD's bound
// columns (row statuses, rows fetched, the maximum row count) and serves
// SQLGetData. A result that fetches in blocks is filled a block at a time
// through the connection's block converters instead.
//
// The cursor does not own its result, but it must never outlive it: whoever
// releases the result destroys the cursor first (the destructor closes the
// result's cursor). Called under the statement's lock (and the ARD's during
// fetches); no lock of its own.
class Cursor
{
public:
    // Reads the maximum row count from the statement's data store and takes
    // the block converters from its connection.
    Cursor(Statement& statement, DSI::IResult* result, bool variableBookmarks, bool ascendingGetData);
    // maxRows: 0 for no limit; bulkFactory may be null (no block path).
    Cursor(DSI::IResult* result, HandleDiagnostics& diagnostics, uint64_t maxRows,
           Support::SqlToCBulkConverterFactory* bulkFactory, bool variableBookmarks, bool ascendingGetData);
    virtual ~Cursor();

    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // SQL_FETCH_NEXT only ("HY106" otherwise). Returns SQL_SUCCESS,
    // SQL_SUCCESS_WITH_INFO, SQL_ERROR (every row an error or missing) or
    // SQL_NO_DATA. The status array and rows-fetched buffer may be null.
    SQLRETURN FetchScroll(uint16_t orientation, int64_t offset, uint64_t rowsetSize, AppDescriptor& ard,
                          SQLUSMALLINT* rowStatusArray, SQLULEN* rowsFetched);
    // The number of the current row; "24000" off a rowset.
    virtual uint64_t GetRowNumber();
    // SQLGetData: target describes the application's buffer (its metadata's
    // octet length is the buffer length); strLenOrInd is both the length and
    // the indicator. The end of the column's data raises NoDataException.
    // Inline: the usual call, a column of a rowset of one row read again in
    // the C type of its last read, goes straight to the column's retriever
    // (whole, or the first piece); any other takes the general road.
    __attribute__((always_inline)) void GetData(uint16_t column, Support::CDataWrapper* target,
                                                int64_t* strLenOrInd)
    {
        if ((0 == column) || (m_columnCount < column) || !IsStraightRead(column, m_columns[column - 1]) ||
            !ReadStraight(column, m_columns[column - 1], target->Metadata->m_cType, target, strLenOrInd))
        {
            GetDataInGeneral(column, target, strLenOrInd);
        }
    }
    // GetData into the column's kept target (KeepTarget) for the buffer at
    // value, when the target was described for this explicit C type and
    // buffer length; false, with nothing done, for any other call. Inline:
    // SQLGetData's usual call reads from the column's record on.
    __attribute__((always_inline)) bool GetKeptData(uint16_t column, int16_t cType, void* value,
                                                    int64_t bufferLength, int64_t* strLenOrInd)
    {
        // Column 0 wraps past the columns.
        const uint16_t index = static_cast<uint16_t>(column - 1);
        if (m_columnCount <= index)
        {
            return false;
        }
        ColumnInfo& info = m_columns[index];
        Support::CDataWrapper* const target = info.m_kept;
        if ((cType != info.m_keptCType) || (bufferLength != info.m_keptLength) || (nullptr == target))
        {
            return false;
        }
        ReuseTarget(*target);
        target->Data = value;
        // The kept target was described for cType: its metadata's C type.
        if (!IsStraightRead(column, info) || !ReadStraight(column, info, cType, target, strLenOrInd))
        {
            GetDataInGeneral(column, target, strLenOrInd);
        }
        return true;
    }
    // The column's kept SQLGetData target (1-based, within the columns),
    // described for the explicit C type and buffer length (again when
    // either changed) and ready for the next value; null for other columns.
    // What describing raises leaves no target kept for the C type.
    Support::CDataWrapper* KeepTarget(uint16_t column, int16_t cType, int64_t bufferLength);
    // Describes an application buffer of the explicit C type and length.
    static void DescribeTarget(Support::CDataWrapper& target, int16_t cType, int64_t bufferLength);

    uint16_t GetColumnCount() const noexcept { return m_columnCount; }

    // SQLSetPos(SQL_POSITION) on the forward-only cursor: row (1-based) of the
    // fetched rowset becomes the row SQLGetData reads. "24000" off a rowset,
    // "HY107" for a row outside the rows fetched.
    void SetPosition(uint64_t row);

private:
    struct ColumnInfo
    {
        Support::SqlTypeMetadata* m_metadata;
        int16_t m_sqlType;
        bool m_isVariableLength; // character, wide character or binary
        // The last C type SQLGetData converted this column to: the same type
        // again needs no new check (0: none yet).
        int16_t m_checkedCType;
        // The C type of the column's last whole read (NO_READ: none, or a
        // custom type, checked every time): the checked type, read neither
        // in pieces nor as a length query while the buffer has room.
        int16_t m_wholeCType;
        // The whole read's resolved C type is character or binary: a buffer
        // without room asks for the length only.
        bool m_isWholeCharacter;
        // The C type of the column's last read in pieces (NO_READ: none): a
        // C type read in pieces, with no new check while the column's piece
        // retriever stands (a length query drops it).
        int16_t m_pieceCType;
        // SQLGetData's kept target (owned by m_keptTargets; null: none yet),
        // described for the explicit C type m_keptCType (0: none) and the
        // buffer length m_keptLength.
        int16_t m_keptCType;
        int64_t m_keptLength;
        Support::CDataWrapper* m_kept;
        // The cursor is on a rowset of one row (m_position ON_ROWSET,
        // m_lastRowsetSize at most 1) and the column's entry of
        // m_getDataPermitted is set: what a straight SQLGetData needs of the
        // position and the bindings (see FoldRoadFlags).
        bool m_isStraightReadable;
    };
    static constexpr int16_t NO_READ = INT16_MIN;
    // Where a bound column's values go row after row during one fetch.
    struct BoundStrides
    {
        int64_t m_indicatorStride = 0;
        int64_t m_dataStride = 0;
    };
    enum Position
    {
        BEFORE_FIRST = 0,
        ON_ROWSET = 1,
        AFTER_END = 2
    };

    // FetchScroll for every fetch but the next row of a rowset of one row
    // with nothing bound.
    [[gnu::noinline]] SQLRETURN FetchScrollInGeneral(uint16_t orientation, int64_t offset, uint64_t rowsetSize,
                                                     AppDescriptor& ard, SQLUSMALLINT* rowStatusArray,
                                                     SQLULEN* rowsFetched);
    void RefreshBindings(AppDescriptor& ard);
    // Positions every bound record on the first row of the rowset.
    void PositionBoundRecords(AppDescriptor& ard);
    void RefreshRetrievers();
    // The row status of row j (1-based) of the rowset.
    uint16_t ConvertRow(uint64_t row);
    // SQLGetData's checks of the column and the position: one test of the
    // usual case inline, the errors (in their order) out of line.
    void CheckGetDataColumn(uint16_t column)
    {
        if ((m_columnCount < column) || (0 == column) || (m_getDataPermitted.size() <= column) ||
            (0 == m_getDataPermitted[column]) || (m_ascendingGetData && (column < m_lastGetDataColumn)) ||
            (ON_ROWSET != m_position))
        {
            RaiseGetDataColumnError(column);
        }
    }
    // Raises the first of the checks' errors that holds.
    void RaiseGetDataColumnError(uint16_t column);
    // For a column of the cursor (1 to the column count): the general road's
    // checks all pass and the read starts the column afresh: a column
    // SQLGetData may read, on a rowset of one row, not the column read last.
    // As m_lastGetDataColumn is 0 exactly while m_getDataUsedOnRow is false,
    // a column after the last read is never the column read last, and in
    // any order a column other than the last read is not either.
    bool IsStraightRead(uint16_t column, const ColumnInfo& info) const
    {
        return info.m_isStraightReadable &&
               ((m_lastGetDataColumn < column) || (!m_ascendingGetData && (column != m_lastGetDataColumn)));
    }
    // Sets the flags the short roads test (ColumnInfo::m_isStraightReadable,
    // m_isShortFetchOpen) from the state they fold; after every fetch but the
    // short one, which keeps them or closes them all.
    void FoldRoadFlags();
    // For a column of the cursor that IsStraightRead admits: the column's
    // retriever serves the target's C type (cType) as it did the last time:
    // the read is made here. False, with nothing done, otherwise.
    __attribute__((always_inline)) bool ReadStraight(uint16_t column, const ColumnInfo& info, int16_t cType,
                                                     Support::CDataWrapper* target, int64_t* strLenOrInd)
    {
        ColumnDataRetriever* const whole = m_wholeRetrievers[column - 1].Get();
        if ((cType == info.m_wholeCType) && (nullptr != whole) &&
            (!info.m_isWholeCharacter || (0 != TargetCapacity(*target))))
        {
            whole->SetTarget(target);
            whole->RetrieveInline(strLenOrInd, strLenOrInd, 1, true);
            if (whole->TakeCut())
            {
                ContinueInPieces(column, nullptr, target, strLenOrInd);
            }
            MarkRead(column);
            return true;
        }
        if ((cType == info.m_pieceCType) && !m_pieceRetrievers[column - 1].IsNull())
        {
            RetrieveFirstPiece(m_pieceRetrievers[column - 1], target, strLenOrInd);
            MarkRead(column);
            return true;
        }
        return false;
    }
    // A kept target for the next value: the per-value fields as a new
    // description leaves them.
    static void ReuseTarget(Support::CDataWrapper& target)
    {
        target.DataOffset = 0;
        target.OutputLength = 0;
        target.IsNull = false;
        target.HasBuffer = true;
    }
    void MarkRead(uint16_t column)
    {
        m_lastGetDataColumn = column;
        m_lastGetDataCompleted = true;
        m_getDataUsedOnRow = true;
    }
    // The first piece of the column's value; what raises drops the retriever.
    static void RetrieveFirstPiece(Support::AutoPtr<PieceDataRetriever>& piece, Support::CDataWrapper* target,
                                   int64_t* strLenOrInd);
    void GetDataInGeneral(uint16_t column, Support::CDataWrapper* target, int64_t* strLenOrInd);
    // The column's piece retriever for SQLGetData, made when missing: over
    // the result's column, or over the positioned cell of a rowset of
    // several rows (not null).
    Support::AutoPtr<PieceDataRetriever>& GetDataPieceRetriever(uint16_t column,
                                                                Support::SqlData* positioned);
    // A value whose text a whole read left cut (ColumnDataRetriever::TakeCut):
    // its first piece, the rest for the next calls.
    void ContinueInPieces(uint16_t column, Support::SqlData* positioned, Support::CDataWrapper* target,
                          int64_t* strLenOrInd);
    // The block path; false when the row path must serve the call.
    bool BlockFetch(uint64_t rowsetSize, SQLUSMALLINT* rowStatusArray, SQLULEN* rowsFetched, SQLRETURN& code);
    // False when a bound column has no block converter.
    bool RebuildBlockConverters();
    bool IsPieceTarget(const ColumnInfo& column, int16_t cType) const;
    void ResetGetDataState();
    // True when SQLGetData may read some column (bound columns aside).
    bool HasGetDataColumns() const;
    // Copies the SQLGetData columns of the current result row as row j
    // (1-based) of the rowset.
    void CacheRowsetRow(uint64_t row);
    // The copy of a column (1-based) of the positioned row of a rowset of
    // several rows; null for a rowset of one row (SQLGetData reads the
    // result). "HY109" when the rowset was not copied.
    Support::SqlData* PositionedCell(uint16_t column);
    // Counts the rows of a fetch; false when the count would pass the 64-bit range.
    void CountRows(uint64_t rows);

    DSI::IResult* m_result;
    HandleDiagnostics& m_diagnostics;
    Support::SqlToCBulkConverterFactory* m_bulkFactory;
    std::vector<ColumnInfo> m_columns;
    // Entry c: SQLGetData may read column c (entry 0: the bookmark).
    std::vector<unsigned char> m_getDataPermitted;
    uint16_t m_columnCount;
    uint16_t m_highestBoundColumn;
    Position m_position;
    bool m_variableBookmarks;
    bool m_ascendingGetData;
    // Indexed by column number; entry 0 stays null.
    std::vector<AppDescRecord*> m_boundRecords;
    std::vector<Support::CDataWrapper*> m_boundTargets;
    std::vector<BoundStrides> m_boundStrides;
    // Indexed by column number - 1; a column has at most one of the two.
    std::vector<Support::AutoPtr<PieceDataRetriever>> m_pieceRetrievers;
    std::vector<Support::AutoPtr<ColumnDataRetriever>> m_wholeRetrievers;
    // The columns' kept SQLGetData targets (ColumnInfo::m_kept), made on first use.
    std::vector<Support::AutoPtr<Support::CDataWrapper>> m_keptTargets;
    Support::AutoVector<BlockColumnConverter> m_blockConverters;
    // A rowset of several rows keeps the values SQLGetData may read, row by
    // row, column by column (null where a column is not read); the retrievers
    // of such rowsets read these copies. Reused from rowset to rowset.
    std::vector<std::vector<Support::AutoPtr<Support::SqlData>>> m_rowsetCells;
    std::vector<Support::AutoPtr<PieceDataRetriever>> m_rowsetPieceRetrievers;
    uint64_t m_rowsetRows = 0;
    // The rows the last fetch put in the rowset, copied or not: the rows
    // SQLSetPos may position on.
    uint64_t m_rowsetFetched = 0;
    // The result has no rows after the current (short) rowset.
    bool m_resultEnded = false;
    // The row SQLGetData reads (1-based); 0 when the rowset was not copied.
    uint64_t m_rowsetRow = 0;
    uint64_t m_rowCounter;
    uint64_t m_maxRows;
    uint64_t m_lastRowsetSize;
    // The column SQLGetData read last on the row (0: none yet, exactly while
    // m_getDataUsedOnRow is false).
    uint16_t m_lastGetDataColumn;
    bool m_lastGetDataCompleted;
    bool m_getDataUsedOnRow;
    bool m_blockAccepted;
    bool m_refreshPending;
    // What the short fetch needs of the cursor's own state: on a rowset of
    // one row, the result not ended, no column bound and the bound records
    // as many as the columns, no block fetch accepted, no refresh pending.
    bool m_isShortFetchOpen = false;
    // The columns' m_isStraightReadable were last set on a rowset of one row
    // (some may be set); m_getDataPermitted changed since they were.
    bool m_isStraightFolded = false;
    bool m_isPermissionChanged = false;
};

} // namespace ODBC
} // namespace Orvel
