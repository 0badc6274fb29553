// CQL text through unixODBC and the driver library, on the plain test node.

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

// The DESCRIBE test spells this name out again as "orvel_e2e.described", so a change here must be
// made there too.
const char* const KEYSPACE = "orvel_e2e";

// BlockFetchEndToEndTest derives from this class, so the tests of both work in one keyspace and
// are kept apart by their table names. A new test in either class needs a table name that neither
// uses yet.
class CQLPassThroughEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    CQLPassThroughEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}
};

// What one column must describe and read back as. The place of an entry in its array matters as
// well: the select list is built from the array, so entry i is result column i + 1, and entry 0
// has to be the key.
struct TypeCase
{
    const char* m_column;
    SQLSMALLINT m_sqlType;
    // The text the row with values must give, which is often not the literal that was inserted.
    const char* m_text;
};

TEST_F(CQLPassThroughEndToEndTest, EveryTypeReadsBackWithItsSqlTypeAndNullsStayNull)
{
    // The type has to exist before the table below can name it in frozen<address>, and IF NOT
    // EXISTS lets a type left in the keyspace pass. The wrapper matters in all these tests: a
    // fatal failure inside a helper returns from the helper alone, and ASSERT_NO_FATAL_FAILURE is
    // what ends the test.
    ASSERT_NO_FATAL_FAILURE(
        Run(std::string("CREATE TYPE IF NOT EXISTS ") + KEYSPACE + ".address (street text, number int)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable(
        "every_type",
        "(k int PRIMARY KEY, c_ascii ascii, c_bigint bigint, c_blob blob, c_boolean boolean, c_date date, "
        "c_decimal decimal, c_double double, c_float float, c_inet inet, c_int int, c_smallint smallint, "
        "c_text text, c_time time, c_timestamp timestamp, c_timeuuid timeuuid, c_tinyint tinyint, c_uuid "
        "uuid, "
        "c_varchar varchar, c_varint varint, c_list list<int>, c_set set<text>, c_map map<text, int>, "
        "c_tuple tuple<int, text>, c_udt frozen<address>)"));
    // Several values sit at the edge of their type: the smallest bigint, smallint and tinyint, the
    // largest int, and a varint of 30 digits that fits no 64-bit integer. The doubled quote in
    // 'it''s text' is CQL's escape for one quote, and the set is written out of order on purpose
    // of the comparison below.
    ASSERT_NO_FATAL_FAILURE(Run(
        "INSERT INTO " + Table("every_type") +
        " (k, c_ascii, c_bigint, c_blob, c_boolean, c_date, c_decimal, c_double, c_float, c_inet, c_int, "
        "c_smallint, c_text, c_time, c_timestamp, c_timeuuid, c_tinyint, c_uuid, c_varchar, c_varint, "
        "c_list, "
        "c_set, c_map, c_tuple, c_udt) VALUES (1, 'plain', -9223372036854775808, 0xcafe01, true, "
        "'2024-02-29', "
        "12345.678, 2.5, -1.25, '192.168.1.7', 2147483647, -32768, 'it''s text', '13:14:15.123456789', "
        "'2024-01-02 03:04:05.678+0000', 50554d6e-29bb-11e5-b345-feff819cdc9f, -128, "
        "123e4567-e89b-12d3-a456-426614174000, 'vc', 123456789012345678901234567890, [3, 1, 2], {'b', 'a'}, "
        "{'one': 1, 'two': 2}, (7, 'seven'), {street: 'Main', number: 12})"));
    // Giving the key alone leaves the other columns of row 2 without a value, which is how the
    // test gets a NULL of each type.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("every_type") + " (k) VALUES (2)"));

    // Where the texts differ from the inserted literals, the reading side has its own form:
    // 0xcafe01 reads as CAFE01, true as 1, UUIDs in upper case, the timestamp with six fraction
    // digits and a map with a blank on both sides of its colon. The set {'b', 'a'} comes back as
    // {'a', 'b'} because Cassandra keeps sets sorted, while the list [3, 1, 2] keeps its order.
    const TypeCase cases[] = {
        {"k", SQL_INTEGER, "1"},
        {"c_ascii", SQL_VARCHAR, "plain"},
        {"c_bigint", SQL_BIGINT, "-9223372036854775808"},
        {"c_blob", SQL_VARBINARY, "CAFE01"},
        {"c_boolean", SQL_BIT, "1"},
        {"c_date", SQL_TYPE_DATE, "2024-02-29"},
        {"c_decimal", SQL_DECIMAL, "12345.678"},
        {"c_double", SQL_DOUBLE, "2.5"},
        {"c_float", SQL_REAL, "-1.25"},
        {"c_inet", SQL_VARCHAR, "192.168.1.7"},
        {"c_int", SQL_INTEGER, "2147483647"},
        {"c_smallint", SQL_SMALLINT, "-32768"},
        {"c_text", SQL_VARCHAR, "it's text"},
        {"c_time", SQL_TYPE_TIME, "13:14:15.123456789"},
        {"c_timestamp", SQL_TYPE_TIMESTAMP, "2024-01-02 03:04:05.678000"},
        {"c_timeuuid", SQL_GUID, "50554D6E-29BB-11E5-B345-FEFF819CDC9F"},
        {"c_tinyint", SQL_TINYINT, "-128"},
        {"c_uuid", SQL_GUID, "123E4567-E89B-12D3-A456-426614174000"},
        {"c_varchar", SQL_VARCHAR, "vc"},
        {"c_varint", SQL_NUMERIC, "123456789012345678901234567890"},
        {"c_list", SQL_VARCHAR, "[3, 1, 2]"},
        {"c_set", SQL_VARCHAR, "{'a', 'b'}"},
        {"c_map", SQL_VARCHAR, "{'one' : 1, 'two' : 2}"},
        {"c_tuple", SQL_VARCHAR, "(7, 'seven')"},
        {"c_udt", SQL_VARCHAR, "{street: 'Main', number: 12}"},
    };
    std::string columns;
    // Building the select list from the array ties each result column to its entry, so a case can
    // be added without touching the loops below, provided the table and the INSERT have the
    // column.
    for (const TypeCase& c : cases)
    {
        columns += std::string(columns.empty() ? "" : ", ") + c.m_column;
    }
    const SQLRETURN result =
        ExecDirect("SELECT " + columns + " FROM " + Table("every_type") + " WHERE k IN (1, 2)");
    ASSERT_TRUE(SQL_SUCCEEDED(result)) << StatementDiagnostics();
    // The columns are described before the first fetch, from the result's metadata alone. ODBC
    // counts columns from 1 and the array from 0, hence i + 1.
    for (SQLUSMALLINT i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SQLCHAR name[128] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, i + 1, name, sizeof(name), &nameLength, &sqlType,
                                              &size, &digits, &nullable))
            << StatementDiagnostics();
        EXPECT_EQ(cases[i].m_column, std::string(reinterpret_cast<char*>(name)));
        EXPECT_EQ(cases[i].m_sqlType, sqlType) << cases[i].m_column;
        // The key is never NULL.
        EXPECT_EQ((0 == i) ? SQL_NO_NULLS : SQL_NULLABLE, nullable) << cases[i].m_column;
    }
    const TextRows rows = FetchText();
    ASSERT_EQ(2u, rows.size());
    // Cassandra returns partitions in token order, not key order, so the test looks at the key to
    // tell the rows apart. If rows[0][0] is "2", rows[1] is the full row and rows[0] the empty
    // one.
    const std::vector<std::string>& full = ("1" == rows[0][0]) ? rows[0] : rows[1];
    const std::vector<std::string>& empty = ("1" == rows[0][0]) ? rows[1] : rows[0];
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(cases[i].m_text, full[i]) << cases[i].m_column;
        // FetchText gives a NULL cell as the text "NULL", so the comparison can be made with plain
        // strings. Column 0 is the key and reads "2" in this row.
        EXPECT_EQ((0 == i) ? std::string("2") : std::string("NULL"), empty[i]) << cases[i].m_column;
    }
}

TEST_F(CQLPassThroughEndToEndTest, DefaultKeyspaceAnswersUnqualifiedNames)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("unqualified", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("unqualified") + " (k, v) VALUES (1, 'found')"));
    // The table was created and filled under its qualified name. The SELECT that follows leaves
    // the keyspace out, so the DefaultKeyspace of this connection has to supply it.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, std::string("DefaultKeyspace=") + KEYSPACE + ";"));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("SELECT v FROM unqualified WHERE k = 1")) << StatementDiagnostics();
    EXPECT_EQ((TextRows{{"found"}}), FetchText());
}

TEST_F(CQLPassThroughEndToEndTest, CounterAndWideTextReadBack)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("counted", "(k int PRIMARY KEY, n counter)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("wide", "(k int PRIMARY KEY, t text)"));
    // A prepared update runs at every execution and not before, also on a
    // statement that executed text directly before.
    const std::string update = "UPDATE " + Table("counted") + " SET n = n + 5 WHERE k = 1";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)update.c_str(), SQL_NTS))
        << StatementDiagnostics();
    // The count is read on a second statement because executing other text on m_statement would
    // replace the prepared update.
    SQLHSTMT reader = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &reader));
    const std::string count = "SELECT n FROM " + Table("counted");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(reader, (SQLCHAR*)count.c_str(), SQL_NTS)));
    // A counter row comes into being with its first update, so an empty table shows that
    // SQLPrepare did not run the statement. Had it run, there would be a row with n = 5.
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(reader));
    SQLFreeHandle(SQL_HANDLE_STMT, reader);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        SQLLEN count = 0;
        // ODBC's -1 stands for an unknown row count. Cassandra does not say how many rows an
        // UPDATE touched, and count starts at 0 so that the -1 must come from the call.
        EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
        EXPECT_EQ(-1, count);
    }
    // Three executions of + 5 give 15. One extra run, for example at preparation, would give 20,
    // and a skipped one 10.
    EXPECT_EQ((TextRows{{"1", "15"}}), Query("SELECT k, n FROM " + Table("counted")));

    // The text mixes characters of one, two, three and four bytes in UTF-8. The last one lies
    // outside the basic plane and takes two UTF-16 units, so a conversion that counts characters
    // instead of units would cut it.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("wide") + " (k, t) VALUES (1, 'Grüße, 日本, 😀')"));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT t FROM " + Table("wide")))) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    SQLWCHAR text[64] = {};
    SQLLEN length = 0;
    // Both the buffer size and the returned length are in bytes. The text has 13 UTF-16 units, so
    // length is 26 and the division below gives 13 again. The cast to char16_t relies on a
    // two-byte SQLWCHAR, as unixODBC has by default.
    ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_WCHAR, text, sizeof(text), &length));
    EXPECT_EQ(u"Grüße, 日本, 😀",
              std::u16string(reinterpret_cast<char16_t*>(text), length / sizeof(SQLWCHAR)));
}

TEST_F(CQLPassThroughEndToEndTest, PagingOverManyRowsReturnsEveryRowOnce)
{
    const int rowCount = 25000;
    ASSERT_NO_FATAL_FAILURE(CreateTable("paged", "(k int PRIMARY KEY, v text)"));
    // Fifty batches of 500 rows. The inner loop does not check rowCount, so rowCount must stay a
    // multiple of 500: with 25100 the last batch would insert keys up to 25499, and the range
    // check in the fetch loop would fail.
    for (int first = 0; first < rowCount; first += 500)
    {
        std::string batch = "BEGIN UNLOGGED BATCH ";
        for (int k = first; k < first + 500; ++k)
        {
            batch += "INSERT INTO " + Table("paged") + " (k, v) VALUES (" + std::to_string(k) + ", 'v" +
                     std::to_string(k) + "') ";
        }
        ASSERT_NO_FATAL_FAILURE(Run(batch + "APPLY BATCH"));
    }
    // 97 does not divide 25000, so the last page is a short one: 257 full pages hold 24929 rows
    // and 71 are left. Page ends then fall at changing places.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, "RowsPerPage=97;"));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT k, v FROM " + Table("paged")))) << StatementDiagnostics();
    SQLINTEGER k = 0;
    SQLLEN kIndicator = 0;
    char v[32];
    SQLLEN vIndicator = 0;
    // The bindings stay in force for the whole result, so each SQLFetch below writes the next row
    // into k and v. The longest value, "v24999", fits v with its terminator.
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &k, 0, &kIndicator));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, v, sizeof(v), &vIndicator));
    std::vector<int> seen(rowCount, 0);
    int fetched = 0;
    SQLRETURN result;
    // The loop goes on for a plain SQL_SUCCESS and nothing else. A warning such as a truncation
    // ends it as an error does, and the check after the loop tells both from the regular end,
    // SQL_NO_DATA.
    while (SQL_SUCCESS == (result = SQLFetch(m_statement)))
    {
        // This must be fatal and come before ++seen[k], since a key outside the range would write
        // past the vector.
        ASSERT_TRUE((k >= 0) && (k < rowCount)) << k;
        ASSERT_EQ("v" + std::to_string(k), std::string(v));
        ++seen[k];
        ++fetched;
    }
    ASSERT_EQ(SQL_NO_DATA, result) << StatementDiagnostics();
    EXPECT_EQ(rowCount, fetched);
    // The total alone would not notice a lost row made up for by a repeated one: with key 5 twice
    // and key 6 missing, fetched is still 25000, but seen[5] is 2 and seen[6] is 0.
    for (int i = 0; i < rowCount; ++i)
    {
        ASSERT_EQ(1, seen[i]) << "row " << i;
    }
}

TEST_F(CQLPassThroughEndToEndTest, PreparedSelectRunsAgainAfterItsCursorClosed)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("rerun", "(k int PRIMARY KEY)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rerun") + " (k) VALUES (1)"));
    // The inserts go through a statement of their own, so that m_statement keeps its prepared
    // SELECT and its binding from one round to the next.
    SQLHSTMT writer = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &writer));
    const std::string select = "SELECT k FROM " + Table("rerun");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS))
        << StatementDiagnostics();
    SQLSMALLINT columns = 0;
    // Asked between SQLPrepare and the first SQLExecute, so the count has to come from the
    // preparation.
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    EXPECT_EQ(1, columns);
    // Bound for every execution below.
    SQLINTEGER k = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &k, 0, &indicator));
    // Round n finds n rows: key 1 was inserted above, and each round ends by adding key n + 1. An
    // execution that replayed an earlier result would show fewer rows than its round number. After
    // round 3 the table holds keys 1 to 4.
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        int rows = 0;
        // The rows are read to the end, and the cursor stays open after SQL_NO_DATA. It has to be
        // closed explicitly, since executing a statement with an open cursor is an invalid cursor
        // state.
        while (SQL_SUCCESS == SQLFetch(m_statement))
        {
            ++rows;
        }
        EXPECT_EQ(round, rows) << "execution " << round;
        // Closed before every row was read on the second round.
        ASSERT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement));
        const std::string insert =
            "INSERT INTO " + Table("rerun") + " (k) VALUES (" + std::to_string(round + 1) + ")";
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(writer, (SQLCHAR*)insert.c_str(), SQL_NTS)))
            << Diagnostics(SQL_HANDLE_STMT, writer);
    }
    // A cursor closed early: the next execution still reads from the start.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    // One row of four is taken before the cursor is closed. If the next execution went on from
    // there, it would count 3 rows and not the 4 expected below.
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    ASSERT_EQ(SQL_SUCCESS, SQLCloseCursor(m_statement));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    int rows = 0;
    while (SQL_SUCCESS == SQLFetch(m_statement))
    {
        ++rows;
    }
    EXPECT_EQ(4, rows);
    SQLFreeHandle(SQL_HANDLE_STMT, writer);
}

TEST_F(CQLPassThroughEndToEndTest, RowsFromAnyStatementAreAResultSet)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("described", "(k int PRIMARY KEY, v text)"));
    // Server-side DESCRIBE answers rows: a result set whatever its first word.
    const TextRows described = Query("DESCRIBE TABLE " + Table("described"));
    // A table is described in one row whose last column holds the CREATE statement, hence back().
    // The fatal check guards the access to described[0].
    ASSERT_EQ(1u, described.size());
    EXPECT_NE(std::string::npos, described[0].back().find("CREATE TABLE orvel_e2e.described"))
        << described[0].back();
    // Also when prepared: its columns are known at its execution.
    const std::string describe = "DESCRIBE TABLE " + Table("described");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)describe.c_str(), SQL_NTS))
        << StatementDiagnostics();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
    const TextRows prepared = FetchText();
    ASSERT_EQ(1u, prepared.size());
    // The direct and the prepared DESCRIBE must agree in every column, not just in the CREATE
    // text.
    EXPECT_EQ(described[0], prepared[0]);
    // So does a conditional insert (its [applied] column).
    EXPECT_EQ((TextRows{{"1"}}),
              Query("INSERT INTO " + Table("described") + " (k, v) VALUES (1, 'a') IF NOT EXISTS"));
    // Statements without rows report no row count.
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("UPDATE " + Table("described") + " SET v = 'b' WHERE k = 1")));
    // Started at -1 so that the 0 expected below must have been written by SQLNumResultCols. Zero
    // columns is how ODBC tells an application that a statement made no result set.
    SQLSMALLINT columns = -1;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    EXPECT_EQ(0, columns);
    SQLLEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
    EXPECT_EQ(-1, count);
    // Leading blanks and a tab, lower case.
    EXPECT_EQ((TextRows{{"b"}}), Query(" \t select v from " + Table("described")));
}

TEST_F(CQLPassThroughEndToEndTest, LiteralsKeepTheirSemicolonsAndCatalogWords)
{
    // The quoted column name holds a semicolon, so the test covers quoted identifiers as well as
    // string literals.
    ASSERT_NO_FATAL_FAILURE(CreateTable("literal", "(k int PRIMARY KEY, v text, \"odd;name\" int)"));
    // CQL names have no catalog part, so the "Cassandra." in front of the qualified name has to be
    // removed before the text reaches the server. The same word inside the string literal is data
    // and must survive, as must the semicolons inside both kinds of quotes. The final semicolon
    // ends the statement.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO Cassandra." + Table("literal") +
                                " (k, v, \"odd;name\") VALUES (1, 'a;b Cassandra.x', 7);"));
    // The catalog is written in upper case here, so it has to be recognised in either case. The
    // semicolon in the comment does not end the statement. The line break ends the comment, and
    // the semicolon after it is the real end. The value read back shows that the INSERT above
    // stored its literal unchanged.
    EXPECT_EQ((TextRows{{"1", "a;b Cassandra.x", "7"}}),
              Query("SELECT k, v, \"odd;name\" FROM CASSANDRA." + Table("literal") +
                    " WHERE k = 1 -- trailing; comment\n;"));
}

TEST_F(CQLPassThroughEndToEndTest, CqlErrorsReachTheApplicationWithTheServersText)
{
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT * FROM " + Table("no_such_table")));
    std::string diagnostics = StatementDiagnostics();
    // 42S02 is ODBC's state for a table that does not exist. The other two checks want the
    // driver's own sentence and the server's text, which names the table.
    EXPECT_NE(std::string::npos, diagnostics.find("42S02:")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("Cassandra refused the statement")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("no_such_table")) << diagnostics;

    const std::string insert = "INSERT INTO " + Table("no_such_table") + " (k) VALUES (1)";
    // For this INSERT the missing table shows at SQLPrepare already, because the server checks the
    // statement when it prepares it. The driver's sentence then speaks of preparing, which tells
    // the two failures apart.
    EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS));
    diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("Cassandra refused to prepare the statement"))
        << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("no_such_table")) << diagnostics;

    EXPECT_EQ(SQL_ERROR, ExecDirect("SELEKT 1"));
    diagnostics = StatementDiagnostics();
    // The misspelt word can reach the diagnostics through the server's syntax error, which quotes
    // the text it could not parse.
    EXPECT_NE(std::string::npos, diagnostics.find("SELEKT")) << diagnostics;
    // The statement still works.
    EXPECT_EQ(1u, Query("SELECT release_version FROM system.local").size());
}

// A read is a read whatever comment precedes its first word: a function
// failing in it is Cassandra's refusal (nothing was applied), and its rows
// are a result set with its columns known once prepared. A write whose
// function fails is refused too.
TEST_F(CQLPassThroughEndToEndTest, ReadsAfterACommentFailAsRefusedAndAnswerRows)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("function_failed", "(k int PRIMARY KEY)"));
    for (const char* mode : {"QueryMode=1;", "QueryMode=2;"})
    {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, mode));
        // No comment, a block comment, a line comment and two comments in a row. The line comments
        // need their line break, or the SELECT after them would be part of the comment.
        for (const char* comment : {"", "/* c */ ", "-- c\n", "// c\n/* d */\n"})
        {
            SCOPED_TRACE(std::string(mode) + " " + comment);
            // The remainder of a division by zero parses and prepares without complaint, and fails
            // when the server computes it. That gives a failure at execution in a statement that
            // only reads.
            const std::string failing = std::string(comment) + "SELECT 5 % 0 FROM system.local";
            EXPECT_EQ(SQL_ERROR, ExecDirect(failing));
            std::string diagnostics = StatementDiagnostics();
            EXPECT_NE(std::string::npos, diagnostics.find("Cassandra refused the statement")) << diagnostics;
            // A diagnostic that says the statement may have been applied would be misleading for a
            // read, so its absence is checked along with the refusal.
            EXPECT_EQ(std::string::npos, diagnostics.find("may have been applied")) << diagnostics;
            SQLFreeStmt(m_statement, SQL_CLOSE);
            // Preparation has to succeed here, which places the error below at SQLExecute.
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)failing.c_str(), SQL_NTS))
                << StatementDiagnostics();
            EXPECT_EQ(SQL_ERROR, SQLExecute(m_statement));
            diagnostics = StatementDiagnostics();
            EXPECT_EQ(std::string::npos, diagnostics.find("may have been applied")) << diagnostics;

            const std::string reading = std::string(comment) + "SELECT key FROM system.local";
            // The statement is reused for the next SELECT, so whatever the failed execution left
            // open is closed before the new SQLPrepare.
            SQLFreeStmt(m_statement, SQL_CLOSE);
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)reading.c_str(), SQL_NTS))
                << StatementDiagnostics();
            SQLSMALLINT columns = 0;
            // The column count is asked before any execution. To answer 1, the driver has to see
            // that the text is a read although a comment comes first.
            EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
            EXPECT_EQ(1, columns);
            EXPECT_EQ((TextRows{{"local"}}), Query(reading));
        }
        // A write whose function fails was not applied either: it is refused.
        EXPECT_EQ(SQL_ERROR, ExecDirect("/* c */ INSERT INTO " + Table("function_failed") + " (k) VALUES (5 % 0)"));
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_NE(std::string::npos, diagnostics.find("Cassandra refused the statement")) << diagnostics;
        EXPECT_EQ(std::string::npos, diagnostics.find("may have been applied")) << diagnostics;
    }
}

TEST_F(CQLPassThroughEndToEndTest, QueryModesChooseBetweenSqlAndCql)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("modes", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("modes") + " (k, v) VALUES (1, 'one')"));
    // SQL with the CQL fall-back: what the SQL engine cannot prepare runs as CQL.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    EXPECT_EQ((TextRows{{"one"}}), Query("SELECT v FROM " + Table("modes") + " WHERE k = 1"));
    // SQL only: the engine runs queries and writes itself...
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    // Unlike the default of this data source, QueryMode=0 has no fall-back to CQL, so a right
    // answer here can come from the SQL engine alone.
    EXPECT_EQ((TextRows{{"one"}}), Query("SELECT v FROM " + Table("modes")));
    EXPECT_EQ(SQL_SUCCESS, ExecDirect("UPDATE " + Table("modes") + " SET v = 'two' WHERE k = 1"))
        << StatementDiagnostics();
    // Reading the row back shows that the engine's UPDATE reached the table and did not merely
    // report success.
    EXPECT_EQ((TextRows{{"two"}}), Query("SELECT v FROM " + Table("modes") + " WHERE k = 1"));
    // ... its refusal reaches the application ...
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT v FROM"));
    // 42000 is ODBC's state for a syntax error or access violation. With no fall-back, the
    // unfinished SELECT ends in the engine's own error.
    EXPECT_NE(std::string::npos, StatementDiagnostics().find("42000:")) << StatementDiagnostics();
    // ... except TRUNCATE TABLE, which is sent as CQL TRUNCATE.
    ASSERT_NO_FATAL_FAILURE(Run("  truncate table " + Table("modes") + ";"));
    // The check goes through a CQL connection, so the table is seen empty without relying on the
    // SQL engine that was just tested. The truncate text above has leading blanks, lower case and
    // a semicolon, which have to be accepted as well.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_TRUE(Query("SELECT v FROM " + Table("modes")).empty());
}

// A list of 0 to 999, a map of 500 entries and a text of 9,000 characters:
// the texts they read as, and the map's CQL literal.
struct LongCollections
{
    // This text doubles as the CQL literal in the INSERTs, since a list reads back just as it is
    // written. The map needs two texts: it reads as 'key1' : 1, with a blank before the colon and
    // in sorted order, and the literal has neither.
    std::string m_list;
    std::string m_map;
    std::string m_text;
    std::string m_mapLiteral;
};

// The keys are made once and used twice: first in number order for the literal, then sorted for
// the text the server's map must read as. The literal therefore has to be built before the sort.
// The list comes to 4890 characters and the map's text to 7780.
LongCollections MakeLongCollections()
{
    LongCollections expected;
    std::vector<std::string> keys;
    for (int i = 0; i < 500; ++i)
    {
        keys.push_back("key" + std::to_string(i));
    }
    std::string mapLiteral;
    for (const std::string& key : keys)
    {
        // substr(3) drops "key", so each value is its key's number: 'key42': 42. The empty string
        // serves as the mark of the first entry, which opens the brace.
        mapLiteral += (mapLiteral.empty() ? "{'" : ", '") + key + "': " + key.substr(3);
    }
    // Cassandra orders a map by its keys' bytes.
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys)
    {
        expected.m_map += (expected.m_map.empty() ? "{'" : ", '") + key + "' : " + key.substr(3);
    }
    expected.m_map += "}";
    for (int i = 0; i < 1000; ++i)
    {
        expected.m_list += (0 == i ? "[" : ", ") + std::to_string(i);
    }
    expected.m_list += "]";
    for (int i = 0; i < 9000; ++i)
    {
        // The letters run from a to z again and again, so a piece that was lost or shifted changes
        // the text, which a run of one letter would not show.
        expected.m_text.push_back(static_cast<char>('a' + i % 26));
    }
    expected.m_mapLiteral = mapLiteral + "}";
    return expected;
}

// A collection's text is delivered whole, as a text column's is: in one
// piece into a large buffer, and in pieces with 01004 and the whole length
// into a short one; in CQL mode and through SQL mode's CQL fall-back.
TEST_F(CQLPassThroughEndToEndTest, LongCollectionsReadWholeAsLongTextDoes)
{
    ASSERT_NO_FATAL_FAILURE(
        CreateTable("col", "(k int PRIMARY KEY, l list<int>, m map<text, int>, t text)"));
    const LongCollections expected = MakeLongCollections();
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("col") + " (k, l, m, t) VALUES (1, " + expected.m_list +
                                ", " + expected.m_mapLiteral + ", '" + expected.m_text + "')"));
    // These two checks guard the test itself. If the helper were changed to make shorter
    // collections, the test would stop here and not pass without having read a long one.
    ASSERT_GT(expected.m_list.size(), 4000u);
    ASSERT_GT(expected.m_map.size(), 4000u);
    const std::string query = "SELECT k, l, m, t FROM " + Table("col") + " WHERE k = 1";
    for (const char* dsn : {CQL_DSN, SQL_DSN})
    {
        SCOPED_TRACE(dsn);
        ASSERT_NO_FATAL_FAILURE(Connect(dsn));
        // This compares the values through the fixture's own reading first. The passes below then
        // look at the return codes, states and indicators of single SQLGetData calls.
        EXPECT_EQ((TextRows{{"1", expected.m_list, expected.m_map, expected.m_text}}), Query(query));

        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        std::vector<char> large(200000);
        // Column 1 is the key, so columns 2 to 4 match entries 0 to 2, and the loops index with
        // column - 2.
        const std::string* texts[] = {&expected.m_list, &expected.m_map, &expected.m_text};
        for (SQLUSMALLINT column = 2; column <= 4; ++column)
        {
            const std::string& text = *texts[column - 2];
            const CellRead whole = GetCell(column, SQL_C_CHAR, large.data(), static_cast<SQLLEN>(large.size()));
            EXPECT_EQ(SQL_SUCCESS, whole.m_result) << column << " " << whole.m_state;
            // The indicator gives the length without the terminator, for example 4890 for the
            // list.
            EXPECT_EQ(static_cast<SQLLEN>(text.size()), whole.m_indicator) << column;
            EXPECT_EQ(text, std::string(large.data())) << column;
        }
        // The query runs again because the pass above has used up its row: once a column was read
        // whole, a further SQLGetData on it gives SQL_NO_DATA.
        ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        for (SQLUSMALLINT column = 2; column <= 3; ++column)
        {
            // A buffer of 1000 bytes takes 999 characters and the terminator. For the list the
            // indicator must still be 4890, the length before the cut, so that an application can
            // size its next buffer by it.
            char piece[1000];
            const CellRead first = GetCell(column, SQL_C_CHAR, piece, sizeof(piece));
            EXPECT_EQ(SQL_SUCCESS_WITH_INFO, first.m_result) << column;
            EXPECT_EQ("01004", first.m_state) << column;
            EXPECT_EQ(static_cast<SQLLEN>(texts[column - 2]->size()), first.m_indicator) << column;
            EXPECT_EQ(texts[column - 2]->substr(0, sizeof(piece) - 1), std::string(piece)) << column;
        }
        // The rest of both columns was not read, so the cursor is still open and is closed before
        // the next data source is connected.
        SQLFreeStmt(m_statement, SQL_CLOSE);
    }
    // In SQL mode a tuple is a column of its table, read whole as well.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    // The loop ended on the SQL data source, so the CQL connection made just above is what this
    // CREATE and the INSERT after it run on.
    ASSERT_NO_FATAL_FAILURE(
        CreateTable("col_tuple", "(k int PRIMARY KEY, tp frozen<tuple<int, text>>)"));
    ASSERT_NO_FATAL_FAILURE(
        Run("INSERT INTO " + Table("col_tuple") + " (k, tp) VALUES (1, (7, '" + expected.m_text + "'))"));
    // QueryMode=0 turns the CQL fall-back off. The tuple must therefore be read by the SQL engine,
    // whereas the loop above let SQL mode hand its query on.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    EXPECT_EQ((TextRows{{"1", "(7, '" + expected.m_text + "')"}}),
              Query("SELECT k, tp FROM " + Table("col_tuple") + " WHERE k = 1"));
}

// Prepared CQL statements whose executions answer other columns than the
// preparation or the previous execution saw.
class PreparedCqlEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    PreparedCqlEndToEndTest() : KeyspaceEndToEndTest("h5_cql") {}

    // Executes the prepared statement: the column names, then every row.
    TextRows Execute()
    {
        // The checks in this helper are EXPECT because a fatal assertion cannot be used in a
        // function that returns a value. On a failed execution it returns no rows at all, not even
        // the names, so the caller's comparison fails too.
        const SQLRETURN result = SQLExecute(m_statement);
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << StatementDiagnostics();
        if (!SQL_SUCCEEDED(result))
        {
            return TextRows();
        }
        SQLLEN count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count)) << StatementDiagnostics();
        // The row count is unknown for reads as well as for writes, so the check holds for every
        // statement the tests pass through here.
        EXPECT_EQ(-1, count);
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        std::vector<std::string> names;
        // The names are asked anew after each execution, since the columns can change from one to
        // the next. They are read before FetchText moves through the rows.
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
        {
            SQLCHAR name[64] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT sqlType = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            EXPECT_EQ(SQL_SUCCESS, SQLDescribeCol(m_statement, column, name, sizeof(name), &nameLength,
                                                  &sqlType, &size, &digits, &nullable))
                << StatementDiagnostics();
            names.push_back(reinterpret_cast<char*>(name));
        }
        TextRows rows = FetchText();
        // The names go first, so one comparison covers columns and rows: an empty table gives
        // {{"k", "v"}}, and a table with one row {{"k", "v"}, {"1", "back"}}.
        rows.insert(rows.begin(), names);
        return rows;
    }
};

// A conditional statement, with TABLE standing for the test's table, and
// what its first and second executions answer (column names first).
struct ConditionalWriteCase
{
    // The word must be followed by a blank wherever it stands for the table, as the replacement
    // looks for "TABLE " with the blank.
    const char* m_text;
    TextRows m_first;
    // The first execution changes what the condition sees, so the second is refused and may have
    // more columns than the first.
    TextRows m_second;
};

// A conditional write answers [applied], and with it the current row when it
// was not applied; its preparation knows no columns.
TEST_F(PreparedCqlEndToEndTest, EveryConditionalExecutionAnswersItsOwnRows)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("conditional", "(k int PRIMARY KEY, v text)"));
    // The order matters, because each case starts from the rows the one before left. The first
    // stores (1, 'a'), which the second turns into 'b', and its repetition finds v = 'b' and is
    // refused. In the batch both writes of v carry one timestamp, and Cassandra then keeps the
    // greater value, so 'd' wins over 'c'. The DELETE removes row 1, and when repeated it finds no
    // row to show, so [applied] stands alone.
    const ConditionalWriteCase cases[] = {
        {"INSERT INTO TABLE (k, v) VALUES (1, 'a') IF NOT EXISTS",
         {{"[applied]"}, {"1"}},
         {{"[applied]", "k", "v"}, {"0", "1", "a"}}},
        {"UPDATE TABLE SET v = 'b' WHERE k = 1 IF v = 'a'",
         {{"[applied]"}, {"1"}},
         {{"[applied]", "v"}, {"0", "b"}}},
        {"BEGIN BATCH INSERT INTO TABLE (k, v) VALUES (2, 'c') IF NOT EXISTS; "
         "UPDATE TABLE SET v = 'd' WHERE k = 2 APPLY BATCH",
         {{"[applied]"}, {"1"}},
         {{"[applied]", "k", "v"}, {"0", "2", "d"}}},
        {"DELETE FROM TABLE WHERE k = 1 IF EXISTS", {{"[applied]"}, {"1"}}, {{"[applied]"}, {"0"}}},
    };
    for (const ConditionalWriteCase& c : cases)
    {
        std::string text = c.m_text;
        // Replaces each occurrence, since the batch names the table twice. Five characters are
        // replaced and the blank stays. The loop ends because the table's real name does not
        // contain "TABLE " itself.
        for (size_t at; std::string::npos != (at = text.find("TABLE "));)
        {
            text.replace(at, 5, Table("conditional"));
        }
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS))
            << StatementDiagnostics();
        // Preparation knows no columns of a write.
        SQLSMALLINT columns = -1;
        EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
        EXPECT_EQ(0, columns) << text;
        // Both executions run on the one preparation, so the columns have to be taken from each
        // answer. For the first case that is one column, then three.
        EXPECT_EQ(c.m_first, Execute()) << text;
        EXPECT_EQ(c.m_second, Execute()) << text;
    }
    // Row 1 was deleted by the last case and row 2 comes from the batch. A statement run once too
    // often or not at all would mostly show in the cases above, and this checks what was really
    // stored.
    EXPECT_EQ((TextRows{{"2", "d"}}), Query("SELECT k, v FROM " + Table("conditional")));
}

TEST_F(PreparedCqlEndToEndTest, AFailedExecutionLeavesNoColumnsOfTheResultItReplaced)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("dropped", "(k int PRIMARY KEY, v text)"));
    const std::string select = "SELECT k, v FROM " + Table("dropped");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS))
        << StatementDiagnostics();
    // The table is empty, so the names are the whole answer. This execution also gives the
    // statement two columns, which the failed one below must not leave behind.
    EXPECT_EQ((TextRows{{"k", "v"}}), Execute());
    // The other statement changes the table under the prepared one.
    SQLHSTMT other = SQL_NULL_HANDLE;
    // A second statement is needed because running the DDL on m_statement would discard the
    // prepared SELECT this test is about.
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &other));
    const auto runOther = [&](const std::string& text) {
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(other, (SQLCHAR*)text.c_str(), SQL_NTS)))
            << text << "\n"
            << Diagnostics(SQL_HANDLE_STMT, other);
        SQLFreeStmt(other, SQL_CLOSE);
    };
    runOther("DROP TABLE " + Table("dropped"));

    EXPECT_EQ(SQL_ERROR, SQLExecute(m_statement));
    EXPECT_NE(std::string::npos, StatementDiagnostics().find("42S02:")) << StatementDiagnostics();
    // Started at -1 so that the 0 is known to come from the driver. An answer of 2 would be the
    // columns of the earlier execution.
    SQLSMALLINT columns = -1;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    EXPECT_EQ(0, columns);
    SQLCHAR name[64] = {};
    SQLSMALLINT nameLength = 0;
    // With no columns left, asking for column 1 is an invalid descriptor index, state 07009.
    EXPECT_EQ(SQL_ERROR, SQLDescribeCol(m_statement, 1, name, sizeof(name), &nameLength, nullptr, nullptr,
                                        nullptr, nullptr));
    EXPECT_NE(std::string::npos, StatementDiagnostics().find("07009:")) << StatementDiagnostics();

    // Once the table is back the statement runs again.
    runOther("CREATE TABLE " + Table("dropped") + " (k int PRIMARY KEY, v text)");
    runOther("INSERT INTO " + Table("dropped") + " (k, v) VALUES (1, 'back')");
    SQLFreeHandle(SQL_HANDLE_STMT, other);
    // There is no new SQLPrepare after the table was created again, so the driver has to recover
    // the statement by itself, and the new row shows that the new table is read.
    EXPECT_EQ((TextRows{{"k", "v"}, {"1", "back"}}), Execute());
}

// One bound column of the block-fetch comparisons.
struct Binding
{
    const char* m_column;
    SQLSMALLINT m_cType;
    // In bytes, also for wide text. The fixed-length types have 0 here, and ElementSize then takes
    // their size from FixedSize.
    SQLLEN m_bufferLength; // for the variable-length C types
};

// The bytes a fixed-length C type writes; 0 for the variable-length ones.
SQLLEN FixedSize(SQLSMALLINT cType)
{
    // A fixed-length type that is missing here falls to the default, and ElementSize then uses the
    // binding's buffer length, which is 0 for such bindings. The elements of a block would
    // overlap, so a binding with a new C type needs a case here first.
    switch (cType)
    {
    case SQL_C_BIT:
    case SQL_C_STINYINT:
        return 1;
    case SQL_C_SSHORT:
        return 2;
    case SQL_C_SLONG:
    case SQL_C_FLOAT:
        return 4;
    case SQL_C_SBIGINT:
    case SQL_C_DOUBLE:
        return 8;
    // Both structures are three two-byte fields.
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIME:
        return 6;
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_GUID:
        return sizeof(SQLGUID);
    default:
        return 0;
    }
}

// The SQL_C_SLONG value of a scanned cell.
int32_t CellInt32(const std::string& cell)
{
    int32_t value = 0;
    // A cell is its indicator in decimal, a colon and the raw bytes, so an int reads "4:" and four
    // bytes. The first colon is the separator, because the number before it holds none. memcpy is
    // used since those bytes start at no particular alignment.
    std::memcpy(&value, cell.data() + cell.find(':') + 1, sizeof(value));
    return value;
}

// This is the distance between two elements of a column-wise array, as ODBC lays it out: the
// type's own size, or the given buffer length for text and binary data.
SQLLEN ElementSize(const Binding& binding)
{
    const SQLLEN fixed = FixedSize(binding.m_cType);
    return (0 == fixed) ? binding.m_bufferLength : fixed;
}

// What a whole scan left in the application's buffers: per row the bytes of
// every element (the untouched fill included) and its indicator, the row
// status, and every diagnostic as "row:column:SQLSTATE:message" with the
// row counted from the first row of the result.
struct Scan
{
    // A NULL is "-1:" followed by the fill bytes, so the comparison also notices a path that
    // writes into the buffer of a NULL.
    std::vector<std::vector<std::string>> m_cells;
    std::vector<SQLUSMALLINT> m_statuses;
    std::vector<std::string> m_diagnostics;
};

// The comparisons rest on one idea: run the same query through different fetch layouts, gather
// each outcome in a Scan of the same form, and compare the scans. The tests then check the
// row-by-row scan against known values, so that the paths cannot agree on a wrong result.
class BlockFetchEndToEndTest : public CQLPassThroughEndToEndTest
{
protected:
    // Fetches the whole result of the query through the bindings with the
    // given rowset size, column-wise or row-wise with a bind offset.
    Scan ScanAll(const std::string& query, const std::vector<Binding>& bindings, SQLULEN rowsetSize,
                 bool rowWise)
    {
        Scan scan;
        EXPECT_TRUE(SQL_SUCCEEDED(ExecDirect(query))) << query << "\n" << StatementDiagnostics();
        // Column-wise: one array per binding (elements at the element size),
        // then its indicators. Row-wise: one record per row holding every
        // element and indicator, the whole shifted by the bind offset.
        std::vector<SQLLEN> recordOffsets;
        std::vector<SQLLEN> arrayOffsets;
        SQLLEN record = 0;
        SQLLEN arrays = 0;
        for (const Binding& binding : bindings)
        {
            recordOffsets.push_back(record);
            // Each element is rounded up to 8 bytes so that the indicator behind it is aligned.
            // With an 8-byte SQLLEN, a date of 6 bytes takes 8 and its indicator 8 more, 16 in the
            // record.
            record += (ElementSize(binding) + 7) / 8 * 8 + sizeof(SQLLEN);
            arrayOffsets.push_back(arrays);
            // The whole array is rounded up here, not each element, because the driver steps
            // through it by the element size. Seven dates take 42 bytes, rounded to 48, and their
            // indicators 56 more.
            arrays += (ElementSize(binding) * static_cast<SQLLEN>(rowsetSize) + 7) / 8 * 8 +
                      static_cast<SQLLEN>(rowsetSize * sizeof(SQLLEN));
        }
        // Two records and 8 bytes, so a path that ignored the offset or applied it twice would
        // write to another place, and the expected cells would keep their fill.
        const SQLLEN bindOffset = rowWise ? 2 * record + 8 : 0;
        // One buffer serves both layouts, so it takes the larger need. Row-wise, the offset and a
        // rowset of 7 reach 9 records and 8 bytes, which the 10 records and 64 bytes reserved here
        // cover.
        std::vector<char> memory(
            static_cast<size_t>(std::max<SQLLEN>(record * static_cast<SQLLEN>(rowsetSize + 3), arrays)) + 64);
        char* const base = memory.data();
        std::vector<SQLUSMALLINT> statuses(rowsetSize);
        SQLULEN fetched = 0;
        // The driver reads this variable through its address at each fetch, as it writes fetched
        // and statuses, so all of them must outlive the fetch loop.
        SQLLEN offsetValue = bindOffset;
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                              reinterpret_cast<SQLPOINTER>(rowsetSize), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, statuses.data(), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
        // The same attribute picks the layout: SQL_BIND_BY_COLUMN for arrays, or the length of one
        // record for row-wise binding.
        EXPECT_EQ(SQL_SUCCESS,
                  SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_TYPE,
                                 reinterpret_cast<SQLPOINTER>(rowWise ? record : SQL_BIND_BY_COLUMN), 0));
        EXPECT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_OFFSET_PTR,
                                              rowWise ? &offsetValue : nullptr, 0));
        // Gives the place where the driver must have written an element, the bind offset included.
        // It has to follow the same layout as the bindings below, or the scan would read fill.
        auto element = [&](size_t binding, SQLULEN row) -> char* {
            return rowWise ? base + bindOffset + row * record + recordOffsets[binding]
                           : base + arrayOffsets[binding] + row * ElementSize(bindings[binding]);
        };
        auto indicator = [&](size_t binding, SQLULEN row) -> SQLLEN* {
            const SQLLEN size = ElementSize(bindings[binding]);
            char* at = rowWise
                           ? base + bindOffset + row * record + recordOffsets[binding] + (size + 7) / 8 * 8
                           : base + arrayOffsets[binding] +
                                 (size * static_cast<SQLLEN>(rowsetSize) + 7) / 8 * 8 + row * sizeof(SQLLEN);
            return reinterpret_cast<SQLLEN*>(at);
        };
        for (size_t i = 0; i < bindings.size(); ++i)
        {
            // The driver adds the bind offset by itself when it fetches, so the addresses are
            // bound without it. The lambdas include the offset, hence the subtraction here and for
            // the indicators.
            char* data = rowWise ? element(i, 0) - bindOffset : element(i, 0);
            SQLLEN* lengths =
                rowWise ? reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(indicator(i, 0)) - bindOffset)
                        : indicator(i, 0);
            EXPECT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, static_cast<SQLUSMALLINT>(i + 1),
                                              bindings[i].m_cType, data, bindings[i].m_bufferLength, lengths))
                << bindings[i].m_column << "\n"
                << StatementDiagnostics();
        }
        // The bound ends the scan if SQL_NO_DATA does not come. With a rowset of 1 it also limits
        // a scan to 10000 rows, so a larger table would be cut short on the row path.
        for (int round = 0; round < 10000; ++round)
        {
            // Filled anew before each fetch, so what a call did not write reads as 0xEE and not as
            // data of the rowset before. Without this the paths would differ in old bytes, since
            // their rowsets reuse the buffer in different ways.
            std::fill(memory.begin(), memory.end(), static_cast<char>(0xEE));
            std::fill(statuses.begin(), statuses.end(), static_cast<SQLUSMALLINT>(0xEEEE));
            const SQLRETURN result = SQLFetch(m_statement);
            if (SQL_NO_DATA == result)
            {
                break;
            }
            // The rows gathered so far, which turns a row number within the rowset into one within
            // the result. With rowsets of 7, row 1 of the second rowset becomes 7 + 1 = 8, the
            // number the row path gives it too.
            const size_t first = scan.m_statuses.size();
            // Warnings and errors are both gathered, and an error does not end the scan: a rowset
            // of one unreadable row is still a row, and the rows after it have to be read. The
            // records must be taken now, as the next call on the statement clears them.
            if (SQL_SUCCESS != result)
            {
                for (SQLSMALLINT number = 1;; ++number)
                {
                    SQLCHAR state[6] = {};
                    SQLCHAR message[1024] = {};
                    SQLINTEGER native = 0;
                    SQLSMALLINT length = 0;
                    if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, m_statement, number, state, &native,
                                                     message, sizeof(message), &length)))
                    {
                        break;
                    }
                    SQLLEN row = 0;
                    SQLINTEGER column = 0;
                    SQLGetDiagField(SQL_HANDLE_STMT, m_statement, number, SQL_DIAG_ROW_NUMBER, &row, 0,
                                    nullptr);
                    SQLGetDiagField(SQL_HANDLE_STMT, m_statement, number, SQL_DIAG_COLUMN_NUMBER, &column, 0,
                                    nullptr);
                    // ODBC uses negative numbers for a row that is unknown or does not apply. They
                    // are kept as text of their own, so a path that cannot name the row differs
                    // from one that can.
                    const std::string where =
                        (0 < row) ? std::to_string(first + row) : "unknown(" + std::to_string(row) + ")";
                    scan.m_diagnostics.push_back(where + ":" + std::to_string(column) + ":" +
                                                 reinterpret_cast<char*>(state) + ":" +
                                                 reinterpret_cast<char*>(message));
                }
            }
            EXPECT_TRUE((0 < fetched) && (fetched <= rowsetSize)) << fetched;
            // EXPECT does not leave the function, so the condition is tested again. A count of
            // more rows than the rowset has would make the loop below read past the buffers.
            if ((0 == fetched) || (fetched > rowsetSize))
            {
                break;
            }
            for (SQLULEN row = 0; row < fetched; ++row)
            {
                std::vector<std::string> cells;
                for (size_t i = 0; i < bindings.size(); ++i)
                {
                    const SQLLEN length = *indicator(i, row);
                    // The whole element is copied, not just the length given, so a missing
                    // terminator or a write past the value shows up as a difference.
                    cells.push_back(
                        std::to_string(length) + ":" +
                        std::string(element(i, row), static_cast<size_t>(ElementSize(bindings[i]))));
                }
                scan.m_cells.push_back(cells);
                scan.m_statuses.push_back(statuses[row]);
            }
        }
        // The statement still points at memory, statuses, fetched and offsetValue, which end with
        // this function. The bindings and attributes are therefore taken back before returning,
        // and the rowset size is set to 1 for whatever uses the statement next.
        SQLFreeStmt(m_statement, SQL_UNBIND);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN),
                       0);
        SQLSetStmtAttr(m_statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
        // The paths may report the diagnostics of a rowset in different orders, so they are sorted
        // for the comparison. The order is that of text, in which row 10 comes before row 2.
        std::sort(scan.m_diagnostics.begin(), scan.m_diagnostics.end());
        return scan;
    }

    // The select list follows the order of the bindings, because ScanAll binds entry i to result
    // column i + 1.
    static std::string Columns(const std::vector<Binding>& bindings)
    {
        std::string columns;
        for (const Binding& binding : bindings)
        {
            columns += std::string(columns.empty() ? "" : ", ") + binding.m_column;
        }
        return columns;
    }

    // The row path (one row per fetch) and the block path (rowsets of 7)
    // leave the same bytes, indicators, statuses and diagnostics; so does
    // row-wise binding with a bind offset. The clause follows the table.
    void ExpectSameScans(const std::string& table, const std::vector<Binding>& bindings,
                         Scan* rowPath = nullptr, const std::string& clause = std::string())
    {
        const std::string query = "SELECT " + Columns(bindings) + " FROM " + Table(table) + clause;
        // The row-by-row scan is the measure for the two others. The query has no ORDER BY, so
        // this relies on an unchanged table being scanned in the same order each time.
        const Scan byRow = ScanAll(query, bindings, 1, false);
        const Scan byBlock = ScanAll(query, bindings, 7, false);
        const Scan byRecord = ScanAll(query, bindings, 7, true);
        // Scans without rows would agree with each other and prove nothing.
        EXPECT_FALSE(byRow.m_cells.empty());
        for (const Scan* other : {&byBlock, &byRecord})
        {
            const char* name = (other == &byBlock) ? "column-wise rowsets" : "row-wise rowsets";
            // Fatal, because the loops below index both scans with the row numbers of the first.
            ASSERT_EQ(byRow.m_cells.size(), other->m_cells.size()) << name;
            for (size_t row = 0; row < byRow.m_cells.size(); ++row)
            {
                for (size_t i = 0; i < bindings.size(); ++i)
                {
                    EXPECT_EQ(byRow.m_cells[row][i], other->m_cells[row][i])
                        << name << ", row " << row << ", " << bindings[i].m_column << " as C type "
                        << bindings[i].m_cType;
                }
            }
            EXPECT_EQ(byRow.m_statuses, other->m_statuses) << name;
            EXPECT_EQ(byRow.m_diagnostics, other->m_diagnostics) << name;
        }
        // Handed out so that a caller can check the values themselves. It stays untouched when a
        // check above was fatal, so callers wrap the call before they use it.
        if (nullptr != rowPath)
        {
            *rowPath = byRow;
        }
    }

    // Rows k = 1 to 9 of one partition, v = 10 k; the timestamps of rows 5
    // (year 11000) and 8 (before year -32768) do not fit the driver's record.
    void CreateFarTimestampTable(const std::string& table)
    {
        // With p the same in all rows and k as the clustering column, the rows come back in the
        // order of k. Row index 4 is then k = 5, and the tests can name the error rows by
        // position.
        ASSERT_NO_FATAL_FAILURE(
            CreateTable(table, "(p int, k int, ts timestamp, v int, PRIMARY KEY (p, k))"));
        for (int k = 1; k <= 9; ++k)
        {
            // The values are milliseconds since 1970. Keys 5 and 8 are chosen for rowsets of 7:
            // one falls in the middle of the first rowset, the other is the first row of the
            // second.
            const std::string ts = (5 == k)   ? "300000000000000"
                                   : (8 == k) ? "-1200000000000000"
                                              : std::to_string(1700000000000LL + k * 1000);
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(table) + " (p, k, ts, v) VALUES (1, " +
                                        std::to_string(k) + ", " + ts + ", " + std::to_string(k * 10) + ")"));
        }
    }

    // Makes 12 rows: four with values, seven with the key alone and one with three values besides
    // its key. That is more than one rowset of 7, and the counts the tests expect depend on it.
    void CreateEveryTypeTable(const std::string& table)
    {
        ASSERT_NO_FATAL_FAILURE(CreateTable(
            table,
            "(k int PRIMARY KEY, c_ascii ascii, c_bigint bigint, c_blob blob, c_boolean boolean, "
            "c_date date, c_decimal decimal, c_double double, c_float float, c_inet inet, c_int int, "
            "c_smallint smallint, c_text text, c_time time, c_timestamp timestamp, c_timeuuid timeuuid, "
            "c_tinyint tinyint, c_uuid uuid, c_varchar varchar, c_varint varint, c_list list<int>, "
            "c_map map<text, int>)"));
        const std::string columns =
            " (k, c_ascii, c_bigint, c_blob, c_boolean, c_date, c_decimal, c_double, c_float, c_inet, c_int, "
            "c_smallint, c_text, c_time, c_timestamp, c_timeuuid, c_tinyint, c_uuid, c_varchar, c_varint, "
            "c_list, "
            "c_map) VALUES ";
        // The rows hold the limits of the number and date types, text beyond ASCII, and empty text
        // and blobs, which must stay distinct from NULL. The empty list and map of row 3 are not:
        // Cassandra stores an empty collection that is not frozen as no value, so they read as
        // NULL.
        const char* const rows[] = {
            "(1, 'plain', -9223372036854775808, 0xcafe01, true, '2024-02-29', 12345.678, 2.5, -1.25, "
            "'192.168.1.7', 2147483647, -32768, 'it''s text', '13:14:15.123456789', '2024-01-02 "
            "03:04:05.678+0000', "
            "50554d6e-29bb-11e5-b345-feff819cdc9f, -128, 123e4567-e89b-12d3-a456-426614174000, 'vc', "
            "123456789012345678901234567890, [3, 1, 2], {'one': 1, 'two': 2})",
            "(3, 'a much longer ascii value', 9223372036854775807, 0x00010203040506070809, false, "
            "'1970-01-01', "
            "-0.000000123, -1e300, 3.4e38, '::1', -2147483648, 32767, 'Grüße, 日本, 😀 and more text', "
            "'00:00:00', '1969-12-31 23:59:59.999+0000', d2177dd0-eaa2-11de-a572-001b779c76e3, 127, "
            "00000000-0000-0000-0000-000000000000, 'ünïcödé', -98765432109876543210, [], {})",
            "(4, '', 0, 0x, false, '0001-01-01', 0, 0, 0, '10.0.0.1', 0, 0, '', '23:59:59.999999999', "
            "'1900-01-01 00:00:00+0000', 00000000-0000-1000-8080-808080808080, 0, "
            "ffffffff-ffff-ffff-ffff-ffffffffffff, '', 0, [0], {'': 0})",
            "(5, 'x', 1, 0xff, true, '9999-12-31', 1.5, 1.0e-300, -0.0, '2001:db8::ff00:42:8329', 1, -1, "
            "'x', "
            "'12:00:00.5', '9999-12-31 23:59:59.999+0000', 50554d6e-29bb-11e5-b345-feff819cdc9f, -1, "
            "123e4567-e89b-12d3-a456-426614174000, 'y', 1, [1], {'k': -1})",
        };
        for (const char* row : rows)
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table(table) + columns + row));
        }
        // Rows of NULLs only, and one with a few values among NULLs.
        for (int k : {2, 6, 7, 8, 9, 10, 11})
        {
            ASSERT_NO_FATAL_FAILURE(
                Run("INSERT INTO " + Table(table) + " (k) VALUES (" + std::to_string(k) + ")"));
        }
        // Row 12 puts values between NULLs, so the columns of one row do not all take the same way
        // through the conversion.
        ASSERT_NO_FATAL_FAILURE(
            Run("INSERT INTO " + Table(table) +
                " (k, c_int, c_text, c_timestamp) VALUES (12, 12, 'twelve', '2012-12-12')"));
    }
};

// Every type in its natural C type, then with the ASCII-encoded ascii and
// inet columns added.
TEST_F(BlockFetchEndToEndTest, EveryTypeInItsNaturalCTypeMatchesTheRowPath)
{
    ASSERT_NO_FATAL_FAILURE(CreateEveryTypeTable("block_types_natural"));
    std::vector<Binding> bindings = {
        {"k", SQL_C_SLONG, 0},
        {"c_bigint", SQL_C_SBIGINT, 0},
        {"c_blob", SQL_C_BINARY, 16},
        {"c_boolean", SQL_C_BIT, 0},
        {"c_date", SQL_C_TYPE_DATE, 0},
        {"c_decimal", SQL_C_CHAR, 64},
        {"c_double", SQL_C_DOUBLE, 0},
        {"c_float", SQL_C_FLOAT, 0},
        {"c_int", SQL_C_SLONG, 0},
        {"c_smallint", SQL_C_SSHORT, 0},
        {"c_text", SQL_C_WCHAR, 128},
        {"c_time", SQL_C_TYPE_TIME, 0},
        {"c_timestamp", SQL_C_TYPE_TIMESTAMP, 0},
        {"c_timeuuid", SQL_C_GUID, 0},
        {"c_tinyint", SQL_C_STINYINT, 0},
        {"c_uuid", SQL_C_GUID, 0},
        {"c_varchar", SQL_C_WCHAR, 64},
        {"c_varint", SQL_C_CHAR, 64},
        {"c_list", SQL_C_CHAR, 64},
        {"c_map", SQL_C_WCHAR, 64},
    };
    // The first round runs without the two columns, the second with them, so a failure that needs
    // ascii or inet in the select list can be told from one that does not.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(0 == round ? "without ascii and inet" : "with ascii and inet");
        Scan rowPath;
        ASSERT_NO_FATAL_FAILURE(ExpectSameScans("block_types_natural", bindings, &rowPath));
        // The scan has every row, the NULL ones included, and no diagnostic:
        // an ODBC TIME has no fraction, so SQL_C_TYPE_TIME holds all of it.
        ASSERT_EQ(12u, rowPath.m_cells.size());
        const std::vector<std::string> expected;
        std::vector<std::string> reported;
        for (const std::string& diagnostic : rowPath.m_diagnostics)
        {
            // Cuts the message off at its leading bracket and keeps row, column and state, such as
            // "3:12:01S07", so a failure prints a short list. The expected list is empty.
            reported.push_back(diagnostic.substr(0, diagnostic.find(":[")));
        }
        EXPECT_EQ(expected, reported);
        // Added at the end of a round, so they first count in the next one.
        bindings.push_back({"c_ascii", SQL_C_CHAR, 64});
        bindings.push_back({"c_inet", SQL_C_CHAR, 64});
    }
}

// Everything as narrow and as wide text, several buffers too small: the
// truncated values, their lengths and their 01004 warnings agree.
TEST_F(BlockFetchEndToEndTest, EveryTypeAsTextMatchesTheRowPathWithTruncation)
{
    ASSERT_NO_FATAL_FAILURE(CreateEveryTypeTable("block_types_text"));
    const char* const columns[] = {"c_bigint",  "c_blob",      "c_boolean",  "c_date",     "c_decimal",
                                   "c_double",  "c_float",     "c_int",      "c_smallint", "c_text",
                                   "c_time",    "c_timestamp", "c_timeuuid", "c_tinyint",  "c_uuid",
                                   "c_varchar", "c_varint",    "c_list",     "c_map",      "c_ascii",
                                   "c_inet"};
    for (SQLSMALLINT cType : {SQL_C_CHAR, SQL_C_WCHAR})
    {
        SCOPED_TRACE(SQL_C_CHAR == cType ? "SQL_C_CHAR" : "SQL_C_WCHAR");
        // Buffer lengths are in bytes, so the sizes below are multiplied by the unit: 6 characters
        // are 6 bytes as narrow text and 12 as wide text with a two-byte SQLWCHAR.
        const SQLLEN unit = (SQL_C_CHAR == cType) ? 1 : sizeof(SQLWCHAR);
        std::vector<Binding> bindings = {{"k", SQL_C_SLONG, 0}};
        size_t i = 0;
        // The counter starts at c_bigint, so c_bigint, c_date, c_float and each third column after
        // them are the short ones. The key stays a number and is not counted.
        for (const char* column : columns)
        {
            // Every third column gets room for 5 characters and the terminator.
            bindings.push_back({column, cType, ((0 == i++ % 3) ? 6 : 80) * unit});
        }
        // Bytes cut too. (Text into a short SQL_C_BINARY buffer is left out:
        // the row path stops at the last whole character, the block path
        // fills the buffer.)
        bindings.push_back({"c_blob", SQL_C_BINARY, 4});
        Scan rowPath;
        ASSERT_NO_FATAL_FAILURE(ExpectSameScans("block_types_text", bindings, &rowPath));
        // Agreement on the warnings is already checked, but it would also hold if there were none.
        // The count makes sure that the short buffers really cut something.
        size_t truncations = 0;
        for (const std::string& diagnostic : rowPath.m_diagnostics)
        {
            truncations += (std::string::npos != diagnostic.find(":01004:")) ? 1 : 0;
        }
        EXPECT_LT(0u, truncations);
    }
}

// Bound long collections read whole on the row path and the block path.
TEST_F(BlockFetchEndToEndTest, LongCollectionsFillTheirBuffersWhole)
{
    ASSERT_NO_FATAL_FAILURE(
        CreateTable("block_col", "(k int PRIMARY KEY, l list<int>, m map<text, int>, t text)"));
    const LongCollections expected = MakeLongCollections();
    // Two rows, so that a rowset of 7 takes both and the second element of each long array is used
    // as well.
    for (int k : {1, 2})
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("block_col") + " (k, l, m) VALUES (" +
                                    std::to_string(k) + ", " + expected.m_list + ", " + expected.m_mapLiteral +
                                    ")"));
    }
    // 20000 bytes hold the longest text here, the map's 7780 characters, so neither column may be
    // truncated.
    const std::vector<Binding> bindings = {
        {"k", SQL_C_SLONG, 0}, {"l", SQL_C_CHAR, 20000}, {"m", SQL_C_CHAR, 20000}};
    Scan rowPath;
    ASSERT_NO_FATAL_FAILURE(ExpectSameScans("block_col", bindings, &rowPath));
    ASSERT_EQ(2u, rowPath.m_cells.size());
    for (const std::vector<std::string>& cells : rowPath.m_cells)
    {
        // The cell is the indicator, a colon and the whole 20000-byte element, so it is cut at the
        // terminator before the comparison: "4890:[0, 1, 2" and so on.
        EXPECT_EQ(std::to_string(expected.m_list.size()) + ":" + expected.m_list,
                  cells[1].substr(0, cells[1].find('\0')));
        EXPECT_EQ(std::to_string(expected.m_map.size()) + ":" + expected.m_map,
                  cells[2].substr(0, cells[2].find('\0')));
    }
    EXPECT_TRUE(rowPath.m_diagnostics.empty());
}

// Timestamps the driver's record cannot hold (year 11000, and one before
// year -32768): the row path and the block path both make those rows error
// rows with one diagnostic each, the second in the next rowset, and the
// rows around them read normally.
TEST_F(BlockFetchEndToEndTest, AnUnreadableTimestampIsTheSameRowErrorOnBothPaths)
{
    ASSERT_NO_FATAL_FAILURE(CreateFarTimestampTable("block_far_timestamp"));
    const std::vector<Binding> natural = {
        {"k", SQL_C_SLONG, 0}, {"ts", SQL_C_TYPE_TIMESTAMP, 0}, {"v", SQL_C_SLONG, 0}};
    const std::vector<Binding> asText = {
        {"k", SQL_C_SLONG, 0}, {"ts", SQL_C_CHAR, 40}, {"v", SQL_C_WCHAR, 16}};
    // The second set reads the timestamp as text, which takes another conversion, and must fail on
    // the same rows.
    for (const std::vector<Binding>* bindings : {&natural, &asText})
    {
        Scan rowPath;
        ASSERT_NO_FATAL_FAILURE(ExpectSameScans("block_far_timestamp", *bindings, &rowPath));
        ASSERT_EQ(9u, rowPath.m_cells.size());
        for (size_t row = 0; row < 9; ++row)
        {
            // Indexes 4 and 7 are the rows with k = 5 and k = 8.
            const bool unreadable = (4 == row) || (7 == row);
            EXPECT_EQ(unreadable ? SQL_ROW_ERROR : SQL_ROW_SUCCESS, rowPath.m_statuses[row]) << row;
            EXPECT_EQ(static_cast<int32_t>(row + 1), CellInt32(rowPath.m_cells[row][0]));
            // The other columns of an unreadable row still convert.
            if (&natural == bindings)
            {
                // Checked in the first set alone, since v is bound as wide text in the other and
                // its bytes are not an int32.
                EXPECT_EQ(static_cast<int32_t>(10 * (row + 1)), CellInt32(rowPath.m_cells[row][2])) << row;
            }
        }
        ASSERT_EQ(2u, rowPath.m_diagnostics.size());
        for (const std::string& diagnostic : rowPath.m_diagnostics)
        {
            // The 2 is the column number of ts, so the diagnostic must name the column as well as
            // the row.
            EXPECT_NE(std::string::npos, diagnostic.find(":2:HY000:")) << diagnostic;
            EXPECT_NE(std::string::npos, diagnostic.find("The timestamp is out of range")) << diagnostic;
        }
        // find giving 0 means the text starts with it. Row 8 is the first row of its rowset on the
        // block path, so this also checks that its number is counted from the start of the result.
        EXPECT_EQ(0u, rowPath.m_diagnostics[0].find("5:2:")) << rowPath.m_diagnostics[0];
        EXPECT_EQ(0u, rowPath.m_diagnostics[1].find("8:2:")) << rowPath.m_diagnostics[1];
    }
}

// Pages of 97 rows under rowsets of 10: every row once, in the scan's order.
TEST_F(BlockFetchEndToEndTest, RowsetsAcrossPagesReturnEveryRowOnceInScanOrder)
{
    // 333 rows make three pages of 97 and one of 42, and 33 rowsets of 10 and one of 3. The tenth
    // rowset, rows 91 to 100, is the first to cross a page end, and the last one is only partly
    // filled.
    const int rowCount = 333;
    ASSERT_NO_FATAL_FAILURE(CreateTable("block_paged", "(k int PRIMARY KEY, v text)"));
    std::string batch = "BEGIN UNLOGGED BATCH ";
    for (int k = 0; k < rowCount; ++k)
    {
        batch += "INSERT INTO " + Table("block_paged") + " (k, v) VALUES (" + std::to_string(k) + ", 'v" +
                 std::to_string(k) + "') ";
    }
    ASSERT_NO_FATAL_FAILURE(Run(batch + "APPLY BATCH"));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, "RowsPerPage=97;"));
    const std::string query = "SELECT k, v FROM " + Table("block_paged");
    const std::vector<Binding> bindings = {{"k", SQL_C_SLONG, 0}, {"v", SQL_C_CHAR, 16}};
    const Scan byRow = ScanAll(query, bindings, 1, false);
    const Scan byBlock = ScanAll(query, bindings, 10, false);
    ASSERT_EQ(static_cast<size_t>(rowCount), byBlock.m_cells.size());
    // Equal cells in equal order. The checks below then look at the block scan alone, since both
    // scans could lose the same row.
    EXPECT_EQ(byRow.m_cells, byBlock.m_cells);
    std::set<int32_t> keys;
    for (const std::vector<std::string>& cells : byBlock.m_cells)
    {
        const int32_t k = CellInt32(cells[0]);
        // insert reports false for a key that is already in the set, which is a row delivered
        // twice.
        EXPECT_TRUE(keys.insert(k).second) << k;
        const std::string v = "v" + std::to_string(k);
        // For k = 7 this is "2:v7" and a terminator. The cell is compared over this length alone,
        // because the rest of its 16 bytes is fill.
        const std::string expected = std::to_string(v.size()) + ":" + v + std::string(1, '\0');
        EXPECT_EQ(expected, cells[1].substr(0, expected.size())) << k;
    }
    // 333 different keys with 0 as the least and 332 as the greatest can only be all the keys from
    // 0 to 332.
    EXPECT_EQ(static_cast<size_t>(rowCount), keys.size());
    EXPECT_EQ(0, *keys.begin());
    EXPECT_EQ(rowCount - 1, *keys.rbegin());
}

// SQL mode reads a table's own columns in blocks as well (the projection
// passed down, the columns in another order than the table's, pages of 5
// rows): the same as its row path, error rows included. Where the engine
// makes the rows (a condition it evaluates, a collection virtual table)
// the rowsets are read row by row, with the same outcome.
TEST_F(BlockFetchEndToEndTest, SqlModeScansMatchTheRowPath)
{
    ASSERT_NO_FATAL_FAILURE(CreateEveryTypeTable("block_sql_types"));
    ASSERT_NO_FATAL_FAILURE(CreateFarTimestampTable("block_sql_far"));
    // Pages of 5 under 12 rows end after rows 5 and 10, so both rowsets of 7 cross a page end. The
    // tables are made before this, on the connection the fixture opened.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;RowsPerPage=5;"));
    // The key comes second and the other columns are out of the table's order, so a mix-up of
    // table and result positions would show. c_varchar gets 6 bytes, too few for the longest
    // value, which brings a truncation into the comparison.
    const std::vector<Binding> types = {
        {"c_text", SQL_C_WCHAR, 128},
        {"k", SQL_C_SLONG, 0},
        {"c_timestamp", SQL_C_TYPE_TIMESTAMP, 0},
        {"c_decimal", SQL_C_CHAR, 64},
        {"c_uuid", SQL_C_GUID, 0},
        {"c_blob", SQL_C_BINARY, 16},
        {"c_double", SQL_C_DOUBLE, 0},
        {"c_boolean", SQL_C_BIT, 0},
        {"c_date", SQL_C_TYPE_DATE, 0},
        {"c_time", SQL_C_TYPE_TIME, 0},
        {"c_varint", SQL_C_CHAR, 64},
        {"c_bigint", SQL_C_SBIGINT, 0},
        {"c_smallint", SQL_C_SSHORT, 0},
        {"c_tinyint", SQL_C_STINYINT, 0},
        {"c_float", SQL_C_FLOAT, 0},
        {"c_timeuuid", SQL_C_GUID, 0},
        {"c_varchar", SQL_C_CHAR, 6},
        {"c_ascii", SQL_C_CHAR, 64},
        {"c_inet", SQL_C_WCHAR, 64},
        {"c_int", SQL_C_CHAR, 64},
    };
    Scan rowPath;
    ASSERT_NO_FATAL_FAILURE(ExpectSameScans("block_sql_types", types, &rowPath));
    ASSERT_EQ(12u, rowPath.m_cells.size());
    for (const char* clause : {" WHERE k = 3", " WHERE c_int > 0"})
    {
        SCOPED_TRACE(clause);
        ASSERT_NO_FATAL_FAILURE(ExpectSameScans("block_sql_types", types, &rowPath, clause));
        // One row has k = 3. A c_int above 0 is found in three: 2147483647 in row 1, 1 in row 5
        // and 12 in row 12. Row 3 is negative, row 4 is 0, and a NULL does not meet the condition.
        EXPECT_EQ((std::string(clause).find("k =") != std::string::npos) ? 1u : 3u, rowPath.m_cells.size());
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameScans(
        "block_sql_types_vt_c_list",
        {{"c_list_value", SQL_C_SLONG, 0}, {"k", SQL_C_SLONG, 0}, {"c_list_index", SQL_C_SLONG, 0}},
        &rowPath));
    // The virtual table has one row for each list element: three from row 1, one each from rows 4
    // and 5. The empty list of row 3 and the NULL lists add none.
    EXPECT_EQ(5u, rowPath.m_cells.size());

    ASSERT_NO_FATAL_FAILURE(ExpectSameScans(
        "block_sql_far", {{"v", SQL_C_SLONG, 0}, {"ts", SQL_C_TYPE_TIMESTAMP, 0}, {"k", SQL_C_SLONG, 0}},
        &rowPath));
    ASSERT_EQ(9u, rowPath.m_cells.size());
    for (size_t row = 0; row < 9; ++row)
    {
        EXPECT_EQ(((4 == row) || (7 == row)) ? SQL_ROW_ERROR : SQL_ROW_SUCCESS, rowPath.m_statuses[row])
            << row;
        // v is the first column of this query, so it is cell 0. It has to be right in the two
        // error rows too, where just the timestamp failed to convert.
        EXPECT_EQ(static_cast<int32_t>(10 * (row + 1)), CellInt32(rowPath.m_cells[row][0])) << row;
    }
    ASSERT_EQ(2u, rowPath.m_diagnostics.size());
    // The timestamp is again the second column here, so the position is 2 in the result, while in
    // the table it is the third.
    EXPECT_EQ(0u, rowPath.m_diagnostics[0].find("5:2:HY000:")) << rowPath.m_diagnostics[0];
    EXPECT_EQ(0u, rowPath.m_diagnostics[1].find("8:2:HY000:")) << rowPath.m_diagnostics[1];
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
