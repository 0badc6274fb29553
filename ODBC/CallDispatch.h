#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

#include <sql.h>

#include "ODBC/AsyncCallContext.h"
#include "ODBC/CInterface.h"
#include "ODBC/ConnectionUse.h"
#include "ODBC/EventHandlerHelper.h"
#include "Support/CriticalSectionLock.h"

// The driver's exported ODBC functions: C linkage, visible outside the
// library (everything else is hidden).
#define ORVEL_ODBC_EXPORT extern "C" __attribute__((visibility("default")))

namespace Orvel {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
class IConnection;
class IEnvironment;
class IStatement;
} // namespace DSI

namespace ODBC {

class AsyncApiTask;
class Connection;
class Descriptor;
class Environment;
class HandleDiagnostics;
class Statement;

// What every exported function shares: the call frame of the functions that
// call their handle object at once, the dispatch of the functions that may
// run asynchronously, and the boundary that turns whatever a call raised into
// a record on its handle and SQL_ERROR. Nothing raised leaves an export.
class CallDispatch
{
public:
    // Inside a catch block: an ErrorException is posted as it is, running out
    // of memory as "MemAllocErr" (HY001), anything else is logged and posted
    // as "GenErr" (HY000); the handle's diagnostics are cleared first and
    // nothing is posted when the handle is gone. Answers SQL_ERROR, never throws.
    static SQLRETURN PostCurrentFailure(SQLSMALLINT handleType, SQLHANDLE handle, const char* name);

    // The use of the statement's connection: a call counts itself there in
    // the step that finds its statement, so that a disconnect of another
    // thread never frees the statement under it.
    static ConnectionUse& UseOf(Statement& statement);
    static StatementCalls& CallsOf(Statement& statement);
    // The statement, counted on its connection's use and on its own calls
    // in the lookup's own step (a disconnect or a free that removed the
    // value first leaves nothing to find); null when the value names no
    // statement.
    static Statement* FindCounted(SQLHANDLE handle, const char* name,
                                  std::optional<ConnectionUse::CountedCall>& counted)
    {
        return CInterface::FindStatementHeld(handle, name,
                                             [&counted](Statement& found) {
                                                 counted.emplace(UseOf(found), &CallsOf(found));
                                             });
    }

    // A handle with a task: SQL_STILL_EXECUTING while it runs; once done, its
    // result (copied out for the poll's own function) and the task goes.
    static SQLRETURN PollTask(AsyncCallContext& context, uint64_t functionId, const void* arguments);
    // Clears the statement's diagnostics, queues the task and makes it the
    // statement's. When it cannot be queued the statement stays idle and the
    // failure is raised.
    static SQLRETURN StartTask(Statement& statement, std::unique_ptr<AsyncApiTask> task);

    // The driver log, read without starting the driver (null before it
    // started): tasks and call frames exist only while it runs.
    static Support::ILogger* GetStartedDriverLog();

    // SQLCancel: the statement cancels what runs, and a task of it that no
    // worker has taken yet is cancelled before its call.
    static SQLRETURN Cancel(Statement& statement);

    // Releases a statement's task before the statement goes, with no other
    // lock held: a running task, and a running synchronous call, are waited
    // for.
    static void ReleaseStatementTask(Statement& statement);

    static Environment* Find(SQLHANDLE handle, const char* name, Environment*);
    static Connection* Find(SQLHANDLE handle, const char* name, Connection*);
    static Statement* Find(SQLHANDLE handle, const char* name, Statement*);
    static Descriptor* Find(SQLHANDLE handle, const char* name, Descriptor*);

    // The entry event of a call on the object, and the object it names.
    static int32_t GetEventCode(Environment*) { return EventHandlerHelper::EVENT_ENVIRONMENT; }
    static int32_t GetEventCode(Connection*) { return EventHandlerHelper::EVENT_CONNECTION; }
    static int32_t GetEventCode(Statement*) { return EventHandlerHelper::EVENT_STATEMENT; }
    static int32_t GetEventCode(Descriptor*) { return EventHandlerHelper::EVENT_CONNECTION; }
    static const void* GetDataStoreObject(Environment& environment);
    static const void* GetDataStoreObject(Connection& connection);
    static const void* GetDataStoreObject(Statement& statement);
    static const void* GetDataStoreObject(Descriptor& descriptor);

    static SQLSMALLINT GetHandleType(Environment*) { return SQL_HANDLE_ENV; }
    static SQLSMALLINT GetHandleType(Connection*) { return SQL_HANDLE_DBC; }
    static SQLSMALLINT GetHandleType(Statement*) { return SQL_HANDLE_STMT; }
    static SQLSMALLINT GetHandleType(Descriptor*) { return SQL_HANDLE_DESC; }
};

// Out of line, so that the templates below need no full class definitions.
Support::CriticalSection& GetCallLockOf(Connection& connection);
// Inline where the statement's class is known (the exports that dispatch
// statement calls): every fetch and SQLGetData asks.
template <typename StatementClass> AsyncCallContext& GetAsyncCallContextOf(StatementClass& statement)
{
    return statement.GetAsyncCallContext();
}
// The same, for the refusal of a counted call (one that arrived during a
// disconnect or a free of its statement).
template <typename StatementClass> SQLRETURN RefuseCountedCallOn(StatementClass& statement)
{
    return statement.RefuseCountedCall();
}

// The frame of an export that calls its handle object at once: looks the
// handle up (SQL_INVALID_HANDLE when it is not one of this kind), raises the
// entry event, runs body(object) (body(statement, counted call) for a body
// that takes it: a statement's free) and applies the boundary. A statement
// is counted on its connection's use and on its own calls in the step that
// finds it, until the failure is posted: a disconnect or a free of another
// thread does not free it under the call, and refuses the call while it
// closes.
template <typename Object, typename Body>
SQLRETURN RunInline(SQLHANDLE handle, uint64_t functionId, const char* name, Body&& body)
{
    EventHandlerHelper frame(functionId);
    std::optional<ConnectionUse::CountedCall> counted;
    try
    {
        Object* object = nullptr;
        if constexpr (std::is_same_v<Object, Statement>)
        {
            object = CallDispatch::FindCounted(handle, name, counted);
            if ((nullptr != object) && counted->IsRefused())
            {
                return object->RefuseCountedCall();
            }
        }
        else
        {
            object = CallDispatch::Find(handle, name, static_cast<Object*>(nullptr));
        }
        if (nullptr == object)
        {
            return SQL_INVALID_HANDLE;
        }
        frame.Enter(CallDispatch::GetEventCode(object), CallDispatch::GetDataStoreObject(*object));
        // A statement's free takes its counted call too.
        if constexpr (std::is_invocable_v<Body, Object&, ConnectionUse::CountedCall&>)
        {
            return body(*object, *counted);
        }
        else
        {
            return body(*object);
        }
    }
    catch (...)
    {
        return CallDispatch::PostCurrentFailure(CallDispatch::GetHandleType(static_cast<Object*>(nullptr)), handle,
                                                name);
    }
}

// A statement function that may run asynchronously, once its statement is
// found: under the statement's call lock, polls the task in progress, or
// starts makeTask(statement) as a task when asynchronous execution is on, or
// makes sync(statement). A statement that holds no task and starts none
// makes sync(statement) without the call lock (every fetch and SQLGetData of
// a synchronous application): the statement's own lock serialises it.
// makeTask is nullptr for the functions that always run synchronously.
// arguments: the call's argument record, for the poll that collects a wide
// task with text outputs (null for the others). Raises what the calls raise.
template <typename Sync, typename MakeTask>
SQLRETURN DispatchToStatement(Statement& statement, uint64_t functionId, const void* arguments, Sync&& sync,
                              MakeTask&& makeTask)
{
    AsyncCallContext& context = GetAsyncCallContextOf(statement);
    if (context.IsSynchronousOnly())
    {
        return sync(statement);
    }
    Support::CriticalSectionLock lock(context.GetCallLock());
    if (nullptr != context.GetCurrentTask())
    {
        return CallDispatch::PollTask(context, functionId, arguments);
    }
    if constexpr (!std::is_same_v<std::decay_t<MakeTask>, std::nullptr_t>)
    {
        if (context.IsAsyncEnabled())
        {
            return CallDispatch::StartTask(statement, makeTask(statement));
        }
    }
    return sync(statement);
}

// DispatchToStatement for a statement handle: SQL_INVALID_HANDLE when it is
// no statement; whatever raises is posted on the handle as SQL_ERROR.
template <typename Sync, typename MakeTask>
SQLRETURN DispatchTask(SQLHSTMT handle, const char* name, uint64_t functionId, const void* arguments,
                                Sync&& sync, MakeTask&& makeTask)
{
    // Counted until the failure is posted as well.
    std::optional<ConnectionUse::CountedCall> counted;
    try
    {
        Statement* statement = CallDispatch::FindCounted(handle, name, counted);
        if (nullptr == statement)
        {
            return SQL_INVALID_HANDLE;
        }
        // Decided before any lock is taken: the call may wait for a disconnect.
        if (counted->IsRefused())
        {
            return RefuseCountedCallOn(*statement);
        }
        return DispatchToStatement(*statement, functionId, arguments, sync, makeTask);
    }
    catch (...)
    {
        return CallDispatch::PostCurrentFailure(SQL_HANDLE_STMT, handle, name);
    }
}

// DispatchTask for a function whose synchronous call never raises (the
// statement's method posts its own failures): that call, the usual one, is
// the export's last step, outside the boundary.
template <typename Sync, typename MakeTask>
SQLRETURN DispatchNonRaisingTask(SQLHSTMT handle, const char* name, uint64_t functionId, Sync&& sync,
                                 MakeTask&& makeTask)
{
    Statement* statement = nullptr;
    std::optional<ConnectionUse::CountedCall> counted;
    try
    {
        statement = CallDispatch::FindCounted(handle, name, counted);
        if (nullptr == statement)
        {
            return SQL_INVALID_HANDLE;
        }
        if (counted->IsRefused())
        {
            return RefuseCountedCallOn(*statement);
        }
        if (!GetAsyncCallContextOf(*statement).IsSynchronousOnly())
        {
            return DispatchToStatement(*statement, functionId, nullptr, sync, makeTask);
        }
    }
    catch (...)
    {
        return CallDispatch::PostCurrentFailure(SQL_HANDLE_STMT, handle, name);
    }
    return sync(*statement);
}

// The statement of the usual road of every fetch and SQLGetData of a
// synchronous application (driver running, entry tracing off, a statement
// without a task), found without anything that can raise; null for any other
// call, which then takes the whole frame (DispatchNonRaisingTask).
// A template only to be compiled where Statement is complete.
template <typename StatementClass = Statement>
__attribute__((always_inline)) inline StatementClass* FindSynchronousStatement(SQLHSTMT handle)
{
    StatementClass* statement = CInterface::FindStatementUntraced(handle);
    return ((nullptr != statement) && GetAsyncCallContextOf(*statement).IsSynchronousOnly()) ? statement : nullptr;
}

// A connection function: under the connection's call lock, synchronously.
// Asynchronous connection functions are not offered under unixODBC.
template <typename Sync> SQLRETURN DispatchTask(SQLHDBC handle, const char* name, Sync&& sync)
{
    try
    {
        Connection* connection = CInterface::FindConnection(handle, name);
        if (nullptr == connection)
        {
            return SQL_INVALID_HANDLE;
        }
        Support::CriticalSectionLock lock(GetCallLockOf(*connection));
        return sync(*connection);
    }
    catch (...)
    {
        return CallDispatch::PostCurrentFailure(SQL_HANDLE_DBC, handle, name);
    }
}

} // namespace ODBC
} // namespace Orvel
