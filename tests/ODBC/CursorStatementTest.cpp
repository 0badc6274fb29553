// The cursor and the parameter dialogue behind the statement's own calls:
// execution, bound fetch, SQLGetData in pieces, data at execution.

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "ODBC/Statement.h"
#include "tests/ODBC/StatementTestSupport.h"

using namespace Orvel::ODBC;
using namespace Orvel::ODBC::Test;

namespace {

// Drives one statement handle through ODBC calls and checks return codes, buffers and indicators
// after each step. The tests run in call order: bindings last across fetches, while SQLGetData's
// position in a column lasts only for the current row.
class CursorStatementTest : public ::testing::Test, public StatementHarness
{
protected:
    CursorStatementTest() : m_statement(Stmt()) {}

    // Refers to the harness's own statement; the harness is a base class, so it is built before
    // this is bound.
    Statement& m_statement;
};

TEST_F(CursorStatementTest, BoundFetchAndPiecesOfText)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect(u"SELECT * FROM items"));
    SQLINTEGER id = 0;
    SQLLEN idIndicator = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindCol(1, SQL_C_SLONG, &id, 0, &idIndicator));
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
    EXPECT_EQ(1, id);
    EXPECT_EQ(4, idIndicator);

    // "apple" in three-character pieces of UTF-16.
    SQLWCHAR name[4] = {};
    SQLLEN length = 0;
    // The 8-byte buffer holds three characters and a terminator. The length is what was left
    // before the call, in bytes: 5 * 2 = 10 here, then 2 * 2 = 4.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, m_statement.SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &length));
    EXPECT_EQ(std::u16string(u"app"), std::u16string(reinterpret_cast<char16_t*>(name)));
    EXPECT_EQ(10, length);
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &length));
    EXPECT_EQ(std::u16string(u"le"), std::u16string(reinterpret_cast<char16_t*>(name)));
    EXPECT_EQ(4, length);
    EXPECT_EQ(SQL_NO_DATA, m_statement.SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &length));

    // The second row's name is NULL; then the rows end.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
    EXPECT_EQ(2, id);
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLGetData(2, SQL_C_WCHAR, name, sizeof(name), &length));
    EXPECT_EQ(SQL_NULL_DATA, length);
    EXPECT_EQ(SQL_ERROR, m_statement.SQLGetData(3, SQL_C_CHAR, name, sizeof(name), nullptr));
    // The loop stops at any code but SQL_SUCCESS, so the fetch after it proves that the rows ended
    // and that the end repeats.
    while (SQL_SUCCESS == m_statement.SQLFetch())
    {}
    EXPECT_EQ(SQL_NO_DATA, m_statement.SQLFetch());
}

TEST_F(CursorStatementTest, DataAtExecutionDialogue)
{
    SQLINTEGER id = 0;
    // Defers the value: id's content is not used, and its address comes back as the token naming
    // the parameter.
    SQLLEN idLength = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                        &id, 0, &idLength));
    ASSERT_EQ(SQL_NEED_DATA, ExecDirect(u"SELECT * FROM items WHERE id = ?"));
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, m_statement.SQLParamData(&token));
    EXPECT_EQ(static_cast<SQLPOINTER>(&id), token);
    SQLINTEGER value = 2;
    // The length is ignored for a fixed-size C type, so 0 will do.
    ASSERT_EQ(SQL_SUCCESS, m_statement.SQLPutData(&value, 0));
    // With no parameter left to supply, this call runs the statement, which opens the cursor for
    // the fetch.
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLParamData(&token));
    EXPECT_EQ(SQL_SUCCESS, m_statement.SQLFetch());
}

} // namespace
