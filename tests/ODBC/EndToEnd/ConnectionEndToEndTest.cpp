// Connections through the real Driver Manager: the states a connection goes
// through, SQLNativeSql, and the three ways of connecting (SQLConnect,
// SQLDriverConnect in every completion mode, SQLBrowseConnect), on the ANSI
// and the wide roads.

#include <cstring>
#include <functional>
#include <vector>

#include "tests/ODBC/EndToEnd/EndToEndFixture.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// The SQLSTATE of the first diagnostic record, empty when there is none.
std::string FirstState(SQLSMALLINT handleType, SQLHANDLE handle)
{
    const std::string text = Diagnostics(handleType, handle);
    // The diagnostics text starts with the SQLSTATE and a colon, so "08003:..." gives "08003".
    // Without a colon find returns npos and substr hands back the whole text, which for an empty
    // text is empty again.
    return text.substr(0, text.find(':'));
}

// Casts each UTF-16 unit to one char, which keeps ASCII texts intact and would mangle others, so
// expected values have to stay ASCII. It copies exactly length units and does not stop at a
// terminator; the caller works out the length first.
std::string Narrow(const SQLWCHAR* text, size_t length)
{
    std::string narrow;
    for (size_t i = 0; i < length; ++i)
    {
        narrow.push_back(static_cast<char>(text[i]));
    }
    return narrow;
}

// Adds to the fixture the calls that differ between the two roads, so that a test can loop over
// isWide and compare narrow strings in both passes. The connecting helpers also keep m_isConnected
// in step with the result; a test that calls the ODBC function directly has to look after that
// flag and m_statement itself.
class ConnectionEndToEndTest : public EndToEndTest
{
protected:
    // The Driver Manager refuses a prompting completion without a window;
    // no dialog is ever shown, so any non-null value serves.
    SQLHWND WindowFor(SQLUSMALLINT completion)
    {
        return (SQL_DRIVER_NOPROMPT == completion) ? nullptr : reinterpret_cast<SQLHWND>(&m_window);
    }

    // The value is not used, just the address. As a member it outlives the connect call that
    // receives the pointer.
    int m_window = 0;

    // SQLDriverConnect on either road; the output string and its reported
    // length (in characters) come back narrow.
    SQLRETURN DriverConnect(bool isWide, const std::string& input, SQLUSMALLINT completion,
                            std::string& output, SQLSMALLINT& outputLength, SQLSMALLINT bufferLength = 512)
    {
        // A length of -1 cannot be mistaken for a real one, so a call that fails to report its
        // length shows up in the callers' comparisons.
        outputLength = -1;
        SQLRETURN result = SQL_ERROR;
        if (isWide)
        {
            std::u16string text = Wide(input.c_str());
            // One zeroed element more than the call is told about. Even if the driver filled all
            // bufferLength characters without a terminator, the search for the end of the text
            // below would stop inside the vector.
            std::vector<SQLWCHAR> out(static_cast<size_t>(bufferLength) + 1, 0);
            // SQLDriverConnectW counts the output buffer and its length in characters, not bytes,
            // so the same bufferLength serves both roads.
            result = SQLDriverConnectW(m_connection, WindowFor(completion), W(text), SQL_NTS, out.data(),
                                       bufferLength, &outputLength, completion);
            output = Narrow(out.data(),
                            std::char_traits<char16_t>::length(reinterpret_cast<char16_t*>(out.data())));
        }
        else
        {
            std::vector<SQLCHAR> out(static_cast<size_t>(bufferLength) + 1, 0);
            result = SQLDriverConnect(m_connection, WindowFor(completion), (SQLCHAR*)input.c_str(), SQL_NTS,
                                      out.data(), bufferLength, &outputLength, completion);
            output = reinterpret_cast<char*>(out.data());
        }
        // SQL_SUCCESS_WITH_INFO counts as connected, as when the output string was cut. A failure
        // clears the flag, so this helper is for an unconnected handle; the attempts to connect a
        // second time call the API directly instead.
        m_isConnected = SQL_SUCCEEDED(result);
        return result;
    }

    // One step of a browse, built like DriverConnect but without a window or a completion mode.
    // The output is replaced at each step: it holds the request for more keys while the browse
    // goes on, and the connection string once it has succeeded.
    SQLRETURN BrowseConnect(bool isWide, const std::string& input, std::string& output,
                            SQLSMALLINT& outputLength, SQLSMALLINT bufferLength = 512)
    {
        outputLength = -1;
        SQLRETURN result = SQL_ERROR;
        if (isWide)
        {
            std::u16string text = Wide(input.c_str());
            std::vector<SQLWCHAR> out(static_cast<size_t>(bufferLength) + 1, 0);
            result =
                SQLBrowseConnectW(m_connection, W(text), SQL_NTS, out.data(), bufferLength, &outputLength);
            output = Narrow(out.data(),
                            std::char_traits<char16_t>::length(reinterpret_cast<char16_t*>(out.data())));
        }
        else
        {
            std::vector<SQLCHAR> out(static_cast<size_t>(bufferLength) + 1, 0);
            result = SQLBrowseConnect(m_connection, (SQLCHAR*)input.c_str(), SQL_NTS, out.data(),
                                      bufferLength, &outputLength);
            output = reinterpret_cast<char*>(out.data());
        }
        // SQL_NEED_DATA is not a success for SQL_SUCCEEDED, so a browse in progress leaves the
        // flag false. A test that abandons one has to call SQLDisconnect itself.
        m_isConnected = SQL_SUCCEEDED(result);
        return result;
    }

    // Expects a clean disconnect and clears the flag whatever the call returned. It leaves
    // m_statement alone: since disconnecting frees the statements, a test that still holds one
    // must free it before or set the handle to null after.
    void Disconnect()
    {
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
        m_isConnected = false;
    }

    // Whether the connection answers as a connected one: SQLNativeSql is
    // refused with 08003 before a connect.
    bool IsConnected()
    {
        // The buffer is ample for "x", so truncation plays no part in the answer. The probe is
        // itself a call on the connection and replaces its diagnostic records, so a test must read
        // ConnectionState or ConnectionDiagnostics before it asks IsConnected.
        SQLCHAR out[16] = {};
        SQLINTEGER length = 0;
        return SQL_SUCCEEDED(SQLNativeSql(m_connection, (SQLCHAR*)"x", SQL_NTS, out, sizeof(out), &length));
    }

    std::string ConnectionDiagnostics() { return Diagnostics(SQL_HANDLE_DBC, m_connection); }
    std::string ConnectionState() { return FirstState(SQL_HANDLE_DBC, m_connection); }
};

// One call on the connection, what it must return, and the SQLSTATE of its
// first record (empty: none is checked).
struct StateStep
{
    const char* m_name;
    // Takes both handles so that functions on a connection and on a statement fit into one table;
    // a call ignores the handle it has no use for.
    std::function<SQLRETURN(SQLHDBC, SQLHSTMT)> m_call;
    SQLRETURN m_expected;
    // Compared with the connection's first record, not the statement's, so a step that fails on
    // the statement alone cannot be checked here.
    const char* m_state;
};

// Frees the new statement at once, so that a successful step leaves the connection as it found it.
// The result is that of the allocation; on failure there is no handle to free.
SQLRETURN AllocateStatementOn(SQLHDBC connection, SQLHSTMT)
{
    SQLHSTMT statement = SQL_NULL_HANDLE;
    const SQLRETURN result = SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    if (SQL_SUCCEEDED(result))
    {
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
    return result;
}

// The same pattern for an explicitly allocated descriptor: allocate, free on success, return the
// allocation's result.
SQLRETURN AllocateDescriptorOn(SQLHDBC connection, SQLHSTMT)
{
    SQLHDESC descriptor = SQL_NULL_HANDLE;
    const SQLRETURN result = SQLAllocHandle(SQL_HANDLE_DESC, connection, &descriptor);
    if (SQL_SUCCEEDED(result))
    {
        SQLFreeHandle(SQL_HANDLE_DESC, descriptor);
    }
    return result;
}

// Calls the API directly rather than through the fixture, so the expected refusal leaves
// m_isConnected true and the connection is still known to be open.
SQLRETURN ConnectAgain(SQLHDBC connection, SQLHSTMT)
{
    return SQLConnect(connection, (SQLCHAR*)GOOD_DSN, SQL_NTS, nullptr, 0, nullptr, 0);
}

SQLRETURN DriverConnectAgain(SQLHDBC connection, SQLHSTMT)
{
    // SQL_DRIVER_NOPROMPT needs no window, and no output string is asked for, since the state of
    // the connection is what decides the result.
    return SQLDriverConnect(connection, nullptr, (SQLCHAR*)"DSN=OrvelTestDSN;", SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

SQLRETURN BrowseAgain(SQLHDBC connection, SQLHSTMT)
{
    SQLCHAR out[256];
    SQLSMALLINT length = 0;
    return SQLBrowseConnect(connection, (SQLCHAR*)"DSN=OrvelTestDSN;", SQL_NTS, out, sizeof(out), &length);
}

SQLRETURN NativeSql(SQLHDBC connection, SQLHSTMT)
{
    SQLCHAR out[16];
    SQLINTEGER length = 0;
    return SQLNativeSql(connection, (SQLCHAR*)"x", SQL_NTS, out, sizeof(out), &length);
}

SQLRETURN GetFunctions(SQLHDBC connection, SQLHSTMT)
{
    SQLUSMALLINT supported = 0;
    // The answer about SQLFetch is dropped; what matters is whether the connection's state lets
    // the question through.
    return SQLGetFunctions(connection, SQL_API_SQLFETCH, &supported);
}

// For integer attributes: the value itself is passed in the pointer argument, and SQL_IS_UINTEGER
// tells the Driver Manager that it is not an address. Its parameters differ from those of
// StateStep::m_call, so the tables wrap it in lambdas.
SQLRETURN SetConnectAttribute(SQLHDBC connection, SQLINTEGER attribute, SQLULEN value)
{
    return SQLSetConnectAttr(connection, attribute, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
}

SQLRETURN ExecuteQuery(SQLHDBC, SQLHSTMT statement)
{
    // The result is taken before the cursor is closed, so callers see how the execution went.
    // Closing makes the statement ready for another execution, but in manual-commit mode it does
    // not end the transaction, which the transaction tests rely on.
    const SQLRETURN result = SQLExecDirect(statement, (SQLCHAR*)"SELECT * FROM canned", SQL_NTS);
    SQLCloseCursor(statement);
    return result;
}

// Calls that need a connection, made without one. Each must fail and leave the handle unconnected,
// so the table can run on a new connection and again after a disconnect. SQLGetFunctions stands
// apart with HY010, a function sequence error, where the others give 08003.
const std::vector<StateStep>& UnconnectedSteps()
{
    static const std::vector<StateStep> s_steps = {
        {"statement before connect", AllocateStatementOn, SQL_ERROR, "08003"},
        {"descriptor before connect", AllocateDescriptorOn, SQL_ERROR, "08003"},
        {"disconnect before connect", [](SQLHDBC c, SQLHSTMT) { return SQLDisconnect(c); }, SQL_ERROR,
         "08003"},
        {"native SQL before connect", NativeSql, SQL_ERROR, "08003"},
        {"functions before connect", GetFunctions, SQL_ERROR, "HY010"},
        {"information before connect",
         [](SQLHDBC c, SQLHSTMT) {
             SQLCHAR name[32];
             return SQLGetInfo(c, SQL_DBMS_NAME, name, sizeof(name), nullptr);
         },
         SQL_ERROR, "08003"},
        {"end of transaction before connect",
         [](SQLHDBC c, SQLHSTMT) { return SQLEndTran(SQL_HANDLE_DBC, c, SQL_COMMIT); }, SQL_ERROR, "08003"},
    };
    return s_steps;
}

// The order matters: the first five steps are the refusals, and StatesRefuseAndAllowTheirFunctions
// runs just those a second time while a statement exists. A refusal added to or removed from that
// group changes the count used there. The successful steps follow and clean up after themselves,
// so the connection is still usable at the end.
const std::vector<StateStep>& ConnectedSteps()
{
    static const std::vector<StateStep> s_steps = {
        {"connect when connected", ConnectAgain, SQL_ERROR, "08002"},
        {"free when connected", [](SQLHDBC c, SQLHSTMT) { return SQLFreeHandle(SQL_HANDLE_DBC, c); },
         SQL_ERROR, "HY010"},
        {"driver connect when connected", DriverConnectAgain, SQL_ERROR, "08002"},
        {"browse when connected", BrowseAgain, SQL_ERROR, "08002"},
        {"packet size after connect",
         [](SQLHDBC c, SQLHSTMT) { return SetConnectAttribute(c, SQL_ATTR_PACKET_SIZE, 8192); }, SQL_ERROR,
         "HY011"},
        {"functions", GetFunctions, SQL_SUCCESS, ""},
        {"native SQL", NativeSql, SQL_SUCCESS, ""},
        {"statement", AllocateStatementOn, SQL_SUCCESS, ""},
        {"descriptor", AllocateDescriptorOn, SQL_SUCCESS, ""},
        // Without transactions a read-only data source accepts manual-commit
        // mode and stays in auto-commit mode.
        {"manual commit without transactions",
         [](SQLHDBC c, SQLHSTMT) { return SetConnectAttribute(c, SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF); },
         SQL_SUCCESS, ""},
        {"commit without a transaction",
         [](SQLHDBC c, SQLHSTMT) { return SQLEndTran(SQL_HANDLE_DBC, c, SQL_COMMIT); }, SQL_SUCCESS, ""},
    };
    return s_steps;
}

// Runs the steps in order on the same handles and uses EXPECT, so one failing step does not hide
// the results of those after it. The SQLSTATE is read straight after the call, before another call
// on the connection can replace it.
void RunSteps(const std::vector<StateStep>& steps, SQLHDBC connection, SQLHSTMT statement)
{
    for (const StateStep& step : steps)
    {
        SCOPED_TRACE(step.m_name);
        EXPECT_EQ(step.m_expected, step.m_call(connection, statement))
            << Diagnostics(SQL_HANDLE_DBC, connection);
        if ('\0' != step.m_state[0])
        {
            EXPECT_EQ(step.m_state, FirstState(SQL_HANDLE_DBC, connection));
        }
    }
}

// Allocated (C2), connected (C4), with statements (C5) and back: what each
// state refuses and allows, with a failed call leaving the state as it was.
TEST_F(ConnectionEndToEndTest, StatesRefuseAndAllowTheirFunctions)
{
    // No step in the table uses a statement, so a null handle will do.
    RunSteps(UnconnectedSteps(), m_connection, SQL_NULL_HANDLE);
    EXPECT_FALSE(IsConnected());

    ConnectAnsi();
    RunSteps(ConnectedSteps(), m_connection, SQL_NULL_HANDLE);
    EXPECT_TRUE(IsConnected());
    // The steps just asked for manual commit and got SQL_SUCCESS. Reading the attribute back shows
    // that the connection nevertheless stayed in auto-commit mode.
    SQLUINTEGER autoCommit = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_ON), autoCommit);

    // With statements (C5) the connected refusals stay; a disconnect frees
    // the statements.
    AllocateStatement();
    // ExecuteQuery closes its cursor, so the refusals below are tested with a statement that
    // exists but has no open cursor.
    ASSERT_TRUE(SQL_SUCCEEDED(ExecuteQuery(m_connection, m_statement))) << StatementDiagnostics();
    // Copies the first five steps, the refusals, into a temporary table. The later ones are left
    // out, as they show what a connection allows rather than what it refuses.
    RunSteps({ConnectedSteps().begin(), ConnectedSteps().begin() + 5}, m_connection, m_statement);
    // Executed directly this time, without closing the cursor, so the disconnect has to deal with
    // a statement that still has an open result.
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, (SQLCHAR*)"SELECT * FROM canned", SQL_NTS));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << ConnectionDiagnostics();
    // The disconnect has freed the statement. Keeping the old handle would risk a second use or
    // free of it.
    m_statement = SQL_NULL_HANDLE;
    m_isConnected = false;
    EXPECT_FALSE(IsConnected());

    // Back in C2, the connection connects again.
    RunSteps(UnconnectedSteps(), m_connection, SQL_NULL_HANDLE);
    // The handle was connected on the ANSI road before; connecting it on the wide one shows that
    // nothing of the first connection holds it back.
    ConnectWide();
    EXPECT_TRUE(IsConnected());
}

// Manual-commit mode on a data store with transactions: the first execution
// begins a transaction (C6), which keeps the connection from disconnecting
// and from changing its isolation until it ends.
TEST_F(ConnectionEndToEndTest, AnOpenTransactionHoldsTheConnection)
{
    // Commit and rollback must both release the connection. Each pass ends disconnected and with a
    // null statement, so the next can connect on the same handle.
    for (const SQLSMALLINT completion : {SQL_COMMIT, SQL_ROLLBACK})
    {
        SCOPED_TRACE(completion);
        std::string output;
        SQLSMALLINT outputLength = 0;
        // Transactions=1 makes the difference to the plain data source, where manual commit is
        // accepted without taking effect and a commit finds nothing to end.
        ASSERT_EQ(SQL_SUCCESS, DriverConnect(false, "DSN=OrvelTestDSN;Transactions=1", SQL_DRIVER_NOPROMPT,
                                             output, outputLength))
            << ConnectionDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SetConnectAttribute(m_connection, SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF))
            << ConnectionDiagnostics();
        AllocateStatement();
        ASSERT_TRUE(SQL_SUCCEEDED(ExecuteQuery(m_connection, m_statement))) << StatementDiagnostics();

        // The query's cursor is already closed at this point, so it is the transaction alone that
        // holds the connection. The refusal must leave the connection open, which IsConnected
        // checks after the SQLSTATE has been read.
        EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_connection));
        EXPECT_EQ("25000", ConnectionState()) << ConnectionDiagnostics();
        EXPECT_TRUE(IsConnected());
        EXPECT_EQ(SQL_ERROR,
                  SetConnectAttribute(m_connection, SQL_ATTR_TXN_ISOLATION, SQL_TXN_READ_COMMITTED));
        EXPECT_EQ("HY011", ConnectionState());
        // 7 is neither SQL_COMMIT nor SQL_ROLLBACK. The call is refused with HY012, and the
        // transaction stays open for the proper completion below.
        EXPECT_EQ(SQL_ERROR, SQLEndTran(SQL_HANDLE_DBC, m_connection, 7));
        EXPECT_EQ("HY012", ConnectionState());

        EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_connection, completion))
            << ConnectionDiagnostics();
        // The transaction is over: the statement still exists (C5) and the
        // connection may go.
        EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, m_statement));
        m_statement = SQL_NULL_HANDLE;
        Disconnect();
    }
}

// Manual-commit mode asked for before the connection: the Driver Manager
// keeps the request and hands it on once connected, where a data store with
// transactions takes it.
TEST_F(ConnectionEndToEndTest, ManualCommitAskedBeforeConnecting)
{
    // The attribute is set while there is no connection yet, so success here shows no more than
    // that the request was accepted. The checks after connecting show whether it took effect.
    ASSERT_EQ(SQL_SUCCESS, SetConnectAttribute(m_connection, SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    std::string output;
    SQLSMALLINT outputLength = 0;
    ASSERT_EQ(SQL_SUCCESS, DriverConnect(false, "DSN=OrvelTestDSN;Transactions=1", SQL_DRIVER_NOPROMPT,
                                         output, outputLength));
    // Starts at the opposite value, so the comparison passes only if the call really writes
    // SQL_AUTOCOMMIT_OFF.
    SQLUINTEGER autoCommit = SQL_AUTOCOMMIT_ON;
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr));
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_OFF), autoCommit);
    AllocateStatement();
    ASSERT_TRUE(SQL_SUCCEEDED(ExecuteQuery(m_connection, m_statement))) << StatementDiagnostics();
    // Reading the attribute back could merely echo the request. A refused disconnect proves that
    // the query really opened a transaction.
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_connection));
    EXPECT_EQ("25000", ConnectionState());
    // Ends the transaction, since the connection could not be disconnected while it is open.
    EXPECT_EQ(SQL_SUCCESS, SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK));
}

// Switching auto-commit on during a transaction commits it first.
TEST_F(ConnectionEndToEndTest, AutoCommitOnEndsTheOpenTransaction)
{
    std::string output;
    SQLSMALLINT outputLength = 0;
    ASSERT_EQ(SQL_SUCCESS, DriverConnect(true, "DSN=OrvelTestDSN;Transactions=1", SQL_DRIVER_NOPROMPT, output,
                                         outputLength));
    ASSERT_EQ(SQL_SUCCESS, SetConnectAttribute(m_connection, SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF));
    AllocateStatement();
    ASSERT_TRUE(SQL_SUCCEEDED(ExecuteQuery(m_connection, m_statement))) << StatementDiagnostics();
    // Shows that the transaction is open before the switch; without this check the successful
    // disconnect below would prove nothing.
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_connection));
    EXPECT_EQ(SQL_SUCCESS, SetConnectAttribute(m_connection, SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON))
        << ConnectionDiagnostics();
    // The statement is still allocated and is freed by this disconnect, so its handle is set to
    // null instead of being freed by hand.
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << ConnectionDiagnostics();
    m_statement = SQL_NULL_HANDLE;
    m_isConnected = false;
}

// How an information value reaches the application: text, or a number of 2
// (SQLUSMALLINT) or 4 (SQLUINTEGER) bytes.
enum InfoKind
{
    TEXT,
    SHORT,
    INTEGER
};

// One expected answer. m_kind decides which field counts: m_text for TEXT, m_number for the other
// two kinds.
struct InfoCase
{
    SQLUSMALLINT m_infoType;
    InfoKind m_kind;
    // Wide enough for both numeric kinds; a 2-byte answer is widened before it is compared.
    SQLUINTEGER m_number;
    // Null in the numeric rows, so m_kind must be looked at before the text is measured or
    // compared.
    const char* m_text;
};

// Every information type the connection answers (the Driver Manager answers
// the handles, SQL_ODBC_VER and SQL_DM_VER itself), with the test data
// store's values.
const std::vector<InfoCase>& InformationValues()
{
    // The same rows serve both roads. Texts are therefore kept as plain characters, and the
    // expected length is worked out by the test: "09.05.1011" reports 10 on the ANSI road and 20
    // on the wide one. SQL_DATA_SOURCE_NAME ties the table to the data source that the fixture
    // connects to.
    static const std::vector<InfoCase> s_cases = {
        {SQL_MAX_DRIVER_CONNECTIONS, SHORT, 0, nullptr},
        {SQL_MAX_CONCURRENT_ACTIVITIES, SHORT, 0, nullptr},
        {SQL_DATA_SOURCE_NAME, TEXT, 0, "OrvelTestDSN"},
        {SQL_DRIVER_NAME, TEXT, 0, ""},
        {SQL_DRIVER_VER, TEXT, 0, "09.05.1011"},
        {SQL_FETCH_DIRECTION, INTEGER, 1, nullptr},
        {SQL_ODBC_API_CONFORMANCE, SHORT, 2, nullptr},
        {SQL_ROW_UPDATES, TEXT, 0, "N"},
        {SQL_ODBC_SAG_CLI_CONFORMANCE, SHORT, 0, nullptr},
        {SQL_SERVER_NAME, TEXT, 0, ""},
        {SQL_SEARCH_PATTERN_ESCAPE, TEXT, 0, "\\"},
        {SQL_ODBC_SQL_CONFORMANCE, SHORT, 1, nullptr},
        {SQL_DATABASE_NAME, TEXT, 0, ""},
        {SQL_DBMS_NAME, TEXT, 0, "TEXT"},
        {SQL_DBMS_VER, TEXT, 0, "00.00.0000"},
        {SQL_ACCESSIBLE_TABLES, TEXT, 0, "Y"},
        {SQL_ACCESSIBLE_PROCEDURES, TEXT, 0, "Y"},
        {SQL_PROCEDURES, TEXT, 0, "N"},
        {SQL_CONCAT_NULL_BEHAVIOR, SHORT, 0, nullptr},
        {SQL_CURSOR_COMMIT_BEHAVIOR, SHORT, 1, nullptr},
        {SQL_CURSOR_ROLLBACK_BEHAVIOR, SHORT, 1, nullptr},
        {SQL_DATA_SOURCE_READ_ONLY, TEXT, 0, "Y"},
        {SQL_DEFAULT_TXN_ISOLATION, INTEGER, 1, nullptr},
        {SQL_EXPRESSIONS_IN_ORDERBY, TEXT, 0, "Y"},
        {SQL_IDENTIFIER_CASE, SHORT, 4, nullptr},
        {SQL_IDENTIFIER_QUOTE_CHAR, TEXT, 0, "\""},
        {SQL_MAX_COLUMN_NAME_LEN, SHORT, 0, nullptr},
        {SQL_MAX_CURSOR_NAME_LEN, SHORT, 0, nullptr},
        {SQL_MAX_SCHEMA_NAME_LEN, SHORT, 256, nullptr},
        {SQL_MAX_PROCEDURE_NAME_LEN, SHORT, 0, nullptr},
        {SQL_MAX_CATALOG_NAME_LEN, SHORT, 0, nullptr},
        {SQL_MAX_TABLE_NAME_LEN, SHORT, 0, nullptr},
        {SQL_MULT_RESULT_SETS, TEXT, 0, "N"},
        {SQL_MULTIPLE_ACTIVE_TXN, TEXT, 0, "Y"},
        {SQL_OUTER_JOINS, TEXT, 0, "Y"},
        {SQL_SCHEMA_TERM, TEXT, 0, "schema"},
        {SQL_PROCEDURE_TERM, TEXT, 0, ""},
        {SQL_CATALOG_NAME_SEPARATOR, TEXT, 0, "."},
        {SQL_CATALOG_TERM, TEXT, 0, "catalog"},
        {SQL_SCROLL_CONCURRENCY, INTEGER, 3, nullptr},
        {SQL_SCROLL_OPTIONS, INTEGER, 1, nullptr},
        {SQL_TABLE_TERM, TEXT, 0, "table"},
        {SQL_TXN_CAPABLE, SHORT, 0, nullptr},
        {SQL_USER_NAME, TEXT, 0, ""},
        {SQL_CONVERT_FUNCTIONS, INTEGER, 3, nullptr},
        {SQL_NUMERIC_FUNCTIONS, INTEGER, 16777215, nullptr},
        {SQL_STRING_FUNCTIONS, INTEGER, 491519, nullptr},
        {SQL_SYSTEM_FUNCTIONS, INTEGER, 7, nullptr},
        {SQL_TIMEDATE_FUNCTIONS, INTEGER, 1048575, nullptr},
        {SQL_CONVERT_BIGINT, INTEGER, 16285695, nullptr},
        {SQL_CONVERT_BINARY, INTEGER, 14946049, nullptr},
        {SQL_CONVERT_BIT, INTEGER, 14974975, nullptr},
        {SQL_CONVERT_CHAR, INTEGER, 33554431, nullptr},
        {SQL_CONVERT_DATE, INTEGER, 14847745, nullptr},
        {SQL_CONVERT_DECIMAL, INTEGER, 16278527, nullptr},
        {SQL_CONVERT_DOUBLE, INTEGER, 16285695, nullptr},
        {SQL_CONVERT_FLOAT, INTEGER, 16285695, nullptr},
        {SQL_CONVERT_INTEGER, INTEGER, 16285695, nullptr},
        {SQL_CONVERT_LONGVARCHAR, INTEGER, 33289215, nullptr},
        {SQL_CONVERT_NUMERIC, INTEGER, 16278527, nullptr},
        {SQL_CONVERT_REAL, INTEGER, 16285695, nullptr},
        {SQL_CONVERT_SMALLINT, INTEGER, 16285695, nullptr},
        {SQL_CONVERT_TIME, INTEGER, 14880513, nullptr},
        {SQL_CONVERT_TIMESTAMP, INTEGER, 14913281, nullptr},
        {SQL_CONVERT_TINYINT, INTEGER, 16285695, nullptr},
        {SQL_CONVERT_VARBINARY, INTEGER, 14946049, nullptr},
        {SQL_CONVERT_VARCHAR, INTEGER, 33554431, nullptr},
        {SQL_CONVERT_LONGVARBINARY, INTEGER, 14946049, nullptr},
        {SQL_TXN_ISOLATION_OPTION, INTEGER, 1, nullptr},
        {SQL_INTEGRITY, TEXT, 0, "N"},
        {SQL_CORRELATION_NAME, SHORT, 2, nullptr},
        {SQL_NON_NULLABLE_COLUMNS, SHORT, 0, nullptr},
        {SQL_DRIVER_ODBC_VER, TEXT, 0, "03.80"},
        {SQL_LOCK_TYPES, INTEGER, 2, nullptr},
        {SQL_POS_OPERATIONS, INTEGER, 0, nullptr},
        {SQL_POSITIONED_STATEMENTS, INTEGER, 0, nullptr},
        {SQL_GETDATA_EXTENSIONS, INTEGER, 4, nullptr},
        {SQL_BOOKMARK_PERSISTENCE, INTEGER, 0, nullptr},
        {SQL_STATIC_SENSITIVITY, INTEGER, 3, nullptr},
        {SQL_FILE_USAGE, SHORT, 0, nullptr},
        {SQL_NULL_COLLATION, SHORT, 1, nullptr},
        {SQL_ALTER_TABLE, INTEGER, 0, nullptr},
        {SQL_COLUMN_ALIAS, TEXT, 0, "Y"},
        {SQL_GROUP_BY, SHORT, 2, nullptr},
        {SQL_KEYWORDS, TEXT, 0, ""},
        {SQL_ORDER_BY_COLUMNS_IN_SELECT, TEXT, 0, "N"},
        {SQL_SCHEMA_USAGE, INTEGER, 31, nullptr},
        {SQL_CATALOG_USAGE, INTEGER, 31, nullptr},
        {SQL_QUOTED_IDENTIFIER_CASE, SHORT, 3, nullptr},
        {SQL_SPECIAL_CHARACTERS, TEXT, 0, ""},
        {SQL_SUBQUERIES, INTEGER, 31, nullptr},
        {SQL_UNION, INTEGER, 3, nullptr},
        {SQL_MAX_COLUMNS_IN_GROUP_BY, SHORT, 0, nullptr},
        {SQL_MAX_COLUMNS_IN_INDEX, SHORT, 0, nullptr},
        {SQL_MAX_COLUMNS_IN_ORDER_BY, SHORT, 0, nullptr},
        {SQL_MAX_COLUMNS_IN_SELECT, SHORT, 0, nullptr},
        {SQL_MAX_COLUMNS_IN_TABLE, SHORT, 0, nullptr},
        {SQL_MAX_INDEX_SIZE, INTEGER, 0, nullptr},
        {SQL_MAX_ROW_SIZE_INCLUDES_LONG, TEXT, 0, "N"},
        {SQL_MAX_ROW_SIZE, INTEGER, 0, nullptr},
        {SQL_MAX_STATEMENT_LEN, INTEGER, 0, nullptr},
        {SQL_MAX_TABLES_IN_SELECT, SHORT, 0, nullptr},
        {SQL_MAX_USER_NAME_LEN, SHORT, 0, nullptr},
        {SQL_MAX_CHAR_LITERAL_LEN, INTEGER, 0, nullptr},
        {SQL_TIMEDATE_ADD_INTERVALS, INTEGER, 511, nullptr},
        {SQL_TIMEDATE_DIFF_INTERVALS, INTEGER, 511, nullptr},
        {SQL_NEED_LONG_DATA_LEN, TEXT, 0, "N"},
        {SQL_MAX_BINARY_LITERAL_LEN, INTEGER, 0, nullptr},
        {SQL_LIKE_ESCAPE_CLAUSE, TEXT, 0, "Y"},
        {SQL_CATALOG_LOCATION, SHORT, 1, nullptr},
        {SQL_OJ_CAPABILITIES, INTEGER, 127, nullptr},
        {SQL_ACTIVE_ENVIRONMENTS, SHORT, 0, nullptr},
        {SQL_ALTER_DOMAIN, INTEGER, 1, nullptr},
        {SQL_SQL_CONFORMANCE, INTEGER, 1, nullptr},
        {SQL_DATETIME_LITERALS, INTEGER, 65535, nullptr},
        {SQL_BATCH_ROW_COUNT, INTEGER, 0, nullptr},
        {SQL_BATCH_SUPPORT, INTEGER, 0, nullptr},
        {SQL_CONVERT_WCHAR, INTEGER, 33554431, nullptr},
        {SQL_CONVERT_INTERVAL_DAY_TIME, INTEGER, 15757087, nullptr},
        {SQL_CONVERT_INTERVAL_YEAR_MONTH, INTEGER, 15232799, nullptr},
        {SQL_CONVERT_WLONGVARCHAR, INTEGER, 33289215, nullptr},
        {SQL_CONVERT_WVARCHAR, INTEGER, 33554431, nullptr},
        {SQL_CREATE_ASSERTION, INTEGER, 0, nullptr},
        {SQL_CREATE_CHARACTER_SET, INTEGER, 0, nullptr},
        {SQL_CREATE_COLLATION, INTEGER, 0, nullptr},
        {SQL_CREATE_DOMAIN, INTEGER, 0, nullptr},
        {SQL_CREATE_SCHEMA, INTEGER, 0, nullptr},
        {SQL_CREATE_TABLE, INTEGER, 0, nullptr},
        {SQL_CREATE_TRANSLATION, INTEGER, 0, nullptr},
        {SQL_CREATE_VIEW, INTEGER, 0, nullptr},
        {SQL_DROP_ASSERTION, INTEGER, 0, nullptr},
        {SQL_DROP_CHARACTER_SET, INTEGER, 0, nullptr},
        {SQL_DROP_COLLATION, INTEGER, 0, nullptr},
        {SQL_DROP_DOMAIN, INTEGER, 0, nullptr},
        {SQL_DROP_SCHEMA, INTEGER, 0, nullptr},
        {SQL_DROP_TABLE, INTEGER, 0, nullptr},
        {SQL_DROP_TRANSLATION, INTEGER, 0, nullptr},
        {SQL_DROP_VIEW, INTEGER, 0, nullptr},
        {SQL_DYNAMIC_CURSOR_ATTRIBUTES1, INTEGER, 0, nullptr},
        {SQL_DYNAMIC_CURSOR_ATTRIBUTES2, INTEGER, 0, nullptr},
        {SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, INTEGER, SQL_CA1_NEXT | SQL_CA1_LOCK_NO_CHANGE | SQL_CA1_POS_POSITION,
         nullptr},
        {SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, INTEGER, 0, nullptr},
        {SQL_INDEX_KEYWORDS, INTEGER, 0, nullptr},
        {SQL_INFO_SCHEMA_VIEWS, INTEGER, 0, nullptr},
        {SQL_KEYSET_CURSOR_ATTRIBUTES1, INTEGER, 0, nullptr},
        {SQL_KEYSET_CURSOR_ATTRIBUTES2, INTEGER, 0, nullptr},
        {SQL_ODBC_INTERFACE_CONFORMANCE, INTEGER, 1, nullptr},
        {SQL_PARAM_ARRAY_ROW_COUNTS, INTEGER, 1, nullptr},
        {SQL_PARAM_ARRAY_SELECTS, INTEGER, 3, nullptr},
        {SQL_SQL92_DATETIME_FUNCTIONS, INTEGER, 7, nullptr},
        {SQL_SQL92_FOREIGN_KEY_DELETE_RULE, INTEGER, 0, nullptr},
        {SQL_SQL92_FOREIGN_KEY_UPDATE_RULE, INTEGER, 0, nullptr},
        {SQL_SQL92_GRANT, INTEGER, 16, nullptr},
        {SQL_SQL92_NUMERIC_VALUE_FUNCTIONS, INTEGER, 0, nullptr},
        {SQL_SQL92_PREDICATES, INTEGER, 15879, nullptr},
        {SQL_SQL92_RELATIONAL_JOIN_OPERATORS, INTEGER, 346, nullptr},
        {SQL_SQL92_REVOKE, INTEGER, 16, nullptr},
        {SQL_SQL92_ROW_VALUE_CONSTRUCTOR, INTEGER, 15, nullptr},
        {SQL_SQL92_STRING_FUNCTIONS, INTEGER, 6, nullptr},
        {SQL_SQL92_VALUE_EXPRESSIONS, INTEGER, 13, nullptr},
        {SQL_STANDARD_CLI_CONFORMANCE, INTEGER, 2, nullptr},
        {SQL_STATIC_CURSOR_ATTRIBUTES1, INTEGER, 0, nullptr},
        {SQL_STATIC_CURSOR_ATTRIBUTES2, INTEGER, 0, nullptr},
        {SQL_AGGREGATE_FUNCTIONS, INTEGER, 127, nullptr},
        {SQL_DDL_INDEX, INTEGER, 0, nullptr},
        {SQL_INSERT_STATEMENT, INTEGER, 7, nullptr},
        {SQL_CONVERT_GUID, INTEGER, 31461121, nullptr},
        {SQL_XOPEN_CLI_YEAR, TEXT, 0, "1995"},
        {SQL_CURSOR_SENSITIVITY, INTEGER, 0, nullptr},
        {SQL_DESCRIBE_PARAMETER, TEXT, 0, "Y"},
        {SQL_CATALOG_NAME, TEXT, 0, "Y"},
        {SQL_COLLATION_SEQ, TEXT, 0, ""},
        {SQL_MAX_IDENTIFIER_LEN, SHORT, 255, nullptr},
        {SQL_ASYNC_MODE, INTEGER, 2, nullptr},
        {SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, INTEGER, 0, nullptr},
        {SQL_ASYNC_DBC_FUNCTIONS, INTEGER, 0, nullptr},
    };
    return s_cases;
}

SQLRETURN GetInfo(bool isWide, SQLHDBC connection, SQLUSMALLINT infoType, void* value,
                  SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    // bufferLength and length are in bytes on both roads, unlike the character counts of
    // SQLDriverConnectW and SQLNativeSqlW. Room for four wide characters is therefore passed as 8.
    return isWide ? SQLGetInfoW(connection, infoType, value, bufferLength, length)
                  : SQLGetInfo(connection, infoType, value, bufferLength, length);
}

// Each value with its kind: a number fills exactly its width and reports it,
// a text reports its length in bytes (two per character on the wide road).
TEST_F(ConnectionEndToEndTest, EveryInformationTypeWithItsKindAndValue)
{
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        Connect(isWide);
        for (const InfoCase& row : InformationValues())
        {
            SCOPED_TRACE(row.m_infoType);
            unsigned char value[512];
            // The filler makes unwritten bytes recognisable: a missing terminator or a number
            // written too wide shows up in the checks below.
            std::memset(value, 0xAB, sizeof(value));
            SQLSMALLINT length = -1;
            // ASSERT ends the whole test at the first type that fails, because the buffer then
            // holds nothing worth comparing. The size passed is even, as a wide text needs, and
            // smaller than the array.
            ASSERT_EQ(SQL_SUCCESS, GetInfo(isWide, m_connection, row.m_infoType, value, 500, &length))
                << ConnectionDiagnostics();
            // The Driver Manager answers SQL_XOPEN_CLI_YEAR itself on the
            // wide road.
            if ((SQL_XOPEN_CLI_YEAR == row.m_infoType) && isWide)
            {
                continue;
            }
            if (TEXT == row.m_kind)
            {
                // Counted without the terminator, as the reported length is too.
                const size_t characters = std::strlen(row.m_text);
                if (isWide)
                {
                    EXPECT_EQ(static_cast<SQLSMALLINT>(2 * characters), length);
                    EXPECT_EQ(row.m_text, Narrow(reinterpret_cast<SQLWCHAR*>(value), characters));
                    // A wide terminator is two zero bytes. For "TEXT", the characters take bytes 0
                    // to 7 and these are bytes 8 and 9; filler left in either would mean that the
                    // text was not ended properly.
                    EXPECT_EQ(0, value[2 * characters]);
                    EXPECT_EQ(0, value[2 * characters + 1]);
                }
                else
                {
                    EXPECT_EQ(static_cast<SQLSMALLINT>(characters), length);
                    EXPECT_STREQ(row.m_text, reinterpret_cast<char*>(value));
                }
                continue;
            }
            const SQLSMALLINT width = (SHORT == row.m_kind) ? 2 : 4;
            EXPECT_EQ(width, length);
            SQLUINTEGER number = 0;
            if (SHORT == row.m_kind)
            {
                // Copies just two bytes and then widens. Reading four would mix the filler into
                // the number. memcpy also avoids reading a byte array through a pointer to another
                // type.
                SQLUSMALLINT shortNumber = 0;
                std::memcpy(&shortNumber, value, sizeof(shortNumber));
                number = shortNumber;
            }
            else
            {
                std::memcpy(&number, value, sizeof(number));
            }
            EXPECT_EQ(row.m_number, number);
            // Nothing past the value's width is touched.
            EXPECT_EQ(0xAB, value[width]);
        }

        // Types no one answers.
        for (const SQLUSMALLINT infoType : {SQLUSMALLINT{200}, SQLUSMALLINT{SQL_ASYNC_NOTIFICATION},
                                            SQLUSMALLINT{SQL_DRIVER_AWARE_POOLING_SUPPORTED}})
        {
            SCOPED_TRACE(infoType);
            SQLUINTEGER value = 0;
            // No length is asked for; the refusal has to come from the type itself, and the
            // connection stays usable for the next one.
            EXPECT_EQ(SQL_ERROR, GetInfo(isWide, m_connection, infoType, &value, sizeof(value), nullptr));
            EXPECT_EQ("HY096", ConnectionState());
        }
        Disconnect();
    }
}

// A text cut to a short buffer keeps its whole length and warns; a number
// into a null buffer reports its width only.
TEST_F(ConnectionEndToEndTest, InformationIntoShortAndNullBuffers)
{
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        Connect(isWide);
        // One array serves both roads: four wide characters, or its first four bytes on the ANSI
        // road. The filler contains no zero byte, so the terminator must come from the call.
        SQLWCHAR text[4] = {0x7777, 0x7777, 0x7777, 0x7777};
        SQLSMALLINT length = 0;
        // "09.05.1011" into room for three characters and the terminator.
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
                  GetInfo(isWide, m_connection, SQL_DRIVER_VER, text, isWide ? 8 : 4, &length));
        EXPECT_EQ("01004", ConnectionState());
        if (isWide)
        {
            // The whole text has ten characters, reported in bytes: 10 * 2 = 20, although just
            // "09." was delivered.
            EXPECT_EQ(20, length);
            EXPECT_EQ("09.", Narrow(text, 3));
            EXPECT_EQ(0, text[3]);
        }
        else
        {
            EXPECT_EQ(10, length);
            EXPECT_STREQ("09.", reinterpret_cast<char*>(text));
        }
        // Cleared so that the length left by the text above cannot pass for an answer.
        length = 0;
        // A 2-byte number and then a 4-byte one: with no buffer to write to, the call still
        // succeeds and reports the width of the type.
        EXPECT_EQ(SQL_SUCCESS, GetInfo(isWide, m_connection, SQL_TXN_CAPABLE, nullptr, 0, &length));
        EXPECT_EQ(2, length);
        EXPECT_EQ(SQL_SUCCESS, GetInfo(isWide, m_connection, SQL_CURSOR_SENSITIVITY, nullptr, 0, &length));
        EXPECT_EQ(4, length);
        Disconnect();
    }
}

// SQLNativeSql on both roads: the text as the data store gives it, cut to a
// short buffer with 01004 and the whole length in characters.
TEST_F(ConnectionEndToEndTest, NativeSqlOnBothRoads)
{
    const char* const text = "SELECT label FROM canned WHERE id = 3";
    // 37 characters, without the terminator.
    const SQLINTEGER fullLength = static_cast<SQLINTEGER>(std::strlen(text));
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        if (isWide)
        {
            ConnectWide();
            std::u16string input = Wide(text);
            SQLWCHAR out[64] = {};
            SQLINTEGER length = 0;
            // The size is given as 64 characters, not as the 128 bytes of the array: SQLNativeSqlW
            // counts characters, where SQLGetInfoW counts bytes.
            EXPECT_EQ(SQL_SUCCESS, SQLNativeSqlW(m_connection, W(input), SQL_NTS, out, 64, &length));
            EXPECT_EQ(text, Narrow(out, static_cast<size_t>(length)));
            EXPECT_EQ(fullLength, length);
            SQLWCHAR cut[8] = {};
            // The input length of 10 makes "SELECT lab" the whole statement. Of these ten
            // characters seven fit in front of the terminator, and the reported length is 10
            // rather than 37, which shows that the explicit length was respected.
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLNativeSqlW(m_connection, W(input), 10, cut, 8, &length));
            EXPECT_EQ(std::string(text, 7), Narrow(cut, 7));
            EXPECT_EQ(0, cut[7]);
            EXPECT_EQ(10, length);
        }
        else
        {
            ConnectAnsi();
            SQLCHAR out[64] = {};
            SQLINTEGER length = 0;
            EXPECT_EQ(SQL_SUCCESS,
                      SQLNativeSql(m_connection, (SQLCHAR*)text, SQL_NTS, out, sizeof(out), &length));
            EXPECT_STREQ(text, reinterpret_cast<char*>(out));
            EXPECT_EQ(fullLength, length);
            SQLCHAR cut[8] = {};
            // Here the input runs to its terminator, so the whole length is 37 while the
            // eight-byte buffer keeps "SELECT " and the terminator.
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
                      SQLNativeSql(m_connection, (SQLCHAR*)text, SQL_NTS, cut, sizeof(cut), &length));
            EXPECT_EQ(std::string(text, 7), reinterpret_cast<char*>(cut));
            EXPECT_EQ(fullLength, length);
        }
        // Shared by both branches: in each the cut call is the last one on the connection, so its
        // warning is still the first record. A call added after it would replace that record.
        EXPECT_EQ("01004", ConnectionState());
        Disconnect();
    }
}

// SQLConnect with data sources of the private odbc.ini: the DSN's keys are
// merged, user name and password join them, and a failing data source leaves
// the connection unconnected with the data store's SQLSTATE.
TEST_F(ConnectionEndToEndTest, ConnectWithDataSources)
{
    struct ConnectCase
    {
        // The rows use the fixture's data source names. A null user or password is passed on as a
        // null pointer, which is not the same as passing an empty text.
        const char* m_dataSource;
        const char* m_user;
        const char* m_password;
        SQLRETURN m_expected;
        const char* m_state;
        const char* m_messagePart;
    };
    // The second and third rows differ in the password alone, so the 28000 can be put down to it.
    // The two unusable data sources share the SQLSTATE 08001 and are told apart by the message:
    // one could not be reached, the other lacks its Host key.
    const ConnectCase cases[] = {
        {GOOD_DSN, nullptr, nullptr, SQL_SUCCESS, "", ""},
        {GOOD_DSN, "someone", "secret", SQL_SUCCESS, "", ""},
        {GOOD_DSN, "someone", "wrong", SQL_ERROR, "28000", ""},
        {BAD_DSN, nullptr, nullptr, SQL_ERROR, "08001", "Unable to establish"},
        {NO_HOST_DSN, nullptr, nullptr, SQL_ERROR, "08001", "Host"},
    };
    for (const bool isWide : {false, true})
    {
        // The cases share one connection handle. A success is disconnected, and a failure must
        // leave the handle unconnected, or the next case would be refused.
        for (const ConnectCase& testCase : cases)
        {
            // A null password is replaced before it is appended, because adding a null pointer to
            // a std::string is undefined.
            SCOPED_TRACE(std::string(isWide ? "wide " : "ANSI ") + testCase.m_dataSource + " " +
                         ((nullptr == testCase.m_password) ? "" : testCase.m_password));
            SQLRETURN result = SQL_ERROR;
            if (isWide)
            {
                std::u16string dataSource = Wide(testCase.m_dataSource);
                // The empty text merely gives the variable something to hold when the row has no
                // user or password; the call below passes a null pointer in that case.
                std::u16string user = Wide((nullptr == testCase.m_user) ? "" : testCase.m_user);
                std::u16string password = Wide((nullptr == testCase.m_password) ? "" : testCase.m_password);
                result = SQLConnectW(m_connection, W(dataSource), SQL_NTS,
                                     (nullptr == testCase.m_user) ? nullptr : W(user), SQL_NTS,
                                     (nullptr == testCase.m_password) ? nullptr : W(password), SQL_NTS);
            }
            else
            {
                result =
                    SQLConnect(m_connection, (SQLCHAR*)testCase.m_dataSource, SQL_NTS,
                               (SQLCHAR*)testCase.m_user, SQL_NTS, (SQLCHAR*)testCase.m_password, SQL_NTS);
            }
            EXPECT_EQ(testCase.m_expected, result) << ConnectionDiagnostics();
            if (SQL_SUCCEEDED(result))
            {
                EXPECT_TRUE(IsConnected());
                // The data source's name is the connection's.
                SQLCHAR name[64] = {};
                SQLSMALLINT length = 0;
                EXPECT_EQ(SQL_SUCCESS,
                          SQLGetInfo(m_connection, SQL_DATA_SOURCE_NAME, name, sizeof(name), &length));
                // The rows expected to succeed all use GOOD_DSN, so the name can be compared with
                // that constant.
                EXPECT_STREQ(GOOD_DSN, reinterpret_cast<char*>(name));
                Disconnect();
                continue;
            }
            // Kept before IsConnected runs, because that probe replaces the connection's records.
            const std::string text = ConnectionDiagnostics();
            EXPECT_EQ(testCase.m_state, ConnectionState()) << text;
            EXPECT_NE(std::string::npos, text.find(testCase.m_messagePart)) << text;
            EXPECT_FALSE(IsConnected());
        }
    }
}

// Every completion mode on both roads. Without a dialog, the prompting modes
// treat missing keys as SQL_DRIVER_NOPROMPT does: the connection fails,
// naming the keys, instead of answering SQL_NO_DATA.
TEST_F(ConnectionEndToEndTest, DriverConnectInEveryCompletionMode)
{
    struct DriverConnectCase
    {
        const char* m_input;
        SQLRETURN m_expected;
        const char* m_state;
        const char* m_output; // the whole output string, on success
    };
    // Keys come back in a fixed form, not as typed: the third row gives LOCALE, Host and DSN and
    // gets DSN, HOST and LOCALE. OrvelBadDSN fails on its own further down, so the success of the
    // third row proves that the Host in the string replaced the one in the data source.
    const DriverConnectCase cases[] = {
        // The output holds the string's keys, upper-cased, and none of the
        // data source's values.
        {"DRIVER={OrvelTest};Host=localhost", SQL_SUCCESS, "", "DRIVER={OrvelTest};HOST=localhost;"},
        {"DSN=OrvelTestDSN", SQL_SUCCESS, "", "DSN=OrvelTestDSN;"},
        // A key of the string wins over the data source's.
        {"locale=en-US;Host=localhost;DSN=OrvelBadDSN", SQL_SUCCESS, "",
         "DSN=OrvelBadDSN;HOST=localhost;LOCALE=en-US;"},
        {"DRIVER={OrvelTest};", SQL_ERROR, "08001", nullptr},
        {"DSN=OrvelNoHostDSN", SQL_ERROR, "08001", nullptr},
        {"DSN=OrvelBadDSN", SQL_ERROR, "08001", nullptr},
        {"DRIVER={OrvelTest};Host=localhost;UID=someone;PWD=wrong", SQL_ERROR, "28000", nullptr},
    };
    // Each input runs in all four modes and on both roads with the same expectation, 7 * 4 * 2 =
    // 56 attempts in all. The mode also decides, through WindowFor, whether a window is passed.
    const SQLUSMALLINT completions[] = {SQL_DRIVER_NOPROMPT, SQL_DRIVER_COMPLETE, SQL_DRIVER_PROMPT,
                                        SQL_DRIVER_COMPLETE_REQUIRED};
    for (const bool isWide : {false, true})
    {
        for (const SQLUSMALLINT completion : completions)
        {
            for (const DriverConnectCase& testCase : cases)
            {
                SCOPED_TRACE(std::string(isWide ? "wide " : "ANSI ") + std::to_string(completion) + " " +
                             testCase.m_input);
                std::string output;
                SQLSMALLINT outputLength = 0;
                const SQLRETURN result =
                    DriverConnect(isWide, testCase.m_input, completion, output, outputLength);
                EXPECT_EQ(testCase.m_expected, result) << ConnectionDiagnostics();
                if (SQL_SUCCEEDED(result))
                {
                    EXPECT_EQ(testCase.m_output, output);
                    // The length is in characters on the wide road as well: "DSN=OrvelTestDSN;"
                    // reports 17 either way.
                    EXPECT_EQ(static_cast<SQLSMALLINT>(output.size()), outputLength);
                    EXPECT_TRUE(IsConnected());
                    Disconnect();
                    continue;
                }
                // The SQLSTATE has to be read first, as IsConnected makes a call of its own on the
                // connection.
                EXPECT_EQ(testCase.m_state, ConnectionState()) << ConnectionDiagnostics();
                EXPECT_FALSE(IsConnected());
            }
        }
    }
}

// A missing required key is named in the message; missing credentials add a
// 28000 record naming them before the 08001.
TEST_F(ConnectionEndToEndTest, MissingKeysAreNamed)
{
    std::string output;
    SQLSMALLINT outputLength = 0;
    // LOCALE is given and Host is left out, so the message has to name the missing key and must
    // not mention the one that was supplied.
    ASSERT_EQ(SQL_ERROR, DriverConnect(false, "DRIVER={OrvelTest};LOCALE=de-DE", SQL_DRIVER_COMPLETE_REQUIRED,
                                       output, outputLength));
    const std::string text = ConnectionDiagnostics();
    EXPECT_EQ(0u, text.find("08001:")) << text;
    EXPECT_NE(std::string::npos, text.find("Host")) << text;
    EXPECT_EQ(std::string::npos, text.find("LOCALE")) << text;
}

// An output buffer one character short: the connection is made, the output
// is cut with 01004 and its length is the whole length.
TEST_F(ConnectionEndToEndTest, DriverConnectOutputOneCharacterShort)
{
    // 34 characters. Passed as the buffer size, this leaves room for 33 and the terminator, so
    // just the last semicolon is lost, while the reported length remains 34.
    const std::string whole = "DRIVER={OrvelTest};HOST=localhost;";
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        std::string output;
        SQLSMALLINT outputLength = 0;
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
                  DriverConnect(isWide, "DRIVER={OrvelTest};Host=localhost", SQL_DRIVER_NOPROMPT, output,
                                outputLength, static_cast<SQLSMALLINT>(whole.size())));
        // A cut output is a warning and not a failure: the record is read first, then the
        // connection is probed.
        EXPECT_EQ("01004", ConnectionState());
        EXPECT_EQ(whole.substr(0, whole.size() - 1), output);
        EXPECT_EQ(static_cast<SQLSMALLINT>(whole.size()), outputLength);
        EXPECT_TRUE(IsConnected());
        Disconnect();
    }
}

// SQLBrowseConnect asks for the missing keys step by step (C3), connects
// once the string is complete and writes the connection string.
TEST_F(ConnectionEndToEndTest, BrowseConnectStepsToAConnection)
{
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        std::string output;
        SQLSMALLINT outputLength = 0;
        // ASSERT, because the later steps make sense only inside a browse that has begun.
        ASSERT_EQ(SQL_NEED_DATA, BrowseConnect(isWide, "DRIVER={OrvelTest}", output, outputLength))
            << ConnectionDiagnostics();
        // In a browse request a leading asterisk marks an optional key: Host must be supplied,
        // LOCALE may be left out.
        EXPECT_EQ("Host:Host=?;*LOCALE:LOCALE=?;", output);
        EXPECT_EQ(static_cast<SQLSMALLINT>(output.size()), outputLength);
        // Browsing (C3): connection functions wait for the browse to end.
        EXPECT_FALSE(IsConnected());
        // The handle belongs to a browse but not yet to a connection, so it refuses these calls
        // with the same SQLSTATEs as an unconnected one. None of them may disturb the browse,
        // which goes on below.
        EXPECT_EQ(SQL_ERROR, AllocateStatementOn(m_connection, SQL_NULL_HANDLE));
        EXPECT_EQ("08003", ConnectionState());
        EXPECT_EQ(SQL_ERROR, GetFunctions(m_connection, SQL_NULL_HANDLE));
        EXPECT_EQ("HY010", ConnectionState());
        SQLUINTEGER autoCommit = 0;
        EXPECT_EQ(SQL_ERROR, SQLGetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr));
        EXPECT_EQ("HY010", ConnectionState());

        // A step without a required key is not taken: the same request.
        EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(isWide, "LOCALE=fr-FR", output, outputLength));
        // LOCALE is still in the request although it was just supplied: nothing of an incomplete
        // step is kept.
        EXPECT_EQ("Host:Host=?;*LOCALE:LOCALE=?;", output);
        // A key the data store never asked for: 01S00, and the same request.
        EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(isWide, "Host=localhost;Colour=red", output, outputLength));
        EXPECT_EQ("01S00", ConnectionState()) << ConnectionDiagnostics();
        // Host was supplied too, next to the unknown key, and is asked for again. One unwanted key
        // makes the whole step void, so the next step has to repeat Host.
        EXPECT_EQ("Host:Host=?;*LOCALE:LOCALE=?;", output);

        // Supplies the requested keys together. The driver named in the first step is remembered
        // and need not be repeated; it appears in the final connection string.
        EXPECT_EQ(SQL_SUCCESS, BrowseConnect(isWide, "Host=localhost;LOCALE=fr-FR", output, outputLength))
            << ConnectionDiagnostics();
        // The Driver Manager hands the driver's name on without its braces.
        EXPECT_EQ("DRIVER=OrvelTest;HOST=localhost;LOCALE=fr-FR;", output);
        EXPECT_EQ(static_cast<SQLSMALLINT>(output.size()), outputLength);
        EXPECT_TRUE(IsConnected());
        Disconnect();
    }
}

// A browse the application abandons: SQLDisconnect in C3 returns the
// connection to C2, and the next browse starts afresh.
TEST_F(ConnectionEndToEndTest, DisconnectEndsABrowse)
{
    std::string output;
    SQLSMALLINT outputLength = 0;
    ASSERT_EQ(SQL_NEED_DATA, BrowseConnect(false, "DSN=OrvelNoHostDSN", output, outputLength));
    // Called directly, as the browse never set m_isConnected. The second call must then fail with
    // 08003, which shows that the first one really took the connection back to its unconnected
    // state.
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << ConnectionDiagnostics();
    EXPECT_EQ(SQL_ERROR, SQLDisconnect(m_connection));
    EXPECT_EQ("08003", ConnectionState());
    ASSERT_EQ(SQL_NEED_DATA, BrowseConnect(false, "DRIVER={OrvelTest};LOCALE=de-DE", output, outputLength));
    // LOCALE came with the first string, so only Host is left to ask for.
    EXPECT_EQ("Host:Host=?;", output);
    EXPECT_EQ(SQL_SUCCESS, BrowseConnect(false, "Host=localhost", output, outputLength))
        << ConnectionDiagnostics();
    // The data source named in the abandoned browse does not appear here, so nothing was carried
    // over from it.
    EXPECT_EQ("DRIVER=OrvelTest;HOST=localhost;LOCALE=de-DE;", output);
    Disconnect();
}

// Credentials the data store refuses: SQL_NEED_DATA with the 28000 record,
// without the refused credentials; a browse step with keys the data store
// does not ask for is refused with 01S00. A host it cannot reach is an error
// that leaves the browse in progress.
TEST_F(ConnectionEndToEndTest, BrowseConnectFailures)
{
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        std::string output;
        SQLSMALLINT outputLength = 0;
        // The host is acceptable and just the password is wrong, so the browse stays open instead
        // of ending in an error.
        EXPECT_EQ(SQL_NEED_DATA,
                  BrowseConnect(isWide, "DRIVER={OrvelTest};Host=localhost;UID=someone;PWD=wrong", output,
                                outputLength));
        EXPECT_EQ("28000", ConnectionState()) << ConnectionDiagnostics();
        // Nothing is required any more: the output is the connection string.
        EXPECT_EQ("DRIVER=OrvelTest;HOST=localhost;", output);
        EXPECT_FALSE(IsConnected());
        // Even a corrected password is turned down, since user name and password are not among the
        // keys asked for. The output is unchanged by the refused step.
        EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(isWide, "UID=someone;PWD=right", output, outputLength));
        EXPECT_EQ("01S00", ConnectionState()) << ConnectionDiagnostics();
        EXPECT_EQ("DRIVER=OrvelTest;HOST=localhost;", output);
        // LOCALE can still be supplied, and this step completes the connection. The string it
        // returns contains neither UID nor PWD, so the rejected credentials were dropped and not
        // tried again.
        EXPECT_EQ(SQL_SUCCESS, BrowseConnect(isWide, "LOCALE=en-US", output, outputLength))
            << ConnectionDiagnostics();
        EXPECT_EQ("DRIVER=OrvelTest;HOST=localhost;LOCALE=en-US;", output);
        Disconnect();

        // A second browse on the same handle, possible because the first one ended in a connection
        // that was then closed.
        EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(isWide, "DRIVER={OrvelTest}", output, outputLength));
        // An unreachable host gives SQL_ERROR, whereas refused credentials gave SQL_NEED_DATA. The
        // next step still answers SQL_NEED_DATA, so the browse has survived the error.
        EXPECT_EQ(SQL_ERROR, BrowseConnect(isWide, "Host=unreachable", output, outputLength));
        EXPECT_EQ("08001", ConnectionState()) << ConnectionDiagnostics();
        EXPECT_FALSE(IsConnected());
        // The browse goes on with the host it was given: it no longer asks
        // for one, and a disconnect ends it.
        EXPECT_EQ(SQL_NEED_DATA, BrowseConnect(isWide, "Host=localhost", output, outputLength));
        EXPECT_EQ("01S00", ConnectionState());
        // BrowseConnect left m_isConnected false, so the browse is ended directly. Without this
        // the pass on the wide road would begin in the middle of the old browse.
        EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection)) << ConnectionDiagnostics();
    }
}

// A complete browse string whose output does not fit. The Driver Manager
// lends the driver a buffer of its own and cuts the text itself: the
// connection is made and the application gets 01004 with the whole length.
TEST_F(ConnectionEndToEndTest, BrowseConnectOutputThatDoesNotFit)
{
    std::string output;
    SQLSMALLINT outputLength = 0;
    // Ten bytes keep nine characters, "DRIVER=Or", and the terminator.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              BrowseConnect(false, "DRIVER={OrvelTest};Host=localhost", output, outputLength, 10));
    EXPECT_EQ("01004", ConnectionState());
    EXPECT_EQ("DRIVER=Or", output);
    // "DRIVER=OrvelTest;" has 17 characters and "HOST=localhost;" has 15, which makes 32. With the
    // braces of the driver's name it would be 34, as in the SQLDriverConnect test above.
    EXPECT_EQ(32, outputLength);
    EXPECT_TRUE(IsConnected());
    Disconnect();
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
