/*
 * Carries a statement through the time its cursor is open: fetching rowsets, reading columns,
 * closing the cursor and refusing calls that need it closed first. A method answers with the state
 * that replaces the current one, or with a null state to stay. StatementState5 opens the cursor
 * when it is built; its first fetch hands over to StatementState6, or to StatementState7 for
 * SQLExtendedFetch, and after that the two kinds of fetch cannot be mixed. The query handler
 * belongs to the statement rather than to a state, so the cursor survives these changes and has to
 * be deleted explicitly on the way out.
 */
#include "ODBC/StatementStateCursor.h"

#include <sqlext.h>

#include "DSI/IResult.h"
#include "ODBC/AppDescRecord.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/Attributes.h"
#include "ODBC/Connection.h"
#include "ODBC/Cursor.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryHandler.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementAttributes.h"
#include "ODBC/StatementStateAllocated.h"
#include "ODBC/StatementStateExecuted.h"
#include "ODBC/StatementStatePrepared.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/Conversions/CDataPool.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const CLASS_NAME = "StatementStateCursor";

// Takes ownership of a newly built state. Callers build the successor last, after the work that
// may raise.
std::unique_ptr<StatementState> Next(StatementState* state)
{
    return std::unique_ptr<StatementState>(state);
}

// The environment's SQL_ATTR_ODBC_VERSION.
int32_t GetOdbcVersion(Statement& statement)
{
    // An unset version counts as ODBC 3, so only an explicit SQL_OV_ODBC2 brings the extra warning
    // in SQLCancel.
    const AttributeData* version =
        statement.GetParentConnection().GetEnvironment().GetAttributes().GetOdbcVersion();
    return (nullptr != version) ? static_cast<int32_t>(StatementState::GetNumber(version)) : SQL_OV_ODBC3;
}

} // namespace

// A successor state is built inside a method of the current one, so during a change such as S5 to
// S6 both hold a wrapper from the pool for a moment. Each must release its own.
StatementStateCursor::StatementStateCursor(Statement& statement)
    : StatementState(statement), m_target(CDataPool::EnsureInstance()->Acquire(SQL_C_DEFAULT))
{}

StatementStateCursor::~StatementStateCursor()
{
    CDataPool::EnsureInstance()->Release(m_target);
}

std::unique_ptr<StatementState> StatementStateCursor::CloseCursor()
{
    Statement& statement = GetStatement();
    // A statement may have no handler here; the close then only restores the attributes and picks
    // the next state.
    if (QueryHandler* handler = statement.GetQueryHandler())
    {
        handler->DeleteCursor();
    }
    if (statement.IsPrepared())
    {
        // The handler is kept on this path, because S3 still needs the prepared query to execute
        // it again.
        statement.GetAttributes().RestorePreviousValues();
        return Next(new StatementState3(statement));
    }
    // Dropped only after its cursor was deleted above. Without a prepared query nothing is left to
    // execute, hence S1.
    statement.SetQueryHandler(nullptr);
    statement.GetAttributes().RestorePreviousValues();
    return Next(new StatementState1(statement));
}

// Differs from DoFetchScroll in where sizes and results live: the rowset size is the
// SQL_ROWSET_SIZE attribute, not the ARD's array size, and the row count and statuses go to the
// caller's arguments, not to the pointers in the IRD header.
SQLRETURN StatementStateCursor::DoExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                                                SQLUSMALLINT* rowStatusArray)
{
    Statement& statement = GetStatement();
    QueryHandler& handler = GetPreparedQuery();
    const uint64_t rowsetSize = statement.GetAttributeNumber(SQL_ROWSET_SIZE);
    AppDescriptor& ard = statement.GetARD();
    // Held until the fetch returns, since the fetch writes through the ARD's bindings and an
    // application descriptor can be shared by several statements.
    CriticalSectionLock lock(ard.GetLock());
    uint64_t fetched = 0;
    const SQLRETURN result = handler.FetchScroll(orientation, offset, rowsetSize, rowStatusArray, &fetched);
    // The count is optional for the caller. It is written for every return code, but not when
    // FetchScroll raises.
    if (nullptr != rowCount)
    {
        *rowCount = fetched;
    }
    return result;
}

std::unique_ptr<StatementState> StatementStateCursor::SQLCancel()
{
    LogEntry(CLASS_NAME, "SQLCancel");
    Statement& statement = GetStatement();
    // A call in progress is left to the base class; closing the cursor here would pull it away
    // from that call.
    if (statement.IsInCancelableCall())
    {
        return StatementState::SQLCancel();
    }
    // Nothing runs: the cancel closes the cursor for every application,
    // because unixODBC applies the ODBC 2 rule and has already moved its own
    // state to "no cursor" (it would refuse SQLCloseCursor afterwards).
    if (SQL_OV_ODBC2 == GetOdbcVersion(statement))
    {
        // Only the warning depends on the version: an ODBC 3 application has its cursor closed as
        // well, without 01S05.
        statement.GetDiagnostics().PostWarning(DIAG_01S05, COMPONENT_ID_ODBC,
                                               orvel_wstring(u"CancelTreatedAsCloseWarn"), UNKNOWN_ROW_NUMBER,
                                               UNKNOWN_COLUMN_NUMBER);
    }
    return CloseCursor();
}

std::unique_ptr<StatementState> StatementStateCursor::SQLCloseCursor()
{
    LogEntry(CLASS_NAME, "SQLCloseCursor");
    return CloseCursor();
}

// Passes every field on, whereas StatementStateExecuted answers SQL_DESC_COUNT alone.
StatementTransition StatementStateCursor::SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field,
                                                           SQLPOINTER characterValue,
                                                           SQLSMALLINT bufferLength,
                                                           SQLSMALLINT* stringLength, SQLLEN* numericValue)
{
    return DoColAttribute(column, field, characterValue, bufferLength, stringLength, numericValue);
}

// Chooses the next state from the cursor behaviour for this completion type. With SQL_CB_CLOSE,
// flag set gives S4; flag clear gives S3 for a prepared statement and S1 otherwise. SQL_CB_DELETE
// gives S1 in all cases.
StatementTransition StatementStateCursor::EndTransaction(uint16_t completionType, bool flag)
{
    LogEntry(CLASS_NAME, "EndTransaction");
    Statement& statement = GetStatement();
    const uint16_t behaviour = StatementStatePrepared::GetCursorBehaviour(statement, completionType);
    // Any other behaviour preserves the cursor, so neither the state nor the handler is touched.
    if ((SQL_CB_DELETE != behaviour) && (SQL_CB_CLOSE != behaviour))
    {
        return {nullptr, SQL_SUCCESS};
    }
    // The cursor goes before any successor is built, because none of S1, S3 and S4 has one.
    if (QueryHandler* handler = statement.GetQueryHandler())
    {
        handler->DeleteCursor();
    }
    // Tested before flag and IsPrepared so that delete wins over both.
    if (SQL_CB_DELETE == behaviour)
    {
        return {Next(new StatementState1(statement)), SQL_SUCCESS};
    }
    if (flag)
    {
        return {Next(new StatementState4(statement)), SQL_SUCCESS};
    }
    if (statement.IsPrepared())
    {
        return {Next(new StatementState3(statement)), SQL_SUCCESS};
    }
    return {Next(new StatementState1(statement)), SQL_SUCCESS};
}

// The Raise helpers do not return, which is why this and similar methods end without a return
// statement.
StatementTransition StatementStateCursor::SQLExecDirectW(const SQLWCHAR*, SQLINTEGER)
{
    LogEntry(CLASS_NAME, "SQLExecDirectW");
    RaiseInvalidCursorState();
}

StatementTransition StatementStateCursor::SQLExecute()
{
    LogEntry(CLASS_NAME, "SQLExecute");
    // The two errors differ: a prepared statement is merely blocked by its open cursor, while one
    // that was executed directly has nothing to execute at all.
    if (GetStatement().IsPrepared())
    {
        RaiseInvalidCursorState();
    }
    RaiseSequenceError();
}

std::unique_ptr<StatementState> StatementStateCursor::SQLFreeStmt(SQLUSMALLINT option)
{
    LogEntry(CLASS_NAME, "SQLFreeStmt");
    // Only SQL_CLOSE ends the cursor; other options, such as SQL_UNBIND, are left to the base
    // class.
    if (SQL_CLOSE == option)
    {
        return CloseCursor();
    }
    return StatementState::SQLFreeStmt(option);
}

StatementTransition StatementStateCursor::SQLGetData(SQLUSMALLINT column, SQLSMALLINT targetType,
                                                     SQLPOINTER targetValue, SQLLEN bufferLength,
                                                     SQLLEN* indicator)
{
    // A missing handler is passed on as a null cursor. GetData then takes the general path, where
    // GetPreparedQuery raises the error.
    QueryHandler* const handler = GetStatement().GetQueryHandler();
    GetData((nullptr == handler) ? nullptr : handler->GetCursor(), column, targetType, targetValue, bufferLength,
            indicator);
    return {nullptr, SQL_SUCCESS};
}

// The path for reads that GetData cannot serve from a kept target. The target description comes
// from one of three places: the ARD record for SQL_ARD_TYPE and SQL_C_DEFAULT, a target the cursor
// keeps for this column, type and length, or a fresh description in m_target.
void StatementStateCursor::GetDataInGeneral(SQLUSMALLINT column, SQLSMALLINT targetType, SQLPOINTER targetValue,
                                            SQLLEN bufferLength, SQLLEN* indicator)
{
    QueryHandler& handler = GetPreparedQuery();
    CDataWrapper& target = *m_target;
    if ((SQL_ARD_TYPE == targetType) || (SQL_C_DEFAULT == targetType))
    {
        AppDescriptor& ard = GetStatement().GetARD();
        // Covers only the copying out of the ARD. The lock ends with this block, and the read
        // below works on the copied values.
        CriticalSectionLock lock(ard.GetLock());
        // Record numbers are signed 16-bit values, so columns above 32767 must not be cast: 40000
        // would become -25536. They get -1, which means no record.
        const int16_t record = (column > 0x7FFF) ? -1 : static_cast<int16_t>(column);
        AppDescRecord* bound = (record < 0) ? nullptr : ard.GetRecord(record);
        // SQL_ARD_TYPE takes its type from the record, so the record must exist and lie within the
        // descriptor's count: with a count of 3, column 5 raises 07009. SQL_C_DEFAULT can do
        // without a record.
        if ((SQL_ARD_TYPE == targetType) && ((nullptr == bound) || (column > ard.GetCount())))
        {
            throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidDescIndex"));
        }
        // bound cannot be null when it is dereferenced, because the check above has raised for
        // SQL_ARD_TYPE without a record.
        target.Reset((SQL_ARD_TYPE == targetType) ? bound->GetConciseType() : SQL_C_DEFAULT);
        if (nullptr != bound)
        {
            const SqlCTypeMetadata& description = *bound->GetDataWrapper().Metadata;
            // Applies to SQL_C_DEFAULT too: if the column has a record, its length, precision and
            // scale are used even though its type is not.
            target.Metadata->m_length = description.m_length;
            target.Metadata->m_precision = description.m_precision;
            target.Metadata->m_scale = description.m_scale;
        }
        // The size comes from this call, because the data goes to the caller's buffer and not to
        // the one bound in the ARD.
        target.BufferLength = bufferLength;
        target.Metadata->m_octetLength = bufferLength;
    }
    else if (CDataWrapper* kept = (nullptr == handler.GetCursor())
                                      ? nullptr
                                      : handler.GetCursor()->KeepTarget(column, targetType, bufferLength))
    {
        // A kept target exists only for a column of the cursor.
        kept->Data = targetValue;
        // Guards the reinterpret_cast below, which lets the cursor write the length straight into
        // the application's SQLLEN.
        static_assert(sizeof(SQLLEN) == sizeof(int64_t), "lengths are 64 bits");
        // The kept target replaces m_target entirely, so this path returns before the shared steps
        // at the end.
        handler.GetCursor()->GetData(column, kept, reinterpret_cast<int64_t*>(indicator));
        return;
    }
    else
    {
        Cursor::DescribeTarget(target, targetType, bufferLength);
    }
    // m_target is reused from call to call, so the pointer must be set each time; otherwise it
    // would still name the previous caller's buffer.
    target.Data = targetValue;
    handler.GetCursorData(column, target, indicator);
}

void StatementStateCursor::SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                           SQLINTEGER* stringLength)
{
    LogEntry(CLASS_NAME, "SQLGetStmtAttrW");
    // The row number is the one attribute that has to be asked of the cursor; the rest go to the
    // base class.
    if (SQL_ATTR_ROW_NUMBER != attribute)
    {
        StatementState::SQLGetStmtAttrW(attribute, value, bufferLength, stringLength);
        return;
    }
    // Wrapped as attribute data so that the common writer can fill the caller's buffer and
    // stringLength. The AutoPtr frees it on return.
    const AutoPtr<AttributeData> rowNumber =
        AttributeData::MakeNewUIntNativeAttributeData(GetPreparedQuery().GetCursorRowNumber());
    Attributes::WriteAttributeValue(&GetStatement().GetDiagnostics(), rowNumber.Get(), bufferLength, value,
                                    stringLength);
}

StatementTransition StatementStateCursor::SQLMoreResults()
{
    LogEntry(CLASS_NAME, "SQLMoreResults");
    // True because a cursor is open over the current result; StatementStateExecuted passes false.
    return MoveToNextResultAndChooseState(true);
}

// Refused so that the query under the open cursor cannot be replaced.
StatementTransition StatementStateCursor::SQLPrepareW(const SQLWCHAR*, SQLINTEGER)
{
    LogEntry(CLASS_NAME, "SQLPrepareW");
    RaiseInvalidCursorState();
}

void StatementStateCursor::SQLSetCursorNameW(const SQLWCHAR*, SQLSMALLINT)
{
    LogEntry(CLASS_NAME, "SQLSetCursorNameW");
    RaiseInvalidCursorState();
}

StatementTransition StatementStateCursor::SQLSetPos(SQLSETPOSIROW row, SQLUSMALLINT operation,
                                                    SQLUSMALLINT lockType)
{
    LogEntry(CLASS_NAME, "SQLSetPos");
    // Checked before the operation, so another cursor type raises the internal error whatever was
    // asked.
    if (SQL_CURSOR_FORWARD_ONLY != GetStatement().GetAttributeNumber(SQL_ATTR_CURSOR_TYPE))
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidCursorType"));
    }
    QueryHandler& handler = GetPreparedQuery();
    // SQL_GD_BLOCK: positioning within the fetched rowset, for SQLGetData.
    if ((SQL_POSITION == operation) && (SQL_LOCK_NO_CHANGE == lockType) && handler.IsCursorOnRowset() &&
        (nullptr != handler.GetCursor()))
    {
        handler.GetCursor()->SetPosition(row);
        return StatementTransition();
    }
    // Both refusals carry HY109 and differ in the message: SQL_UPDATE on a fetched rowset gives
    // InvalidForwardSetPosOper, while SQL_POSITION before any rowset gives InvalidCursorPos.
    throw ErrorException(DIAG_HY109, COMPONENT_ID_ODBC,
                         orvel_wstring(handler.IsCursorOnRowset() ? u"InvalidForwardSetPosOper"
                                                                  : u"InvalidCursorPos"));
}

void StatementStateCursor::SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    LogEntry(CLASS_NAME, "SQLSetStmtAttrW");
    // Attributes that shape the cursor are frozen while it is open; others can still change.
    if (StatementStatePrepared::IsCursorAttribute(attribute))
    {
        RaiseInvalidCursorState();
    }
    StatementState::SQLSetStmtAttrW(attribute, value, stringLength);
}

// A catalog function produces a result of its own, so it is refused like SQLExecDirectW until the
// cursor is closed.
StatementTransition StatementStateCursor::ExecuteCatalogFunction(int32_t,
                                                                 const std::vector<Support::Variant>&)
{
    LogEntry(CLASS_NAME, "ExecuteCatalogFunction");
    RaiseInvalidCursorState();
}

// ---- S5 ----

StatementState5::StatementState5(Statement& statement) : StatementStateCursor(statement)
{
    // The base constructor has already taken a wrapper from the pool. If this body raises, the
    // base destructor still runs and gives it back.
    QueryHandler* handler = statement.GetQueryHandler();
    DSI::IResult* result = (nullptr != handler) ? handler->GetCurrentResult() : nullptr;
    if (nullptr == result)
    {
        throw ODBCInternalException(orvel_wstring(u"NoAvailableResultSet"));
    }
    // Comes after the check, so no cursor is created without a result. The handler is not null
    // here, since it supplied the result.
    handler->CreateCursor();
    // -1 stands for an unknown count. A result that knows it has 42 rows sets the cursor row count
    // to 42, while the row count below is -1 either way.
    statement.GetDiagnostics().SetCursorRowCount(result->HasRowCount() ? result->GetRowCount() : -1);
    statement.GetDiagnostics().SetRowCount(-1);
}

StatementTransition StatementState5::SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset,
                                                      SQLULEN* rowCount, SQLUSMALLINT* rowStatusArray)
{
    LogEntry("StatementState5", "SQLExtendedFetch");
    // Runs before S7 is built, so a fetch that raises produces no successor. Any return code,
    // SQL_NO_DATA included, moves on to S7.
    const SQLRETURN result = DoExtendedFetch(orientation, offset, rowCount, rowStatusArray);
    return {Next(new StatementState7(GetStatement())), result};
}

StatementTransition StatementState5::SQLFetch()
{
    LogEntry("StatementState5", "SQLFetch");
    const SQLRETURN result = DoFetchScroll(SQL_FETCH_NEXT, 0);
    // S6 registers itself as the statement's row reader and row fetcher, so later calls can reach
    // it directly.
    return {Next(new StatementState6(GetStatement())), result};
}

StatementTransition StatementState5::SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset)
{
    LogEntry("StatementState5", "SQLFetchScroll");
    const SQLRETURN result = DoFetchScroll(orientation, offset);
    return {Next(new StatementState6(GetStatement())), result};
}

// No row has been fetched yet, so there is nothing to read.
StatementTransition StatementState5::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    LogEntry("StatementState5", "SQLGetData");
    RaiseInvalidCursorState();
}

void StatementState5::SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                      SQLINTEGER* stringLength)
{
    LogEntry("StatementState5", "SQLGetStmtAttrW");
    // The cursor exists but has no current row, so attributes are answered as if there were none.
    GetAttributeWithoutCursor(attribute, value, bufferLength, stringLength);
}

StatementTransition StatementState5::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    LogEntry("StatementState5", "SQLSetPos");
    RaiseInvalidCursorState();
}

// ---- S6 and S7 ----

StatementTransition StatementState6::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    LogEntry("StatementState6", "SQLExtendedFetch");
    // S6 was entered through SQLFetch or SQLFetchScroll, and the cursor must be closed and opened
    // again before SQLExtendedFetch is allowed.
    RaiseSequenceError();
}

// Shares FetchNext with the statement's direct call, so both routes behave alike. The state stays
// S6 even at the end of the data.
StatementTransition StatementState6::SQLFetch()
{
    return {nullptr, FetchNext()};
}

StatementTransition StatementState6::SQLFetchScroll(SQLSMALLINT orientation, SQLLEN offset)
{
    return {nullptr, DoFetchScroll(orientation, offset)};
}

// Later extended fetches stay in S7 whatever they return.
StatementTransition StatementState7::SQLExtendedFetch(SQLUSMALLINT orientation, SQLLEN offset,
                                                      SQLULEN* rowCount, SQLUSMALLINT* rowStatusArray)
{
    return {nullptr, DoExtendedFetch(orientation, offset, rowCount, rowStatusArray)};
}

// S7 registers only as row reader, not as row fetcher, so SQLFetch arrives here and is refused.
StatementTransition StatementState7::SQLFetch()
{
    LogEntry("StatementState7", "SQLFetch");
    RaiseSequenceError();
}

StatementTransition StatementState7::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    LogEntry("StatementState7", "SQLFetchScroll");
    RaiseSequenceError();
}

} // namespace ODBC
} // namespace Orvel
