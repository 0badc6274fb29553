#pragma once

#include <cstdint>

#include <sql.h>

#include "ODBC/Driver.h"
#include "Support/DiagState.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class ErrorException;
} // namespace Support

namespace ODBC {

class Connection;
class Descriptor;
class Environment;
class Statement;

// What the exported functions use to turn a handle value into its object
// (null: the function returns SQL_INVALID_HANDLE and posts nothing) and to
// post an error to a known handle. Each takes the exported function's name
// for the log. Posting never fails its caller: its own errors are swallowed.
class CInterface
{
public:
    static Environment* FindEnvironment(SQLHANDLE handle, const char* functionName);
    static Connection* FindConnection(SQLHANDLE handle, const char* functionName);
    // Inline: every statement call passes here (a statement found, tracing
    // off, is a few loads); a value that names no statement is logged out of
    // line.
    __attribute__((always_inline)) static Statement* FindStatement(SQLHANDLE handle, const char* functionName)
    {
        Driver& driver = Driver::GetInstance();
        DSI::DSITrace::LogEntry(driver.GetDriverLog(), "", CLASS_NAME, functionName);
        Statement* statement = driver.GetStatement(reinterpret_cast<uintptr_t>(handle));
        return (nullptr != statement) ? statement : ReportMissingStatement(driver, functionName);
    }
    // FindStatement that runs held(statement) before the statement's value
    // can leave the handle table.
    template <typename Held>
    __attribute__((always_inline)) static Statement* FindStatementHeld(SQLHANDLE handle, const char* functionName,
                                                                       Held&& held)
    {
        Driver& driver = Driver::GetInstance();
        DSI::DSITrace::LogEntry(driver.GetDriverLog(), "", CLASS_NAME, functionName);
        Statement* statement = driver.GetStatementHeld(reinterpret_cast<uintptr_t>(handle), held);
        return (nullptr != statement) ? statement : ReportMissingStatement(driver, functionName);
    }
    // The usual statement call's lookup, inline with no call: the statement,
    // when the driver runs, its log's trace level is off for certain and the
    // value names a statement of the table's inline values; null otherwise
    // (FindStatement then makes the whole lookup, with its trace and its log
    // of an invalid value).
    __attribute__((always_inline)) static Statement* FindStatementUntraced(SQLHANDLE handle)
    {
        Driver* driver = Driver::GetStarted();
        if (nullptr == driver)
        {
            return nullptr;
        }
        Support::ILogger* log = driver->GetDriverLog();
        if ((nullptr != log) && log->MayBeLevelOn(DSI::DSITrace::TRACE_LEVEL))
        {
            return nullptr;
        }
        return driver->GetStatementUntraced(reinterpret_cast<uintptr_t>(handle));
    }
    static Descriptor* FindDescriptor(SQLHANDLE handle, const char* functionName);

    // Clears the handle's diagnostics and posts a new ODBC-layer error.
    static void PostEnvironmentError(SQLHANDLE handle, Support::DiagState diagState,
                                     const Support::orvel_wstring& messageKey, const char* functionName);
    static void PostConnectionError(SQLHANDLE handle, Support::DiagState diagState,
                                    const Support::orvel_wstring& messageKey, const char* functionName);
    static void PostStatementError(SQLHANDLE handle, Support::DiagState diagState,
                                   const Support::orvel_wstring& messageKey, const char* functionName);
    static void PostDescriptorError(SQLHANDLE handle, Support::DiagState diagState,
                                    const Support::orvel_wstring& messageKey, const char* functionName);
    // Clears the handle's diagnostics and posts an exception the caller caught.
    static void PostEnvironmentException(SQLHANDLE handle, Support::ErrorException& exception,
                                         const char* functionName);
    static void PostConnectionException(SQLHANDLE handle, Support::ErrorException& exception,
                                        const char* functionName);
    static void PostStatementException(SQLHANDLE handle, Support::ErrorException& exception,
                                       const char* functionName);
    static void PostDescriptorException(SQLHANDLE handle, Support::ErrorException& exception,
                                        const char* functionName);

    static constexpr const char* CLASS_NAME = "CInterface";

private:
    // Logs the invalid statement handle; answers null.
    static Statement* ReportMissingStatement(Driver& driver, const char* functionName);
};

} // namespace ODBC
} // namespace Orvel
