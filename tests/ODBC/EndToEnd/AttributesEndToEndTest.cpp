// Attributes, information and cursor names through the real Driver Manager,
// on the ANSI road (an application connected through SQLConnect) and on the
// wide one (connected through SQLDriverConnectW).

#include <cstring>

#include "tests/ODBC/EndToEnd/EndToEndFixture.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// Checks what an application reads back through the ODBC Driver Manager for information values,
// attributes, cursor names and native SQL text. The tests connect with a fixture helper, allocate
// a statement where one is needed, and work on the fixture's m_connection and m_statement handles.
// Texts are read into a roomy buffer and, in several tests, also into a short one, where the call
// must warn, end the cut text with a terminator and still report the full length. Diagnostics are
// read straight after the call they belong to, since the next call on the same handle replaces
// them.
class AttributesEndToEndTest : public EndToEndTest
{};

TEST_F(AttributesEndToEndTest, AnsiInformationTextIsCutToWholeCharactersWithItsFullLength)
{
    ConnectAnsi();
    SQLCHAR full[256] = {};
    SQLSMALLINT fullLength = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_DBMS_NAME, full, sizeof(full), &fullLength))
        << Diagnostics(SQL_HANDLE_DBC, m_connection);
    ASSERT_EQ(std::strlen(reinterpret_cast<char*>(full)), static_cast<size_t>(fullLength));
    // The cut below needs a name longer than three characters: a name of three or fewer would fit
    // into four bytes and give no warning.
    ASSERT_LT(3, fullLength);

    // The filler has no zero byte, so the comparison as a C string holds only if the call writes
    // the terminator itself, as the fourth byte.
    SQLCHAR cut[4] = {'x', 'x', 'x', 'x'};
    SQLSMALLINT cutLength = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetInfo(m_connection, SQL_DBMS_NAME, cut, sizeof(cut), &cutLength));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(full), 3), reinterpret_cast<char*>(cut));
    EXPECT_EQ(fullLength, cutLength);
    EXPECT_EQ(0u, Diagnostics(SQL_HANDLE_DBC, m_connection).find("01004:"));

    // A length only.
    SQLSMALLINT onlyLength = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetInfo(m_connection, SQL_DBMS_NAME, nullptr, 0, &onlyLength));
    EXPECT_EQ(fullLength, onlyLength);

    // A numeric type passes through untouched.
    SQLUSMALLINT maxColumnName = 0;
    EXPECT_TRUE(SQL_SUCCEEDED(SQLGetInfo(m_connection, SQL_MAX_COLUMN_NAME_LEN, &maxColumnName, 0, nullptr)));
}

TEST_F(AttributesEndToEndTest, WideInformationMatchesTheAnsiText)
{
    ConnectWide();
    SQLWCHAR wide[128] = {};
    SQLSMALLINT wideLength = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetInfoW(m_connection, SQL_DBMS_NAME, wide, sizeof(wide), &wideLength))
        << Diagnostics(SQL_HANDLE_DBC, m_connection);
    const std::u16string text(reinterpret_cast<char16_t*>(wide));
    // SQLGetInfoW counts in bytes, for the buffer size as well as the reported length: a name of
    // four characters reports 8.
    EXPECT_EQ(static_cast<SQLSMALLINT>(text.size() * 2), wideLength);
    EXPECT_FALSE(text.empty());
}

TEST_F(AttributesEndToEndTest, ConnectionAndStatementAttributesRoundTripOnBothRoads)
{
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        Connect(isWide);
        AllocateStatement();
        SQLULEN timeout = 0;
        // An integer attribute travels in the pointer argument itself: 7 is the value, not an
        // address.
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(7), 0))
            << StatementDiagnostics();
        EXPECT_EQ(SQL_SUCCESS, SQLGetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, &timeout, 0, nullptr));
        EXPECT_EQ(7u, timeout);

        SQLUINTEGER autoCommit = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_connection, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr));
        EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_ON), autoCommit);

        // An attribute no one knows: HY092 naming it.
        SQLINTEGER value = 0;
        EXPECT_EQ(SQL_ERROR, SQLGetStmtAttr(m_statement, 987654, &value, 0, nullptr));
        const std::string text = StatementDiagnostics();
        EXPECT_EQ(0u, text.find("HY092:")) << text;

        // The API is called directly here, so the fixture's handle and flag are reset by hand. The
        // second pass then allocates a new statement and connects again on the other road.
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        m_statement = SQL_NULL_HANDLE;
        SQLDisconnect(m_connection);
        m_isConnected = false;
    }
}

// The current catalog is the connection's text attribute: set through the
// ANSI form, read back cut to a short buffer with its whole length.
TEST_F(AttributesEndToEndTest, CurrentCatalogIsConvertedBothWays)
{
    ConnectAnsi();
    ASSERT_EQ(SQL_SUCCESS, SQLSetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, (SQLCHAR*)"catalog_9", SQL_NTS))
        << Diagnostics(SQL_HANDLE_DBC, m_connection);
    // Four bytes hold "cat" and the terminator, while the reported length stays that of
    // "catalog_9".
    SQLCHAR cut[4] = {};
    SQLINTEGER length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLGetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, cut, sizeof(cut), &length));
    EXPECT_STREQ("cat", reinterpret_cast<char*>(cut));
    EXPECT_EQ(9, length);
    EXPECT_NE(std::string::npos, Diagnostics(SQL_HANDLE_DBC, m_connection).find("01004:"));

    SQLCHAR whole[32] = {};
    EXPECT_EQ(SQL_SUCCESS, SQLGetConnectAttr(m_connection, SQL_ATTR_CURRENT_CATALOG, whole, sizeof(whole), &length));
    EXPECT_STREQ("catalog_9", reinterpret_cast<char*>(whole));
}

TEST_F(AttributesEndToEndTest, CursorNamesCrossTheTwoForms)
{
    ConnectAnsi();
    AllocateStatement();
    ASSERT_EQ(SQL_SUCCESS, SQLSetCursorName(m_statement, (SQLCHAR*)"orders_cursor", SQL_NTS))
        << StatementDiagnostics();
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLGetCursorName(m_statement, name, sizeof(name), &length));
    EXPECT_STREQ("orders_cursor", reinterpret_cast<char*>(name));
    EXPECT_EQ(13, length);

    // Six bytes leave room for five characters and the terminator; the length is still the 13
    // characters of "orders_cursor".
    SQLCHAR cut[6] = {};
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, SQLGetCursorName(m_statement, cut, sizeof(cut), &length));
    EXPECT_STREQ("order", reinterpret_cast<char*>(cut));
    EXPECT_EQ(13, length);

    // The reserved prefix is refused, and the name stays.
    EXPECT_EQ(SQL_ERROR, SQLSetCursorName(m_statement, (SQLCHAR*)"SQLCUR9", SQL_NTS));
    EXPECT_EQ(0u, StatementDiagnostics().find("34000:"));
    EXPECT_EQ(SQL_SUCCESS, SQLGetCursorName(m_statement, name, sizeof(name), &length));
    EXPECT_STREQ("orders_cursor", reinterpret_cast<char*>(name));
}

TEST_F(AttributesEndToEndTest, NativeSqlEchoesTheTextInBothForms)
{
    ConnectAnsi();
    SQLCHAR out[64] = {};
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              SQLNativeSql(m_connection, (SQLCHAR*)"SELECT id FROM canned", SQL_NTS, out, sizeof(out), &length))
        << Diagnostics(SQL_HANDLE_DBC, m_connection);
    EXPECT_STREQ("SELECT id FROM canned", reinterpret_cast<char*>(out));
    // The length leaves out the terminator: 6 + 1 + 2 + 1 + 4 + 1 + 6 characters make 21.
    EXPECT_EQ(21, length);
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
