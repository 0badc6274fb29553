#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <sql.h>

#include "ODBC/HandleDiagnostics.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace Support {
class ILogger;
} // namespace Support

namespace DSI {
class IEnvironment;
} // namespace DSI

namespace ODBC {

class Connection;
class Driver;
class EnvironmentAttributes;
class EnvironmentState;

// The ODBC environment handle object, over one data-store environment. It
// owns its connections, its attributes, its diagnostics and its state:
// E1 while it has no connection, E2 while it has at least one.
//
// Every ODBC operation clears the diagnostics, holds the environment lock
// and delegates to the current state; failures become SQL_ERROR with a
// record, and nothing raised escapes.
class Environment
{
public:
    // Registered in the given Driver's tables, which it also uses for its
    // connections.
    Environment(Driver& driver, Support::AutoPtr<DSI::IEnvironment> dataStoreEnvironment);
    // Unregisters the handles of its remaining connections before they go.
    ~Environment();

    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLRETURN SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle, SQLHANDLE* outputHandle);
    SQLRETURN SQLEndTran(SQLSMALLINT completionType);
    SQLRETURN SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle);
    SQLRETURN SQLGetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                            SQLINTEGER* stringLength);
    SQLRETURN SQLSetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);

    // Takes the connection over, appended after the others.
    void AddConnection(std::unique_ptr<Connection> connection);
    // Gives the connection up (null when it is not this environment's).
    std::unique_ptr<Connection> RemoveConnection(Connection* connection);
    bool HasConnections();

    // Ends the open transaction of each connection in allocation order; the
    // first result that is not SQL_SUCCESS is returned.
    SQLRETURN CommitAll();
    SQLRETURN RollbackAll();
    // Counts a connection's transaction as it begins: refused when another
    // is open and the connection cannot run several (SQL_MULTIPLE_ACTIVE_TXN
    // not "Y"), or when it has no transactions (HYC00).
    void BeginConnectionTransaction(Connection& connection);
    // Counts a connection's transaction as it ends.
    void EndConnectionTransaction();

    Driver& GetDriver() { return m_driver; }
    DSI::IEnvironment* GetDataStoreEnvironment() { return m_dataStoreEnvironment.Get(); }
    HandleDiagnostics& GetDiagnostics() { return m_diagnostics; }
    EnvironmentAttributes& GetAttributes() { return *m_attributes; }
    Support::ILogger* GetLog() { return m_log; }
    uintptr_t GetHandle() const { return m_handle; }
    void SetHandle(uintptr_t handle) { m_handle = handle; }

private:
    // The shared frame of the five operations.
    SQLRETURN Run(const char* functionName, const SQLINTEGER* attribute,
                  const std::function<SQLRETURN()>& body);
    SQLRETURN EndAll(SQLSMALLINT completionType);

    Driver& m_driver;
    Support::AutoPtr<DSI::IEnvironment> m_dataStoreEnvironment;
    int32_t m_openTransactions;
    Support::CriticalSection m_transactionLock;
    std::unique_ptr<EnvironmentState> m_state;
    Support::ILogger* m_log;
    HandleDiagnostics m_diagnostics;
    std::unique_ptr<EnvironmentAttributes> m_attributes;
    Support::CriticalSection m_lock;
    std::vector<std::unique_ptr<Connection>> m_connections;
    uintptr_t m_handle;
};

} // namespace ODBC
} // namespace Orvel
