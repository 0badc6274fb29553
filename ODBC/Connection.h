#pragma once

#include <cstdint>

#include <sql.h>

#include <memory>

#include "ODBC/HandleDiagnostics.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {
class AttributeData;
class ICredentials;
class ILogger;
} // namespace Support

namespace DSI {
class IConnection;
} // namespace DSI

namespace ODBC {

class ConnectionAttributes;
class Environment;

// The ODBC connection handle object, as far as its environment needs it:
// the data-store connection it owns, its diagnostics and attributes, its
// handle value, the SQLGetInfo values the data store keeps and the
// transaction questions of its environment. Its states and connect
// sequences build on it.
class Connection
{
public:
    // Takes the data-store connection and the local credentials (or none);
    // the diagnostics take the environment's ODBC version.
    Connection(Environment& environment, Support::AutoPtr<DSI::IConnection> dataStoreConnection,
               Support::AutoPtr<Support::ICredentials> credentials);
    virtual ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Environment& GetEnvironment() { return m_environment; }
    DSI::IConnection* GetDataStoreConnection() { return m_dataStoreConnection.Get(); }
    HandleDiagnostics& GetDiagnostics() { return m_diagnostics; }
    ConnectionAttributes& GetAttributes() { return *m_attributes; }
    Support::ILogger* GetLog() { return m_log; }
    uintptr_t GetHandle() const { return m_handle; }
    void SetHandle(uintptr_t handle) { m_handle = handle; }

    // The SQLGetInfo value the data store keeps for the type: its driver's,
    // its environment's or the connection's property, looked up in that
    // order; "InvalidGetInfoField" (HY000) when none keeps it. Not owned.
    Support::AttributeData* GetInfo(uint16_t infoType);

    // Whether a transaction of this connection is open; read under the
    // transaction lock by the environment's commit and rollback.
    virtual bool HasOpenTransaction();
    // Ends the open transaction for the environment (handle type 1),
    // posting its own diagnostics; nothing open is success.
    virtual SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLSMALLINT completionType);

private:
    Environment& m_environment;
    Support::AutoPtr<DSI::IConnection> m_dataStoreConnection;
    Support::AutoPtr<Support::ICredentials> m_credentials;
    Support::ILogger* m_log;
    HandleDiagnostics m_diagnostics;
    std::unique_ptr<ConnectionAttributes> m_attributes;
    uintptr_t m_handle;
};

} // namespace ODBC
} // namespace Orvel
