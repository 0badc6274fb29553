#pragma once

#include <cstdint>
#include <string>

#include "Support/AutoPtr.h"
#include "Support/ILogger.h"
#include "Support/PathUtilities.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
class IDriver;
}

namespace CassandraODBC {

// Who the driver is: vendor and driver names, version, the library's module
// handle and directory, the settings reader's key path and configuration
// file, and the log-file form of the driver name. Filled once when the
// library is loaded (or, in a program that links the layers statically, at
// the first start-up); any thread may read it.
//
// The state and its four locks are made on first use and never destroyed,
// so no static initialisation or destruction order can reach them.
class DriverIdentity
{
public:
    static constexpr const char* BUILT_IN_DRIVER_NAME = "Orvel Cassandra ODBC Driver";
    static constexpr const char16_t* BUILT_IN_VERSION = u"2.4.1.1001";

    static void SetModuleHandle(Support::ModuleHandle module);
    // Stores the names and configures the settings reader: key path, the
    // derived configuration file name and the module.
    static void Initialize(const Support::orvel_wstring& driverName, const Support::orvel_wstring& version);
    // Initialize with the built-in identity, once, unless it already ran;
    // without a recorded module the address of this code stands for it.
    static void EnsureInitialized();

    static Support::orvel_wstring GetVendorName();
    static Support::orvel_wstring GetDriverName();
    static Support::orvel_wstring GetVersion();
    // Vendor, a backslash and the driver name.
    static Support::orvel_wstring GetRegistryKey();
    // The driver name without the characters that file names must not hold.
    static Support::orvel_wstring GetLogFileDriverName();
    static Support::ModuleHandle GetModuleHandle();
    // The library's directory with its trailing separator; NULL when the
    // library's path cannot be found (the next call looks again).
    static Support::orvel_wstring GetModuleDirectory();
    // The full path of the library file; empty when it cannot be found.
    static std::string GetModuleFileName();

    // The configuration file name for a vendor and driver: "orvel.cassandraodbc.ini"
    // for the built-in names.
    static Support::orvel_wstring DeriveConfigFileName(const Support::orvel_wstring& vendorName,
                                                       const Support::orvel_wstring& driverName);
    // The text without any of the characters a log-file name must not hold.
    static std::string RemoveLogFileCharacters(const std::string& name);
};

// The provider id of the driver's event traces.
constexpr const char* EVENT_TRACE_PROVIDER_ID = "{D0998E8C-9EE3-4586-988D-3712F3416AF5}";

// True when LogType is exactly "ETW" and the provider id is published.
bool IsEventTraceLogging();

// Every log of the driver: an event-trace logger when event tracing is on,
// else a file log of that name in the log path.
Support::AutoPtr<Support::ILogger> CreateLogger(const Support::orvel_wstring& fileName);

// With event tracing on, every event of the logger begins with the value and
// ":"; otherwise nothing happens.
void SetLogActivityId(const Support::orvel_wstring& value, Support::ILogger* logger);

// The data store's factory: gives the module handle, publishes the provider
// id, points the settings reader at the driver's key and makes the driver.
Support::AutoPtr<DSI::IDriver> DSIDriverFactory(Support::ModuleHandle& module);

} // namespace CassandraODBC
} // namespace Orvel
