/*
 * Turns the handle values an application passes into the driver's objects and records failures on
 * those objects. A lookup traces the call, asks the driver singleton for the object and logs an
 * error when there is none. The posting functions start from the handle value again, not from an
 * object: each passes its kind's lookup to the shared templates, which find the diagnostics, write
 * the error to the driver log and then make it a record on the handle.
 */
#include "ODBC/CInterface.h"

#include "DSI/DSITrace.h"
#include "ODBC/Connection.h"
#include "ODBC/Descriptor.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/Statement.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const CLASS_NAME = CInterface::CLASS_NAME;

// Before a successful initialisation there is no log: nothing is written.
void LogEntry(Driver& driver, const char* functionName)
{
    DSI::DSITrace::LogEntry(driver.GetDriverLog(), "", CLASS_NAME, functionName);
}

// Passes found through unchanged, so that a lookup can end in one expression. A null is returned
// whether or not there is a log to report it to; invalidText goes through "%s" so that it is never
// read as a format itself.
template <typename T> T* Report(Driver& driver, T* found, const char* functionName, const char* invalidText)
{
    ILogger* log = driver.GetDriverLog();
    if ((nullptr == found) && (nullptr != log))
    {
        log->LogError("", CLASS_NAME, functionName, "%s", invalidText);
    }
    return found;
}

// Reads nothing through the handle: it goes on as a plain number, so a value that names no object
// can be looked up too.
uintptr_t ToValue(SQLHANDLE handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

// Logging comes first and does not depend on diagnostics, so an error whose handle is gone still
// reaches the log.
void Post(Driver& driver, HandleDiagnostics* diagnostics, ErrorException& exception, const char* functionName)
{
    ILogger* log = driver.GetDriverLog();
    if (nullptr != log)
    {
        log->LogError("", CLASS_NAME, functionName, exception);
    }
    if (nullptr != diagnostics)
    {
        // Clearing first leaves this error as the handle's only record, instead of one behind
        // those of an earlier call.
        diagnostics->Clear();
        diagnostics->PostError(exception);
    }
}

} // namespace

Environment* CInterface::FindEnvironment(SQLHANDLE handle, const char* functionName)
{
    Driver& driver = Driver::GetInstance();
    LogEntry(driver, functionName);
    return Report(driver, driver.GetEnvironment(ToValue(handle)), functionName,
                  "Invalid environment handle.");
}

Connection* CInterface::FindConnection(SQLHANDLE handle, const char* functionName)
{
    Driver& driver = Driver::GetInstance();
    LogEntry(driver, functionName);
    return Report(driver, driver.GetConnection(ToValue(handle)), functionName, "Invalid connection handle.");
}

Statement* CInterface::ReportMissingStatement(Driver& driver, const char* functionName)
{
    // The cast gives the null a type from which Report can deduce T.
    return Report(driver, static_cast<Statement*>(nullptr), functionName, "Invalid statement handle.");
}

Descriptor* CInterface::FindDescriptor(SQLHANDLE handle, const char* functionName)
{
    Driver& driver = Driver::GetInstance();
    LogEntry(driver, functionName);
    return Report(driver, driver.GetDescriptor(ToValue(handle)), functionName, "Invalid descriptor handle.");
}

namespace {

// The object's diagnostics, found under the function's name; null when the
// handle is gone.
template <typename T> HandleDiagnostics* FindDiagnostics(T* (*find)(SQLHANDLE, const char*), SQLHANDLE handle,
                                                         const char* functionName)
{
    // The lookup logs on its own account: a post traces functionName once more, and for a handle
    // that is gone the invalid handle is logged before the error itself.
    T* object = find(handle, functionName);
    return (nullptr == object) ? nullptr : &object->GetDiagnostics();
}

// The lookup runs inside the try, as an argument of Post, so a failure to reach the driver or the
// object is swallowed like one raised while posting.
template <typename T>
void PostException(T* (*find)(SQLHANDLE, const char*), SQLHANDLE handle, ErrorException& exception,
                   const char* functionName)
{
    try
    {
        Post(Driver::GetInstance(), FindDiagnostics(find, handle, functionName), exception, functionName);
    }
    catch (...)
    {}
}

// Needs a try of its own: building the exception may raise before PostException's try is entered.
template <typename T>
void PostNewError(T* (*find)(SQLHANDLE, const char*), SQLHANDLE handle, DiagState diagState,
                  const orvel_wstring& messageKey, const char* functionName)
{
    try
    {
        ErrorException exception(diagState, COMPONENT_ID_ODBC, messageKey);
        PostException(find, handle, exception, functionName);
    }
    catch (...)
    {}
}

} // namespace

void CInterface::PostEnvironmentError(SQLHANDLE handle, DiagState diagState, const orvel_wstring& messageKey,
                                      const char* functionName)
{
    PostNewError(&FindEnvironment, handle, diagState, messageKey, functionName);
}

void CInterface::PostConnectionError(SQLHANDLE handle, DiagState diagState, const orvel_wstring& messageKey,
                                     const char* functionName)
{
    PostNewError(&FindConnection, handle, diagState, messageKey, functionName);
}

void CInterface::PostStatementError(SQLHANDLE handle, DiagState diagState, const orvel_wstring& messageKey,
                                    const char* functionName)
{
    // Taking the address needs an ordinary function besides the copies inlined into callers;
    // posting goes through that one.
    PostNewError(&FindStatement, handle, diagState, messageKey, functionName);
}

void CInterface::PostDescriptorError(SQLHANDLE handle, DiagState diagState, const orvel_wstring& messageKey,
                                     const char* functionName)
{
    PostNewError(&FindDescriptor, handle, diagState, messageKey, functionName);
}

void CInterface::PostEnvironmentException(SQLHANDLE handle, ErrorException& exception, const char* functionName)
{
    PostException(&FindEnvironment, handle, exception, functionName);
}

void CInterface::PostConnectionException(SQLHANDLE handle, ErrorException& exception,
                                         const char* functionName)
{
    PostException(&FindConnection, handle, exception, functionName);
}

void CInterface::PostStatementException(SQLHANDLE handle, ErrorException& exception, const char* functionName)
{
    PostException(&FindStatement, handle, exception, functionName);
}

void CInterface::PostDescriptorException(SQLHANDLE handle, ErrorException& exception, const char* functionName)
{
    PostException(&FindDescriptor, handle, exception, functionName);
}

} // namespace ODBC
} // namespace Orvel
