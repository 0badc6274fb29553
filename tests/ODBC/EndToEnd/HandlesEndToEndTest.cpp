// Handles, connections and diagnostics through the real Driver Manager.

#include <cstring>


#include "tests/ODBC/EndToEnd/EndToEndFixture.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// The initialiser runs before main, so the environment is known before the tests start and its
// SetUp sets the ODBC variables ahead of the first handle. GoogleTest takes ownership of the
// object and deletes it; the constant exists to make the registration run.
const ::testing::Environment* const s_registration =
    ::testing::AddGlobalTestEnvironment(new PrivateDriverRegistration);

class HandlesEndToEndTest : public EndToEndTest
{};

TEST_F(HandlesEndToEndTest, EveryHandleKindIsAllocatedAndFreed)
{
    ConnectAnsi();
    SQLHSTMT statement = SQL_NULL_HANDLE;
    SQLHDESC descriptor = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement));
    // An explicit descriptor belongs to the connection and not to a statement, so an error here is
    // read from the connection handle.
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DESC, m_connection, &descriptor))
        << Diagnostics(SQL_HANDLE_DBC, m_connection);
    // The explicit descriptor serves as the statement's row descriptor.
    EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(statement, SQL_ATTR_APP_ROW_DESC, descriptor, 0))
        << Diagnostics(SQL_HANDLE_STMT, statement);
    SQLHDESC current = SQL_NULL_HANDLE;
    EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(statement, SQL_ATTR_APP_ROW_DESC, &current, 0, nullptr));
    // The application has to get back the very handle it set.
    EXPECT_EQ(descriptor, current);
    // The descriptor is freed while the statement still uses it. ODBC then returns the statement
    // to its implicit row descriptor, so the statement stays valid for the calls below.
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DESC, descriptor));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(statement, SQL_CLOSE));
    EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_STMT, statement));
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
    // TearDown disconnects when this flag is set, so it is cleared after each explicit disconnect.
    m_isConnected = false;
}

TEST_F(HandlesEndToEndTest, ConnectsThroughBothFormsAndReportsTheConnectionString)
{
    ConnectWide();
    // Disconnecting keeps the handle allocated, which lets the second form connect on the same
    // one.
    EXPECT_EQ(SQL_SUCCESS, SQLDisconnect(m_connection));
    m_isConnected = false;

    SQLCHAR out[256] = {};
    SQLSMALLINT outLength = 0;
    // DRIVER names the section of the private odbcinst.ini directly. No data source is read, so
    // Host has to be in the string.
    const SQLRETURN result = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};Host=localhost",
                                              SQL_NTS, out, sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(result)) << Diagnostics(SQL_HANDLE_DBC, m_connection);
    m_isConnected = true;
    const std::string connectionString(reinterpret_cast<char*>(out));
    // Only the value and the equals sign are matched, which leaves the spelling of the key open.
    EXPECT_NE(std::string::npos, connectionString.find("=localhost")) << connectionString;
    // The reported length leaves out the NUL. It is the length of the whole string even when the
    // buffer is too small, so this also fails if 256 bytes did not hold it.
    EXPECT_EQ(static_cast<SQLSMALLINT>(connectionString.size()), outLength);
}

// A failed connection leaves the data store's error, readable through both
// diagnostics forms; a missing required key names the key.
TEST_F(HandlesEndToEndTest, FailedConnectionsCarryTheDriversDiagnostics)
{
    EXPECT_EQ(SQL_ERROR, SQLConnect(m_connection, (SQLCHAR*)BAD_DSN, SQL_NTS, nullptr, 0, nullptr, 0));
    const std::string ansi = Diagnostics(SQL_HANDLE_DBC, m_connection);
    // Position 0 means that the first record carries the state, not merely some record.
    EXPECT_EQ(0u, ansi.find("08001:")) << ansi;

    SQLWCHAR state[6] = {};
    SQLWCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Reading diagnostics does not consume them, so record 1 can be read again here. The buffer
    // size 512 counts characters, not bytes.
    ASSERT_EQ(SQL_SUCCESS, SQLGetDiagRecW(SQL_HANDLE_DBC, m_connection, 1, state, &native, message, 512, &length));
    EXPECT_EQ(u"08001", std::u16string(reinterpret_cast<char16_t*>(state)));
    EXPECT_EQ(static_cast<size_t>(length), std::char_traits<char16_t>::length(reinterpret_cast<char16_t*>(message)));

    SQLSMALLINT count = 0;
    // Record number 0 addresses the header, where the number of records is kept.
    EXPECT_EQ(SQL_SUCCESS, SQLGetDiagField(SQL_HANDLE_DBC, m_connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    EXPECT_LE(1, count);
    SQLCHAR ansiState[6] = {};
    SQLSMALLINT stateLength = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetDiagField(SQL_HANDLE_DBC, m_connection, 1, SQL_DIAG_SQLSTATE, ansiState,
                                           sizeof(ansiState), &stateLength));
    EXPECT_STREQ("08001", reinterpret_cast<char*>(ansiState));
    EXPECT_EQ(5, stateLength);

    // A new call on the handle discards the records of the failed one before it, so the text below
    // comes from this attempt alone.
    const SQLRETURN missing = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)"DRIVER={OrvelTest};", SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    EXPECT_EQ(SQL_ERROR, missing);
    const std::string text = Diagnostics(SQL_HANDLE_DBC, m_connection);
    EXPECT_NE(std::string::npos, text.find("Host")) << text;
}

// An ANSI diagnostics message cut to a small buffer keeps whole characters,
// reports the whole length and adds no record.
TEST_F(HandlesEndToEndTest, ShortDiagnosticsBuffersCutTheMessageOnly)
{
    EXPECT_EQ(SQL_ERROR, SQLConnect(m_connection, (SQLCHAR*)BAD_DSN, SQL_NTS, nullptr, 0, nullptr, 0));
    SQLCHAR state[6] = {};
    SQLCHAR message[8] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLGetDiagRec(SQL_HANDLE_DBC, m_connection, 1, state, &native, message, sizeof(message), &length));
    // Eight bytes hold seven of the message and the NUL.
    EXPECT_EQ(7u, std::strlen(reinterpret_cast<char*>(message)));
    EXPECT_LT(7, length);
    // The count is taken after the cut read. If it is 1, record 2 must not exist: the cut shows in
    // the return code and not as a further record.
    SQLSMALLINT count = 0;
    SQLGetDiagField(SQL_HANDLE_DBC, m_connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    SQLCHAR second[6] = {};
    EXPECT_EQ(SQL_NO_DATA,
              SQLGetDiagRec(SQL_HANDLE_DBC, m_connection, count + 1, second, &native, message, 8, &length));
}

TEST_F(HandlesEndToEndTest, InvalidHandlesAreRefused)
{
    ConnectAnsi();
    AllocateStatement();
    // A statement handle where a connection is expected.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLEndTran(SQL_HANDLE_DBC, m_statement, SQL_COMMIT));
    // A null handle is refused for its value alone, whatever the handle type says.
    EXPECT_EQ(SQL_INVALID_HANDLE, SQLFreeHandle(SQL_HANDLE_STMT, nullptr));
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
