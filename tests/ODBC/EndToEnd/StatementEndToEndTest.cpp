// Execution, fetching, parameters, catalog functions and asynchronous
// execution through the real Driver Manager.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/ODBC/EndToEnd/EndToEndFixture.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// The tests address these columns by position: 1 id, 2 ratio, 3 label, 4 note, 5 created. A change
// of the order or the number breaks their bindings and counts.
const char* const CANNED = "SELECT id, ratio, label, note, created FROM canned";

// Adds a statement handle and the canned query to the connected fixture. No
// PrivateDriverRegistration is added here; the one in HandlesEndToEndTest.cpp serves when both
// files are linked into one program.
class StatementEndToEndTest : public EndToEndTest
{
protected:
    // Overwrites m_statement and needs an unconnected m_connection. A test that opens twice
    // therefore frees the statement, disconnects and resets both members in between.
    void Open(bool isWide)
    {
        if (isWide)
        {
            ConnectWide();
        }
        else
        {
            ConnectAnsi();
        }
        AllocateStatement();
    }

    // Calls SQLExecDirectW until it no longer answers SQL_STILL_EXECUTING.
    SQLRETURN ExecuteWideUntilDone(std::u16string& text)
    {
        SQLRETURN result = SQL_STILL_EXECUTING;
        while (SQL_STILL_EXECUTING == result)
        {
            // There is no pause between the calls. With asynchronous execution off, the first
            // answer is final and the loop body runs once.
            result = SQLExecDirectW(m_statement, W(text), SQL_NTS);
        }
        return result;
    }

    // SQLNumResultCols is called once and not polled, so it has to answer at once even where the
    // test has switched asynchronous execution on.
    void ExpectCannedColumns()
    {
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        EXPECT_EQ(5, columns);
    }

    void ExecuteCanned()
    {
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, (SQLCHAR*)CANNED, SQL_NTS)) << StatementDiagnostics();
    }
};

TEST_F(StatementEndToEndTest, PreparedStatementDescribesAndFetchesBoundColumns)
{
    Open(false);
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)CANNED, SQL_NTS)) << StatementDiagnostics();
    SQLSMALLINT columns = 0;
    // The statement is only prepared at this point: the columns have to be known before it is
    // executed.
    ASSERT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns)) << StatementDiagnostics();
    EXPECT_EQ(5, columns);

    SQLCHAR name[4] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    // "label" cut to three bytes: a warning, and the whole length.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              SQLDescribeCol(m_statement, 3, name, sizeof(name), &nameLength, &type, &size, &digits, &nullable));
    EXPECT_STREQ("lab", reinterpret_cast<char*>(name));
    EXPECT_EQ(5, nameLength);
    EXPECT_EQ(SQL_NULLABLE, nullable);

    ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    SQLINTEGER id = 0;
    double ratio = 0;
    SQLCHAR label[64] = {};
    SQLLEN idIndicator = 0, ratioIndicator = 0, labelIndicator = 0;
    // Columns may be bound after execution, as a binding takes effect at the next fetch. The
    // buffer length 0 is ignored for fixed-size types such as SQL_C_SLONG and SQL_C_DOUBLE, but
    // the character column needs its real size.
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &id, 0, &idIndicator));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_DOUBLE, &ratio, 0, &ratioIndicator));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 3, SQL_C_CHAR, label, sizeof(label), &labelIndicator));

    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    EXPECT_EQ(1, id);
    EXPECT_EQ(1.5, ratio);
    EXPECT_STREQ("first", reinterpret_cast<char*>(label));
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    EXPECT_EQ(2, id);
    // A null value is reported through the indicator alone, so ratio and label are not looked at
    // for this row. Without an indicator to write to, fetching a null would be an error.
    EXPECT_EQ(SQL_NULL_DATA, ratioIndicator);
    EXPECT_EQ(SQL_NULL_DATA, labelIndicator);
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
    EXPECT_EQ(3, id);
    // The third label has characters of two and three UTF-8 bytes, which shows that the ANSI
    // functions hand out UTF-8 unchanged.
    EXPECT_STREQ("dritter \xc3\xa9t\xc3\xa9 \xe2\x82\xac", reinterpret_cast<char*>(label));
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_statement));
    // SQL_NO_DATA does not close the cursor. SQLCloseCursor would fail if none were open, so this
    // also shows that it was.
    EXPECT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement));
}

TEST_F(StatementEndToEndTest, GetDataReadsLongTextInPiecesOnBothRoads)
{
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        Open(isWide);
        if (isWide)
        {
            std::u16string text = Wide(CANNED);
            ASSERT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, W(text), SQL_NTS)) << StatementDiagnostics();
        }
        else
        {
            ExecuteCanned();
        }
        // The long note is in the third row.
        for (int row = 0; row < 3; ++row)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        }
        // ANSI road: char pieces; wide road: wide pieces of 499 characters and a NUL.
        size_t noteLength = 0;
        int pieces = 0;
        char piece[1000];
        SQLLEN indicator = 0;
        const SQLSMALLINT type = isWide ? SQL_C_WCHAR : SQL_C_CHAR;
        // Bytes per character: SQLGetData takes and reports lengths in bytes for the wide type
        // too.
        const size_t unit = isWide ? 2 : 1;
        SQLRETURN result = SQL_SUCCESS_WITH_INFO;
        // SQL_SUCCESS_WITH_INFO means that the piece was cut and more follows; the next call on
        // the same column goes on where this one stopped. The last piece fits and answers
        // SQL_SUCCESS.
        while (SQL_SUCCESS_WITH_INFO == (result = SQLGetData(m_statement, 4, type, piece, sizeof(piece), &indicator)))
        {
            // A cut piece fills the buffer except for its NUL: 1000 / 1 - 1 = 999 characters, or
            // 1000 / 2 - 1 = 499 wide ones.
            noteLength += sizeof(piece) / unit - 1;
            ++pieces;
        }
        ASSERT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
        // For the last piece the indicator holds the bytes that were left. ANSI: 10 pieces of 999
        // make 9990, and 10 bytes add 10. Wide: 20 pieces of 499 make 9980, and 40 bytes add 20.
        // Both come to 10000.
        noteLength += static_cast<size_t>(indicator) / unit;
        EXPECT_EQ(10000u, noteLength);
        EXPECT_EQ(isWide ? 20 : 10, pieces);
        // Once the value has been read to its end, another read of the same column finds nothing
        // more.
        EXPECT_EQ(SQL_NO_DATA, SQLGetData(m_statement, 4, type, piece, sizeof(piece), &indicator));

        SQL_TIMESTAMP_STRUCT created = {};
        ASSERT_EQ(SQL_SUCCESS,
                  SQLGetData(m_statement, 5, SQL_C_TYPE_TIMESTAMP, &created, sizeof(created), &indicator));
        EXPECT_EQ(2025, created.year);
        // The fraction counts billionths of a second, so this is half a second.
        EXPECT_EQ(500000000u, created.fraction);

        // The next round opens the same members again. They are reset along with the handles so
        // that TearDown neither frees nor disconnects a second time.
        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        m_statement = SQL_NULL_HANDLE;
        SQLDisconnect(m_connection);
        m_isConnected = false;
    }
}

TEST_F(StatementEndToEndTest, RowArraysFetchSeveralRowsPerCall)
{
    Open(false);
    // The attribute takes an integer, passed in the pointer argument itself and not as an address.
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(100), 0));
    SQLULEN fetched = 0;
    SQLUSMALLINT statuses[100] = {};
    // The driver keeps these two addresses and writes to them at every fetch, so both variables
    // have to outlive the loop below.
    SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, statuses, 0);
    ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, (SQLCHAR*)"SELECT * FROM bench LIMIT 250", SQL_NTS))
        << StatementDiagnostics();
    SQLINTEGER first[100] = {};
    SQLLEN indicators[100] = {};
    // Binding is by column: row i of a rowset goes to first[i] and indicators[i]. Both arrays need
    // as many elements as the row array size of 100.
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, first, 0, indicators));
    SQLULEN total = 0;
    SQLRETURN result;
    while (SQL_SUCCEEDED(result = SQLFetch(m_statement)))
    {
        // The first column numbers the rows from 0, so the first value of a rowset equals the rows
        // fetched before it: 0, 100, then 200. A lost or repeated row would shift it.
        EXPECT_EQ(static_cast<SQLINTEGER>(total), first[0]);
        total += fetched;
    }
    EXPECT_EQ(SQL_NO_DATA, result) << StatementDiagnostics();
    // The limit of 250 is no multiple of 100: the rowsets hold 100, 100 and 50 rows, and total
    // adds what the driver reports, not the array size.
    EXPECT_EQ(250u, total);
    // Index 49 is the last row of the final rowset of 50. The check comes after the fetch that
    // answered SQL_NO_DATA, so that fetch must not have marked the entry otherwise.
    EXPECT_EQ(SQL_ROW_SUCCESS, statuses[49]);
}

TEST_F(StatementEndToEndTest, ParametersAreDescribedAndBound)
{
    Open(false);
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)"INSERT INTO canned VALUES (?, ?)", SQL_NTS))
        << StatementDiagnostics();
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLNumParams(m_statement, &count));
    EXPECT_EQ(2, count);
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0, nullable = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLDescribeParam(m_statement, 1, &type, &size, &digits, &nullable))
        << StatementDiagnostics();
    // The marker is described as wide text, yet it is bound as an integer below: the description
    // does not restrict the binding.
    EXPECT_EQ(SQL_WVARCHAR, type);

    SQLINTEGER id = 42;
    SQLCHAR label[] = "answer";
    SQLLEN labelLength = SQL_NTS;
    // Binding stores addresses, and the values are read when the statement is executed, so the
    // variables have to live until then. A null indicator pointer means a value that is not null.
    ASSERT_EQ(SQL_SUCCESS,
              SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr));
    // SQL_NTS in the length variable makes the driver take the text up to its NUL instead of all
    // sizeof(text) bytes, which here would include the NUL.
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, label,
                                            sizeof(label), &labelLength));
    ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
    SQLLEN rows = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &rows));
    EXPECT_EQ(1, rows);
}

// The data store receives the bound values: the echo statement hands them back.
TEST_F(StatementEndToEndTest, BoundParametersReachTheDataStore)
{
    for (const bool isWide : {false, true})
    {
        SCOPED_TRACE(isWide ? "wide" : "ANSI");
        Open(isWide);
        SQLCHAR text[] = "h\xc3\xa9llo";
        SQLLEN textLength = SQL_NTS;
        SQLINTEGER number = -42;
        SQLLEN nullIndicator = SQL_NULL_DATA;
        // Parameters may be bound before the statement has any text, and SQLExecDirect picks them
        // up.
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, text,
                                                sizeof(text), &textLength));
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                &number, 0, nullptr));
        // This shares the variable of parameter 2, but its indicator says null. The value -42 has
        // to be ignored, or the third column would not come back as null.
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 3, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                &number, 0, &nullIndicator));
        // The ANSI function is used in both rounds. Only the way of connecting differs, so the
        // wide round also covers ANSI calls on a connection made with a wide one.
        ASSERT_EQ(SQL_SUCCESS, SQLExecDirect(m_statement, (SQLCHAR*)"SELECT ?, ?, ? FROM echo", SQL_NTS))
            << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        char cell[32] = {};
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_CHAR, cell, sizeof(cell), &indicator));
        EXPECT_STREQ("h\xc3\xa9llo", cell);
        // The number comes back as text because the application asks for SQL_C_CHAR.
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 2, SQL_C_CHAR, cell, sizeof(cell), &indicator));
        EXPECT_STREQ("-42", cell);
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 3, SQL_C_CHAR, cell, sizeof(cell), &indicator));
        EXPECT_EQ(SQL_NULL_DATA, indicator);
        EXPECT_EQ(SQL_NO_DATA, SQLFetch(m_statement));

        SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        m_statement = SQL_NULL_HANDLE;
        SQLDisconnect(m_connection);
        m_isConnected = false;
    }
}

// Statement text that is not well-formed Unicode is refused before anything
// reaches the data store, and the message says where the bad unit is; an
// impossible length is an invalid length, named without source positions.
TEST_F(StatementEndToEndTest, MalformedStatementTextIsRefusedNamingWhere)
{
    Open(false);
    // Offsets count bytes from 0. The text up to and including the quote takes 0 to 7, "caf" 8 to
    // 10 and the valid two-byte character 11 and 12, so the stray byte 0xff is at 13.
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, (SQLCHAR*)"SELECT 'caf\xc3\xa9\xff' FROM canned", SQL_NTS));
    std::string diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("HY000")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("UTF-8")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("offset 13")) << diagnostics;
    // The lead byte 0xc3 at 8 is followed by a quote instead of a continuation byte. The offset
    // names the start of the broken sequence, not the byte where it fails.
    EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)"SELECT '\xc3' FROM canned", SQL_NTS));
    diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("offset 8")) << diagnostics;
    SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
    m_statement = SQL_NULL_HANDLE;
    SQLDisconnect(m_connection);
    m_isConnected = false;

    Open(true);
    std::u16string text = std::u16string(u"SELECT '") + char16_t(0xDC00) + u"' FROM canned";
    EXPECT_EQ(SQL_ERROR, SQLExecDirectW(m_statement, W(text), SQL_NTS));
    diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("UTF-16")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("offset 8")) << diagnostics;
    std::u16string canned = Wide(CANNED);
    // The length counts characters. At two bytes each this would be almost 4 GiB, so it has to be
    // refused before the text is read that far.
    EXPECT_EQ(SQL_ERROR, SQLExecDirectW(m_statement, W(canned), 0x7fffffff));
    diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("HY090")) << diagnostics;
    EXPECT_EQ(std::string::npos, diagnostics.find(".cpp")) << diagnostics;
    // The same text with a proper length succeeds on the same statement, so the refusals above
    // leave it usable.
    EXPECT_EQ(SQL_SUCCESS, SQLExecDirectW(m_statement, W(canned), SQL_NTS)) << StatementDiagnostics();
}

// Parameter text that is not well-formed is refused with 22018, naming the
// parameter and the offset, and the statement is not executed.
TEST_F(StatementEndToEndTest, MalformedParameterTextIsRefused)
{
    Open(false);
    // The text ends inside a character: "ok" takes bytes 0 and 1, a whole character 2 and 3, and
    // the lead byte at 4 has nothing after it but the NUL.
    SQLCHAR text[] = "ok\xc3\xa9\xc3";
    SQLLEN textLength = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, text,
                                            sizeof(text), &textLength));
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, (SQLCHAR*)"SELECT ? FROM echo", SQL_NTS));
    std::string diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("22018")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("offset 4")) << diagnostics;
    // SQL_CLOSE keeps parameter bindings, so parameter 1 is replaced only by the bind below.
    SQLFreeStmt(m_statement, SQL_CLOSE);

    // The high surrogate at index 1 is followed by "b" and not by a low surrogate. The expected
    // offset 1 counts UTF-16 units; in bytes it would be 2.
    SQLWCHAR wide[] = {u'a', 0xD800, u'b', 0};
    SQLLEN wideLength = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0, wide,
                                            sizeof(wide), &wideLength));
    EXPECT_EQ(SQL_ERROR, SQLExecDirect(m_statement, (SQLCHAR*)"SELECT ? FROM echo", SQL_NTS));
    diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("22018")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("offset 1")) << diagnostics;
}

TEST_F(StatementEndToEndTest, CatalogFunctionsAnswerThroughBothForms)
{
    Open(false);
    // The pattern % matches every table name, and the null arguments set no restriction.
    ASSERT_EQ(SQL_SUCCESS, SQLTables(m_statement, nullptr, 0, nullptr, 0, (SQLCHAR*)"%", SQL_NTS, nullptr, 0))
        << StatementDiagnostics();
    SQLCHAR table[64] = {};
    SQLLEN indicator = 0;
    // Column 3 of the SQLTables result is the table name.
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 3, SQL_C_CHAR, table, sizeof(table), &indicator));
    std::string tables;
    while (SQL_SUCCEEDED(SQLFetch(m_statement)))
    {
        tables += std::string(reinterpret_cast<char*>(table)) + ";";
    }
    // The order matters as well: the names have to arrive sorted.
    EXPECT_EQ("bench;canned;", tables);
    // The next catalog call needs the statement without an open cursor.
    SQLCloseCursor(m_statement);

    std::u16string tableName = u"canned";
    ASSERT_EQ(SQL_SUCCESS, SQLColumnsW(m_statement, nullptr, 0, nullptr, 0, W(tableName), SQL_NTS, nullptr, 0))
        << StatementDiagnostics();
    int columns = 0;
    // Closing the cursor did not unbind column 3, so these fetches still write to table and
    // indicator, which therefore have to stay in scope.
    while (SQL_SUCCEEDED(SQLFetch(m_statement)))
    {
        ++columns;
    }
    // The catalog lists three columns for the table although the canned query returns five. The
    // two come from separate test data, so a change to one does not show in the other.
    EXPECT_EQ(3, columns);
    SQLCloseCursor(m_statement);

    EXPECT_EQ(SQL_SUCCESS, SQLGetTypeInfo(m_statement, SQL_ALL_TYPES)) << StatementDiagnostics();
}

TEST_F(StatementEndToEndTest, AsynchronousExecutionIsPolledToCompletion)
{
    Open(false);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0))
        << StatementDiagnostics();
    // With the attribute on, this call starts the work and returns before it is done.
    SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)"SLEEP 200", SQL_NTS);
    EXPECT_EQ(SQL_STILL_EXECUTING, result) << StatementDiagnostics();
    int polls = 0;
    while (SQL_STILL_EXECUTING == result)
    {
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Repeating the call does not execute the statement again: it asks after the running one
        // and collects its result once that is ready.
        result = SQLExecDirect(m_statement, (SQLCHAR*)"SLEEP 200", SQL_NTS);
    }
    EXPECT_EQ(SQL_SUCCESS, result) << StatementDiagnostics();
    // At least three polls are required, so the statement must still be running after two pauses
    // of 10 ms. The low bound leaves room for slow machines.
    EXPECT_LT(2, polls);

    // Each call of a wide form starts its own task too.
    std::u16string text = Wide(CANNED);
    EXPECT_EQ(SQL_SUCCESS, ExecuteWideUntilDone(text)) << StatementDiagnostics();
    ExpectCannedColumns();
}

// SQLFetch and SQLGetData with asynchronous execution on: each starts its
// task and is polled with the same call until it answers.
TEST_F(StatementEndToEndTest, AsynchronousFetchAndGetDataArePolledToCompletion)
{
    Open(false);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    // Repeats a call, with the same arguments, until it gives a final answer. The pause of 1 ms
    // keeps the loop from using a whole processor while it waits.
    const auto poll = [](const auto& call) {
        SQLRETURN result = SQL_STILL_EXECUTING;
        while (SQL_STILL_EXECUTING == (result = call()))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    };
    ASSERT_EQ(SQL_SUCCESS, poll([&] { return SQLExecDirect(m_statement, (SQLCHAR*)CANNED, SQL_NTS); }))
        << StatementDiagnostics();
    // These buffers are declared outside the polled calls because an asynchronous call may fill
    // them after its first return, so they must outlive the whole polling.
    SQLINTEGER id = 0;
    char label[16] = {};
    double ratio = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, poll([&] { return SQLFetch(m_statement); })) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, poll([&] { return SQLGetData(m_statement, 1, SQL_C_SLONG, &id, 0, &indicator); }));
    EXPECT_EQ(1, id);
    ASSERT_EQ(SQL_SUCCESS,
              poll([&] { return SQLGetData(m_statement, 3, SQL_C_CHAR, label, sizeof(label), &indicator); }));
    EXPECT_STREQ("first", label);
    // The label was read completely above, so a second read ends with SQL_NO_DATA. It is polled
    // too, since that answer may also arrive late.
    EXPECT_EQ(SQL_NO_DATA,
              poll([&] { return SQLGetData(m_statement, 3, SQL_C_CHAR, label, sizeof(label), &indicator); }));
    ASSERT_EQ(SQL_SUCCESS, poll([&] { return SQLFetch(m_statement); })) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, poll([&] { return SQLGetData(m_statement, 2, SQL_C_DOUBLE, &ratio, 0, &indicator); }));
    // Reading a null succeeds, and only the indicator tells it from a value.
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    ASSERT_EQ(SQL_SUCCESS, poll([&] { return SQLFetch(m_statement); }));
    EXPECT_EQ(SQL_NO_DATA, poll([&] { return SQLFetch(m_statement); }));
}

TEST_F(StatementEndToEndTest, AsynchronousExecutionIsCancelled)
{
    Open(false);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    // The clock starts before the statement so that the limit at the end covers the execution, the
    // cancel and the polling.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(SQL_STILL_EXECUTING, SQLExecDirect(m_statement, (SQLCHAR*)"SLEEP 10000", SQL_NTS));
    // Gives the task time to get under way, so that the cancel meets a running statement.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Success only means that the request was accepted. The statement counts as executing until a
    // repeated call collects its end, hence the loop below.
    EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(m_statement))) << StatementDiagnostics();
    SQLRETURN result = SQL_STILL_EXECUTING;
    while (SQL_STILL_EXECUTING == result)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        result = SQLExecDirect(m_statement, (SQLCHAR*)"SLEEP 10000", SQL_NTS);
    }
    // Only the time is checked, not the final return code. Ending within five seconds shows that
    // the cancel cut the wait short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

// A wide text output of an asynchronous call reaches the application at the
// poll that collects it, never more of it than the first call's buffer held.
TEST_F(StatementEndToEndTest, AsynchronousDescribeColumnCopiesItsNameAtCollection)
{
    Open(true);
    std::u16string text = Wide(CANNED);
    // Prepared before asynchronous execution is switched on, so this call needs no polling.
    ASSERT_EQ(SQL_SUCCESS, SQLPrepareW(m_statement, W(text), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    SQLWCHAR name[64];
    // The filler makes every element that the driver writes recognisable.
    std::fill(std::begin(name), std::end(name), '#');
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    // The buffer is declared as three characters, room for two and the NUL. The outputs that are
    // not wanted are null.
    ASSERT_EQ(SQL_STILL_EXECUTING,
              SQLDescribeColW(m_statement, 3, name, 3, &nameLength, &type, nullptr, nullptr, nullptr));
    SQLRETURN result = SQL_STILL_EXECUTING;
    while (SQL_STILL_EXECUTING == result)
    {
        // The polls offer 64 characters, but the size given by the first call decides. "label" is
        // therefore still cut to "la", with a warning and the whole length of 5.
        result = SQLDescribeColW(m_statement, 3, name, 64, &nameLength, &type, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, result) << StatementDiagnostics();
    EXPECT_EQ(u"la", std::u16string(reinterpret_cast<char16_t*>(name)));
    // Index 3 is the first element past the three that the first call offered, so it must still
    // hold the filler.
    EXPECT_EQ('#', name[3]);
    EXPECT_EQ(5, nameLength);
    EXPECT_EQ(SQL_WVARCHAR, type);
}

// A wide statement text is copied when its task starts: the application may
// reuse its buffer at once.
TEST_F(StatementEndToEndTest, AsynchronousWideTextIsCapturedAtTheStart)
{
    Open(true);
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ASYNC_ENABLE,
                                          reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0));
    std::u16string text = Wide("SELECT * FROM canned");
    ASSERT_EQ(SQL_STILL_EXECUTING, SQLExecDirectW(m_statement, W(text), SQL_NTS));
    // The assignment overwrites or releases the storage that the first call was given. A task that
    // still read from there would not see the first statement any more.
    text = Wide("SELECT 1 FROM nothing");
    // The polls pass the new text, which must not be executed: they only collect the task already
    // started. The five columns checked next are those of the first statement.
    EXPECT_EQ(SQL_SUCCESS, ExecuteWideUntilDone(text)) << StatementDiagnostics();
    ExpectCannedColumns();
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
