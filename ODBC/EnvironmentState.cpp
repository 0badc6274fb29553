/*
 * Carries out the environment's operations according to whether it has connections. The operations
 * that can cause a transition return a result whose m_nextState, when set, asks the environment to
 * switch: the first allocation leads to EnvironmentState2Connection, and freeing the last
 * connection leads back. The states keep nothing but the environment reference; the environment
 * owns the connections, and the driver's table maps handles to them, so allocation and freeing
 * must keep both in step.
 */
#include "ODBC/EnvironmentState.h"

#include <sqlext.h>

#include "DSI/DSILogUtilities.h"
#include "DSI/DSITrace.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/Environment.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/ILogger.h"
#include "Support/Security/ICredentialFactory.h"
#include "Support/Security/ICredentials.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

void LogEntry(Environment& environment, const char* className, const char* functionName)
{
    DSI::DSITrace::LogEntry(environment.GetLog(), "Orvel::ODBC", className, functionName);
}

// Driver property 20, bit 0: connect with the local user's credentials.
bool UsesLocalCredentials(DSI::IDriver& driver)
{
    AttributeData* property = nullptr;
    try
    {
        property = driver.GetProperty(20);
    }
    catch (const ErrorException&)
    {
        return false; // the data store does not keep it
    }
    // A property that is missing counts the same as one that cannot be read: no local credentials.
    if (nullptr == property)
    {
        return false;
    }
    // Either integer type is accepted, and the cast keeps the bits of a signed value. Only bit 0
    // counts: 3 gives true, 2 gives false.
    const uint32_t flags = (AttributeData::TYPE_UINT32 == property->GetAttributeType())
                               ? property->GetUInt32Value()
                               : static_cast<uint32_t>(property->GetInt32Value());
    return 0 != (flags & 1);
}

[[noreturn]] void RaiseNotAConnection()
{
    throw ODBCInternalException(orvel_wstring(u"AllocNonConnInEnv"));
}

} // namespace

void EnvironmentState::SQLGetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                     SQLINTEGER* stringLength)
{
    m_environment.GetAttributes().GetAttribute(attribute, value, bufferLength, stringLength);
}

// Shared by both states. The handle is written to outputHandle only as the last step, so a failure
// at any point leaves the caller's variable as it was.
void EnvironmentState::AllocateConnection(const char* stateName, SQLSMALLINT handleType,
                                          SQLHANDLE* outputHandle)
{
    LogEntry(m_environment, stateName, "SQLAllocHandle");
    // Checked first, so that a wrong handle type creates nothing in the data store.
    if (SQL_HANDLE_DBC != handleType)
    {
        RaiseNotAConnection();
    }
    DSI::IEnvironment* dataStoreEnvironment = m_environment.GetDataStoreEnvironment();
    DSI::IDriver* dataStoreDriver = dataStoreEnvironment->GetParentDriver();
    // Stays null when the driver does not ask for local credentials or offers no factory; the
    // connection is then built with null credentials.
    AutoPtr<ICredentials> credentials;
    if (UsesLocalCredentials(*dataStoreDriver))
    {
        AutoPtr<ICredentialFactory> factory = dataStoreDriver->CreateCredentialFactory();
        if (!factory.IsNull())
        {
            credentials = factory->GetLocalCredentials();
        }
    }
    // The data store takes no credentials when it makes a connection: the
    // connection keeps them for its own connect.
    AutoPtr<DSI::IConnection> dataStoreConnection = dataStoreEnvironment->CreateConnection();
    if (dataStoreConnection.IsNull())
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidConn"));
    }
    std::unique_ptr<Connection> connection(
        new Connection(m_environment, std::move(dataStoreConnection), std::move(credentials)));
    // Warnings from the data-store connection land in this connection's own diagnostics. The
    // listener is in place before the connection gets a handle.
    connection->GetDataStoreConnection()->RegisterWarningListener(&connection->GetDiagnostics());

    Driver& driver = m_environment.GetDriver();
    // The table gets a plain pointer while the unique_ptr still owns the connection; ownership
    // moves to the environment only in AddConnection.
    const uintptr_t handle = driver.RegisterConnection(connection.get());
    try
    {
        connection->SetHandle(handle);
        m_environment.AddConnection(std::move(connection));
    }
    catch (...)
    {
        // Without this the table would keep a pointer to a connection that is destroyed as the
        // exception unwinds. It works from the handle because connection may already have been
        // moved from.
        driver.UnregisterConnection(handle);
        throw;
    }
    *outputHandle = reinterpret_cast<SQLHANDLE>(handle);
}

EnvironmentStateResult EnvironmentState1Allocated::SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE,
                                                                  SQLHANDLE* outputHandle)
{
    AllocateConnection("EnvironmentState1Allocated", handleType, outputHandle);
    EnvironmentStateResult result;
    // Made only after the allocation has returned: if that raises, no transition is asked for and
    // the environment stays in this state.
    result.m_nextState.reset(new EnvironmentState2Connection(m_environment));
    return result;
}

EnvironmentStateResult EnvironmentState1Allocated::SQLEndTran(SQLSMALLINT)
{
    EnvironmentStateResult result;
    // The completion type is not looked at, so even an invalid one gives a plain SQL_ERROR here,
    // not the HY012 of the other state.
    result.m_result = SQL_ERROR;
    return result;
}

EnvironmentStateResult EnvironmentState1Allocated::SQLFreeHandle(SQLSMALLINT, SQLHANDLE)
{
    // This state has no connections, so there is no handle that could be freed through it.
    throw ODBCInternalException(orvel_wstring(u"InvalidFreeHandleOperationInEnvAllocState"));
}

void EnvironmentState1Allocated::SQLSetEnvAttr(SQLINTEGER attribute, SQLPOINTER value,
                                               SQLINTEGER stringLength)
{
    // ODBC passes integer attributes in the pointer itself: a version given as (SQLPOINTER)3
    // arrives as the number 3. The pointer is therefore converted, not followed.
    m_environment.GetAttributes().SetAttribute(attribute, reinterpret_cast<uint64_t>(value), stringLength);
}

EnvironmentStateResult EnvironmentState2Connection::SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE,
                                                                   SQLHANDLE* outputHandle)
{
    AllocateConnection("EnvironmentState2Connection", handleType, outputHandle);
    // The default result, SQL_SUCCESS with no next state: one more connection changes nothing
    // about the state.
    return EnvironmentStateResult();
}

EnvironmentStateResult EnvironmentState2Connection::SQLEndTran(SQLSMALLINT completionType)
{
    LogEntry(m_environment, "EnvironmentState2Connection", "SQLEndTran");
    // Stands outside the try block so that HY012 reaches the caller as an exception; inside, it
    // would be logged and reduced to SQL_ERROR.
    if ((SQL_COMMIT != completionType) && (SQL_ROLLBACK != completionType))
    {
        throw ErrorException(DIAG_HY012, COMPONENT_ID_ODBC, orvel_wstring(u"InvalidTransType"));
    }
    EnvironmentStateResult result;
    try
    {
        // The result may be something other than SQL_SUCCESS without anything being raised, and it
        // is passed on as it is.
        result.m_result =
            (SQL_COMMIT == completionType) ? m_environment.CommitAll() : m_environment.RollbackAll();
    }
    catch (...)
    {
        // Each connection posts its own diagnostics: the environment only logs.
        DSI::DSILogUtilities::LogCurrentFailure(m_environment.GetLog(), "Orvel::ODBC",
                                                "EnvironmentState2Connection", "SQLEndTran");
        result.m_result = SQL_ERROR;
    }
    return result;
}

EnvironmentStateResult EnvironmentState2Connection::SQLFreeHandle(SQLSMALLINT, SQLHANDLE handle)
{
    LogEntry(m_environment, "EnvironmentState2Connection", "SQLFreeHandle");
    Driver& driver = m_environment.GetDriver();
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // The handle is a key into the driver's table, not a pointer to the connection, so it is
    // looked up and never dereferenced.
    Connection* connection = driver.GetConnection(value);
    // A connection of another environment is not this one's to free.
    std::unique_ptr<Connection> owned =
        (nullptr == connection) ? nullptr : m_environment.RemoveConnection(connection);
    if (!owned)
    {
        throw ODBCInternalException(orvel_wstring(u"InvalidConn"));
    }
    // The handle leaves the table while owned still keeps the connection alive, so a lookup cannot
    // find a connection that is already destroyed.
    driver.UnregisterConnection(value);
    owned.reset();

    EnvironmentStateResult result;
    // RemoveConnection has already taken the freed one out. With two connections, the first free
    // finds one left and keeps this state; the second finds none and goes back.
    if (!m_environment.HasConnections())
    {
        result.m_nextState.reset(new EnvironmentState1Allocated(m_environment));
    }
    return result;
}

void EnvironmentState2Connection::SQLSetEnvAttr(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    throw ErrorException(DIAG_HY010, COMPONENT_ID_ODBC, orvel_wstring(u"FuncSeqErr"));
}

} // namespace ODBC
} // namespace Orvel
