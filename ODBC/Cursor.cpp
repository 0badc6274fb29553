/*
 * Moves forward through one result and delivers its rows to bound application buffers and to
 * SQLGetData. FetchScroll takes a short road for single rows without bound columns; otherwise
 * FetchScrollInGeneral refreshes the bindings, tries BlockFetch and falls back to converting row
 * by row. m_refreshPending links the two paths: giving up a prepared state sets it, and
 * RefreshRetrievers or RebuildBlockConverters clears it. SQLGetData reads the result's current row
 * directly, or a copied cell when the rowset has several rows. A fetch must have put the cursor on
 * a rowset before GetRowNumber or SetPosition is called.
 */
#include "ODBC/Cursor.h"

#include <cstring>
#include <set>

#include <sqlext.h>

#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Connection.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/ParameterSetConversion.h"
#include "ODBC/SqlDataSource.h"
#include "ODBC/Statement.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

namespace {

// Data-store statement property 2: the maximum row count (0: no limit).
constexpr int32_t STATEMENT_PROPERTY_MAX_ROWS = 2;

// A null statement or an absent property gives 0, which the fetch takes as no limit.
uint64_t ReadMaxRows(DSI::IStatement* statement)
{
    const AutoPtr<AttributeData> value =
        (nullptr == statement) ? AutoPtr<AttributeData>() : statement->GetProperty(STATEMENT_PROPERTY_MAX_ROWS);
    return value.IsNull() ? 0 : value->GetUIntNativeValue();
}

// Null when there is no data-store connection; BlockFetch then declines and rows are converted one
// by one.
SqlToCBulkConverterFactory* BulkFactoryOf(Statement& statement)
{
    DSI::IConnection* connection = statement.GetParentConnection().GetDataStoreConnection();
    return (nullptr == connection) ? nullptr : connection->GetSqlToCBulkConverterFactory();
}

template <typename T> void StoreApplicationValue(T* at, T value) noexcept
{
    if (nullptr != at)
    {
        // memcpy asks no alignment of the application's address, which a packed row structure may
        // not give.
        std::memcpy(static_cast<void*>(at), &value, sizeof(T));
    }
}

// Adds to an application offset; an offset that leaves the 64-bit range
// cannot address anything ("HY090").
int64_t AdvanceOffset(int64_t offset, int64_t step)
{
    int64_t result = 0;
    if (__builtin_add_overflow(offset, step, &result))
    {
        throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, u"InvalidStrOrBuffLen");
    }
    return result;
}

template <typename T> T* OffsetPointer(T* base, int64_t offset) noexcept
{
    // Null stays null: adding the offset to an absent length or indicator array would give an
    // address that no longer looks absent.
    return (nullptr == base)
               ? nullptr
               : reinterpret_cast<T*>(reinterpret_cast<char*>(base) + static_cast<intptr_t>(offset));
}

bool IsCharacterOrBinaryCType(int16_t cType)
{
    return (SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType);
}

// A whole value of a copied rowset cell.
class CellDataRetriever : public ColumnDataRetriever
{
public:
    CellDataRetriever(SqlData* cell, uint16_t column, HandleDiagnostics* diagnostics)
        : ColumnDataRetriever(AutoPtr<DataSource>(new SqlDataSource(cell, column)), column, diagnostics)
    {}
};

} // namespace

Cursor::Cursor(Statement& statement, DSI::IResult* result, bool variableBookmarks, bool ascendingGetData)
    : Cursor(result, statement.GetDiagnostics(), ReadMaxRows(statement.GetDataStoreStatement()),
             BulkFactoryOf(statement), variableBookmarks, ascendingGetData)
{}

Cursor::Cursor(DSI::IResult* result, HandleDiagnostics& diagnostics, uint64_t maxRows,
               SqlToCBulkConverterFactory* bulkFactory, bool variableBookmarks, bool ascendingGetData)
    : m_result(result), m_diagnostics(diagnostics), m_bulkFactory(bulkFactory), m_columnCount(0),
      m_highestBoundColumn(0), m_position(BEFORE_FIRST), m_variableBookmarks(variableBookmarks),
      m_ascendingGetData(ascendingGetData), m_rowCounter(1), m_maxRows(maxRows), m_lastRowsetSize(0),
      m_lastGetDataColumn(0), m_lastGetDataCompleted(false), m_getDataUsedOnRow(false),
      m_blockAccepted(false), m_refreshPending(true)
{
    DSI::IColumns* columns = m_result->GetSelectColumns();
    m_columnCount = (nullptr == columns) ? 0 : columns->GetColumnCount();
    for (uint16_t index = 0; index < m_columnCount; ++index)
    {
        SqlTypeMetadata* metadata = columns->GetColumn(index)->GetMetadata();
        const bool isVariable = metadata->IsCharacterOrWide() || metadata->m_isBinary;
        m_columns.push_back(ColumnInfo{metadata, metadata->GetSqlType(), isVariable, 0, NO_READ, false, NO_READ, 0, 0,
                                       nullptr, false});
    }
    m_result->SetCursorType(DSI::CURSOR_TYPE_FORWARD_ONLY);
    m_pieceRetrievers.resize(m_columnCount);
    m_wholeRetrievers.resize(m_columnCount);
    m_keptTargets.resize(m_columnCount);
    m_rowsetPieceRetrievers.resize(m_columnCount);
}

Cursor::~Cursor()
{
    m_blockConverters.DeleteClear();
    // The retrievers read from the result, so they are released before its cursor is closed.
    m_pieceRetrievers.clear();
    m_wholeRetrievers.clear();
    m_rowsetPieceRetrievers.clear();
    m_rowsetCells.clear();
    try
    {
        m_result->CloseCursor();
    }
    catch (...)
    {
        // A destructor cannot report it; the result is left anyway.
    }
}

// Reads the bindings into tables indexed by column number, works out which columns SQLGetData may
// read, and tells the result which columns need data.
void Cursor::RefreshBindings(AppDescriptor& ard)
{
    m_boundRecords.assign(m_columnCount + 1, nullptr);
    m_boundTargets.assign(m_columnCount + 1, nullptr);
    m_boundStrides.assign(m_columnCount + 1, BoundStrides());
    m_highestBoundColumn = 0;
    for (uint16_t column = 1; column <= m_columnCount; ++column)
    {
        AppDescRecord* record = ard.GetRecord(static_cast<int16_t>(column));
        if ((nullptr != record) && (nullptr != record->GetDataPtr()))
        {
            CheckSqlToCConvertible(m_columns[column - 1].m_sqlType, record->GetConciseType(), column);
            m_boundRecords[column] = record;
            m_boundTargets[column] = &record->GetDataWrapper();
            m_highestBoundColumn = column;
        }
        // Without the ascending rule SQLGetData may ask for the columns in whatever order, so the
        // result must supply them all.
        if (!m_ascendingGetData)
        {
            m_result->SetDataNeeded(column - 1, true);
        }
    }
    if (m_ascendingGetData)
    {
        m_getDataPermitted.assign(m_columnCount + 1, 0);
        m_getDataPermitted[0] = (m_variableBookmarks && (0 == m_highestBoundColumn)) ? 1 : 0;
        // Example: of 5 columns, 1 and 3 are bound. SQLGetData may read 4 and 5, and column 2,
        // neither bound nor readable, is reported to the result as not needed.
        for (uint16_t column = 1; column <= m_columnCount; ++column)
        {
            m_getDataPermitted[column] = (m_highestBoundColumn < column) ? 1 : 0;
            m_result->SetDataNeeded(column - 1,
                                    (0 != m_getDataPermitted[column]) || (nullptr != m_boundRecords[column]));
        }
    }
    else
    {
        m_getDataPermitted.assign(m_columnCount + 1, 1);
        m_getDataPermitted[0] = m_variableBookmarks ? 1 : 0;
    }
    // Cleared last: if a conversion check above throws, the mark stays set and the next fetch does
    // the refresh again.
    ard.SetBindingsChanged(false);
    m_refreshPending = true;
    m_isShortFetchOpen = false;
    m_isPermissionChanged = true;
}

// Sets the bound records to the first row of the rowset and works out how far length and data move
// per row. ConvertRow then advances these offsets, so this must run before each general fetch with
// bound columns.
void Cursor::PositionBoundRecords(AppDescriptor& ard)
{
    ard.CaptureBindOffsetValue();
    const int64_t bindOffset = ard.GetBindOffsetValue();
    const uint64_t bindType = ard.GetHeader().m_bindType;
    for (uint16_t column = 1; column <= m_highestBoundColumn; ++column)
    {
        AppDescRecord* record = m_boundRecords[column];
        if (nullptr == record)
        {
            continue;
        }
        record->SetCurrentElementOffset(bindOffset);
        record->GetDataWrapper().DataOffset = bindOffset;
        BoundStrides& strides = m_boundStrides[column];
        if (SQL_BIND_BY_COLUMN != bindType)
        {
            // A larger size would turn negative in the cast and step backwards through memory.
            if (static_cast<uint64_t>(INT64_MAX) < bindType)
            {
                throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, u"InvalidStrOrBuffLen");
            }
            // Row-wise binding: with a structure of 40 bytes, both the length and the data of row
            // 3 lie 80 bytes after those of row 1.
            strides.m_indicatorStride = static_cast<int64_t>(bindType);
            strides.m_dataStride = static_cast<int64_t>(bindType);
        }
        else
        {
            // Column-wise binding: lengths are packed SQLLEN values, and data elements follow one
            // another at the element's capacity, so a 20-byte element puts row 3 at offset 40.
            strides.m_indicatorStride = sizeof(SQLLEN);
            strides.m_dataStride =
                ApplicationCapacity(record->GetDataWrapper().Metadata->GetEffectiveOctetLength());
        }
    }
}

// SQL_C_DEFAULT counts too, since the default C type of character or binary data is itself a
// character or binary type.
bool Cursor::IsPieceTarget(const ColumnInfo& column, int16_t cType) const
{
    return column.m_isVariableLength && (IsCharacterOrBinaryCType(cType) || (SQL_C_DEFAULT == cType));
}

// Gives each bound column exactly one retriever, in pieces or whole, and points it at the bound
// buffer. ConvertRow chooses between them by which pointer is set, so the other one is released
// here.
void Cursor::RefreshRetrievers()
{
    for (uint16_t column = 1; column <= m_columnCount; ++column)
    {
        const size_t index = column - 1;
        CDataWrapper* target = (column < m_boundTargets.size()) ? m_boundTargets[column] : nullptr;
        AutoPtr<PieceDataRetriever>& piece = m_pieceRetrievers[index];
        AutoPtr<ColumnDataRetriever>& whole = m_wholeRetrievers[index];
        if (!piece.IsNull())
        {
            piece->DropPieceConverter();
        }
        if (nullptr == target)
        {
            // An unbound column keeps its retrievers, which belong to SQLGetData.
            continue;
        }
        // SQLGetData reads a bound column through its bound retrievers on
        // the general road only (which re-points them at the next fetch).
        ColumnInfo& info = m_columns[index];
        info.m_wholeCType = NO_READ;
        info.m_pieceCType = NO_READ;
        if (IsPieceTarget(info, target->Metadata->m_cType))
        {
            if (piece.IsNull())
            {
                piece.Reset(new PieceDataRetriever(
                    AutoPtr<DataSource>(new ResultColumnSource(m_result, info.m_metadata, index)),
                    &m_diagnostics, column, true));
            }
            piece->SetTarget(target);
            whole.Reset();
        }
        else
        {
            if (whole.IsNull())
            {
                whole.Reset(new ColumnDataRetriever(m_result, info.m_metadata, index, &m_diagnostics));
            }
            whole->SetTarget(target);
            piece.Reset();
        }
    }
    m_refreshPending = false;
}

// Converts the current row of the result into the bound buffers and returns the row's status. A
// failing column is posted with its row and column number and does not stop the columns after it.
uint16_t Cursor::ConvertRow(uint64_t row)
{
    uint16_t status = SQL_ROW_SUCCESS;
    const int64_t rowNumber = static_cast<int64_t>(row);
    for (uint16_t column = 1; column <= m_highestBoundColumn; ++column)
    {
        AppDescRecord* record = m_boundRecords[column];
        if (nullptr == record)
        {
            continue;
        }
        const int64_t elementOffset = record->GetCurrentElementOffset();
        int64_t* length =
            OffsetPointer(reinterpret_cast<int64_t*>(record->GetOctetLengthPtr()), elementOffset);
        int64_t* indicator =
            OffsetPointer(reinterpret_cast<int64_t*>(record->GetIndicatorPtr()), elementOffset);
        try
        {
            PieceDataRetriever* piece = m_pieceRetrievers[column - 1].Get();
            if (nullptr != piece)
            {
                // One retriever serves the column for the whole rowset, so it must begin anew for
                // this row's value.
                piece->Restart();
                piece->RetrieveBound(length, indicator, rowNumber);
            }
            else
            {
                // A posted warning is the row's as much as a thrown one.
                if (m_wholeRetrievers[column - 1]->Retrieve(length, indicator, rowNumber) &&
                    (SQL_ROW_SUCCESS == status))
                {
                    status = SQL_ROW_SUCCESS_WITH_INFO;
                }
            }
        }
        catch (DataWarningOrError& outcome)
        {
            PlaceInRow(outcome, rowNumber, column);
            m_diagnostics.PostDataWarningOrError(outcome);
            // The status can only get worse: an error in column 1 stays SQL_ROW_ERROR when column
            // 3 merely posts a warning.
            if (SQL_ROW_ERROR != status)
            {
                status = outcome.IsError() ? SQL_ROW_ERROR : SQL_ROW_SUCCESS_WITH_INFO;
            }
        }
        catch (ErrorException& error)
        {
            PlaceInRow(error, rowNumber, column);
            m_diagnostics.PostError(error);
            status = SQL_ROW_ERROR;
        }
        const BoundStrides& strides = m_boundStrides[column];
        // Done after a failure too, or the later rows of this column would be written one element
        // too early.
        record->SetCurrentElementOffset(AdvanceOffset(elementOffset, strides.m_indicatorStride));
        CDataWrapper& target = record->GetDataWrapper();
        target.DataOffset = AdvanceOffset(target.DataOffset, strides.m_dataStride);
    }
    return status;
}

void Cursor::ResetGetDataState()
{
    // m_lastGetDataCompleted may keep its old value, because GetDataInGeneral looks at it only
    // while m_getDataUsedOnRow is set.
    m_lastGetDataColumn = 0;
    m_getDataUsedOnRow = false;
}

void Cursor::CountRows(uint64_t rows)
{
    // The counter starts at 1 before the first fetch, so the first rowset replaces it instead of
    // adding. Rowsets of 10, 10 and 4 rows give 10, 20 and 24.
    if (BEFORE_FIRST == m_position)
    {
        m_rowCounter = rows;
        m_position = ON_ROWSET;
    }
    else
    {
        m_rowCounter += rows;
    }
}

void Cursor::FoldRoadFlags()
{
    // The columns' flags are set again only when the position or the
    // permissions changed: a fetch of bound rows one at a time leaves them.
    const bool isOnSingleRow = (ON_ROWSET == m_position) && (1 >= m_lastRowsetSize);
    // On a single row the flags are set when not yet set or when permissions changed; elsewhere
    // they are cleared once, and m_isStraightFolded remembers that.
    if (isOnSingleRow ? (!m_isStraightFolded || m_isPermissionChanged) : m_isStraightFolded)
    {
        for (uint16_t column = 1; column <= m_columnCount; ++column)
        {
            m_columns[column - 1].m_isStraightReadable =
                isOnSingleRow && (column < m_getDataPermitted.size()) && (0 != m_getDataPermitted[column]);
        }
        m_isStraightFolded = isOnSingleRow;
        m_isPermissionChanged = m_isPermissionChanged && !isOnSingleRow;
    }
    // A bound column, the usual reason against, is tested first.
    m_isShortFetchOpen = (0 == m_highestBoundColumn) && isOnSingleRow && (1 == m_lastRowsetSize) &&
                         !m_resultEnded && !m_blockAccepted && !m_refreshPending &&
                         (m_boundRecords.size() == static_cast<size_t>(m_columnCount) + 1);
}

SQLRETURN Cursor::FetchScroll(uint16_t orientation, int64_t offset, uint64_t rowsetSize, AppDescriptor& ard,
                              SQLUSMALLINT* rowStatusArray, SQLULEN* rowsFetched)
{
    // The short road: the next rowset of one row after one, on a rowset,
    // below the maximum row count, no column bound and the bindings as they
    // were, no block fetch accepted, no retriever to refresh (the cursor's
    // own part folded in m_isShortFetchOpen). The general road would do just
    // this: move, every row a success, count it.
    if (!m_isShortFetchOpen || (SQL_FETCH_NEXT != orientation) || (1 != rowsetSize) ||
        ((0 != m_maxRows) && (m_maxRows <= m_rowCounter)) || ard.AreBindingsChanged())
    {
        // The flags are folded again after the general road, whatever it
        // raised.
        struct Fold
        {
            Cursor& m_cursor;
            ~Fold() { m_cursor.FoldRoadFlags(); }
        } fold{*this};
        m_isShortFetchOpen = false;
        return FetchScrollInGeneral(orientation, offset, rowsetSize, ard, rowStatusArray, rowsFetched);
    }
    ard.CaptureBindOffsetValue();
    m_rowsetRows = 0;
    m_rowsetRow = 0;
    m_rowsetFetched = 0;
    if (!m_result->Move(DSI::DIRECTION_NEXT, 0))
    {
        m_position = AFTER_END;
        m_isShortFetchOpen = false;
        // No fold runs on this road, so the end of the data must clear the straight flags itself,
        // or reads could still go straight to a result that has no current row.
        for (ColumnInfo& info : m_columns)
        {
            info.m_isStraightReadable = false;
        }
        m_isStraightFolded = false;
        StoreApplicationValue<SQLULEN>(rowsFetched, 0);
        ResetGetDataState();
        return SQL_NO_DATA;
    }
    StoreApplicationValue<SQLUSMALLINT>(rowStatusArray, SQL_ROW_SUCCESS);
    ResetGetDataState();
    StoreApplicationValue<SQLULEN>(rowsFetched, 1);
    m_rowsetFetched = 1;
    // Position and rowset size need no update: the road is open only on a rowset of one row.
    ++m_rowCounter;
    return SQL_SUCCESS;
}

// Limits the rowset to the maximum row count, offers it to BlockFetch, and otherwise moves and
// converts row by row. The position, the counters and the SQLGetData state are settled after the
// last row.
SQLRETURN Cursor::FetchScrollInGeneral(uint16_t orientation, int64_t, uint64_t rowsetSize, AppDescriptor& ard,
                                       SQLUSMALLINT* rowStatusArray, SQLULEN* rowsFetched)
{
    if (SQL_FETCH_NEXT != orientation)
    {
        throw ErrorException(DIAG_HY106, COMPONENT_ID_ODBC, u"FetchTypeNotSupported");
    }
    // The previous rowset came up short, say 4 rows of 10. It stayed readable until now; this
    // fetch leaves it and answers SQL_NO_DATA without moving the result again.
    if (m_resultEnded && (AFTER_END != m_position))
    {
        m_position = AFTER_END;
        m_rowsetRows = 0;
        m_rowsetRow = 0;
        m_rowsetFetched = 0;
        ResetGetDataState();
    }
    if (AFTER_END == m_position)
    {
        StoreApplicationValue<SQLULEN>(rowsFetched, 0);
        return SQL_NO_DATA;
    }
    // The size test catches the first fetch, when the tables are still empty though the descriptor
    // may report no change.
    if (ard.AreBindingsChanged() || (m_boundRecords.size() != static_cast<size_t>(m_columnCount) + 1))
    {
        RefreshBindings(ard);
    }
    // Example: a limit of 25 with rowsets of 10 gives 10, 10 and 5 rows; the fourth fetch finds
    // the counter at 25 and answers SQL_NO_DATA.
    if (0 != m_maxRows)
    {
        if (BEFORE_FIRST == m_position)
        {
            rowsetSize = std::min(rowsetSize, m_maxRows);
        }
        else if (m_maxRows <= m_rowCounter)
        {
            m_position = AFTER_END;
            return SQL_NO_DATA;
        }
        else if (m_maxRows - m_rowCounter < rowsetSize)
        {
            rowsetSize = m_maxRows - m_rowCounter;
        }
    }
    if (rowsetSize != m_lastRowsetSize)
    {
        m_result->SetRowsetSize(rowsetSize);
    }
    // Without bound columns there is nothing to position but the offset.
    if (0 == m_highestBoundColumn)
    {
        ard.CaptureBindOffsetValue();
    }
    else
    {
        PositionBoundRecords(ard);
    }

    // A rowset of one row never takes the block path unless a block fetch
    // was accepted before (BlockFetch then gives it up).
    SQLRETURN blockCode = SQL_SUCCESS;
    if (((1 < rowsetSize) || m_blockAccepted) && BlockFetch(rowsetSize, rowStatusArray, rowsFetched, blockCode))
    {
        return blockCode;
    }
    // Must come after BlockFetch, which sets the mark when it gives the block path up; the
    // retrievers are then pointed at the buffers again before a row is converted.
    if (m_refreshPending)
    {
        RefreshRetrievers();
    }

    uint64_t errorRows = 0;
    uint64_t missingRows = 0;
    bool hasInformation = false;
    bool reachedEnd = false;
    // SQLGetData reads any row of a rowset of several rows (SQL_GD_BLOCK):
    // the values it may read are copied while the result is on the row.
    const bool copyRows = (1 < rowsetSize) && HasGetDataColumns();
    // Without bound columns every row is a success.
    const bool hasBoundColumns = (0 != m_highestBoundColumn);
    // Forgets the earlier rowset's copies before moving, so an exception on the way leaves no old
    // copy readable.
    m_rowsetRows = 0;
    m_rowsetRow = 0;
    m_rowsetFetched = 0;
    for (uint64_t row = 1; row <= rowsetSize; ++row)
    {
        if (!m_result->Move(DSI::DIRECTION_NEXT, 0))
        {
            reachedEnd = true;
            if (1 == row)
            {
                m_position = AFTER_END;
                StoreApplicationValue<SQLULEN>(rowsFetched, 0);
                ResetGetDataState();
                return SQL_NO_DATA;
            }
            // Example: in a rowset of 10 the move fails at row 5. Rows 5 to 10 are marked
            // SQL_ROW_NOROW, missingRows is 6 and 4 rows are reported.
            for (uint64_t rest = row; rest <= rowsetSize; ++rest)
            {
                StoreApplicationValue<SQLUSMALLINT>(
                    OffsetPointer(rowStatusArray, (rest - 1) * sizeof(SQLUSMALLINT)), SQL_ROW_NOROW);
            }
            missingRows = rowsetSize - row + 1;
            break;
        }
        const uint16_t status = hasBoundColumns ? ConvertRow(row) : static_cast<uint16_t>(SQL_ROW_SUCCESS);
        if (copyRows)
        {
            CacheRowsetRow(row);
        }
        switch (status)
        {
        case SQL_ROW_SUCCESS:
            break;
        case SQL_ROW_ERROR:
            ++errorRows;
            break;
        case SQL_ROW_SUCCESS_WITH_INFO:
            hasInformation = true;
            break;
        default:
            throw ODBCInternalException(u"InvalidRowStatus");
        }
        StoreApplicationValue<SQLUSMALLINT>(OffsetPointer(rowStatusArray, (row - 1) * sizeof(SQLUSMALLINT)),
                                            status);
    }
    ResetGetDataState();
    if (copyRows)
    {
        m_rowsetRows = rowsetSize - missingRows;
        // SQLGetData reads the first row until SetPosition chooses another.
        m_rowsetRow = 1;
    }
    StoreApplicationValue<SQLULEN>(rowsFetched, rowsetSize - missingRows);
    m_rowsetFetched = rowsetSize - missingRows;
    CountRows(rowsetSize - missingRows);
    // A short rowset is still current (SQLGetData, SQLSetPos, the row
    // number); the next fetch answers SQL_NO_DATA.
    m_resultEnded = reachedEnd;
    m_lastRowsetSize = rowsetSize;
    if (0 == errorRows)
    {
        return hasInformation ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    // SQL_ERROR needs a failure in every row delivered: with 4 of 10 rows present, 4 failures give
    // SQL_ERROR and 3 give SQL_SUCCESS_WITH_INFO.
    return (errorRows + missingRows == rowsetSize) ? SQL_ERROR : SQL_SUCCESS_WITH_INFO;
}

uint64_t Cursor::GetRowNumber()
{
    if (ON_ROWSET != m_position)
    {
        throw ErrorException(DIAG_24000, COMPONENT_ID_ODBC, u"InvalidCursorPos");
    }
    return m_rowCounter;
}

// Without the ascending rule RefreshBindings permits every column, so this is true for a result
// that has columns, and rowsets of several rows then take the row path.
bool Cursor::HasGetDataColumns() const
{
    for (size_t column = 1; column < m_getDataPermitted.size(); ++column)
    {
        if (0 != m_getDataPermitted[column])
        {
            return true;
        }
    }
    return false;
}

// Copies the readable columns of the result's current row into cells that are kept from one rowset
// to the next, so a cell is made once and then refilled. It must run before the result moves on.
void Cursor::CacheRowsetRow(uint64_t row)
{
    if (m_rowsetCells.size() < row)
    {
        m_rowsetCells.resize(row);
    }
    std::vector<AutoPtr<SqlData>>& cells = m_rowsetCells[row - 1];
    cells.resize(m_columnCount);
    for (uint16_t column = 1; column <= m_columnCount; ++column)
    {
        if ((m_getDataPermitted.size() <= column) || (0 == m_getDataPermitted[column]))
        {
            continue;
        }
        AutoPtr<SqlData>& cell = cells[column - 1];
        if (cell.IsNull())
        {
            cell = SqlDataFactory::GetInstance()->MakeNewSqlData(m_columns[column - 1].m_metadata);
            // Read only into the application's buffers, as a column source.
            cell->AcceptLongNumbers();
        }
        // A reused cell may still carry the null mark of an earlier rowset's value.
        cell->SetNull(false);
        m_result->RetrieveData(static_cast<uint16_t>(column - 1), cell.Get(), 0, -1);
    }
}

// Returns null for a rowset of at most one row, which tells the caller to read the result itself;
// otherwise the copied cell of the row the cursor is positioned on.
SqlData* Cursor::PositionedCell(uint16_t column)
{
    if (1 >= m_lastRowsetSize)
    {
        return nullptr;
    }
    // m_rowsetCells does not shrink with the rowset, so its size alone would let copies of an
    // earlier, longer rowset through; m_rowsetRows says how many are current, and row 0 means that
    // none is.
    if ((0 == m_rowsetRow) || (m_rowsetRows < m_rowsetRow) || (m_rowsetCells.size() < m_rowsetRow) ||
        (m_rowsetCells[m_rowsetRow - 1].size() < column) || m_rowsetCells[m_rowsetRow - 1][column - 1].IsNull())
    {
        throw ErrorException(DIAG_HY109, COMPONENT_ID_ODBC, u"InvalidCursorPos", 0, column);
    }
    return m_rowsetCells[m_rowsetRow - 1][column - 1].Get();
}

void Cursor::SetPosition(uint64_t row)
{
    if (ON_ROWSET != m_position)
    {
        throw ErrorException(DIAG_24000, COMPONENT_ID_ODBC, u"InvalidCursorPos");
    }
    // Row 0 stands for the whole rowset, on which no cursor can stand.
    if (0 == row)
    {
        throw ErrorException(DIAG_HY109, COMPONENT_ID_ODBC, u"InvalidCursorPos");
    }
    // Counts delivered rows, not the size asked for: after 4 rows of 10, row 5 is out of range.
    const uint64_t rows = (1 < m_lastRowsetSize) ? m_rowsetFetched : 1;
    if (rows < row)
    {
        throw ErrorException(DIAG_HY107, COMPONENT_ID_ODBC, u"RowValueOutOfRange");
    }
    // Only a copied rowset has rows for SQLGetData to read.
    if ((1 < m_lastRowsetSize) && (0 != m_rowsetRows))
    {
        m_rowsetRow = row;
    }
    // Moving to a row, even the same one, lets its columns be read again from the start.
    ResetGetDataState();
}

// Tests a column for SQLGetData in a fixed order and raises the first rule broken; it returns
// normally when none is. The order decides the error: a column beyond the result is reported as
// such before the cursor position is looked at.
void Cursor::RaiseGetDataColumnError(uint16_t column)
{
    if (m_columnCount < column)
    {
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, u"InvalidColNumInResultSet", 0, column);
    }
    if (0 == column)
    {
        if (!m_variableBookmarks)
        {
            throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, u"BookmarkColumnNotSupported");
        }
        throw ODBCInternalException(u"BookmarkColumnNotSupported");
    }
    if ((m_getDataPermitted.size() <= column) || (0 == m_getDataPermitted[column]))
    {
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, u"InvalidColNumInResultSet", 0, column);
    }
    // The same column again is let through, since it may have pieces left. After column 4, column
    // 3 is refused and column 4 can go on.
    if (m_ascendingGetData && (column < m_lastGetDataColumn))
    {
        // After this refusal, another call on the last column with nothing left gets the 07009
        // error instead of SQL_NO_DATA.
        m_lastGetDataCompleted = false;
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, u"NotAllowedToGetSpecifiedColumn",
                             {NumberConverter::ConvertInt32ToWString(column)}, 0, column);
    }
    if (ON_ROWSET != m_position)
    {
        throw ErrorException(DIAG_24000, COMPONENT_ID_ODBC, u"InvalidCursorPos");
    }
}

// Keeps one target description per column, so that a loop reading with the same C type and buffer
// size need not describe it anew. Returns null for the bookmark or a column beyond the result,
// which has no slot.
CDataWrapper* Cursor::KeepTarget(uint16_t column, int16_t cType, int64_t bufferLength)
{
    if ((0 == column) || (m_columnCount < column))
    {
        return nullptr;
    }
    ColumnInfo& info = m_columns[column - 1];
    AutoPtr<CDataWrapper>& kept = m_keptTargets[column - 1];
    if (!kept.IsNull() && (cType == info.m_keptCType) && (bufferLength == info.m_keptLength))
    {
        ReuseTarget(*kept);
        return kept.Get();
    }
    if (kept.IsNull())
    {
        kept.Reset(new CDataWrapper(SQL_C_DEFAULT));
        info.m_kept = kept.Get();
    }
    // A C type the factory refuses leaves the entry unmatched.
    info.m_keptCType = 0;
    DescribeTarget(*kept, cType, bufferLength);
    info.m_keptCType = cType;
    info.m_keptLength = bufferLength;
    return kept.Get();
}

void Cursor::DescribeTarget(CDataWrapper& target, int16_t cType, int64_t bufferLength)
{
    target.Reset(cType);
    if (SqlCDataTypeUtilities::GetInstance()->IsCharacterOrBinary(cType))
    {
        target.Metadata->m_length = bufferLength;
    }
    target.BufferLength = bufferLength;
    target.Metadata->m_octetLength = bufferLength;
}

// Checks the column, picks the result or a copied cell as the source, and then continues a value
// begun earlier, starts one in pieces, or reads it whole. The state that marks the column as read
// is changed only at the end, so a first read that throws does not count as one.
void Cursor::GetDataInGeneral(uint16_t column, CDataWrapper* target, int64_t* strLenOrInd)
{
    CheckGetDataColumn(column);
    const size_t index = column - 1;
    ColumnInfo& info = m_columns[index];
    SqlData* const positioned = (1 >= m_lastRowsetSize) ? nullptr : PositionedCell(column);
    AutoPtr<PieceDataRetriever>& piece =
        (nullptr == positioned) ? m_pieceRetrievers[index] : m_rowsetPieceRetrievers[index];
    // A bound column (SQL_GD_BOUND) read here shares the retrievers the fetch
    // writes its bound buffer with: the next fetch points them back at the
    // bound buffer (and remakes one a length query dropped).
    const bool readsBoundRetrievers =
        (nullptr == positioned) && (column < m_boundTargets.size()) && (nullptr != m_boundTargets[column]);
    if (readsBoundRetrievers)
    {
        m_refreshPending = true;
        m_isShortFetchOpen = false;
    }
    // Turns SQL_C_DEFAULT into the type it stands for on this column, so the tests below compare
    // real types.
    const int16_t cType = PieceDataRetriever::ResolveCType(target->Metadata->m_cType, *info.m_metadata);

    // A zero-length character or binary buffer asks for the length only.
    bool isLengthQuery = false;
    if ((0 == TargetCapacity(*target)) && piece.IsNull() && IsCharacterOrBinaryCType(cType))
    {
        CheckSqlToCConvertible(info.m_sqlType, target->Metadata->m_cType, column);
        StoreApplicationLength(strLenOrInd, LENGTH_NO_TOTAL);
        isLengthQuery = true;
    }

    // The same column on the same row: the application asks for the next piece. Without a piece
    // converter that has data left there is nothing more to give, and the answer is SQL_NO_DATA as
    // long as m_lastGetDataCompleted holds.
    if (m_getDataUsedOnRow && (column == m_lastGetDataColumn))
    {
        if (piece.IsNull() || (nullptr == piece->GetPieceConverter()) ||
            !piece->GetPieceConverter()->HasMoreData())
        {
            if (m_lastGetDataCompleted)
            {
                throw NoDataException(u"NoMoreDataToFetch");
            }
            throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, u"NotAllowedToGetSpecifiedColumn",
                                 {NumberConverter::ConvertInt32ToWString(column)}, 0, column);
        }
        // The pieces already delivered were cut for the first C type, so another type cannot take
        // over in the middle.
        if (cType != piece->GetPieceConverter()->GetCType())
        {
            throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC,
                                 u"ChangeTypesInMultipartSQLGetDataNotSupported", 0, column);
        }
        piece->SetTarget(target);
        // SQLGetData has one pointer for length and indicator, so it is passed for both.
        piece->RetrieveNext(strLenOrInd, strLenOrInd, 1);
    }
    else if (IsPieceTarget(info, target->Metadata->m_cType))
    {
        if (piece.IsNull())
        {
            CheckSqlToCConvertible(info.m_sqlType, target->Metadata->m_cType, column);
        }
        GetDataPieceRetriever(column, positioned);
        // The next read in this C type, on a rowset of one row, may go
        // straight to the retriever (GetData).
        info.m_pieceCType = readsBoundRetrievers ? NO_READ : target->Metadata->m_cType;
        RetrieveFirstPiece(piece, target, strLenOrInd);
    }
    else
    {
        // Each call may name another C type: each new one is checked. Custom
        // types are checked every time (their support is the factory's).
        const int16_t requested = target->Metadata->m_cType;
        const bool isCustom = (SqlCDataTypeUtilities::FIRST_CUSTOM_C_TYPE <= requested);
        if ((info.m_checkedCType != requested) || isCustom)
        {
            // Closed before the check: if the check throws, no direct read remains open for the
            // column.
            info.m_wholeCType = NO_READ;
            CheckSqlToCConvertible(info.m_sqlType, requested, column);
            info.m_checkedCType = requested;
        }
        // The next read in this C type, on a rowset of one row, may go
        // straight to the retriever (GetData).
        info.m_wholeCType = (isCustom || readsBoundRetrievers) ? NO_READ : requested;
        info.m_isWholeCharacter = IsCharacterOrBinaryCType(cType);
        if (nullptr != positioned)
        {
            CellDataRetriever cell(positioned, column, &m_diagnostics);
            cell.SetTarget(target);
            cell.Retrieve(strLenOrInd, strLenOrInd, 1, true);
            // The value did not fit whole. It is delivered again from its start as a first piece,
            // so that later calls can fetch the rest.
            if (cell.TakeCut())
            {
                ContinueInPieces(column, positioned, target, strLenOrInd);
            }
        }
        else
        {
            AutoPtr<ColumnDataRetriever>& whole = m_wholeRetrievers[index];
            if (whole.IsNull())
            {
                whole.Reset(new ColumnDataRetriever(m_result, info.m_metadata, index, &m_diagnostics));
            }
            whole->SetTarget(target);
            whole->Retrieve(strLenOrInd, strLenOrInd, 1, true);
            if (whole->TakeCut())
            {
                ContinueInPieces(column, nullptr, target, strLenOrInd);
            }
        }
    }

    // A length query leaves the value unread, unless the empty buffer held
    // all of it (an empty or NULL value): then the next call answers
    // SQL_NO_DATA, as after any whole read.
    if (isLengthQuery && (piece.IsNull() || (nullptr == piece->GetPieceConverter()) ||
                          piece->GetPieceConverter()->HasMoreData()))
    {
        // Dropping the retriever makes the next call start at the first byte, and the early return
        // leaves the column unread: an application can ask for the length, then read the value in
        // full.
        piece.Reset();
        return;
    }
    m_lastGetDataColumn = column;
    m_lastGetDataCompleted = true;
    m_getDataUsedOnRow = true;
}

// Returns the column's piece retriever, made on first use. With a copied cell the kept retriever
// is pointed at the cell of the row now chosen, as one retriever serves the column on all rows of
// the rowset.
AutoPtr<PieceDataRetriever>& Cursor::GetDataPieceRetriever(uint16_t column, SqlData* positioned)
{
    const size_t index = column - 1;
    AutoPtr<PieceDataRetriever>& piece =
        (nullptr == positioned) ? m_pieceRetrievers[index] : m_rowsetPieceRetrievers[index];
    try
    {
        if (piece.IsNull())
        {
            AutoPtr<DataSource> source((nullptr == positioned)
                                           ? static_cast<DataSource*>(new ResultColumnSource(
                                                 m_result, m_columns[index].m_metadata, index))
                                           : new SqlDataSource(positioned, column));
            piece.Reset(new PieceDataRetriever(std::move(source), &m_diagnostics, column, false));
        }
        if (nullptr != positioned)
        {
            piece->GetSource().SetSqlData(positioned);
        }
    }
    catch (...)
    {
        // Half set up, the retriever must not be found by a later call, which would take it as
        // ready.
        piece.Reset();
        throw;
    }
    return piece;
}

void Cursor::ContinueInPieces(uint16_t column, SqlData* positioned, CDataWrapper* target,
                              int64_t* strLenOrInd)
{
    RetrieveFirstPiece(GetDataPieceRetriever(column, positioned), target, strLenOrInd);
}

void Cursor::RetrieveFirstPiece(AutoPtr<PieceDataRetriever>& piece, CDataWrapper* target, int64_t* strLenOrInd)
{
    try
    {
        piece->RetrieveFirst(target, strLenOrInd);
    }
    catch (...)
    {
        // Without the retriever, the next call cannot go on from the middle of a value whose first
        // piece failed.
        piece.Reset();
        throw;
    }
}

// Fills the whole rowset through the result's bulk fetch. Returns false when the row path must
// serve the fetch, and true with the return code in code. Giving up a block fetch accepted earlier
// sets m_refreshPending, since the row path's retrievers were not kept up meanwhile.
bool Cursor::BlockFetch(uint64_t rowsetSize, SQLUSMALLINT* rowStatusArray, SQLULEN* rowsFetched,
                        SQLRETURN& code)
{
    if (nullptr == m_bulkFactory)
    {
        return false;
    }
    // SQLGetData columns of a rowset of several rows are copied on the row path.
    if ((1 < rowsetSize) && HasGetDataColumns())
    {
        if (m_blockAccepted)
        {
            m_blockAccepted = false;
            m_refreshPending = true;
        }
        return false;
    }
    if (!m_blockAccepted)
    {
        // Once the row path has set up its retrievers the mark is clear, so a refused binding is
        // not offered again until something sets the mark anew.
        if ((rowsetSize < 2) || !m_refreshPending)
        {
            return false;
        }
    }
    else if (rowsetSize < 2)
    {
        m_blockAccepted = false;
        m_refreshPending = true;
        return false;
    }
    if (!m_blockAccepted || m_refreshPending)
    {
        std::set<uint16_t> bound;
        for (uint16_t column = 1; column <= m_highestBoundColumn; ++column)
        {
            if (nullptr != m_boundRecords[column])
            {
                bound.insert(column - 1);
            }
        }
        if (bound.empty() || !m_result->IsBulkFetchSupported(bound))
        {
            m_blockAccepted = false;
            m_refreshPending = true;
            return false;
        }
        m_blockAccepted = true;
    }
    // On failure the mark stays set, so the row path builds its retrievers next.
    if (m_refreshPending && !RebuildBlockConverters())
    {
        // The row path serves a binding without a block converter.
        m_blockAccepted = false;
        return false;
    }
    // Every converter fills its column from the first row of the rowset.
    std::vector<DSI::IBlockColumnConverter*> converters;
    for (BlockColumnConverter* converter : m_blockConverters)
    {
        const uint16_t column = converter->GetColumnIndex() + 1;
        AppDescRecord* record = m_boundRecords[column];
        CDataWrapper& target = record->GetDataWrapper();
        BlockColumnTarget where;
        where.m_base = static_cast<char*>(target.Data) + target.DataOffset;
        where.m_elementSize = ApplicationCapacity(target.Metadata->GetEffectiveOctetLength());
        where.m_dataStride = m_boundStrides[column].m_dataStride;
        where.m_lengths = OffsetPointer(reinterpret_cast<char*>(record->GetOctetLengthPtr()),
                                        record->GetCurrentElementOffset());
        where.m_indicators = OffsetPointer(reinterpret_cast<char*>(record->GetIndicatorPtr()),
                                           record->GetCurrentElementOffset());
        where.m_lengthStride = m_boundStrides[column].m_indicatorStride;
        converter->Prepare(where, static_cast<int64_t>(rowsetSize));
        converters.push_back(converter);
    }

    uint64_t fetched = 0;
    // The result may deliver fewer rows than asked: after 60 of 100 the next call asks for 40. A
    // count of 0 or less ends the loop.
    while (fetched < rowsetSize)
    {
        const int64_t got = m_result->BulkFetch(static_cast<int64_t>(rowsetSize - fetched), converters);
        if (got <= 0)
        {
            break;
        }
        fetched += std::min<uint64_t>(static_cast<uint64_t>(got), rowsetSize - fetched);
    }
    ResetGetDataState();
    m_rowsetRows = 0;
    m_rowsetRow = 0;
    m_rowsetFetched = fetched;
    StoreApplicationValue<SQLULEN>(rowsFetched, fetched);
    m_lastRowsetSize = rowsetSize;

    if (0 == fetched)
    {
        m_position = AFTER_END;
        code = SQL_NO_DATA;
    }
    else
    {
        CountRows(fetched);
        // A short rowset is still current; the next fetch answers SQL_NO_DATA.
        m_resultEnded = (fetched < rowsetSize);
        // Errors and warnings come per column and are merged here per row. Row 3 with a warning in
        // column 1 and an error in column 2 ends as an error.
        std::vector<SQLUSMALLINT> statuses(fetched, SQL_ROW_SUCCESS);
        uint64_t errorRows = 0;
        bool hasInformation = false;
        for (BlockColumnConverter* converter : m_blockConverters)
        {
            for (uint64_t row : converter->GetListener().GetErrorRows())
            {
                // An error outweighs a warning an earlier column posted.
                if ((1 <= row) && (row <= fetched) && (SQL_ROW_ERROR != statuses[row - 1]))
                {
                    // Reached at most once per row, so two failing columns of one row count as one
                    // error row and the comparison with fetched below stays right.
                    statuses[row - 1] = SQL_ROW_ERROR;
                    ++errorRows;
                }
            }
            for (uint64_t row : converter->GetListener().GetWarningRows())
            {
                if ((1 <= row) && (row <= fetched) && (SQL_ROW_SUCCESS == statuses[row - 1]))
                {
                    statuses[row - 1] = SQL_ROW_SUCCESS_WITH_INFO;
                    hasInformation = true;
                }
            }
        }
        for (uint64_t row = 0; row < fetched; ++row)
        {
            StoreApplicationValue<SQLUSMALLINT>(OffsetPointer(rowStatusArray, row * sizeof(SQLUSMALLINT)),
                                                statuses[row]);
        }
        // SQL_ERROR needs a failure in every fetched row; a rowset merely cut short is still a
        // success.
        code = (errorRows == fetched)
                   ? SQL_ERROR
                   : (((0 < errorRows) || hasInformation) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS);
    }
    // Runs after SQL_NO_DATA too, when it marks the whole rowset as empty.
    for (uint64_t row = fetched; row < rowsetSize; ++row)
    {
        StoreApplicationValue<SQLUSMALLINT>(OffsetPointer(rowStatusArray, row * sizeof(SQLUSMALLINT)),
                                            SQL_ROW_NOROW);
    }
    return true;
}

// Makes one block converter for each bound column, or none at all: if the factory has no converter
// for a column, those already made are deleted and the row path takes over. m_blockConverters owns
// what it holds through raw pointers, hence DeleteClear.
bool Cursor::RebuildBlockConverters()
{
    m_blockConverters.DeleteClear();
    for (uint16_t column = 1; column <= m_highestBoundColumn; ++column)
    {
        AppDescRecord* record = m_boundRecords[column];
        if (nullptr == record)
        {
            continue;
        }
        AutoPtr<SqlToCBulkConverter> converter = m_bulkFactory->CreateConverter(
            *m_columns[column - 1].m_metadata, *record->GetDataWrapper().Metadata);
        if (converter.IsNull())
        {
            m_blockConverters.DeleteClear();
            return false;
        }
        m_blockConverters.push_back(new BlockColumnConverter(
            column - 1, std::move(converter), record->GetDataWrapper(), &m_diagnostics,
            IsPieceTarget(m_columns[column - 1], record->GetDataWrapper().Metadata->m_cType)));
    }
    m_refreshPending = false;
    return true;
}

} // namespace ODBC
} // namespace Orvel
