/*
 * Carries a statement through the data-at-execution sequence, in which an execution has stopped
 * until the application supplies parameter values. S8 hands out the token of the first parameter
 * and moves to S9, S9 takes the first piece of its value and moves to S10, and S10 takes further
 * pieces until SQLParamData either names the next parameter, going back to S9, or runs the query.
 * Each step builds a new state object and passes the origin on, because a cancel or a failure uses
 * it to choose the state to fall back to. The position among the parameters and the pushed data
 * live in the query executor, not in the states. Other calls are logged and then refused by an
 * exception.
 */
#include "ODBC/StatementStateNeedData.h"

#include <sqlext.h>

#include "ODBC/AppDescriptor.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/QueryHandler.h"
#include "ODBC/Statement.h"
#include "ODBC/StatementStateAllocated.h"
#include "ODBC/StatementStatePrepared.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Used for the functions handled in the base class; S8 to S10 pass their own names, so the log
// shows the concrete state there.
const char* const CLASS_NAME = "StatementStateNeedData";

} // namespace

// RaiseSequenceError does not return, which is why the overrides that end in Refuse have no return
// statement even where they declare a result.
void StatementStateNeedData::Refuse(const char* className, const char* methodName)
{
    LogEntry(className, methodName);
    RaiseSequenceError();
}

// Origin 2 gives S3 and origin 3 gives S2, so the application can execute the prepared query
// again. Origins 0 and 1 take the default branch to S1, since a direct execution leaves no
// prepared statement to go back to.
std::unique_ptr<StatementState> StatementStateNeedData::MakeReturnState()
{
    switch (m_origin)
    {
    case ORIGIN_PREPARED_CURSOR:
        return std::unique_ptr<StatementState>(new StatementState3(GetStatement()));
    case ORIGIN_PREPARED_ROWCOUNT:
        return std::unique_ptr<StatementState>(new StatementState2(GetStatement()));
    default:
        return std::unique_ptr<StatementState>(new StatementState1(GetStatement()));
    }
}

// For the steps that cannot go on without a query. The cancel and failure paths use
// GetQueryHandler with a null check instead, so that they can still end the sequence when there is
// no handler.
QueryExecutor& StatementStateNeedData::GetQueryExecutor()
{
    return GetPreparedQuery().GetQueryExecutor();
}

// Call it only while an exception is being handled: the bare rethrow below terminates the program
// otherwise. The failure becomes a return value instead of an exception so that the new state
// travels together with SQL_ERROR.
StatementTransition StatementStateNeedData::EndSequenceOnFailure(const char* className,
                                                                 const char* methodName)
{
    try
    {
        throw;
    }
    catch (...)
    {
        GetStatement().GetDiagnostics().PostCurrentFailure(GetStatement().GetLog(), className, methodName);
    }
    // What was pushed so far is discarded with the sequence.
    if (QueryHandler* handler = GetStatement().GetQueryHandler())
    {
        // The first failure is already posted at this point. An error from the reset is only
        // logged, because letting it escape would lose the transition to the return state.
        try
        {
            handler->GetQueryExecutor().ResetDataAtExecution();
        }
        catch (...)
        {
            LogFailure(className, "ResetDataAtExecution");
        }
    }
    return {MakeReturnState(), SQL_ERROR};
}

std::unique_ptr<StatementState> StatementStateNeedData::SQLCancel()
{
    LogEntry(CLASS_NAME, "SQLCancel");
    // The two branches keep the sequence from being torn down under a running call: with a call in
    // progress this thread only passes the request on, and with none it ends the sequence itself.
    if (GetStatement().IsInCancelableCall())
    {
        // SQLParamData or SQLPutData runs on another thread: it sees the
        // flags and ends the sequence itself.
        StatementState::SQLCancel();
        // A null state means that the current one stays in place.
        return nullptr;
    }
    // Drops the pieces already pushed, so that a later execution does not start with them. Without
    // a handler there is nothing to drop.
    if (QueryHandler* handler = GetStatement().GetQueryHandler())
    {
        handler->GetQueryExecutor().ResetDataAtExecution();
    }
    return MakeReturnState();
}

// The parameters are unnamed here and in the refusals below because the answer does not depend on
// them: even invalid arguments get the sequence error.
void StatementStateNeedData::SQLBindCol(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(CLASS_NAME, "SQLBindCol");
}

void StatementStateNeedData::SQLBindParameter(SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                              SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(CLASS_NAME, "SQLBindParameter");
}

std::unique_ptr<StatementState> StatementStateNeedData::SQLCloseCursor()
{
    Refuse(CLASS_NAME, "SQLCloseCursor");
}

StatementTransition StatementStateNeedData::SQLColAttributeW(SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER,
                                                             SQLSMALLINT, SQLSMALLINT*, SQLLEN*)
{
    Refuse(CLASS_NAME, "SQLColAttributeW");
}

SQLRETURN StatementStateNeedData::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                                  SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    Refuse(CLASS_NAME, "SQLDescribeColW");
}

// Refused for commit and rollback alike; the completion type is not checked first, unlike in the
// prepared states.
StatementTransition StatementStateNeedData::EndTransaction(uint16_t, bool)
{
    Refuse(CLASS_NAME, "EndTransaction");
}

StatementTransition StatementStateNeedData::SQLExecDirectW(const SQLWCHAR*, SQLINTEGER)
{
    Refuse(CLASS_NAME, "SQLExecDirectW");
}

// A new execution has to wait until the sequence has ended through the last SQLParamData, a cancel
// or a failure.
StatementTransition StatementStateNeedData::SQLExecute()
{
    Refuse(CLASS_NAME, "SQLExecute");
}

StatementTransition StatementStateNeedData::SQLFetch()
{
    Refuse(CLASS_NAME, "SQLFetch");
}

StatementTransition StatementStateNeedData::SQLFetchScroll(SQLSMALLINT, SQLLEN)
{
    Refuse(CLASS_NAME, "SQLFetchScroll");
}

// No option is let through, so freeing the statement's cursor or bindings is not a way out of the
// sequence; SQLCancel is.
std::unique_ptr<StatementState> StatementStateNeedData::SQLFreeStmt(SQLUSMALLINT)
{
    Refuse(CLASS_NAME, "SQLFreeStmt");
}

StatementTransition StatementStateNeedData::SQLGetData(SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    Refuse(CLASS_NAME, "SQLGetData");
}

void StatementStateNeedData::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    Refuse(CLASS_NAME, "SQLGetStmtAttrW");
}

StatementTransition StatementStateNeedData::SQLMoreResults()
{
    Refuse(CLASS_NAME, "SQLMoreResults");
}

void StatementStateNeedData::SQLNumParams(SQLSMALLINT*)
{
    Refuse(CLASS_NAME, "SQLNumParams");
}

void StatementStateNeedData::SQLDescribeParam(SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    Refuse(CLASS_NAME, "SQLDescribeParam");
}

void StatementStateNeedData::SQLNumResultCols(SQLSMALLINT*)
{
    Refuse(CLASS_NAME, "SQLNumResultCols");
}

StatementTransition StatementStateNeedData::SQLPrepareW(const SQLWCHAR*, SQLINTEGER)
{
    Refuse(CLASS_NAME, "SQLPrepareW");
}

void StatementStateNeedData::SQLRowCount(SQLLEN*)
{
    Refuse(CLASS_NAME, "SQLRowCount");
}

void StatementStateNeedData::SQLSetCursorNameW(const SQLWCHAR*, SQLSMALLINT)
{
    Refuse(CLASS_NAME, "SQLSetCursorNameW");
}

StatementTransition StatementStateNeedData::SQLSetPos(SQLSETPOSIROW, SQLUSMALLINT, SQLUSMALLINT)
{
    Refuse(CLASS_NAME, "SQLSetPos");
}

// Both paths throw and no attribute is ever set; only the error differs. SQL_ATTR_CURSOR_TYPE
// gives HY011, as it does in the prepared states, while SQL_ATTR_QUERY_TIMEOUT gives the sequence
// error.
void StatementStateNeedData::SQLSetStmtAttrW(SQLINTEGER attribute, SQLPOINTER, SQLINTEGER)
{
    LogEntry(CLASS_NAME, "SQLSetStmtAttrW");
    if (StatementStatePrepared::IsCursorAttribute(attribute))
    {
        throw ErrorException(DIAG_HY011, COMPONENT_ID_ODBC, orvel_wstring(u"AttrCantBeSetNow"));
    }
    RaiseSequenceError();
}

StatementTransition StatementStateNeedData::ExecuteCatalogFunction(int32_t, const std::vector<Variant>&)
{
    Refuse(CLASS_NAME, "ExecuteCatalogFunction");
}

// ---- S8 ----

void StatementState8::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    // The same refusal as in the base class; the override only changes the class name that is
    // logged.
    Refuse("StatementState8", "SQLGetStmtAttrW");
}

// Reads the token without calling MoveToNextNeedDataParameter, so the executor must already stand
// on the first parameter when S8 is entered. A null value pointer is accepted: the state still
// moves on, but the application gets no token.
StatementTransition StatementState8::SQLParamData(SQLPOINTER* value)
{
    LogEntry("StatementState8", "SQLParamData");
    try
    {
        if (nullptr != value)
        {
            *value = GetQueryExecutor().GetNeedDataToken();
        }
        return {std::unique_ptr<StatementState>(new StatementState9(GetStatement(), GetOrigin())),
                SQL_NEED_DATA};
    }
    catch (...)
    {
        return EndSequenceOnFailure("StatementState8", "SQLParamData");
    }
}

// Refused because no parameter has been named to the application yet; SQLParamData has to come
// first.
StatementTransition StatementState8::SQLPutData(SQLPOINTER, SQLLEN)
{
    Refuse("StatementState8", "SQLPutData");
}

// ---- S9 ----

void StatementState9::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    Refuse("StatementState9", "SQLGetStmtAttrW");
}

// A named parameter needs at least one SQLPutData before the sequence can move on, so asking for
// the next one here is an error.
StatementTransition StatementState9::SQLParamData(SQLPOINTER*)
{
    Refuse("StatementState9", "SQLParamData");
}

// Accepts the first piece. Moving to S10 is what makes SQLParamData legal again; the meaning of
// data and length is left to the executor.
StatementTransition StatementState9::SQLPutData(SQLPOINTER data, SQLLEN length)
{
    LogEntry("StatementState9", "SQLPutData");
    try
    {
        GetQueryExecutor().PutData(data, length);
        return {std::unique_ptr<StatementState>(new StatementState10(GetStatement(), GetOrigin())),
                SQL_SUCCESS};
    }
    catch (...)
    {
        return EndSequenceOnFailure("StatementState9", "SQLPutData");
    }
}

// ---- S10 ----

void StatementState10::SQLGetStmtAttrW(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    Refuse("StatementState10", "SQLGetStmtAttrW");
}

// With two such parameters, the first call here finds the second one, returns its token with
// SQL_NEED_DATA and goes to S9. After its data has arrived, the next call finds no more and
// executes the query.
StatementTransition StatementState10::SQLParamData(SQLPOINTER* value)
{
    LogEntry("StatementState10", "SQLParamData");
    Statement& statement = GetStatement();
    try
    {
        AppDescriptor& apd = statement.GetAPD();
        ImplParamDescriptor& ipd = statement.GetIPD();
        // Both descriptors stay locked through the move and the execution, so other threads that
        // take these locks cannot change the bindings midway. Code that needs both locks must take
        // them in this order to avoid a deadlock. On an exception they are released before the
        // catch block runs.
        CriticalSectionLock apdLock(apd.GetLock());
        CriticalSectionLock ipdLock(ipd.GetLock());
        QueryExecutor& executor = GetQueryExecutor();
        if (executor.MoveToNextNeedDataParameter())
        {
            if (nullptr != value)
            {
                *value = executor.GetNeedDataToken();
            }
            return {std::unique_ptr<StatementState>(new StatementState9(statement, GetOrigin())),
                    SQL_NEED_DATA};
        }
        // Reached only when every parameter has its data. The old diagnostics go first so that
        // those left afterwards belong to this execution, and the cancel check comes before the
        // query is started.
        statement.GetDiagnostics().Clear();
        statement.CheckCancel();
        // From here on the outcome decides: ChooseExecutedState is given the result and not the
        // origin, which matters only if this step throws.
        const SQLRETURN result = ExecuteAndDescribe(executor);
        return ChooseExecutedState(result);
    }
    catch (...)
    {
        return EndSequenceOnFailure("StatementState10", "SQLParamData");
    }
}

StatementTransition StatementState10::SQLPutData(SQLPOINTER data, SQLLEN length)
{
    LogEntry("StatementState10", "SQLPutData");
    try
    {
        GetQueryExecutor().PutData(data, length);
        // The null state keeps S10, so a long value can be sent in as many pieces as the
        // application likes.
        return {nullptr, SQL_SUCCESS};
    }
    catch (...)
    {
        return EndSequenceOnFailure("StatementState10", "SQLPutData");
    }
}

} // namespace ODBC
} // namespace Orvel
