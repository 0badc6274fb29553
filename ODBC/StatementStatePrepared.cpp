/*
 * Handles a statement that has been prepared but not executed. SQLExecute runs the prepared query
 * and leaves for an executed state, or for S8 when parameter data is still owed, with an origin
 * that records whether to come back to S2 or S3. Direct execution, a new prepare and catalog
 * functions replace the prepared query, and their failures are turned into a transition by
 * PostFailureAndReset. Calls that need an open cursor or a row count raise a sequence error. The
 * cursor attribute check is static because the data-at-execution states apply it too.
 */
#include "ODBC/StatementStatePrepared.h"

#include <sqlext.h>

#include "DSI/DSIDriverProperties.h"
#include "ODBC/Connection.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/QueryHandler.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementStateAllocated.h"
#include "ODBC/StatementStateCursor.h"
#include "ODBC/StatementStateExecuted.h"
#include "ODBC/StatementStateNeedData.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const CLASS_NAME = "StatementStatePrepared";

} // namespace

// Neither S2 nor S3 overrides this, so both set the flag through this one place.
void StatementStatePrepared::OnEnter()
{
    GetStatement().SetPrepared(true);
}

// StatementStateNeedData::SQLSetStmtAttrW relies on this list as well: adding an attribute here
// makes it fail with HY011 in both groups of states.
bool StatementStatePrepared::IsCursorAttribute(SQLINTEGER attribute)
{
    switch (attribute)
    {
    case SQL_ATTR_CURSOR_SENSITIVITY:
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_CURSOR_TYPE:
    case SQL_ATTR_CONCURRENCY:
    case SQL_ATTR_SIMULATE_CURSOR:
    case SQL_ATTR_USE_BOOKMARKS:
        return true;
    default:
        return false;
    }
}

uint16_t StatementStatePrepared::GetCursorBehaviour(Statement& statement, uint16_t completionType)
{
    // Must come before the lookup, whose conditional treats everything other than SQL_COMMIT as a
    // rollback. A completion type of 2, for example, would otherwise be answered with the rollback
    // behaviour.
    if ((SQL_COMMIT != completionType) && (SQL_ROLLBACK != completionType))
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidTransType"));
    }
    const AutoPtr<AttributeData> behaviour = statement.GetParentConnection().GetInfo(
        (SQL_COMMIT == completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR);
    // When the connection has no value, the answer is SQL_CB_PRESERVE, which makes EndTransaction
    // keep the prepared statement.
    return !behaviour.IsNull() ? static_cast<uint16_t>(GetNumber(behaviour.Get())) : SQL_CB_PRESERVE;
}

// Only SQL_CB_DELETE discards the prepared query and returns the statement to S1. SQL_CB_CLOSE and
// SQL_CB_PRESERVE both keep the state, since no cursor is open before execution. An invalid
// completion type throws before any transition is chosen.
StatementTransition StatementStatePrepared::EndTransaction(uint16_t completionType, bool)
{
    LogEntry(CLASS_NAME, "EndTransaction");
    if (SQL_CB_DELETE == GetCursorBehaviour(GetStatement(), completionType))
    {
        return {std::unique_ptr<StatementState>(new StatementState1(GetStatement())), SQL_SUCCESS};
    }
    return {nullptr, SQL_SUCCESS};
}

// The text given here takes the place of the prepared query. A failure of any type is caught, so
// the caller receives a transition and not an exception.
StatementTransition StatementStatePrepared::SQLExecDirectW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    LogEntry(CLASS_NAME, "SQLExecDirectW");
    try
    {
        return ExecDirectAndChooseState(text, textLength);
    }
    catch (...)
    {
        return PostFailureAndReset(CLASS_NAME, "SQLExecDirectW");
    }
}

// There are no rows until SQLExecute has run; the same holds for SQLFetchScroll and SQLGetData
// below.
StatementTransition StatementStatePrepared::SQLFetch()
{
    LogEntry(CLASS_NAME, "SQLFetch");
    RaiseSequenceError();
}

StatementTransition StatementStatePrepared::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    LogEntry(CLASS_NAME, "SQLFetchScroll");
    RaiseSequenceError();
}

StatementTransition StatementStatePrepared::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    LogEntry(CLASS_NAME, "SQLGetData");
    RaiseSequenceError();
}

void StatementStatePrepared::SQLGetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                             SQLINTEGER* stringLength)
{
    LogEntry(CLASS_NAME, "SQLGetStmtAttrW");
    GetAttributeWithoutCursor(attribute, value, bufferLength, stringLength);
}

// Answers SQL_NO_DATA where the fetch functions raise an error, so a loop that drains results
// simply ends. The state stays as it is.
StatementTransition StatementStatePrepared::SQLMoreResults()
{
    LogEntry(CLASS_NAME, "SQLMoreResults");
    return {nullptr, SQL_NO_DATA};
}

StatementTransition StatementStatePrepared::SQLPrepareW(const SQLWCHAR* text, SQLINTEGER textLength)
{
    LogEntry(CLASS_NAME, "SQLPrepareW");
    // One call writes two entry lines, the second under the name of the base class.
    LogEntry("StatementState", "SQLPrepareW");
    try
    {
        return PrepareAndChooseState(text, textLength);
    }
    catch (const ErrorException& exception)
    {
        // Argument errors keep the state; the handler released by the
        // prepare is not relied on afterwards (a missing one is an
        // internal error where it is needed).
        if ((DIAG_HY009 == exception.GetDiagState()) || (DIAG_HY090 == exception.GetDiagState()))
        {
            // Rethrowing returns no transition, which is how S2 or S3 stays in place for a null
            // pointer (HY009) or a bad length (HY090). Other errors, such as a syntax error in the
            // text, go through PostFailureAndReset.
            throw;
        }
        return PostFailureAndReset(CLASS_NAME, "SQLPrepareW");
    }
}

// No count exists before the query has run, so the output is left untouched.
void StatementStatePrepared::SQLRowCount(SQLLEN*)
{
    LogEntry(CLASS_NAME, "SQLRowCount");
    RaiseSequenceError();
}

StatementTransition StatementStatePrepared::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    LogEntry(CLASS_NAME, "SQLSetPos");
    RaiseSequenceError();
}

// SQL_ATTR_CONCURRENCY, for example, is refused with HY011 because the query has already been
// prepared, while SQL_ATTR_QUERY_TIMEOUT passes on to the base class.
void StatementStatePrepared::SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    LogEntry(CLASS_NAME, "SQLSetStmtAttrW");
    if (IsCursorAttribute(attribute))
    {
        throw ErrorException(DIAG_HY011, COMPONENT_ID_ODBC, orvel_wstring(u"AttrCantBeSetNow"));
    }
    StatementState::SQLSetStmtAttrW(attribute, value, stringLength);
}

StatementTransition
StatementStatePrepared::ExecuteCatalogFunction(int32_t catalogFunction,
                                               const std::vector<Support::Variant>& arguments)
{
    LogEntry(CLASS_NAME, "ExecuteCatalogFunction");
    try
    {
        // The value returned by the base class is not used: a failure shows here only as an
        // exception, and otherwise the statement moves to S5 with SQL_SUCCESS.
        StatementState::ExecuteCatalogFunction(catalogFunction, arguments);
        return {std::unique_ptr<StatementState>(new StatementState5(GetStatement())), SQL_SUCCESS};
    }
    catch (...)
    {
        return PostFailureAndReset(CLASS_NAME, "ExecuteCatalogFunction");
    }
}

// The column count can be asked for even when there is no result set, so SQL_DESC_COUNT is
// answered. Every other field describes a column that does not exist and gives 07005. The column
// number and the character buffer play no part in a count and are ignored.
StatementTransition StatementState2::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT field, SQLPOINTER,
                                                      SQLSMALLINT, SQLSMALLINT* stringLength,
                                                      SQLLEN* numericValue)
{
    LogEntry("StatementState2", "SQLColAttributeW");
    if (SQL_DESC_COUNT != field)
    {
        throw ErrorException(DIAG_07005, COMPONENT_ID_ODBC, orvel_wstring(u"PreparedStmtNotCursorSpec"));
    }
    return SQLColAttribute(field, stringLength, numericValue);
}

// Reports the same 07005 as SQLColAttributeW, but as the return value of PostError and not by
// throwing.
SQLRETURN StatementState2::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                           SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    LogEntry("StatementState2", "SQLDescribeColW");
    return PostError(DIAG_07005, u"PreparedStmtNotCursorSpec", "SQLDescribeColW");
}

// Exceptions from DoExecute are not caught here, so a failure that throws brings no transition
// with it.
StatementTransition StatementState2::SQLExecute()
{
    LogEntry("StatementState2", "SQLExecute");
    const SQLRETURN result = DoExecute(GetPreparedQuery());
    if (SQL_NEED_DATA == result)
    {
        // The origin brings the statement back to S2 if the sequence is cancelled or fails: a
        // SQLCancel in S9, for instance, ends in MakeReturnState with origin 3.
        return {
            std::unique_ptr<StatementState>(new StatementState8(GetStatement(), ORIGIN_PREPARED_ROWCOUNT)),
            result};
    }
    return ChooseExecutedState(result);
}

// Passes every field on, unlike S2, because the prepared query has columns to describe.
StatementTransition StatementState3::SQLColAttributeW(SQLUSMALLINT column, SQLUSMALLINT field,
                                                      SQLPOINTER characterValue, SQLSMALLINT bufferLength,
                                                      SQLSMALLINT* stringLength, SQLLEN* numericValue)
{
    return DoColAttribute(column, field, characterValue, bufferLength, stringLength, numericValue);
}

// Differs from S2 in the origin alone: ORIGIN_PREPARED_CURSOR makes a cancelled or failed sequence
// return to S3, where the columns can still be described.
StatementTransition StatementState3::SQLExecute()
{
    LogEntry("StatementState3", "SQLExecute");
    const SQLRETURN result = DoExecute(GetPreparedQuery());
    if (SQL_NEED_DATA == result)
    {
        return {std::unique_ptr<StatementState>(new StatementState8(GetStatement(), ORIGIN_PREPARED_CURSOR)),
                result};
    }
    return ChooseExecutedState(result);
}

} // namespace ODBC
} // namespace Orvel
