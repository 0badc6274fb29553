#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <sql.h>

#include "DSI/DSITrace.h"
#include "ODBC/HandleAllocator.h"
#include "ODBC/HandleTable.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {
class ILogger;
class Platform;
} // namespace Support

namespace DSI {
class IDriver;
} // namespace DSI

namespace ODBC {

class Connection;
class ConnectionState;
class Descriptor;
class Environment;
class HandleDiagnostics;
class Statement;

// The ODBC layer's process object: it starts the data-store layer on first
// use, owns the environments and maps the handle values the application
// holds to their objects through five tables drawing from one allocator.
//
// The process's Driver is made on first use and never destroyed: process
// exit must not wait for the thread pool's workers or shut the data store
// down under threads that may still run. Other Drivers (tests) release all
// they hold when destroyed.
class Driver
{
public:
    // The process's Driver, initialised under the driver lock when it is not
    // yet: a failed initialisation is tried again at the next call. Once
    // initialised, the answer is one acquire load, inline.
    static Driver& GetInstance()
    {
        Driver* const ready = s_ready.load(std::memory_order_acquire);
        return (nullptr != ready) ? *ready : GetInstanceSlow();
    }
    // The process's Driver once it is initialised, else null; never starts it.
    static Driver* GetStarted() { return s_ready.load(std::memory_order_acquire); }

    Driver();
    ~Driver();

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Initialises when not yet initialised; answers whether it is. Every
    // call passes here: the test of an initialised driver is inline.
    bool EnsureInitialized() { return IsInitialized() || InitializeOnce(); }
    bool IsInitialized() const { return m_isInitialized.load(std::memory_order_acquire); }
    // Start-up met a configuration problem that does not stop the driver.
    bool HasConfigurationWarning() const { return m_hasConfigurationWarning; }
    // Driver property 29: some connection and statement calls skip the
    // connection lock.
    static bool IsConnectionLockBypassed() { return s_connectionLockBypass.load(std::memory_order_relaxed); }
    Support::ILogger* GetDriverLog() const { return m_driverLog; }

    // SQL_SUCCESS, SQL_SUCCESS_WITH_INFO (a configuration warning posted on
    // the new environment) or SQL_ERROR with nothing made.
    SQLRETURN CreateEnvironment(SQLHANDLE* outputHandle);
    // SQL_SUCCESS, or SQL_INVALID_HANDLE for a value that is no environment.
    SQLRETURN FreeEnvironment(uintptr_t handle);
    Environment* GetEnvironment(uintptr_t handle);

    uintptr_t RegisterConnection(Connection* connection);
    void UnregisterConnection(uintptr_t handle);
    Connection* GetConnection(uintptr_t handle);

    // A statement or descriptor is built with a value drawn first, then inserted.
    uintptr_t GetNextHandle() { return m_allocator.GetNextHandle(); }
    // A drawn value whose object could not be built.
    void ReleaseHandle(uintptr_t handle) { m_allocator.ReleaseHandle(handle); }
    void RegisterStatement(uintptr_t handle, Statement* statement);
    void UnregisterStatement(uintptr_t handle);
    // Inline: every statement call passes here.
    Statement* GetStatement(uintptr_t handle)
    {
        DSI::DSITrace::LogEntry(m_driverLog, "Orvel::ODBC", "Driver", "GetStatement");
        return m_statements.Find(handle);
    }
    // GetStatement that runs held(statement) before the value can leave the
    // table (a disconnect removes its statements' values, then awaits what
    // the calls that found one counted).
    template <typename Held> Statement* GetStatementHeld(uintptr_t handle, Held&& held)
    {
        DSI::DSITrace::LogEntry(m_driverLog, "Orvel::ODBC", "Driver", "GetStatement");
        return m_statements.FindAndHold(handle, held);
    }
    // GetStatement without the entry trace and with no call, for a caller
    // that has seen tracing off; null for the values the table maps out of
    // line (GetStatement answers for them).
    Statement* GetStatementUntraced(uintptr_t handle) { return m_statements.FindDirect(handle); }
    void RegisterImplDescriptor(uintptr_t handle, Descriptor* descriptor);
    void UnregisterImplDescriptor(uintptr_t handle);
    void RegisterAppDescriptor(uintptr_t handle, Descriptor* descriptor);
    void UnregisterAppDescriptor(uintptr_t handle);
    // Implementation descriptors first, then application descriptors.
    Descriptor* GetDescriptor(uintptr_t handle);
    Descriptor* GetAppDescriptor(uintptr_t handle);

    // The shared object of connection state C2 to C6 (2..6), made when the
    // Driver initialises.
    ConnectionState& GetConnectionState(int32_t state);

    // The diagnostics of an environment (1), connection (2), statement (3) or
    // descriptor (4) handle; null for any other type or an unknown handle.
    HandleDiagnostics* GetDiagnostics(SQLSMALLINT handleType, uintptr_t handle);

private:
    // Under the driver lock, unless another thread got there first.
    bool InitializeOnce();
    void Initialize();
    void LogVersions(DSI::IDriver& driver);
    void ReadDriverProperties(DSI::IDriver& driver);
    void LogEncodings();
    void LogEntry(const char* functionName);

    Support::Platform* m_platform;
    Support::CriticalSection m_lock;
    HandleAllocator m_allocator;
    // The log and the statements' table side by side: every statement call
    // reads the one and the first blocks of the other.
    Support::ILogger* m_driverLog;
    HandleTable<Statement> m_statements;
    HandleTable<Connection> m_connections;
    HandleTable<Environment> m_environments;
    HandleTable<Descriptor> m_implDescriptors;
    HandleTable<Descriptor> m_appDescriptors;
    std::vector<std::unique_ptr<Environment>> m_environmentList;
    std::array<std::unique_ptr<ConnectionState>, 5> m_connectionStates;
    // Published after everything it guards.
    std::atomic<bool> m_isInitialized;
    bool m_hasConfigurationWarning;

    static std::atomic<bool> s_connectionLockBypass;
    // The process's Driver once it is initialised (it never goes back); null
    // before.
    static std::atomic<Driver*> s_ready;

    static Driver& GetInstanceSlow();
};

} // namespace ODBC
} // namespace Orvel
