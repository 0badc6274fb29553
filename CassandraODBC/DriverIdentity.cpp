/*
 * Keeps the driver's names, version and module handle in one process-wide state, configures the
 * settings reader from them, and builds loggers and the driver object on top. The module handle
 * has to be recorded before Initialize, which passes it to the settings reader; EnsureInitialized
 * keeps that order when nothing ran at load time. DSIDriverFactory is where a start-up enters: it
 * makes sure of the identity, publishes the event-trace provider and then creates the driver.
 */
#include "CassandraODBC/DriverIdentity.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <mutex>

#include "CassandraODBC/CODriver.h"
#include "DSI/DSIEventTraceLogger.h"
#include "DSI/DSIFileLogger.h"
#include "Support/CriticalSectionLock.h"
#include "Support/OrvelSettingReader.h"

namespace Orvel {
namespace CassandraODBC {

using Support::CriticalSectionLock;
using Support::orvel_wstring;

namespace {

// Characters a log-file name must not hold, removed in this order.
const char REMOVED_LOG_FILE_CHARACTERS[] = " #%&{}\\<>*?/$!'\":@+`|=";

const char16_t* const VENDOR_NAME = u"Orvel";
const char16_t* const SETTINGS_BRANCH = u"Driver";

// Locks nest in a fixed order: GetLogFileDriverName takes the log-name lock and then the identity
// lock, Initialize the identity lock and then the module lock, GetModuleDirectory the directory
// lock and then the module lock. Code that holds the module lock must therefore take none of the
// others, or two threads could deadlock.
struct IdentityState
{
    Support::CriticalSection m_identityLock;
    Support::CriticalSection m_moduleLock;
    Support::CriticalSection m_logNameLock;
    Support::CriticalSection m_directoryLock;
    orvel_wstring m_driverName;
    orvel_wstring m_version;
    Support::ModuleHandle m_module = nullptr;
    // Separate from the handle, so that a recorded null still counts as recorded.
    bool m_isModuleRecorded = false;
    bool m_isInitialized = false;
    // Built on demand by GetLogFileDriverName; empty means not built yet.
    orvel_wstring m_logFileDriverName;
};

IdentityState& GetState()
{
    static IdentityState* s_state = new IdentityState();
    return *s_state;
}

} // namespace

void DriverIdentity::SetModuleHandle(Support::ModuleHandle module)
{
    IdentityState& state = GetState();
    CriticalSectionLock lock(state.m_moduleLock);
    state.m_module = module;
    state.m_isModuleRecorded = true;
}

void DriverIdentity::Initialize(const orvel_wstring& driverName, const orvel_wstring& version)
{
    IdentityState& state = GetState();
    CriticalSectionLock lock(state.m_identityLock);
    state.m_driverName = driverName;
    state.m_version = version;
    // Set before the reader is configured, but the lock is held to the end of the method, so
    // EnsureInitialized in another thread sees it only once everything is done.
    state.m_isInitialized = true;
    const orvel_wstring vendor(VENDOR_NAME);
    // The key is put together from the parameter, because GetRegistryKey would take the identity
    // lock already held here.
    Support::OrvelSettingReader::Initialize(vendor + orvel_wstring(u"\\") + driverName,
                                            orvel_wstring(SETTINGS_BRANCH));
    Support::OrvelSettingReader::SetKeyPath(vendor + orvel_wstring(u"\\") + driverName);
    Support::OrvelSettingReader::SetConfigFileName(DeriveConfigFileName(vendor, driverName));
    Support::OrvelSettingReader::SetModuleHandle(GetModuleHandle());
}

void DriverIdentity::EnsureInitialized()
{
    // Each check has its own block so that its lock is released before Initialize, which takes
    // both locks itself.
    IdentityState& state = GetState();
    {
        CriticalSectionLock lock(state.m_identityLock);
        if (state.m_isInitialized)
        {
            return;
        }
    }
    {
        CriticalSectionLock lock(state.m_moduleLock);
        if (!state.m_isModuleRecorded)
        {
            // An address inside the library is enough to identify it, as dladdr finds the file
            // that contains any given code address.
            state.m_module = reinterpret_cast<Support::ModuleHandle>(&DriverIdentity::EnsureInitialized);
            state.m_isModuleRecorded = true;
        }
    }
    Initialize(orvel_wstring::FromAscii(BUILT_IN_DRIVER_NAME), orvel_wstring(BUILT_IN_VERSION));
}

orvel_wstring DriverIdentity::GetVendorName()
{
    return orvel_wstring(VENDOR_NAME);
}

orvel_wstring DriverIdentity::GetDriverName()
{
    IdentityState& state = GetState();
    CriticalSectionLock lock(state.m_identityLock);
    return state.m_driverName;
}

orvel_wstring DriverIdentity::GetVersion()
{
    IdentityState& state = GetState();
    CriticalSectionLock lock(state.m_identityLock);
    return state.m_version;
}

orvel_wstring DriverIdentity::GetRegistryKey()
{
    return GetVendorName() + orvel_wstring(u"\\") + GetDriverName();
}

orvel_wstring DriverIdentity::GetLogFileDriverName()
{
    IdentityState& state = GetState();
    CriticalSectionLock lock(state.m_logNameLock);
    // The first non-empty result is kept, so a later Initialize with another name does not change
    // it. The built-in name gives "OrvelCassandraODBCDriver".
    if (state.m_logFileDriverName.GetLength() > 0)
    {
        return state.m_logFileDriverName;
    }
    state.m_logFileDriverName =
        orvel_wstring::FromUtf8(RemoveLogFileCharacters(GetDriverName().ToUtf8String()));
    return state.m_logFileDriverName;
}

Support::ModuleHandle DriverIdentity::GetModuleHandle()
{
    IdentityState& state = GetState();
    CriticalSectionLock lock(state.m_moduleLock);
    return state.m_module;
}

orvel_wstring DriverIdentity::GetModuleDirectory()
{
    IdentityState& state = GetState();
    CriticalSectionLock lock(state.m_directoryLock);
    const orvel_wstring& directory = Support::PathUtilities::GetModuleDirectory(GetModuleHandle());
    return directory.IsEmpty() ? orvel_wstring() : directory;
}

std::string DriverIdentity::GetModuleFileName()
{
    Dl_info info;
    // dladdr reports failure as 0. The path it gives may be relative or a symbolic link, so
    // realpath resolves it, and the unresolved path is the fallback when that fails.
    if ((0 == dladdr(GetModuleHandle(), &info)) || (nullptr == info.dli_fname))
    {
        return std::string();
    }
    char resolved[PATH_MAX];
    return (nullptr != realpath(info.dli_fname, resolved)) ? std::string(resolved)
                                                           : std::string(info.dli_fname);
}

orvel_wstring DriverIdentity::DeriveConfigFileName(const orvel_wstring& vendorName,
                                                   const orvel_wstring& driverName)
{
    orvel_wstring vendorLower(vendorName);
    vendorLower.ToLower();
    // For the built-in names the tail starts as ".orvel cassandra odbc driver.ini" and becomes ".
    // cassandra odbc .ini" once vendor and "driver" are taken out. The vendor is put in front only
    // afterwards, or it would be removed too; dropping the blanks and lowering the case then gives
    // "orvel.cassandraodbc.ini".
    orvel_wstring tail = orvel_wstring(u".") + driverName + orvel_wstring(u".ini");
    tail.ToLower();
    if (!vendorLower.IsEmpty())
    {
        tail.ReplaceAll(vendorLower, orvel_wstring(u""));
    }
    tail.ReplaceAll(orvel_wstring(u"driver"), orvel_wstring(u""));
    orvel_wstring fileName = vendorName + tail;
    fileName.ReplaceAll(orvel_wstring(u" "), orvel_wstring(u""));
    fileName.ToLower();
    return fileName;
}

std::string DriverIdentity::RemoveLogFileCharacters(const std::string& name)
{
    std::string result;
    result.reserve(name.size());
    // Works on single bytes of UTF-8. The removed characters are all ASCII, and the bytes of a
    // multi-byte character never are, so such characters stay whole.
    for (char c : name)
    {
        bool isRemoved = false;
        for (const char* removed = REMOVED_LOG_FILE_CHARACTERS; '\0' != *removed; ++removed)
        {
            isRemoved = isRemoved || (*removed == c);
        }
        if (!isRemoved)
        {
            result.push_back(c);
        }
    }
    return result;
}

bool IsEventTraceLogging()
{
    // Evaluated anew at each call, so the answer can change once a provider id is set.
    return ("ETW" == Support::OrvelSettingReader::GetLogType()) && DSI::DSIEventTraceLogger::HasProviderId();
}

Support::AutoPtr<Support::ILogger> CreateLogger(const orvel_wstring& fileName)
{
    if (IsEventTraceLogging())
    {
        // With nothrow, a failed allocation yields a null logger instead of an exception, so
        // callers have to test the result.
        return Support::AutoPtr<Support::ILogger>(new (std::nothrow) DSI::DSIEventTraceLogger());
    }
    return Support::AutoPtr<Support::ILogger>(new (std::nothrow) DSI::DSIFileLogger(fileName));
}

void SetLogActivityId(const orvel_wstring& value, Support::ILogger* logger)
{
    if (!IsEventTraceLogging())
    {
        return;
    }
    // The logger may be null or a file logger made under another setting; the cast gives null for
    // both and nothing is set.
    if (DSI::DSIEventTraceLogger* eventLogger = dynamic_cast<DSI::DSIEventTraceLogger*>(logger))
    {
        eventLogger->SetActivityId(value);
    }
}

Support::AutoPtr<DSI::IDriver> DSIDriverFactory(Support::ModuleHandle& module)
{
    // Must come first: the module handle and the registry key read below are what it stores.
    DriverIdentity::EnsureInitialized();
    module = DriverIdentity::GetModuleHandle();
    // Until an id is published, IsEventTraceLogging is false and CreateLogger falls back to a file
    // log, so this precedes the driver's creation.
    DSI::DSIEventTraceLogger::SetProviderId(EVENT_TRACE_PROVIDER_ID);
    Support::OrvelSettingReader::SetKeyPath(DriverIdentity::GetRegistryKey());
    return Support::AutoPtr<DSI::IDriver>(new (std::nothrow) CODriver());
}

} // namespace CassandraODBC
} // namespace Orvel
