#include "ODBC/TransactionManager.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Connection.h"
#include "ODBC/Environment.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/ODBC/ConnectionTestSupport.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Support::AttributeData;

// A connected connection in manual-commit mode with one scripted statement.
class TransactionManagerTest : public ConnectionFixture
{
protected:
    void SetUp() override
    {
        EnableTransactions();
        ASSERT_EQ(SQL_SUCCESS, Connect());
        ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
        m_statement = &AddScripted();
    }

    std::u16string StatementState()
    {
        char16_t state[6] = {};
        m_statement->GetDiagnostics().SQLGetDiagRec(1, state, nullptr, nullptr, 0, nullptr);
        return state;
    }

    TransactionManager& Manager() { return Conn().GetTransactionManager(); }

    ScriptedStatement* m_statement = nullptr;
};

} // namespace

TEST_F(TransactionManagerTest, AutoCommitNeedsNoTransaction)
{
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON));
    EXPECT_TRUE(Manager().BeginTransaction(m_statement));
    EXPECT_EQ(0, Store().m_beginCount);
    EXPECT_FALSE(Manager().IsTransactionOpen());
    // Nothing open: commit does nothing, also without transactions.
    Store().SetProperty(136, AttributeData::MakeNewUInt16AttributeData(SQL_TC_NONE));
    Manager().Commit();
    Manager().Rollback();
    EXPECT_EQ(0, Store().m_commitCount);
}

// The first execution in manual-commit mode begins the transaction (C6);
// the application's commit ends it, and every statement hears of the end
// once.
TEST_F(TransactionManagerTest, CommitEndsTheTransactionForEveryStatement)
{
    ScriptedStatement& other = AddScripted();
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(*m_statement));
    EXPECT_EQ(1, Store().m_beginCount);
    EXPECT_EQ(6, CurrentState());
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(other));
    EXPECT_EQ(1, Store().m_beginCount);
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_EQ(1, Store().m_commitCount);
    EXPECT_EQ(5, CurrentState());
    EXPECT_EQ(std::vector<int32_t>{0}, m_statement->m_ends);
    EXPECT_EQ(std::vector<int32_t>{0}, other.m_ends);
    Manager().NotifyStatements();
    EXPECT_EQ(std::vector<int32_t>{0}, other.m_ends);

    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(*m_statement));
    EXPECT_EQ(SQL_ERROR, Conn().SQLEndTran(SQL_HANDLE_DBC, 7));
    EXPECT_EQ(u"HY012", State());
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_ROLLBACK));
    EXPECT_EQ(1, Store().m_rollbackCount);
    EXPECT_EQ((std::vector<int32_t>{0, 10}), m_statement->m_ends);
}

TEST_F(TransactionManagerTest, BeginRefusedWithoutTransactions)
{
    Store().SetProperty(136, AttributeData::MakeNewUInt16AttributeData(SQL_TC_NONE));
    EXPECT_EQ(SQL_ERROR, Conn().SQLExecute(*m_statement));
    EXPECT_EQ(u"HYC00", StatementState());
    EXPECT_EQ(0, m_statement->m_executeCount);
    EXPECT_EQ(5, CurrentState());
}

// A begin the data store refuses leaves no transaction, no count in the
// environment and no end for the statements to act on.
TEST_F(TransactionManagerTest, FailedBeginLeavesNothingBehind)
{
    Store().FailNextBegin();
    EXPECT_EQ(SQL_ERROR, Conn().SQLExecute(*m_statement));
    EXPECT_EQ(u"HY000", StatementState());
    EXPECT_FALSE(Manager().IsTransactionOpen());
    EXPECT_EQ(5, CurrentState());
    Manager().NotifyStatements();
    EXPECT_TRUE(m_statement->m_ends.empty());

    // The environment's count went back too: another connection begins,
    // and then this one, which cannot share the environment, is refused.
    Store().SetProperty(87, AttributeData::MakeNewWStringAttributeData(Support::orvel_wstring(u"N")));
    SQLHANDLE handle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, m_environment->SQLAllocHandle(SQL_HANDLE_DBC, nullptr, &handle));
    Connection* second = m_driver.GetConnection(reinterpret_cast<uintptr_t>(handle));
    second->GetDataStoreConnection()->SetProperty(136, AttributeData::MakeNewUInt16AttributeData(SQL_TC_ALL));
    second->GetDataStoreConnection()->SetProperty(
        87, AttributeData::MakeNewWStringAttributeData(Support::orvel_wstring(u"N")));
    second->GetTransactionManager().SetAutoCommit(false);
    EXPECT_TRUE(second->GetTransactionManager().BeginTransaction(nullptr));
    EXPECT_EQ(SQL_ERROR, Conn().SQLExecute(*m_statement));
    EXPECT_EQ(u"HY000", StatementState());
    char16_t message[256] = {};
    m_statement->GetDiagnostics().SQLGetDiagRec(1, nullptr, nullptr, message, 256, nullptr);
    EXPECT_NE(std::u16string::npos, std::u16string(message).find(u"several active transactions"));
}

// Ends the data store reports during an execution reach the statements
// right after it; out-of-order reports are refused.
TEST_F(TransactionManagerTest, DataStoreNotifications)
{
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON));
    DSI::ITransactionStateListener* listener = Store().GetListener();
    ASSERT_EQ(&Manager(), listener);
    m_statement->m_onExecute = [&] {
        listener->OnBeginTransaction();
        listener->OnCommit(true);
    };
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(*m_statement));
    EXPECT_EQ(std::vector<int32_t>{1}, m_statement->m_ends);
    EXPECT_THROW(listener->OnRollback(false), Support::ErrorException);
    listener->OnBeginTransaction();
    EXPECT_THROW(listener->OnBeginTransaction(), Support::ErrorException);
    EXPECT_EQ(6, CurrentState());
    // Switching auto-commit on commits first.
    ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON));
    EXPECT_EQ(1, Store().m_commitCount);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), m_statement->m_ends);
    EXPECT_EQ(5, CurrentState());
}

// The environment's end of transactions: failures are posted on the
// connection, and a data store that keeps cursors over a commit begins the
// next transaction at once.
TEST_F(TransactionManagerTest, EnvironmentEndsTransactions)
{
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(*m_statement));
    Store().SetProperty(37, AttributeData::MakeNewUInt16AttributeData(SQL_CB_PRESERVE));
    ASSERT_EQ(SQL_SUCCESS, m_environment->SQLEndTran(SQL_COMMIT));
    EXPECT_EQ(1, Store().m_commitCount);
    EXPECT_EQ(2, Store().m_beginCount);
    EXPECT_TRUE(Manager().IsTransactionOpen());
    ASSERT_EQ(SQL_SUCCESS, m_environment->SQLEndTran(SQL_ROLLBACK));
    EXPECT_FALSE(Manager().IsTransactionOpen());
    EXPECT_EQ(SQL_SUCCESS, m_environment->SQLEndTran(SQL_ROLLBACK));
    EXPECT_EQ(1, Store().m_rollbackCount);

    // A commit the data store refuses keeps the transaction open, with a record.
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(*m_statement));
    Store().SetProperty(136, AttributeData::MakeNewUInt16AttributeData(SQL_TC_NONE));
    EXPECT_EQ(SQL_ERROR, m_environment->SQLEndTran(SQL_COMMIT));
    EXPECT_EQ(u"HYC00", State());
    EXPECT_EQ(SQL_ERROR, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT));
    EXPECT_EQ(u"HYC00", State());
    EXPECT_TRUE(Manager().IsTransactionOpen());
    EXPECT_EQ(SQL_ERROR, Conn().SQLDisconnect());
    EXPECT_EQ(u"25000", State());
    Store().SetProperty(136, AttributeData::MakeNewUInt16AttributeData(SQL_TC_ALL));
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLEndTran(SQL_HANDLE_DBC, SQL_ROLLBACK));
}

// The state choice reads the transaction flags while ends reach statements
// that change the connection's cursor count: the two never wait for each
// other.
TEST_F(TransactionManagerTest, ConcurrentStateChoiceAndTransactionEnds)
{
    class ClosingStatement : public ScriptedStatement
    {
    public:
        using ScriptedStatement::ScriptedStatement;
        SQLRETURN EndTransaction(uint16_t, bool) override
        {
            GetParentConnection().ChangeActiveStatementCount(1);
            GetParentConnection().ChangeActiveStatementCount(-1);
            return SQL_SUCCESS;
        }
    };
    ClosingStatement* statement = new ClosingStatement(m_driver, Conn());
    m_driver.RegisterStatement(statement->GetHandle(), statement);
    Conn().AddStatement(std::unique_ptr<Statement>(statement));
    DSI::ITransactionStateListener* listener = Store().GetListener();
    std::thread ends([&] {
        for (int i = 0; i < 2000; ++i)
        {
            listener->OnBeginTransaction();
            listener->OnCommit(false);
            Manager().NotifyStatements();
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t state = CurrentState();
        EXPECT_TRUE((5 == state) || (6 == state));
    }
    ends.join();
    EXPECT_EQ(5, CurrentState());
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
