/*
 * Answers calls on a statement that has been executed but has no cursor. StatementStateExecuted
 * refuses what needs a result set and decides where closing or the end of a transaction leads;
 * StatementState4 adds executing and preparing again. Work that yields a result set leads on to a
 * cursor state, whose constructor opens the cursor. Where a method catches a failure,
 * PostFailureAndReset supplies the transition to return.
 */
#include "ODBC/StatementStateExecuted.h"

#include <sqlext.h>

#include "DSI/IResult.h"
#include "ODBC/Connection.h"
#include "ODBC/ImplRowDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/QueryHandler.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementStateAllocated.h"
#include "ODBC/StatementStateCursor.h"
#include "ODBC/StatementStateNeedData.h"
#include "ODBC/StatementStatePrepared.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const CLASS_NAME = "StatementStateExecuted";

} // namespace

StatementTransition StatementStateExecuted::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT field, SQLPOINTER,
                                                             SQLSMALLINT, SQLSMALLINT* stringLength,
                                                             SQLLEN* numericValue)
{
    LogEntry(CLASS_NAME, "SQLColAttributeW");
    // Without a result set there are no columns to describe, so only their count can be asked for;
    // the column number is ignored.
    if (SQL_DESC_COUNT != field)
    {
        throw ErrorException(DIAG_07005, COMPONENT_ID_ODBC, orvel_wstring(u"PreparedStmtNotCursorSpec"));
    }
    return SQLColAttribute(field, stringLength, numericValue);
}

// Returns a plain return code, with no successor state, and so posts the error itself where the
// neighbouring methods raise it.
SQLRETURN StatementStateExecuted::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                                  SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    LogEntry(CLASS_NAME, "SQLDescribeColW");
    return PostError(DIAG_24000, u"InvalidCursorState", "SQLDescribeColW");
}

// SQL_CB_DELETE leads to S1 even for a prepared statement. SQL_CB_CLOSE with flag clear leads to
// S2 or S1. With flag set, or with a behaviour that preserves cursors, the statement stays in S4.
StatementTransition StatementStateExecuted::EndTransaction(uint16_t completionType, bool flag)
{
    LogEntry(CLASS_NAME, "EndTransaction");
    Statement& statement = GetStatement();
    const uint16_t behaviour = StatementStatePrepared::GetCursorBehaviour(statement, completionType);
    if (SQL_CB_DELETE == behaviour)
    {
        return {std::unique_ptr<StatementState>(new StatementState1(statement)), SQL_SUCCESS};
    }
    if ((SQL_CB_CLOSE == behaviour) && !flag)
    {
        if (statement.IsPrepared())
        {
            // S2 rather than the S3 chosen by StatementStateCursor: in ODBC's state tables S2 is
            // prepared without a result set, S3 prepared with one.
            return {std::unique_ptr<StatementState>(new StatementState2(statement)), SQL_SUCCESS};
        }
        return {std::unique_ptr<StatementState>(new StatementState1(statement)), SQL_SUCCESS};
    }
    return {nullptr, SQL_SUCCESS};
}

StatementTransition StatementStateExecuted::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    LogEntry(CLASS_NAME, "SQLExtendedFetch");
    RaiseInvalidCursorState();
}

// There is no result set to fetch from; the other fetch calls, SQLGetData and SQLSetPos are
// refused for the same reason.
StatementTransition StatementStateExecuted::SQLFetch()
{
    LogEntry(CLASS_NAME, "SQLFetch");
    RaiseInvalidCursorState();
}

StatementTransition StatementStateExecuted::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    LogEntry(CLASS_NAME, "SQLFetchScroll");
    RaiseInvalidCursorState();
}

std::unique_ptr<StatementState> StatementStateExecuted::SQLFreeStmt(SQLUSMALLINT option)
{
    LogEntry(CLASS_NAME, "SQLFreeStmt");
    // Only SQL_CLOSE leaves S4 here, with the same choice between S2 and S1 as at the end of a
    // transaction.
    if (SQL_CLOSE != option)
    {
        return StatementState::SQLFreeStmt(option);
    }
    if (GetStatement().IsPrepared())
    {
        return std::unique_ptr<StatementState>(new StatementState2(GetStatement()));
    }
    return std::unique_ptr<StatementState>(new StatementState1(GetStatement()));
}

StatementTransition StatementStateExecuted::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    LogEntry(CLASS_NAME, "SQLGetData");
    RaiseInvalidCursorState();
}

void StatementStateExecuted::SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                             SQLINTEGER* stringLength)
{
    LogEntry(CLASS_NAME, "SQLGetStmtAttrW");
    // Shared with StatementState5, which has no current row either.
    GetAttributeWithoutCursor(attribute, value, bufferLength, stringLength);
}

StatementTransition StatementStateExecuted::SQLMoreResults()
{
    LogEntry(CLASS_NAME, "SQLMoreResults");
    // False because no cursor is open over the current result.
    return MoveToNextResultAndChooseState(false);
}

void StatementStateExecuted::SQLSetCursorNameW(const SQLWCHAR*, SQLSMALLINT)
{
    LogEntry(CLASS_NAME, "SQLSetCursorNameW");
    RaiseInvalidCursorState();
}

StatementTransition StatementStateExecuted::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    LogEntry(CLASS_NAME, "SQLSetPos");
    RaiseInvalidCursorState();
}

void StatementStateExecuted::SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    LogEntry(CLASS_NAME, "SQLSetStmtAttr");
    // Cursor attributes can be changed again only after the statement has left this state, for
    // example through SQL_CLOSE.
    if (StatementStatePrepared::IsCursorAttribute(attribute))
    {
        RaiseInvalidCursorState();
    }
    StatementState::SQLSetStmtAttrW(attribute, value, stringLength);
}

StatementTransition
StatementStateExecuted::ExecuteCatalogFunction(int32_t catalogFunction,
                                               const std::vector<Support::Variant>& arguments)
{
    LogEntry(CLASS_NAME, "ExecuteCatalogFunction");
    try
    {
        // The returned transition is not used: S5 is built here instead. Its constructor opens the
        // cursor over the catalog result and raises if there is none, and the catch below covers
        // that too.
        StatementState::ExecuteCatalogFunction(catalogFunction, arguments);
        return {std::unique_ptr<StatementState>(new StatementState5(GetStatement())), SQL_SUCCESS};
    }
    catch (...)
    {
        return PostFailureAndReset(CLASS_NAME, "ExecuteCatalogFunction");
    }
}

StatementTransition StatementState4::SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    LogEntry("StatementState4", "SQLExecDirectW");
    try
    {
        return ExecDirectAndChooseState(text, textLength);
    }
    catch (...)
    {
        // Catches every exception type, so a failed direct execution ends in a transition and not
        // in an exception.
        return PostFailureAndReset("StatementState4", "SQLExecDirectW");
    }
}

StatementTransition StatementState4::SQLExecute()
{
    LogEntry("StatementState4", "SQLExecute");
    // After a direct execution S4 holds no prepared query, so executing again is a sequence error.
    if (!GetStatement().IsPrepared())
    {
        RaiseSequenceError();
    }
    const SQLRETURN result = DoExecute(GetPreparedQuery());
    // Tested before ChooseExecutedState because the execution is not finished: S8 takes over while
    // the application supplies its data-at-execution parameters.
    if (SQL_NEED_DATA == result)
    {
        return {
            std::unique_ptr<StatementState>(new StatementState8(GetStatement(), ORIGIN_PREPARED_ROWCOUNT)),
            result};
    }
    return ChooseExecutedState(result);
}

StatementTransition StatementState4::SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    LogEntry("StatementState4", "SQLPrepareW");
    try
    {
        return PrepareAndChooseState(text, textLength);
    }
    catch (const ErrorException&)
    {
        // Reached for ErrorException only; other exception types pass on to the caller, unlike in
        // SQLExecDirectW.
        return PostFailureAndReset("StatementState4", "SQLPrepareW");
    }
}

} // namespace ODBC
} // namespace Orvel
