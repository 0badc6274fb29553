/*
 * Checks a connection against a scripted data store: which calls each state allows, which SQLSTATE
 * a refusal carries and which state follows. The first part is table-driven: a row gets a fresh
 * StateHarness, Enter brings it into the starting state, Call runs one function by name, and the
 * result is compared. The second part follows whole connect sequences through SQLDriverConnect,
 * SQLConnect and SQLBrowseConnect. There the tests steer the store's demands and dialog through
 * Store() and read back its counters and the settings it received. Both parts write their own
 * private odbc.ini, so the data sources they name hold just the text given here.
 */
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
        // The Connect rows name StateSource and pass no host, so the required Host has to come
        // from this section.
        m_ini.WriteIni("[StateSource]\nHost = from-ini\n");
        // The statement passed to execution in states without statements of
        // their own: built on the connection but never in its list.
        m_outsider.reset(new ScriptedStatement(m_driver, *m_connection));
    }

    // The outsider is not in the connection's list, so its handle is given back here, while the
    // statement still exists to name it. As a member of the derived class it is then destroyed
    // before the inherited driver and connection it was built on.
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
        // The blocks below build on each other: C4 connects, C5 also adds a statement, and C6 also
        // opens a transaction. C3 takes the browse branch alone, and C2 needs no step at all.
        EnableTransactions();
        if (3 == state)
        {
            // The string gives no Host, so the browse stops to ask for it, and waiting for that
            // answer is C3.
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
            // Autocommit has to be off before the statement runs, otherwise the execution would
            // leave no open transaction and the state would stay C5.
            ASSERT_EQ(SQL_SUCCESS, SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
            ASSERT_EQ(SQL_SUCCESS, Conn().SQLExecute(*m_statement));
        }
        // A failed ASSERT only leaves this method, so the caller has to check for a fatal failure
        // before it goes on.
        ASSERT_EQ(state, CurrentState());
    }

    // A statement of the connection when it has one, else the outsider.
    Statement& AnyStatement() { return (nullptr != m_statement) ? *m_statement : *m_outsider; }

    PrivateOdbcIni m_ini;
    std::unique_ptr<ScriptedStatement> m_outsider;
    // Not owned here, and null in C2 to C4, where AnyStatement falls back to the outsider.
    ScriptedStatement* m_statement = nullptr;
};

// One row of the table: the function to call, the state to enter first, and the expected return
// code, SQLSTATE and state afterwards.
struct TransitionCase
{
    // Has to match one of the names that Call compares with.
    const char* m_function;
    int32_t m_from;
    SQLRETURN m_result;
    // Empty when no diagnostic record is expected, which includes the SQL_INVALID_HANDLE rows.
    std::u16string m_sqlState;
    int32_t m_to;
};

// Runs the named function as the exported entry point will.
SQLRETURN Call(StateHarness& test, Connection& connection, Statement& statement, const std::string& name)
{
    // The new handle is dropped, since the rows look only at the return code, the SQLSTATE and the
    // state.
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
        // Names the driver and gives the required Host, so the browse completes in one call and
        // goes from C2 straight to C4.
        return connection.SQLBrowseConnectW(W(u"DRIVER={Test};Host=h"), SQL_NTS, nullptr, 0, nullptr);
    }
    if ("BrowseHost" == name)
    {
        // Answers the request for Host that Enter(3) left open. The driver is not repeated,
        // because the browse keeps it from its first string.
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
        // In C2 to C4 the statement is the outsider, which the connection does not list, hence
        // SQL_INVALID_HANDLE in those rows.
        return connection.SQLExecute(statement);
    }
    if ("ExecDirect" == name)
    {
        return connection.SQLExecDirectW(statement, W(u"SELECT 1"), SQL_NTS);
    }
    if ("Catalog" == name)
    {
        // With the same outsider the rows expect HY010 here, not the invalid handle that Execute
        // reports.
        return connection.ExecuteCatalogFunction(statement, 1, {});
    }
    if ("FreeStmt" == name)
    {
        // The handle value itself is cast, not the address of the statement. After a success in C5
        // the harness's m_statement no longer points to a live statement, so nothing may use it in
        // that row again.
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
        // Accepted only ahead of connecting: the rows expect success in C2, HY010 during a browse
        // and HY011 from C4 on.
        return test.SetAttribute(SQL_ATTR_PACKET_SIZE, 8192);
    }
    if ("SetIsolation" == name)
    {
        // Allowed on an open connection, but refused with HY011 while a transaction is open.
        return test.SetAttribute(SQL_ATTR_TXN_ISOLATION, SQL_TXN_READ_UNCOMMITTED);
    }
    if ("SetTranslate" == name)
    {
        return test.SetAttribute(SQL_ATTR_TRANSLATE_OPTION, 1);
    }
    if ("AutoCommitOn" == name)
    {
        // Switching autocommit on in C6 ends the open transaction, so the row expects C5
        // afterwards.
        return test.SetAttribute(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
    }
    // Marks the test as failed whatever is returned, so a misspelled name cannot pass in a row
    // that happens to expect SQL_ERROR.
    ADD_FAILURE() << "no function " << name;
    return SQL_ERROR;
}

} // namespace

// Every transition of the connection state table that these functions
// make, and every refusal, with the state the flags select afterwards.
TEST(ConnectionStateTest, StateTransitionTable)
{
    // Reading two rows: Disconnect from C6 fails with 25000 and stays in C6, because a transaction
    // is open. From C5 it succeeds and goes directly to C2, although the connection still has a
    // statement. Commit and Rollback lead from C6 to C5, not C4, since the statement outlives the
    // transaction, while a commit with nothing open succeeds and changes no state.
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
        // Names the row in a failure message, for example "Disconnect in C6".
        SCOPED_TRACE(std::string(row.m_function) + " in C" + std::to_string(row.m_from));
        // Each row has its own harness, so no row depends on what an earlier one left behind.
        std::unique_ptr<StateHarness> fresh(new StateHarness());
        fresh->Enter(row.m_from);
        // A row whose starting state was not reached would only give misleading results, so the
        // whole table stops there.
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

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// Setting reads what the data store received, not what the application passed. That lets a test
// tell the merged settings from the output string, which leaves out the values of the data source.
class ConnectSequenceTest : public ConnectionFixture
{
protected:
    std::u16string Setting(const char16_t* key)
    {
        // FindSetting points this at the found entry; it is read only when the call returns true.
        const Support::Variant* value = nullptr;
        return DSI::DSIConnection::FindSetting(Support::orvel_wstring(key), Store().GetConnectSettings(),
                                               value)
                   ? value->m_text.ToStdWString()
                   : u"(none)";
    }

    PrivateOdbcIni m_ini;
};

} // namespace

// With a window, the data store's dialog completes the settings: at once
// for SQL_DRIVER_PROMPT, while keys are missing for the completing modes;
// cancelling gives SQL_NO_DATA, and a dialog that changes nothing ends the
// prompting with the missing keys' errors.
TEST_F(ConnectSequenceTest, DriverConnectPromptsThroughTheDataStoresDialog)
{
    // Only a non-null parent is needed here: the scripted dialog gets the settings map and no
    // window.
    int window = 0;
    const SQLHWND parent = reinterpret_cast<SQLHWND>(&window);
    auto connect = [&](const char16_t* text, SQLUSMALLINT completion, std::u16string* output = nullptr) {
        // Restarted for each call, so the count below is the number of dialogs shown by that call
        // alone.
        Store().m_promptCount = 0;
        std::vector<SQLWCHAR> buffer(256, 0);
        const SQLRETURN result = m_connection->SQLDriverConnectW(parent, W(std::u16string(text)), SQL_NTS,
                                                                 buffer.data(), 256, nullptr, completion);
        if (nullptr != output)
        {
            *output = std::u16string(reinterpret_cast<const char16_t*>(buffer.data()));
        }
        return result;
    };
    // Builds a dialog that fills in one key and confirms. The returned lambda outlives this call
    // and copies only the two pointers, so both arguments have to be string literals or live as
    // long.
    auto give = [](const char16_t* key, const char16_t* value) {
        return [=](DSI::DSIConnSettingsMap& settings) {
            settings[Support::orvel_wstring(key)] = Support::Variant(Support::orvel_wstring(value));
            return true;
        };
    };

    Store().m_dialog = give(u"Host", u"h");
    std::u16string output;
    EXPECT_EQ(SQL_SUCCESS, connect(u"DRIVER={Test}", SQL_DRIVER_COMPLETE, &output));
    EXPECT_EQ(1, Store().m_promptCount);
    // The output keeps the spelling Host that the dialog used; a key parsed from a string would
    // read HOST.
    EXPECT_NE(std::u16string::npos, output.find(u"Host=h")) << Support::orvel_wstring(output).ToUtf8String();
    EXPECT_FALSE(Store().m_wasRequiredOnly);
    // Needed before the next call, since connecting again on an open connection is refused with
    // 08002.
    m_connection->SQLDisconnect();

    // Nothing missing: only SQL_DRIVER_PROMPT shows the dialog.
    EXPECT_EQ(SQL_SUCCESS, connect(u"DRIVER={Test};Host=h", SQL_DRIVER_COMPLETE));
    EXPECT_EQ(0, Store().m_promptCount);
    m_connection->SQLDisconnect();
    EXPECT_EQ(SQL_SUCCESS, connect(u"DRIVER={Test};Host=h", SQL_DRIVER_PROMPT));
    EXPECT_EQ(1, Store().m_promptCount);
    m_connection->SQLDisconnect();

    // Asked again while keys are missing.
    Store().RequireCredentials(true);
    // The first dialog fills in UID, which leaves PWD open, so a second one has to appear and fill
    // that in. Two prompts are therefore expected.
    int32_t round = 0;
    Store().m_dialog = [&](DSI::DSIConnSettingsMap& settings) {
        settings[Support::orvel_wstring((0 == round++) ? u"UID" : u"PWD")] = Support::Variant(u"x");
        return true;
    };
    EXPECT_EQ(SQL_SUCCESS, connect(u"DRIVER={Test};Host=h", SQL_DRIVER_COMPLETE_REQUIRED));
    EXPECT_EQ(2, Store().m_promptCount);
    EXPECT_TRUE(Store().m_wasRequiredOnly);
    m_connection->SQLDisconnect();
    // From here on Host is again the only key that can be lacking.
    Store().RequireCredentials(false);

    // Cancelled.
    Store().m_dialog = [](DSI::DSIConnSettingsMap&) { return false; };
    EXPECT_EQ(SQL_NO_DATA, connect(u"DRIVER={Test}", SQL_DRIVER_COMPLETE));
    EXPECT_EQ(2, CurrentState());

    // A dialog that changes nothing is not shown again.
    Store().m_dialog = [](DSI::DSIConnSettingsMap&) { return true; };
    // Host is still lacking after the dialog was confirmed, so repeating it as long as keys are
    // missing would never end.
    EXPECT_EQ(SQL_ERROR, connect(u"DRIVER={Test}", SQL_DRIVER_COMPLETE));
    EXPECT_EQ(1, Store().m_promptCount);
    EXPECT_EQ(u"08001", State(1));

    // SQL_DRIVER_NOPROMPT never prompts.
    Store().m_dialog = give(u"Host", u"h");
    // The failure comes from the absent Host alone.
    EXPECT_EQ(SQL_ERROR, connect(u"DRIVER={Test}", SQL_DRIVER_NOPROMPT));
    EXPECT_EQ(0, Store().m_promptCount);
}

// Without a dialog, every completion mode treats missing keys as
// SQL_DRIVER_NOPROMPT does: the credentials first (28000), then every
// required key (08001), never SQL_NO_DATA; a complete string connects in
// every mode and the output connection string comes back.
TEST_F(ConnectSequenceTest, DriverConnectInEveryCompletionMode)
{
    // UID and PWD now join Host as required keys.
    Store().RequireCredentials(true);
    for (SQLUSMALLINT completion :
         {SQL_DRIVER_NOPROMPT, SQL_DRIVER_COMPLETE, SQL_DRIVER_PROMPT, SQL_DRIVER_COMPLETE_REQUIRED})
    {
        SCOPED_TRACE("completion " + std::to_string(completion));
        // Differs from the empty text expected after the failure, so the check below shows that
        // the output was really replaced.
        std::u16string output = u"untouched";
        EXPECT_EQ(SQL_ERROR, DriverConnect(u"DRIVER={Test}", completion, &output));
        EXPECT_EQ(u"28000", State(1));
        // The credentials are listed as UID, then PWD, while the full list of the second record
        // follows key order and starts with Host.
        EXPECT_NE(std::u16string::npos, Message(1).find(u"{[UID] [PWD]}"));
        EXPECT_EQ(u"08001", State(2));
        EXPECT_NE(std::u16string::npos, Message(2).find(u"{[Host] [PWD] [UID]}"));
        EXPECT_EQ(u"", output);
        EXPECT_EQ(2, CurrentState());

        // Only the host missing: no credentials record.
        EXPECT_EQ(SQL_ERROR, DriverConnect(u"DRIVER={Test};UID=bob;PWD=pw", completion));
        EXPECT_EQ(u"08001", State(1));
        EXPECT_NE(std::u16string::npos, Message(1).find(u"{[Host]}"));
        EXPECT_EQ(u"", State(2));

        SQLSMALLINT length = 0;
        // The password reads as a;b}c for the data store, while the output repeats it as it was
        // written, in braces and with the doubled brace. The blank after h belongs to the value
        // and is kept as well.
        EXPECT_EQ(SQL_SUCCESS, DriverConnect(u"DRIVER={Test};UID=bob;PWD={a;b}}c};host=h ", completion,
                                             &output, 256, &length));
        EXPECT_EQ(u"DRIVER={Test};HOST=h ;PWD={a;b}}c};UID=bob;", output);
        // The length counts characters without the terminator.
        EXPECT_EQ(static_cast<SQLSMALLINT>(output.size()), length);
        EXPECT_EQ(u"a;b}c", Setting(u"PWD"));
        EXPECT_EQ(4, CurrentState());
        // The next mode has to start from C2, so going on after a failed disconnect would be
        // pointless.
        ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    }
}

TEST_F(ConnectSequenceTest, DriverConnectOutputAndFailures)
{
    // One character too short: connected, 01004, and the full length.
    const std::u16string expected = u"DRIVER={Test};HOST=h;";
    std::u16string output;
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, DriverConnect(u"DRIVER={Test};Host=h", SQL_DRIVER_NOPROMPT, &output,
                                                   static_cast<SQLSMALLINT>(expected.size()), &length));
    EXPECT_EQ(u"01004", State());
    EXPECT_EQ(expected.substr(0, expected.size() - 1), output);
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), length);
    EXPECT_EQ(4, CurrentState());
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());

    // A value the data store supplies itself joins the output.
    Store().SupplyPort(true);
    EXPECT_EQ(SQL_SUCCESS, DriverConnect(u"DRIVER={Test};Host=h", SQL_DRIVER_COMPLETE, &output));
    EXPECT_EQ(u"DRIVER={Test};HOST=h;PORT=9042;", output);
    EXPECT_EQ(u"9042", Setting(u"PORT"));
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());

    // The data source's values reach the data store but not the output,
    // and the string's own values win.
    m_ini.WriteIni("[OutputSource]\nHost = from-ini\nLOCALE = en-US\nExtra = 1\n");
    EXPECT_EQ(SQL_SUCCESS, DriverConnect(u"DSN=OutputSource;Host=mine", SQL_DRIVER_NOPROMPT, &output));
    EXPECT_EQ(u"DSN=OutputSource;HOST=mine;PORT=9042;", output);
    EXPECT_EQ(u"mine", Setting(u"Host"));
    EXPECT_EQ(u"1", Setting(u"Extra"));
    ASSERT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());

    // A connection string without DSN or DRIVER, or none at all.
    const int32_t connects = Store().m_connectCount;
    // The second text contains the word DRIVER but no equals sign after it, so it names no driver
    // either.
    for (const char16_t* text : {u"Host=h", u"UID=a;;DRIVER"})
    {
        EXPECT_EQ(SQL_ERROR, DriverConnect(text));
        EXPECT_EQ(u"HY000", State());
    }
    EXPECT_EQ(SQL_ERROR, Conn().SQLDriverConnectW(nullptr, nullptr, SQL_NTS, nullptr, 0, nullptr, 0));
    // The data store's own failure leaves the connection as it was.
    EXPECT_EQ(SQL_ERROR, DriverConnect(u"DRIVER={Test};Host=unreachable", SQL_DRIVER_NOPROMPT, &output));
    EXPECT_EQ(u"08001", State());
    EXPECT_EQ(connects + 1, Store().m_connectCount);
    EXPECT_EQ(2, CurrentState());
}

TEST_F(ConnectSequenceTest, ConnectWithDataSourceName)
{
    m_ini.WriteIni("[NoHost]\nLOCALE = en-US\n\n[WithHost]\nHost = ini-host\nUID = ini-user\n");
    EXPECT_EQ(SQL_ERROR, Conn().SQLConnectW(W(u"NoHost"), SQL_NTS, nullptr, 0, nullptr, 0));
    EXPECT_EQ(u"08001", State());
    EXPECT_NE(std::u16string::npos, Message().find(u"{[Host]}"));
    // The missing key is noticed before the data store is asked to connect.
    EXPECT_EQ(0, Store().m_connectCount);

    // The arguments win over the data source; lengths count characters.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLConnectW(W(u"WithHostXX"), 8, W(u"bob"), SQL_NTS, W(u"pw"), 2));
    EXPECT_EQ(4, CurrentState());
    EXPECT_EQ(u"WithHost", Setting(u"DSN"));
    EXPECT_EQ(u"ini-host", Setting(u"Host"));
    EXPECT_EQ(u"bob", Setting(u"UID"));
    EXPECT_EQ(u"pw", Setting(u"PWD"));
    // LOCALE from the data source also sets the locale of the connection itself.
    EXPECT_EQ("en-US", Conn().GetLocale());
}

TEST_F(ConnectSequenceTest, BrowseConnectAsksUntilComplete)
{
    std::u16string output;
    SQLSMALLINT length = 0;
    // The star marks LOCALE as optional, so Host alone would be enough to finish the browse.
    EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(u"DRIVER={Test}", &output, 256, &length));
    EXPECT_EQ(u"Host:Host=?;*LOCALE:LOCALE=?;", output);
    EXPECT_EQ(static_cast<SQLSMALLINT>(output.size()), length);
    EXPECT_EQ(3, CurrentState());

    // A key neither required nor optional: 01S00, the same request again.
    EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(u"Host=h;Bogus=1", &output));
    EXPECT_EQ(u"01S00", State());
    EXPECT_EQ(u"Host:Host=?;*LOCALE:LOCALE=?;", output);
    EXPECT_EQ(3, CurrentState());

    EXPECT_EQ(SQL_SUCCESS, BrowseConnect(u"Host=h;LOCALE=en-US", &output));
    // DRIVER comes from the first call: a browse gathers its settings over all of its calls.
    EXPECT_EQ(u"DRIVER={Test};HOST=h;LOCALE=en-US;", output);
    EXPECT_EQ(4, CurrentState());
    EXPECT_EQ(u"h", Setting(u"Host"));
}

// Rejected credentials answer SQL_NEED_DATA with the 28000 record and ask
// for them again; the next call restores what the application had given.
TEST_F(ConnectSequenceTest, BrowseConnectWithWrongCredentials)
{
    Store().RequireCredentials(true);
    std::u16string output;
    // No required key is lacking, so the connection is attempted, and it is the data store that
    // turns the password down.
    EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(u"DRIVER={Test};Host=h;UID=bob;PWD=wrong", &output));
    EXPECT_EQ(u"28000", State());
    // Host is not asked for again, only the two credentials and the optional LOCALE.
    EXPECT_EQ(u"PWD:PWD=?;UID:UID=?;*LOCALE:LOCALE=?;", output);
    EXPECT_EQ(3, CurrentState());

    EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(u"UID=bob;PWD=wrong", &output));
    EXPECT_EQ(u"28000", State());
    EXPECT_EQ(u"PWD:PWD=?;UID:UID=?;*LOCALE:LOCALE=?;", output);

    // The string carries only the credentials; DRIVER and Host in the output come from the first
    // call.
    EXPECT_EQ(SQL_SUCCESS, BrowseConnect(u"UID=bob;PWD=right", &output));
    EXPECT_EQ(u"DRIVER={Test};HOST=h;PWD=right;UID=bob;", output);
    EXPECT_EQ(4, CurrentState());
}

TEST_F(ConnectSequenceTest, BrowseConnectWhoseOutputDoesNotFit)
{
    std::u16string output;
    SQLSMALLINT length = 0;
    // Complete, but cut: no connection attempt, and C3.
    EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(u"DRIVER={Test};Host=h", &output, 5, &length));
    EXPECT_EQ(u"01004", State());
    EXPECT_EQ(u"DRIV", output);
    EXPECT_EQ(21, length);
    EXPECT_EQ(0, Store().m_connectCount);
    EXPECT_EQ(3, CurrentState());

    // Disconnecting abandons the browse; the next starts afresh.
    EXPECT_EQ(SQL_SUCCESS, Conn().SQLDisconnect());
    EXPECT_EQ(2, CurrentState());
    // The data store is told to disconnect once, although it was never asked to connect.
    EXPECT_EQ(1, Store().m_disconnectCount);
    EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(u"DRIVER={Test}", &output));
    EXPECT_EQ(u"Host:Host=?;*LOCALE:LOCALE=?;", output);

    // A further call whose complete output is cut still connects.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, BrowseConnect(u"Host=h", &output, 5, &length));
    EXPECT_EQ(u"01004", State());
    EXPECT_EQ(4, CurrentState());
}

// The data store refused a key of the first string: start again from the
// data source alone.
TEST_F(ConnectSequenceTest, BrowseConnectRestartsAfterARefusedKey)
{
    // Posts 01S00 when it sees Bogus, then lets the base class ask for whatever is lacking. After
    // the restart it sees neither Bogus nor Host.
    class RefusingConnection : public DSI::Test::TestConnection
    {
    public:
        using TestConnection::TestConnection;
        void UpdateConnectionSettings(const DSI::DSIConnSettingsMap& input,
                                      DSI::DSIConnSettingRequestMap& needed) override
        {
            const Support::Variant* value = nullptr;
            if (FindSetting(Support::orvel_wstring(u"Bogus"), input, value))
            {
                GetWarningListener()->PostWarning(Support::DIAG_01S00, Support::COMPONENT_ID_ODBC,
                                                  Support::orvel_wstring(u"OptAttrValChangedWarn"),
                                                  Support::UNKNOWN_ROW_NUMBER,
                                                  Support::UNKNOWN_COLUMN_NUMBER);
            }
            TestConnection::UpdateConnectionSettings(input, needed);
        }
    };
    Support::AutoPtr<DSI::IConnection> store(new RefusingConnection(Store().GetParentEnvironment()));
    // The connection takes over the store, so the lines below reach it through
    // GetDataStoreConnection.
    std::unique_ptr<Connection> connection(
        new Connection(*m_environment, std::move(store), Support::AutoPtr<Support::ICredentials>()));
    // Has to come before the browse, because the override posts its warning through the registered
    // listener.
    connection->GetDataStoreConnection()->RegisterWarningListener(&connection->GetDiagnostics());
    SQLWCHAR output[128] = {};
    EXPECT_EQ(SQL_NEED_DATA, connection->SQLBrowseConnectW(W(u"DRIVER={Test};Host=h;Bogus=1"), SQL_NTS,
                                                           output, 128, nullptr));
    // Host was in the string and is requested all the same: the restart kept DRIVER and dropped
    // the other keys.
    EXPECT_EQ(u"Host:Host=?;*LOCALE:LOCALE=?;", std::u16string(reinterpret_cast<const char16_t*>(output)));
    EXPECT_EQ(0,
              static_cast<DSI::Test::TestConnection*>(connection->GetDataStoreConnection())->m_connectCount);
}

} // namespace Test
} // namespace ODBC
} // namespace Orvel
