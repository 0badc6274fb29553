// Exported functions that allocate, free, end transactions, copy
// descriptors, cancel, and read or set environment attributes.

#include <sqlext.h>

#include <chrono>

#include "ODBC/CallDispatch.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/Platform.h"

using namespace Orvel;
using namespace Orvel::ODBC;

namespace {

// Handles form an ownership tree here: the Driver makes and frees environments, an Environment its
// connections, and a Connection its statements and descriptors. An entry point uses the handle
// type to choose the owner, then runs a lambda on the object found behind the raw handle through
// RunInline or DispatchTask; making or freeing an environment goes straight to the Driver
// singleton. Order matters most when freeing: work that still uses an object is finished, canceled
// or made a reason to refuse before the owner destroys it. Both ways to drop a statement end in
// FreeStatement, so they keep to the same steps.
const char* const CLASS_NAME = "CInterface";

// A driver without a log is accepted: the message is dropped, and callers need no null check of
// their own.
void LogInfo(Driver& driver, const char* name, const char* text)
{
    Support::ILogger* log = driver.GetDriverLog();
    if (nullptr != log)
    {
        // The text goes in as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        log->LogInfo("", CLASS_NAME, name, "%s", text);
    }
}

// Drops the message on a null log just as LogInfo does. SQLEndTran depends on that, because it
// logs without the checks SQLAllocHandle makes first.
void LogError(Driver& driver, const char* name, const char* text)
{
    Support::ILogger* log = driver.GetDriverLog();
    if (nullptr != log)
    {
        log->LogError("", CLASS_NAME, name, "%s", text);
    }
}

// Refused (HY010) while another thread's call runs on the statement, as a
// disconnect is, cancelling nothing: unixODBC frees its own record of the
// statement once the free succeeds, under the call. A fetch on its own path
// is seen by the statement's lock it holds; a statement with a task of its
// own has no such path. The statement's task goes before the statement
// does, with no other lock held: a running task is canceled, then waited
// for; a queued one frees itself later. counted: the free's own call, which
// leaves the statement's count before the statement goes.
SQLRETURN FreeStatement(Statement& statement, SQLHANDLE handle, ConnectionUse::CountedCall& counted)
{
    StatementCalls& calls = statement.GetCalls();
    // Taken once, before BeginFree, so time spent there comes off the wait for the lock: if
    // BeginFree took 30 ms, about 70 ms remain. The steady clock keeps a change of system time
    // from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // The tests run left to right and stop at the first failure, so CommitFree is reached only
    // after BeginFree succeeded and, for a synchronous-only statement, its lock came free in time.
    // Other statements skip the lock test.
    if (!calls.BeginFree() ||
        (statement.GetAsyncCallContext().IsSynchronousOnly() && !statement.IsLockFreeBy(deadline)) ||
        !calls.CommitFree())
    {
        // Reached whichever of the three tests failed, even when BeginFree itself returned false,
        // so EndFree has to accept each of those states.
        calls.EndFree();
        return statement.RefuseFreeWhileRunning();
    }
    // The free is committed from here on. The counted call belongs to the caller and outlives this
    // function, so it must let go of the statement while the statement still exists.
    counted.LeaveStatement();
    statement.GetParentConnection().CancelRunningCalls(handle);
    CallDispatch::ReleaseStatementTask(statement);
    // The owning connection does the destroying. Once this succeeds, statement and calls refer to
    // an object that is gone, so the lines below may use just the saved result.
    const SQLRETURN result = statement.GetParentConnection().SQLFreeHandle(SQL_HANDLE_STMT, handle);
    if (!SQL_SUCCEEDED(result))
    {
        // A failed free leaves the statement alive, so the state set by BeginFree and CommitFree
        // is undone and it can be used again. After SQL_SUCCESS or SQL_SUCCESS_WITH_INFO this must
        // be skipped, as calls came from the statement.
        calls.EndFree();
    }
    return result;
}

} // namespace

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle,
                                                   SQLHANDLE* outputHandle)
{
    const char* const name = "SQLAllocHandle";
    try
    {
        // Fetched inside the try, so an exception from GetInstance becomes SQL_ERROR and does not
        // cross the C interface.
        Driver& driver = Driver::GetInstance();
        if (!driver.IsInitialized())
        {
            Support::Platform::TraceToStdErr("[ODBC] Failed to initialize Driver.");
            return SQL_ERROR;
        }
        // A log is a precondition for allocating any type of handle. Without one, stderr is the
        // channel left to report on.
        if (nullptr == driver.GetDriverLog())
        {
            Support::Platform::TraceToStdErr("[ODBC] Failed to initialize IDriver log, check that a non-null log "
                                             "is being returned for your IDriver instance.");
            return SQL_ERROR;
        }
        if (nullptr == outputHandle)
        {
            // Nowhere to put the handle: nothing is made.
            return SQL_ERROR;
        }
        switch (handleType)
        {
        case SQL_HANDLE_ENV:
        {
            // This branch has no parent object for RunInline to work on, so it opens the frame
            // itself with the function's id; the frame lasts until the case returns.
            EventHandlerHelper frame(SQL_API_SQLALLOCHANDLE);
            LogInfo(driver, name, "Allocating environment handle.");
            // An environment has no parent, so ODBC requires SQL_NULL_HANDLE as the input handle.
            if (nullptr != inputHandle)
            {
                LogError(driver, name, "Invalid non-null handle.");
                return SQL_INVALID_HANDLE;
            }
            return driver.CreateEnvironment(outputHandle);
        }
        case SQL_HANDLE_DBC:
        {
            const SQLRETURN result =
                RunInline<Environment>(inputHandle, SQL_API_SQLALLOCHANDLE, name, [&](Environment& environment) {
                    return environment.SQLAllocHandle(handleType, inputHandle, outputHandle);
                });
            // Only SQL_ERROR clears the output. A result of SQL_INVALID_HANDLE skips this branch.
            // The write relies on the null check made before the switch.
            if (SQL_ERROR == result)
            {
                *outputHandle = SQL_NULL_HANDLE;
            }
            return result;
        }
        // Both kinds are children of a connection, so one branch serves them and the connection
        // tells them apart by handleType.
        case SQL_HANDLE_STMT:
        case SQL_HANDLE_DESC:
        {
            const SQLRETURN result =
                RunInline<Connection>(inputHandle, SQL_API_SQLALLOCHANDLE, name, [&](Connection& connection) {
                    return connection.SQLAllocHandle(handleType, outputHandle);
                });
            if (SQL_ERROR == result)
            {
                *outputHandle = SQL_NULL_HANDLE;
            }
            return result;
        }
        default:
            return SQL_ERROR;
        }
    }
    catch (...)
    {
        // The exception may have come from the Driver itself, so its log is not used here.
        Support::Platform::TraceToStdErr("[ODBC] Failed to allocate handle: GenErr");
        return SQL_ERROR;
    }
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle)
{
    const char* const name = "SQLFreeHandle";
    switch (handleType)
    {
    case SQL_HANDLE_ENV:
        try
        {
            EventHandlerHelper frame(SQL_API_SQLFREEHANDLE);
            Driver& driver = Driver::GetInstance();
            LogInfo(driver, name, "Freeing environment handle.");
            // The handle is passed on as a number and is not dereferenced here.
            return driver.FreeEnvironment(reinterpret_cast<uintptr_t>(handle));
        }
        catch (...)
        {
            // A catch-all has no exception object to hand over, so this must be called inside the
            // handler, while the exception is still current.
            return CallDispatch::PostCurrentFailure(SQL_HANDLE_ENV, handle, name);
        }
    case SQL_HANDLE_DBC:
        return RunInline<Connection>(handle, SQL_API_SQLFREEHANDLE, name, [&](Connection& connection) {
            // The connection's address is the key of its task group. These tasks must be finished
            // before the environment frees the connection they belong to.
            AsyncCallContext::FinishTasksOfGroup(&connection);
            return connection.GetEnvironment().SQLFreeHandle(SQL_HANDLE_DBC, handle);
        });
    case SQL_HANDLE_STMT:
        // The two-argument form of the lambda also receives the counted call, which FreeStatement
        // needs to release before the statement goes.
        return RunInline<Statement>(handle, SQL_API_SQLFREEHANDLE, name,
                                    [&](Statement& statement, ConnectionUse::CountedCall& counted) {
                                        return FreeStatement(statement, handle, counted);
                                    });
    case SQL_HANDLE_DESC:
        return RunInline<Descriptor>(handle, SQL_API_SQLFREEHANDLE, name, [&](Descriptor& descriptor) {
            return descriptor.GetConnection().SQLFreeHandle(SQL_HANDLE_DESC, handle);
        });
    default:
        return SQL_ERROR;
    }
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT statementHandle, SQLUSMALLINT option)
{
    return RunInline<Statement>(statementHandle, SQL_API_SQLFREESTMT, "SQLFreeStmt",
                                [&](Statement& statement, ConnectionUse::CountedCall& counted) {
                                    // SQL_DROP destroys the statement, so it takes the guarded
                                    // path of SQLFreeHandle. Options such as SQL_CLOSE or
                                    // SQL_UNBIND leave it allocated and its handle usable.
                                    if (SQL_DROP == option)
                                    {
                                        return FreeStatement(statement, statementHandle, counted);
                                    }
                                    return statement.SQLFreeStmt(option);
                                });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle,
                                               SQLSMALLINT completionType)
{
    const char* const name = "SQLEndTran";
    if (SQL_HANDLE_DBC == handleType)
    {
        // The lambda refers to this function's own arguments, so it must have run before
        // DispatchTask returns.
        return DispatchTask(handle, name, [&](Connection& connection) {
            return connection.SQLEndTran(SQL_HANDLE_DBC, completionType);
        });
    }
    if (SQL_HANDLE_ENV == handleType)
    {
        return RunInline<Environment>(handle, SQL_API_SQLENDTRAN, name, [&](Environment& environment) {
            return environment.SQLEndTran(completionType);
        });
    }
    // Logging must not change the outcome: if it throws, the exception is dropped and the caller
    // still gets SQL_INVALID_HANDLE. A statement handle type, for example, ends up here.
    try
    {
        LogError(Driver::GetInstance(), name, "Invalid handle.");
    }
    catch (...)
    {}
    return SQL_INVALID_HANDLE;
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLCopyDesc(SQLHDESC sourceHandle, SQLHDESC targetHandle)
{
    // Runs on the target, the descriptor that changes. The source is looked up inside the lambda,
    // so a bad target is found first.
    return RunInline<Descriptor>(targetHandle, SQL_API_SQLCOPYDESC, "SQLCopyDesc", [&](Descriptor& target) {
        Descriptor* source = CInterface::FindDescriptor(sourceHandle, "SQLCopyDesc");
        if (nullptr == source)
        {
            // The cast is needed because the macro is an int while the other return gives
            // SQLRETURN, and a lambda with a deduced return type must return one type.
            return static_cast<SQLRETURN>(SQL_INVALID_HANDLE);
        }
        return target.SQLCopyDesc(*source);
    });
}

// Statements cancel as SQLCancel does. No function runs asynchronously on a
// connection, so there is nothing to cancel there.
ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLCancelHandle(SQLSMALLINT handleType, SQLHANDLE handle)
{
    const char* const name = "SQLCancelHandle";
    if (SQL_HANDLE_STMT == handleType)
    {
        return RunInline<Statement>(handle, SQL_API_SQLCANCELHANDLE, name,
                                    [&](Statement& statement) { return CallDispatch::Cancel(statement); });
    }
    if (SQL_HANDLE_DBC == handleType)
    {
        return RunInline<Connection>(handle, SQL_API_SQLCANCELHANDLE, name, [&](Connection& connection) {
            // The call still drops diagnostics left by an earlier call, so the application does
            // not read an old error after this success.
            connection.GetDiagnostics().Clear();
            return static_cast<SQLRETURN>(SQL_SUCCESS);
        });
    }
    return SQL_INVALID_HANDLE;
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV environmentHandle, SQLINTEGER attribute, SQLPOINTER value,
                                                  SQLINTEGER bufferLength, SQLINTEGER* stringLength)
{
    return RunInline<Environment>(environmentHandle, SQL_API_SQLGETENVATTR, "SQLGetEnvAttr",
                                  [&](Environment& environment) {
                                      return environment.SQLGetEnvAttr(attribute, value, bufferLength,
                                                                       stringLength);
                                  });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV environmentHandle, SQLINTEGER attribute, SQLPOINTER value,
                                                  SQLINTEGER stringLength)
{
    return RunInline<Environment>(environmentHandle, SQL_API_SQLSETENVATTR, "SQLSetEnvAttr",
                                  [&](Environment& environment) {
                                      return environment.SQLSetEnvAttr(attribute, value, stringLength);
                                  });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC connectionHandle, SQLUSMALLINT functionId,
                                                    SQLUSMALLINT* supported)
{
    // The pointer must be passed on untouched, since functionId decides its size: one value for a
    // single function, but an array of 100 for SQL_API_ALL_FUNCTIONS or 250 for
    // SQL_API_ODBC3_ALL_FUNCTIONS.
    return RunInline<Connection>(connectionHandle, SQL_API_SQLGETFUNCTIONS, "SQLGetFunctions",
                                 [&](Connection& connection) {
                                     return connection.SQLGetFunctions(functionId, supported);
                                 });
}
