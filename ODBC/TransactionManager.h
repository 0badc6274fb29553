#pragma once

#include <cstdint>

#include "DSI/ITransactionStateListener.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace ODBC {

class Connection;
class Statement;

// The transaction bookkeeping of one connection: auto-commit mode, whether
// a transaction is open, and an end that the statements have not yet been
// told of. The data store reports its own begins and ends through the
// listener operations; the manager calls them too around its own begin,
// commit and rollback, so both roads keep one account.
class TransactionManager : public DSI::ITransactionStateListener
{
public:
    explicit TransactionManager(Connection& connection);

    TransactionManager(const TransactionManager&) = delete;
    TransactionManager& operator=(const TransactionManager&) = delete;

    // True when the statement may run: a transaction is open, none is needed
    // (auto-commit) or one was begun. False when beginning failed; the reason
    // is posted on the statement (or on the connection without one) and no
    // transaction, nor an end pending, is left behind.
    bool BeginTransaction(Statement* statement);
    // End the open transaction through the data store; nothing when none is
    // open. Failures are raised and leave the transaction open.
    void Commit();
    void Rollback();
    // Hands a pending end to every statement of the connection, once, after
    // leaving the manager's lock.
    void NotifyStatements();

    void OnBeginTransaction() override;
    void OnCommit(bool flag) override;
    void OnRollback(bool flag) override;

    bool IsAutoCommit();
    void SetAutoCommit(bool isAutoCommit);
    bool IsTransactionOpen();
    // Both flags under one lock, for the connection's state choice.
    void GetFlags(bool& isTransactionOpen, bool& isAutoCommit);

private:
    void End(bool isCommit);
    void OnEnd(uint16_t completionType, bool flag);
    bool IsTransactionCapable();

    Support::CriticalSection m_lock;
    Connection& m_connection;
    uint16_t m_completionType;
    bool m_isAutoCommit;
    bool m_isTransactionOpen;
    bool m_isEndPending;
    bool m_endFlag;
};

} // namespace ODBC
} // namespace Orvel
