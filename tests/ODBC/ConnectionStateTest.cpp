#include "ODBC/ConnectionState.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Connection.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/ODBC/ConnectionTestSupport.h"
#include "tests/ODBC/PrivateOdbcIni.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Support::AttributeData;

// A connection brought into one of the states C2 to C6.
class StateHarness : public ConnectionHarness
{
public:
    StateHarness()
    {
        m_ini.WriteIni("[StateSource]\nHost = from-ini\n");
        // The statement passed to execution in states without statements of
        // their own: built on the connection but never in its list.
        m_outsider.reset(new ScriptedStatement(m_driver, *m_connection));
    }

    ~StateHarness()
    {
        if (m_outsider)
        {
            m_driver.ReleaseHandle(m_outsider->GetHandle());
        }
    }

    // Brings a fresh connection into state C2 to C6.
    void Enter(int32_t state)
    {
        EnableTransactions();
        if (3 == state)
        {
            ASSERT_EQ(SQL_NEED_DATA, BrowseConnect(u"DRIVER={Test}"));
        }
        if (4 <= state)
        {
            ASSERT_EQ(SQL_SUCCESS, Connect());
        }
        if (5 <= state)
        {
            m_statement = &AddScripted();
        }
        if (6 == state)
        {
            ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
            ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(*m_statement));
        }
        ASSERT_EQ(state, CurrentState());
    }

    // A statement of the connection when it has one, else the outsider.
    Statement& AnyStatement() { return (nullptr != m_statement) ? *m_statement : *m_outsider; }

    PrivateOdbcIni m_ini;
    std::unique_ptr<ScriptedStatement> m_outsider;
    ScriptedStatement* m_statement = nullptr;
};

struct TransitionCase
{
    const char* m_function;
    int32_t m_from;
    SQLRETURN m_result;
    std::u16string m_sqlState;
    int32_t m_to;
};

// Runs the named function as the exported entry point will.
SQLRETURN Call(StateHarness& test, Connection& connection, Statement& statement, const std::string& name)
{
    SQLHANDLE handle = nullptr;
    if ("AllocStmt" == name)
    {
        return connection.SQLAllocHandle(SQL_HANDLE_STMT, &handle);
    }
    if ("AllocDesc" == name)
    {
        return connection.SQLAllocHandle(SQL_HANDLE_DESC, &handle);
    }
    if ("AllocEnv" == name)
    {
        return connection.SQLAllocHandle(SQL_HANDLE_ENV, &handle);
    }
    if ("BrowseComplete" == name)
    {
        return connection.SQLBrowseConnectW(W(u"DRIVER={Test};Host=h"), SQL_NTS, nullptr, 0, nullptr);
    }
    if ("BrowseHost" == name)
    {
        return connection.SQLBrowseConnectW(W(u"Host=h"), SQL_NTS, nullptr, 0, nullptr);
    }
    if ("Connect" == name)
    {
        return connection.SQLConnectW(W(u"StateSource"), SQL_NTS, nullptr, 0, nullptr, 0);
    }
    if ("DriverConnect" == name)
    {
        return connection.SQLDriverConnectW(nullptr, W(u"DRIVER={Test};Host=h"), SQL_NTS, nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT);
    }
    if ("Disconnect" == name)
    {
        return connection.SQLDisconnect();
    }
    if ("Commit" == name)
    {
        return connection.SQLEndTran(SQL_HANDLE_DBC, SQL_COMMIT);
    }
    if ("Rollback" == name)
    {
        return connection.SQLEndTran(SQL_HANDLE_DBC, SQL_ROLLBACK);
    }
    if ("Execute" == name)
    {
        return connection.SQLExecute(statement);
    }
    if ("ExecDirect" == name)
    {
        return connection.SQLExecDirectW(statement, W(u"SELECT 1"), SQL_NTS);
    }
    if ("Catalog" == name)
    {
        return connection.ExecuteCatalogFunction(statement, 1, {});
    }
    if ("FreeStmt" == name)
    {
        return connection.SQLFreeHandle(SQL_HANDLE_STMT, reinterpret_cast<SQLHANDLE>(statement.GetHandle()));
    }
    if ("FreeDesc" == name)
    {
        return connection.SQLFreeHandle(SQL_HANDLE_DESC, reinterpret_cast<SQLHANDLE>(999));
    }
    if ("FreeEnv" == name)
    {
        return connection.SQLFreeHandle(SQL_HANDLE_ENV, reinterpret_cast<SQLHANDLE>(999));
    }
    if ("GetFunctions" == name)
    {
        SQLUSMALLINT supported = 0;
        return connection.SQLGetFunctions(SQL_API_SQLCONNECT, &supported);
    }
    if ("GetInfo" == name)
    {
        SQLUINTEGER value = 0;
        return connection.SQLGetInfoW(SQL_TXN_CAPABLE, &value, sizeof(value), nullptr);
    }
    if ("NativeSql" == name)
    {
        SQLWCHAR output[16] = {};
        return connection.SQLNativeSqlW(W(u"x"), SQL_NTS, output, 16, nullptr);
    }
    if ("GetAttr" == name)
    {
        SQLUINTEGER value = 0;
        return connection.SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT, &value, sizeof(value), nullptr);
    }
    if ("SetPacketSize" == name)
    {
        return test.SetAttribute(SQL_ATTR_PACKET_SIZE, 8192);
    }
    if ("SetIsolation" == name)
    {
        return test.SetAttribute(SQL_ATTR_TXN_ISOLATION, SQL_TXN_READ_UNCOMMITTED);
    }
    if ("SetTranslate" == name)
    {
        return test.SetAttribute(SQL_ATTR_TRANSLATE_OPTION, 1);
    }
    if ("AutoCommitOn" == name)
    {
        return test.SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
    }
    ADD_FAILURE() << "no function " << name;
    return SQL_ERROR;
}

} // namespace

// Every transition of the connection state table that these functions
// make, and every refusal, with the state the flags select afterwards.
TEST(ConnectionStateTest, StateTransitionTable)
{
    const TransitionCase cases[] = {
        {"AllocStmt", 2, SQL_ERROR, u"08003", 2},
        {"AllocStmt", 3, SQL_ERROR, u"08003", 3},
        {"AllocStmt", 4, SQL_SUCCESS, u"", 5},
        {"AllocStmt", 5, SQL_SUCCESS, u"", 5},
        {"AllocStmt", 6, SQL_SUCCESS, u"", 6},
        {"AllocDesc", 2, SQL_ERROR, u"08003", 2},
        {"AllocDesc", 3, SQL_ERROR, u"08003", 3},
        {"AllocEnv", 2, SQL_ERROR, u"HY000", 2},
        {"AllocEnv", 4, SQL_ERROR, u"HY000", 4},
        {"BrowseComplete", 2, SQL_SUCCESS, u"", 4},
        {"BrowseHost", 3, SQL_SUCCESS, u"", 4},
        {"BrowseComplete", 4, SQL_ERROR, u"08002", 4},
        {"BrowseComplete", 5, SQL_ERROR, u"08002", 5},
        {"BrowseComplete", 6, SQL_ERROR, u"08002", 6},
        {"Connect", 2, SQL_SUCCESS, u"", 4},
        {"Connect", 3, SQL_ERROR, u"08002", 3},
        {"Connect", 4, SQL_ERROR, u"08002", 4},
        {"Connect", 5, SQL_ERROR, u"08002", 5},
        {"Connect", 6, SQL_ERROR, u"08002", 6},
        {"DriverConnect", 2, SQL_SUCCESS, u"", 4},
        {"DriverConnect", 3, SQL_ERROR, u"08002", 3},
        {"DriverConnect", 4, SQL_ERROR, u"08002", 4},
        {"DriverConnect", 5, SQL_ERROR, u"08002", 5},
        {"DriverConnect", 6, SQL_ERROR, u"08002", 6},
        {"Disconnect", 2, SQL_ERROR, u"08003", 2},
        {"Disconnect", 3, SQL_SUCCESS, u"", 2},
        {"Disconnect", 4, SQL_SUCCESS, u"", 2},
        {"Disconnect", 5, SQL_SUCCESS, u"", 2},
        {"Disconnect", 6, SQL_ERROR, u"25000", 6},
        {"Commit", 2, SQL_SUCCESS, u"", 2},
        {"Commit", 3, SQL_SUCCESS, u"", 3},
        {"Commit", 4, SQL_SUCCESS, u"", 4},
        {"Commit", 5, SQL_SUCCESS, u"", 5},
        {"Commit", 6, SQL_SUCCESS, u"", 5},
        {"Rollback", 6, SQL_SUCCESS, u"", 5},
        {"Execute", 2, SQL_INVALID_HANDLE, u"", 2},
        {"Execute", 3, SQL_INVALID_HANDLE, u"", 3},
        {"Execute", 4, SQL_INVALID_HANDLE, u"", 4},
        {"Execute", 5, SQL_SUCCESS, u"", 5},
        {"Execute", 6, SQL_SUCCESS, u"", 6},
        {"ExecDirect", 4, SQL_INVALID_HANDLE, u"", 4},
        {"ExecDirect", 5, SQL_SUCCESS, u"", 5},
        {"ExecDirect", 6, SQL_SUCCESS, u"", 6},
        {"Catalog", 2, SQL_ERROR, u"HY010", 2},
        {"Catalog", 3, SQL_ERROR, u"HY010", 3},
        {"Catalog", 4, SQL_ERROR, u"HY010", 4},
        {"Catalog", 5, SQL_SUCCESS, u"", 5},
        {"Catalog", 6, SQL_SUCCESS, u"", 6},
        {"FreeStmt", 2, SQL_ERROR, u"HY000", 2},
        {"FreeStmt", 3, SQL_ERROR, u"HY000", 3},
        {"FreeStmt", 4, SQL_ERROR, u"HY000", 4},
        {"FreeStmt", 5, SQL_SUCCESS, u"", 4},
        {"FreeDesc", 2, SQL_ERROR, u"HY000", 2},
        {"FreeDesc", 5, SQL_ERROR, u"HY000", 5},
        {"FreeEnv", 2, SQL_ERROR, u"HY000", 2},
        {"FreeEnv", 6, SQL_ERROR, u"HY000", 6},
        {"GetFunctions", 2, SQL_ERROR, u"HY010", 2},
        {"GetFunctions", 3, SQL_ERROR, u"HY010", 3},
        {"GetFunctions", 4, SQL_SUCCESS, u"", 4},
        {"GetFunctions", 5, SQL_SUCCESS, u"", 5},
        {"GetFunctions", 6, SQL_SUCCESS, u"", 6},
        {"GetInfo", 2, SQL_SUCCESS, u"", 2},
        {"GetInfo", 3, SQL_SUCCESS, u"", 3},
        {"GetInfo", 6, SQL_SUCCESS, u"", 6},
        {"NativeSql", 2, SQL_ERROR, u"08003", 2},
        {"NativeSql", 3, SQL_ERROR, u"08003", 3},
        {"NativeSql", 4, SQL_SUCCESS, u"", 4},
        {"NativeSql", 6, SQL_SUCCESS, u"", 6},
        {"GetAttr", 2, SQL_SUCCESS, u"", 2},
        {"GetAttr", 3, SQL_ERROR, u"HY010", 3},
        {"GetAttr", 5, SQL_SUCCESS, u"", 5},
        {"SetPacketSize", 2, SQL_SUCCESS, u"", 2},
        {"SetPacketSize", 3, SQL_ERROR, u"HY010", 3},
        {"SetPacketSize", 4, SQL_ERROR, u"HY011", 4},
        {"SetPacketSize", 5, SQL_ERROR, u"HY011", 5},
        {"SetPacketSize", 6, SQL_ERROR, u"HY011", 6},
        {"SetIsolation", 4, SQL_SUCCESS, u"", 4},
        {"SetIsolation", 5, SQL_SUCCESS, u"", 5},
        {"SetIsolation", 6, SQL_ERROR, u"HY011", 6},
        {"SetTranslate", 2, SQL_ERROR, u"08003", 2},
        {"AutoCommitOn", 6, SQL_SUCCESS, u"", 5},
    };
    for (const TransitionCase& row : cases)
    {
        SCOPED_TRACE(std::string(row.m_function) + " in C" + std::to_string(row.m_from));
        std::unique_ptr<StateHarness> fresh(new StateHarness());
        fresh->Enter(row.m_from);
        if (::testing::Test::HasFatalFailure())
        {
            return;
        }
        EXPECT_EQ(row.m_result, Call(*fresh, fresh->Conn(), fresh->AnyStatement(), row.m_function));
        EXPECT_EQ(row.m_sqlState, fresh->State());
        EXPECT_EQ(row.m_to, fresh->CurrentState());
    }
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
