/*
 * Holds the parts of the export frame that need the full handle classes: the boundary that turns
 * exceptions into records, the life of a statement's asynchronous task, and the overloads the
 * templates select by object type. A started task answers SQL_STILL_EXECUTING, and later calls
 * poll it until its result is collected and the slot in the statement's AsyncCallContext is
 * emptied. Starting and polling rely on the caller holding the call lock, while releasing takes
 * that lock itself.
 */
#include "ODBC/CallDispatch.h"

#include <new>

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/IDriver.h"
#include "ODBC/AsyncApiTask.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"
#include "Support/ErrorException.h"
#include "Support/ThreadPool.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Works from the handle value, not an object, so the lookup is made afresh; a handle type outside
// the four kinds posts nothing.
void PostException(SQLSMALLINT handleType, SQLHANDLE handle, ErrorException& exception, const char* name)
{
    switch (handleType)
    {
    case SQL_HANDLE_ENV:
        CInterface::PostEnvironmentException(handle, exception, name);
        break;
    case SQL_HANDLE_DBC:
        CInterface::PostConnectionException(handle, exception, name);
        break;
    case SQL_HANDLE_STMT:
        CInterface::PostStatementException(handle, exception, name);
        break;
    case SQL_HANDLE_DESC:
        CInterface::PostDescriptorException(handle, exception, name);
        break;
    default:
        break;
    }
}

// Takes the key as a plain literal so that the string is built inside the try. After a bad_alloc
// that step may fail again: then no record is posted, but the caller still answers SQL_ERROR.
void PostNewError(SQLSMALLINT handleType, SQLHANDLE handle, DiagState diagState, const char16_t* key,
                  const char* name)
{
    try
    {
        ErrorException exception(diagState, COMPONENT_ID_ODBC, orvel_wstring(key));
        PostException(handleType, handle, exception, name);
    }
    catch (...)
    {}
}

} // namespace

ConnectionUse& CallDispatch::UseOf(Statement& statement)
{
    return statement.GetParentConnection().GetUse();
}

// The bare throw raises the current exception again to sort it by type, so calling this with no
// exception in flight would end the process. The outer try is needed because an exception raised
// inside one handler is not caught by the handlers beside it.
SQLRETURN CallDispatch::PostCurrentFailure(SQLSMALLINT handleType, SQLHANDLE handle, const char* name)
{
    try
    {
        try
        {
            throw;
        }
        catch (ErrorException& exception)
        {
            PostException(handleType, handle, exception, name);
        }
        catch (const std::bad_alloc&)
        {
            PostNewError(handleType, handle, DIAG_HY001, u"MemAllocErr", name);
        }
        catch (...)
        {
            // Logged while the exception is still current: the "GenErr" record says nothing of
            // what was raised.
            DSI::DSILogUtilities::LogCurrentFailure(Driver::GetInstance().GetDriverLog(), "", "CInterface", name);
            PostNewError(handleType, handle, DIAG_HY000, u"GenErr", name);
        }
    }
    catch (...)
    {}
    return SQL_ERROR;
}

// Expects a task in the slot; DispatchToStatement checks that under the call lock before calling.
SQLRETURN CallDispatch::PollTask(AsyncCallContext& context, uint64_t functionId, const void* arguments)
{
    AsyncApiTask* task = context.GetCurrentTask();
    if (!task->IsDone())
    {
        return SQL_STILL_EXECUTING;
    }
    // A skipped task was cancelled before its call was made, so there is no result to collect and
    // the poll reports the cancellation instead.
    if (task->WasSkipped())
    {
        task->PostCancellation();
        context.SetCurrentTask(nullptr);
        return SQL_ERROR;
    }
    // The result is copied out before the slot is emptied, because the task goes with the slot.
    const SQLRETURN result = task->CollectResult(functionId, arguments);
    context.SetCurrentTask(nullptr);
    return result;
}

SQLRETURN CallDispatch::StartTask(Statement& statement, std::unique_ptr<AsyncApiTask> task)
{
    AsyncCallContext& context = statement.GetAsyncCallContext();
    // Cleared before the task is queued: a worker may start on it at once, and a later clear could
    // wipe what its call records.
    statement.GetDiagnostics().Clear();
    ThreadPool* pool = DSI::DSIDriverSingleton::GetThreadPool();
    if (nullptr == pool)
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, orvel_wstring(u"GenErr"));
    }
    // The pool takes the task off its queue again when it cannot start a
    // worker, so a failed post leaves the task unqueued: it goes with the
    // unique_ptr, and the handle stays idle instead of pending for ever.
    pool->PostTask(task.get());
    // No worker touches the handle's slot: filling it after the post is safe,
    // and the call lock keeps every poll out until it is filled.
    context.SetTaskGroup(&statement.GetParentConnection());
    // The context takes the task over here; without release the unique_ptr would destroy a task
    // that a worker may be running.
    context.SetCurrentTask(task.release());
    return SQL_STILL_EXECUTING;
}

Support::ILogger* CallDispatch::GetStartedDriverLog()
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDriver();
    return (nullptr == driver) ? nullptr : driver->GetDriverLog();
}

// Takes no call lock here: a synchronous call can hold that lock for its whole run, and the cancel
// would then wait for the very call it is meant to stop.
SQLRETURN CallDispatch::Cancel(Statement& statement)
{
    statement.GetAsyncCallContext().CancelQueuedTask();
    return statement.SQLCancel();
}

void CallDispatch::ReleaseStatementTask(Statement& statement)
{
    AsyncCallContext& context = statement.GetAsyncCallContext();
    CriticalSectionLock lock(context.GetCallLock());
    // Emptied under the call lock, so no poll can be using the task at the same time.
    context.SetCurrentTask(nullptr);
    // A synchronous call may run under the statement's own lock alone (see
    // DispatchTask): it is waited for as well.
    CriticalSectionLock running(statement.GetStatementLock());
}

// The unnamed last parameter only selects the overload: RunInline passes a null of the wanted
// type, and it is never read.
Environment* CallDispatch::Find(SQLHANDLE handle, const char* name, Environment*)
{
    return CInterface::FindEnvironment(handle, name);
}

Connection* CallDispatch::Find(SQLHANDLE handle, const char* name, Connection*)
{
    return CInterface::FindConnection(handle, name);
}

Statement* CallDispatch::Find(SQLHANDLE handle, const char* name, Statement*)
{
    return CInterface::FindStatement(handle, name);
}

Descriptor* CallDispatch::Find(SQLHANDLE handle, const char* name, Descriptor*)
{
    return CInterface::FindDescriptor(handle, name);
}

const void* CallDispatch::GetDataStoreObject(Environment& environment)
{
    return environment.GetDataStoreEnvironment();
}

const void* CallDispatch::GetDataStoreObject(Connection& connection)
{
    return connection.GetDataStoreConnection();
}

const void* CallDispatch::GetDataStoreObject(Statement& statement)
{
    return statement.GetDataStoreStatement();
}

// A descriptor reports its connection's object, in step with GetEventCode, which answers
// EVENT_CONNECTION for descriptors; change both together.
const void* CallDispatch::GetDataStoreObject(Descriptor& descriptor)
{
    return descriptor.GetConnection().GetDataStoreConnection();
}

StatementCalls& CallDispatch::CallsOf(Statement& statement)
{
    return statement.GetCalls();
}

CriticalSection& GetCallLockOf(Connection& connection)
{
    return connection.GetCallLock();
}

} // namespace ODBC
} // namespace Orvel
