/*
 * Carries out the ODBC calls made on an environment handle. Each SQL... method goes through Run,
 * which traces, clears the old diagnostics, takes m_lock and turns exceptions into return codes,
 * while the current state object does the work and may name the state that replaces it. The
 * environment also owns its connections: they are added, removed and walked for commit or rollback
 * under m_lock. The count of open transactions has a lock of its own.
 */
#include "ODBC/Environment.h"

#include <new>

#include <sqlext.h>

#include "DSI/DSILogUtilities.h"
#include "DSI/DSITrace.h"
#include "DSI/IEnvironment.h"
#include "ODBC/Connection.h"
#include "ODBC/Driver.h"
#include "ODBC/EnvironmentAttributes.h"
#include "ODBC/EnvironmentState.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

const char* const NAMESPACE = "Orvel::ODBC";
const char* const CLASS_NAME = "Environment";

// Serves the log line in Run alone. The number is printed beside the name, so an unknown attribute
// can still be identified there.
const char* GetAttributeName(SQLINTEGER attribute)
{
    switch (attribute)
    {
    case SQL_ATTR_ODBC_VERSION:
        return "SQL_ATTR_ODBC_VERSION";
    case SQL_ATTR_CONNECTION_POOLING:
        return "SQL_ATTR_CONNECTION_POOLING";
    case SQL_ATTR_CP_MATCH:
        return "SQL_ATTR_CP_MATCH";
    case EnvironmentAttributes::ATTR_APPLICATION_KEY:
        return "SQL_ATTR_APPLICATION_KEY";
    case EnvironmentAttributes::ATTR_PRIVATE_DRIVER_LOCATION:
        return "SQL_ATTR_PRIVATE_DRIVER_LOCATION";
    case SQL_ATTR_OUTPUT_NTS:
        return "SQL_ATTR_OUTPUT_NTS";
    case SQL_MAX_DRIVER_CONNECTIONS:
        return "SQL_MAX_DRIVER_CONNECTIONS";
    default:
        return "Unknown Attribute";
    }
}

IMessageSource* GetMessageSource(DSI::IEnvironment& environment)
{
    // The source lives as long as the data store's driver.
    return environment.GetMessageSource().Get();
}

} // namespace

// The log and the message source are read from the member, as the parameter is already moved out;
// m_dataStoreEnvironment must therefore be declared before m_log and m_diagnostics. The handle
// stays 0 until Driver::CreateEnvironment sets it.
Environment::Environment(Driver& driver, AutoPtr<DSI::IEnvironment> dataStoreEnvironment)
    : m_driver(driver), m_dataStoreEnvironment(std::move(dataStoreEnvironment)), m_openTransactions(0),
      m_log(m_dataStoreEnvironment->GetLog()),
      m_diagnostics(GetMessageSource(*m_dataStoreEnvironment), orvel_wstring(u""), orvel_wstring(u"")),
      m_handle(0)
{
    // Both objects are given this environment, so they are made in the body, once the members set
    // above exist.
    m_state.reset(new EnvironmentState1Allocated(*this));
    m_attributes.reset(new EnvironmentAttributes(*this, m_diagnostics));
}

Environment::~Environment()
{
    // A handle value leaves the tables before its object goes.
    for (const auto& connection : m_connections)
    {
        m_driver.UnregisterConnection(connection->GetHandle());
    }
    // Cleared by hand so that the connections go while the environment's other members still
    // exist, whatever order those are declared in.
    m_connections.clear();
}

// The common frame of the calls. A null attribute means the call has none to log. The body reports
// failure by throwing or by its result, and the lock is released by unwinding before a handler
// runs.
SQLRETURN Environment::Run(const char* functionName, const SQLINTEGER* attribute,
                           const std::function<SQLRETURN()>& body)
{
    try
    {
        DSI::DSITrace::LogEntry(m_log, NAMESPACE, CLASS_NAME, functionName);
        m_diagnostics.Clear();
        if ((nullptr != attribute) && (nullptr != m_log) && (m_log->GetLogLevel() >= 4))
        {
            m_log->LogInfo(NAMESPACE, CLASS_NAME, functionName, "Attribute: %s (%d)",
                           GetAttributeName(*attribute), static_cast<int>(*attribute));
        }
        CriticalSectionLock lock(m_lock);
        const SQLRETURN result = body();
        // Only a plain success is checked for warnings and may become SQL_SUCCESS_WITH_INFO; any
        // other result passes unchanged.
        if (SQL_SUCCESS != result)
        {
            return result;
        }
        return m_diagnostics.HasWarning() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    catch (const NoDataException&)
    {
        return SQL_NO_DATA;
    }
    catch (...)
    {
        // Called inside the handler, while the exception is still the current one.
        return m_diagnostics.PostCurrentFailure(m_log, CLASS_NAME, functionName);
    }
}

SQLRETURN Environment::SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle, SQLHANDLE* outputHandle)
{
    return Run("SQLAllocHandle", nullptr, [&] {
        EnvironmentStateResult result = m_state->SQLAllocHandle(handleType, inputHandle, outputHandle);
        // An empty next state means stay. The swap waits until the state's method has returned,
        // because the assignment destroys the object that method ran on.
        if (result.m_nextState)
        {
            m_state = std::move(result.m_nextState);
        }
        return result.m_result;
    });
}

SQLRETURN Environment::SQLEndTran(SQLSMALLINT completionType)
{
    return Run("SQLEndTran", nullptr, [&] {
        EnvironmentStateResult result = m_state->SQLEndTran(completionType);
        if (result.m_nextState)
        {
            m_state = std::move(result.m_nextState);
        }
        return result.m_result;
    });
}

SQLRETURN Environment::SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle)
{
    return Run("SQLFreeHandle", nullptr, [&] {
        EnvironmentStateResult result = m_state->SQLFreeHandle(handleType, handle);
        if (result.m_nextState)
        {
            m_state = std::move(result.m_nextState);
        }
        return SQLRETURN(SQL_SUCCESS);
    });
}

SQLRETURN Environment::SQLGetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                     SQLINTEGER* stringLength)
{
    return Run("SQLGetEnvAttr", &attribute, [&] {
        // The state's call has no result to pass on: it reports failure by throwing, and Run makes
        // the return code of that.
        m_state->SQLGetEnvAttr(attribute, value, bufferLength, stringLength);
        return SQLRETURN(SQL_SUCCESS);
    });
}

SQLRETURN Environment::SQLSetEnvAttr(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength)
{
    return Run("SQLSetEnvAttr", &attribute, [&] {
        m_state->SQLSetEnvAttr(attribute, value, stringLength);
        return SQLRETURN(SQL_SUCCESS);
    });
}

void Environment::AddConnection(std::unique_ptr<Connection> connection)
{
    CriticalSectionLock lock(m_lock);
    m_connections.push_back(std::move(connection));
}

// Hands ownership to the caller, so the connection is not destroyed under this lock. Null means it
// is not in this environment. The Driver's table is left alone, so the handle value has to be
// unregistered separately.
std::unique_ptr<Connection> Environment::RemoveConnection(Connection* connection)
{
    CriticalSectionLock lock(m_lock);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
    {
        if (it->get() == connection)
        {
            std::unique_ptr<Connection> removed = std::move(*it);
            m_connections.erase(it);
            return removed;
        }
    }
    return nullptr;
}

bool Environment::HasConnections()
{
    CriticalSectionLock lock(m_lock);
    return !m_connections.empty();
}

// Connections without an open transaction are passed over, so an environment with none open
// answers SQL_SUCCESS. The first other result ends the walk and is returned; transactions ended
// before it stay ended.
SQLRETURN Environment::EndAll(SQLSMALLINT completionType)
{
    CriticalSectionLock lock(m_lock);
    for (const auto& connection : m_connections)
    {
        if (!connection->HasOpenTransaction())
        {
            continue;
        }
        const SQLRETURN result = connection->SQLEndTran(SQL_HANDLE_ENV, completionType);
        if (SQL_SUCCESS != result)
        {
            return result;
        }
    }
    return SQL_SUCCESS;
}

SQLRETURN Environment::CommitAll()
{
    return EndAll(SQL_COMMIT);
}

SQLRETURN Environment::RollbackAll()
{
    return EndAll(SQL_ROLLBACK);
}

// Called once for each transaction a connection opens. Both tests come before the increment, so a
// refusal leaves the count as it was. The separate lock lets a connection begin while another
// thread holds m_lock through a whole environment call.
void Environment::BeginConnectionTransaction(Connection& connection)
{
    CriticalSectionLock lock(m_transactionLock);
    // The first transaction skips this test. With the count at 1, a connection answering "N" or
    // nothing is refused and the count stays 1.
    if (0 < m_openTransactions)
    {
        const AutoPtr<AttributeData> multiple = connection.GetInfo(SQL_MULTIPLE_ACTIVE_TXN);
        if (multiple.IsNull() || (orvel_wstring(u"Y") != *multiple->GetWStringValue()))
        {
            throw ODBCInternalException(orvel_wstring(u"MultipleTransNotSupported"));
        }
    }
    const AutoPtr<AttributeData> capable = connection.GetInfo(SQL_TXN_CAPABLE);
    // For SQL_TXN_CAPABLE, 0 is SQL_TC_NONE, no transaction support; a missing answer is treated
    // the same.
    if (capable.IsNull() || (0 == capable->GetUInt16Value()))
    {
        throw ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC, orvel_wstring(u"TransNotSupported"));
    }
    ++m_openTransactions;
}

void Environment::EndConnectionTransaction()
{
    CriticalSectionLock lock(m_transactionLock);
    // An end without a matching begin leaves the count at 0, so it cannot upset the test made for
    // the next transaction.
    if (0 < m_openTransactions)
    {
        --m_openTransactions;
    }
}

} // namespace ODBC
} // namespace Orvel
