// Exported diagnostics functions. They read records only: nothing they meet,
// not even their own failure, is added to a handle's records.

#include <new>
#include <optional>

#include <sqlext.h>

#include "DSI/DSILogUtilities.h"
#include "DSI/DSITrace.h"
#include "ODBC/AnsiRoutine.h"
#include "ODBC/CallDispatch.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/Statement.h"
#include "Support/ILogger.h"

using namespace Orvel;
using namespace Orvel::ODBC;

namespace {

// The frame of the four functions: no entry event is raised, a handle of no
// table gives SQL_INVALID_HANDLE ("Invalid handle." logged for the wide
// forms), and a failure is logged and answered with SQL_ERROR.
template <typename Body>
SQLRETURN RunDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, uint64_t functionId, const char* name,
                         bool logsInvalidHandle, Body&& body)
{
    // Built before the try block, so this frame outlives both the body and the catch branch and
    // ends only as the function returns.
    EventHandlerHelper frame(functionId);
    // Declared outside the try block so that the catch branch can use it. It is still null there
    // if getting the driver or its log is what failed.
    Support::ILogger* log = nullptr;
    try
    {
        Driver& driver = Driver::GetInstance();
        log = driver.GetDriverLog();
        DSI::DSITrace::LogEntry(log, "", "CInterface", name);
        // Counted on a statement's connection, so that a disconnect of
        // another thread does not free the statement under the reading.
        std::optional<ConnectionUse::CountedCall> countedCall;
        if (SQL_HANDLE_STMT == handleType)
        {
            // The lambda runs while the lookup holds the statement, so the count is taken before
            // the statement can go. If the lambda is not run, countedCall stays empty and the
            // lookup of the diagnostics below decides the answer.
            driver.GetStatementHeld(reinterpret_cast<uintptr_t>(handle), [&countedCall](Statement& statement) {
                // Built in place in the outer optional, so the count outlasts the lambda and is
                // given back when the try block is left, after body has read the records.
                countedCall.emplace(statement.GetParentConnection().GetUse());
            });
        }
        // Looked up after the count is taken. In the other order, the pointer could belong to a
        // statement that a disconnect frees before body uses it.
        HandleDiagnostics* diagnostics = driver.GetDiagnostics(handleType, reinterpret_cast<uintptr_t>(handle));
        if (nullptr == diagnostics)
        {
            // The ANSI exports pass false here and so return the same code without a log line. The
            // null test covers a driver that gives no log.
            if (logsInvalidHandle && (nullptr != log))
            {
                log->LogError("", "CInterface", name, "%s", "Invalid handle.");
            }
            return SQL_INVALID_HANDLE;
        }
        // The reference is used within this call only, while countedCall still stands for a
        // statement handle.
        return body(*diagnostics);
    }
    catch (...)
    {
        // Reads the exception being handled, so it has to be called inside the catch block. The
        // catch-all also keeps C++ exceptions from crossing the C interface into the application.
        DSI::DSILogUtilities::LogCurrentFailure(log, "", "CInterface", name);
        return SQL_ERROR;
    }
}

// The wide bodies: the handle's diagnostics answer in the driver manager's
// encoding.
SQLRETURN GetDiagFieldForHandle(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber,
                                SQLSMALLINT field, SQLPOINTER value, SQLSMALLINT bufferLength,
                                SQLSMALLINT* stringLength)
{
    return RunDiagnostics(handleType, handle, SQL_API_SQLGETDIAGFIELD, "SQLGetDiagFieldW", true,
                          [&](HandleDiagnostics& diagnostics) {
                              // The diagnostics object's result is returned unchanged, so codes
                              // such as SQL_NO_DATA reach the application as they are.
                              return diagnostics.SQLGetDiagField(recordNumber, field, value, bufferLength,
                                                                 stringLength);
                          });
}

SQLRETURN GetDiagRecForHandle(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT recordNumber,
                              SQLWCHAR* sqlState, SQLINTEGER* nativeError, SQLWCHAR* message,
                              SQLSMALLINT bufferLength, SQLSMALLINT* textLength)
{
    return RunDiagnostics(handleType, handle, SQL_API_SQLGETDIAGREC, "SQLGetDiagRecW", true,
                          [&](HandleDiagnostics& diagnostics) {
                              // The casts change the pointer type only and convert no text. ODBC
                              // counts bufferLength in characters for this function but in bytes
                              // for SQLGetDiagField, and both are handed on as received.
                              return diagnostics.SQLGetDiagRec(recordNumber, reinterpret_cast<char16_t*>(sqlState),
                                                               nativeError, reinterpret_cast<char16_t*>(message),
                                                               bufferLength, textLength);
                          });
}

} // namespace

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT handleType, SQLHANDLE handle,
                                                    SQLSMALLINT recordNumber, SQLSMALLINT field, SQLPOINTER value,
                                                    SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    // The lambda captures by reference, which holds because RunDiagnostics calls it before
    // returning and does not keep it.
    return RunDiagnostics(handleType, handle, SQL_API_SQLGETDIAGFIELD, "SQLGetDiagField", false,
                          [&](HandleDiagnostics& diagnostics) {
                              // Goes through AnsiRoutine with the same diagnostics object that the
                              // wide form asks directly, so both forms read one set of records.
                              return AnsiRoutine::SQLGetDiagField(diagnostics, recordNumber, field, value,
                                                                  bufferLength, stringLength);
                          });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT handleType, SQLHANDLE handle,
                                                     SQLSMALLINT recordNumber, SQLSMALLINT field, SQLPOINTER value,
                                                     SQLSMALLINT bufferLength, SQLSMALLINT* stringLength)
{
    return GetDiagFieldForHandle(handleType, handle, recordNumber, field, value, bufferLength, stringLength);
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT handleType, SQLHANDLE handle,
                                                  SQLSMALLINT recordNumber, SQLCHAR* sqlState,
                                                  SQLINTEGER* nativeError, SQLCHAR* message,
                                                  SQLSMALLINT bufferLength, SQLSMALLINT* textLength)
{
    // Shares its function id with the wide form. The name and the false flag are what tell the two
    // apart in the log.
    return RunDiagnostics(handleType, handle, SQL_API_SQLGETDIAGREC, "SQLGetDiagRec", false,
                          [&](HandleDiagnostics& diagnostics) {
                              return AnsiRoutine::SQLGetDiagRec(diagnostics, recordNumber, sqlState, nativeError,
                                                                message, bufferLength, textLength);
                          });
}

ORVEL_ODBC_EXPORT SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT handleType, SQLHANDLE handle,
                                                   SQLSMALLINT recordNumber, SQLWCHAR* sqlState,
                                                   SQLINTEGER* nativeError, SQLWCHAR* message,
                                                   SQLSMALLINT bufferLength, SQLSMALLINT* textLength)
{
    return GetDiagRecForHandle(handleType, handle, recordNumber, sqlState, nativeError, message, bufferLength,
                               textLength);
}
