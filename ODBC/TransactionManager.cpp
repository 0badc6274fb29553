/*
 * Keeps one connection's transaction account under m_lock and carries its begins and ends to the
 * data store. BeginTransaction and End run the same listener operations that the data store calls
 * for its own begins and ends, so OnBeginTransaction and OnEnd are where the open flag changes.
 * OnEnd only records an end as pending; NotifyStatements hands it to the statements later, once
 * the lock is free. Until that has happened, OnBeginTransaction refuses to record a new
 * transaction.
 */
#include "ODBC/TransactionManager.h"

#include <sqlext.h>

#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/Environment.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/Statement.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

[[noreturn]] void RaiseInvalidTransState()
{
    throw ODBCInternalException(orvel_wstring(u"InvalidTransState"));
}

ErrorException MakeTransNotSupported()
{
    return ErrorException(DIAG_HYC00, COMPONENT_ID_ODBC, orvel_wstring(u"TransNotSupported"));
}

} // namespace

TransactionManager::TransactionManager(Connection& connection)
    : m_connection(connection), m_completionType(SQL_ROLLBACK), m_isAutoCommit(true),
      m_isTransactionOpen(false), m_isEndPending(false), m_endFlag(false)
{}

bool TransactionManager::IsTransactionCapable()
{
    // In ODBC the value 0 is SQL_TC_NONE, no transaction support; an attribute that is absent
    // counts the same.
    const AutoPtr<AttributeData> capable = m_connection.GetInfo(SQL_TXN_CAPABLE);
    return !capable.IsNull() && (0 != capable->GetUInt16Value());
}

bool TransactionManager::BeginTransaction(Statement* statement)
{
    CriticalSectionLock lock(m_lock);
    // Both cases return before the capability check, so a data store without transactions still
    // runs statements in auto-commit mode.
    if (m_isTransactionOpen || m_isAutoCommit)
    {
        return true;
    }
    HandleDiagnostics& diagnostics =
        (nullptr != statement) ? statement->GetDiagnostics() : m_connection.GetDiagnostics();
    if (!IsTransactionCapable())
    {
        diagnostics.PostError(MakeTransNotSupported());
        return false;
    }
    bool isBegun = false;
    try
    {
        OnBeginTransaction();
        // Set between the two begins: the handler must close the account only if
        // OnBeginTransaction opened it, since OnRollback raises when nothing is open.
        isBegun = true;
        m_connection.GetDataStoreConnection()->BeginTransaction();
        return true;
    }
    catch (ErrorException& exception)
    {
        if (nullptr != statement)
        {
            diagnostics.Clear();
        }
        diagnostics.PostError(exception);
        ILogger* log = m_connection.GetLog();
        if (nullptr != log)
        {
            log->LogError("Orvel::ODBC", "Connection", "BeginTransaction", exception);
        }
        if (isBegun)
        {
            // The transaction never ran: close the account again without
            // leaving an end for the statements to act on.
            OnRollback(false);
            // OnRollback has just set this flag; left set, it would make the next
            // OnBeginTransaction raise.
            m_isEndPending = false;
        }
        return false;
    }
}

void TransactionManager::Commit()
{
    End(true);
}

void TransactionManager::Rollback()
{
    End(false);
}

void TransactionManager::End(bool isCommit)
{
    {
        CriticalSectionLock lock(m_lock);
        // Returns past NotifyStatements too, so an end the data store reported by itself stays
        // pending here.
        if (!m_isTransactionOpen)
        {
            return;
        }
        if (!IsTransactionCapable())
        {
            throw MakeTransNotSupported();
        }
        if (isCommit)
        {
            // The data store goes first: if it throws, OnCommit is not reached and the account
            // still shows an open transaction.
            m_connection.GetDataStoreConnection()->Commit();
            OnCommit(false);
        }
        else
        {
            m_connection.GetDataStoreConnection()->Rollback();
            OnRollback(false);
        }
    }
    NotifyStatements();
}

void TransactionManager::NotifyStatements()
{
    uint16_t completionType = SQL_ROLLBACK;
    bool flag = false;
    {
        CriticalSectionLock lock(m_lock);
        if (!m_isEndPending)
        {
            return;
        }
        completionType = m_completionType;
        flag = m_endFlag;
        // Cleared under the same lock that read the values, so two threads cannot both deliver one
        // end.
        m_isEndPending = false;
    }
    // Outside the manager's lock: a statement that closes its cursor takes
    // the connection's status lock, which the state choice takes before
    // reading these flags.
    m_connection.EndTransactionOfStatements(completionType, flag);
}

void TransactionManager::OnBeginTransaction()
{
    // BeginTransaction already holds m_lock when it calls this, so the lock must let the same
    // thread enter again.
    CriticalSectionLock lock(m_lock);
    if (m_isTransactionOpen || m_isEndPending)
    {
        RaiseInvalidTransState();
    }
    m_connection.GetEnvironment().BeginConnectionTransaction(m_connection);
    m_isTransactionOpen = true;
}

void TransactionManager::OnCommit(bool flag)
{
    OnEnd(SQL_COMMIT, flag);
}

void TransactionManager::OnRollback(bool flag)
{
    OnEnd(SQL_ROLLBACK, flag);
}

void TransactionManager::OnEnd(uint16_t completionType, bool flag)
{
    CriticalSectionLock lock(m_lock);
    if (!m_isTransactionOpen)
    {
        RaiseInvalidTransState();
    }
    // Told before the flags change: if the environment throws, the account stays as it was.
    m_connection.GetEnvironment().EndConnectionTransaction();
    m_isTransactionOpen = false;
    m_isEndPending = true;
    // There is room for one end only, which is why a new transaction has to wait until this one is
    // handed out.
    m_completionType = completionType;
    m_endFlag = flag;
}

bool TransactionManager::IsAutoCommit()
{
    CriticalSectionLock lock(m_lock);
    return m_isAutoCommit;
}

void TransactionManager::SetAutoCommit(bool isAutoCommit)
{
    CriticalSectionLock lock(m_lock);
    m_isAutoCommit = isAutoCommit;
}

bool TransactionManager::IsTransactionOpen()
{
    CriticalSectionLock lock(m_lock);
    return m_isTransactionOpen;
}

void TransactionManager::GetFlags(bool& isTransactionOpen, bool& isAutoCommit)
{
    CriticalSectionLock lock(m_lock);
    isTransactionOpen = m_isTransactionOpen;
    isAutoCommit = m_isAutoCommit;
}

} // namespace ODBC
} // namespace Orvel
