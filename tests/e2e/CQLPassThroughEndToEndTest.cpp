// CQL text through unixODBC and the driver library, on the plain test node.

#include <string>
#include <vector>

#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const ::testing::Environment* const s_registration =
    ::testing::AddGlobalTestEnvironment(new DriverRegistration);

const char* const KEYSPACE = "orvel_e2e";

class CQLPassThroughEndToEndTest : public DriverEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace(KEYSPACE));
    }

    // Drops and creates a table of the test keyspace.
    void CreateTable(const std::string& name, const std::string& definition)
    {
        ASSERT_NO_FATAL_FAILURE(Run(std::string("DROP TABLE IF EXISTS ") + KEYSPACE + "." + name));
        ASSERT_NO_FATAL_FAILURE(Run(std::string("CREATE TABLE ") + KEYSPACE + "." + name + " " + definition));
    }

    static std::string Table(const std::string& name) { return std::string(KEYSPACE) + "." + name; }
};

struct TypeCase
{
    const char* m_column;
    SQLSMALLINT m_sqlType;
    const char* m_text;
};

TEST_F(CQLPassThroughEndToEndTest, EveryTypeReadsBackWithItsSqlTypeAndNullsStayNull)
{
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
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("every_type") + " (k) VALUES (2)"));

    const TypeCase cases[] = {
        {"k", SQL_INTEGER, "1"},
        {"c_ascii", SQL_VARCHAR, "plain"},
        {"c_bigint", SQL_BIGINT, "-9223372036854775808"},
        {"c_blob", SQL_LONGVARBINARY, "CAFE01"},
        {"c_boolean", SQL_BIT, "1"},
        {"c_date", SQL_TYPE_DATE, "2024-02-29"},
        {"c_decimal", SQL_DECIMAL, "12345.678"},
        {"c_double", SQL_DOUBLE, "2.5"},
        {"c_float", SQL_REAL, "-1.25"},
        {"c_inet", SQL_VARCHAR, "192.168.1.7"},
        {"c_int", SQL_INTEGER, "2147483647"},
        {"c_smallint", SQL_SMALLINT, "-32768"},
        {"c_text", SQL_WVARCHAR, "it's text"},
        {"c_time", SQL_TYPE_TIME, "13:14:15.123456789"},
        {"c_timestamp", SQL_TYPE_TIMESTAMP, "2024-01-02 03:04:05.678000"},
        {"c_timeuuid", SQL_GUID, "50554D6E-29BB-11E5-B345-FEFF819CDC9F"},
        {"c_tinyint", SQL_TINYINT, "-128"},
        {"c_uuid", SQL_GUID, "123E4567-E89B-12D3-A456-426614174000"},
        {"c_varchar", SQL_WVARCHAR, "vc"},
        {"c_varint", SQL_NUMERIC, "123456789012345678901234567890"},
        {"c_list", SQL_WVARCHAR, "[3, 1, 2]"},
        {"c_set", SQL_WVARCHAR, "{'a', 'b'}"},
        {"c_map", SQL_WVARCHAR, "{'one' : 1, 'two' : 2}"},
        {"c_tuple", SQL_WVARCHAR, "(7, 'seven')"},
        {"c_udt", SQL_WVARCHAR, "{street: 'Main', number: 12}"},
    };
    std::string columns;
    for (const TypeCase& c : cases)
    {
        columns += std::string(columns.empty() ? "" : ", ") + c.m_column;
    }
    const SQLRETURN result =
        ExecDirect("SELECT " + columns + " FROM " + Table("every_type") + " WHERE k IN (1, 2)");
    ASSERT_TRUE(SQL_SUCCEEDED(result)) << StatementDiagnostics();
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
        EXPECT_EQ(SQL_NULLABLE, nullable) << cases[i].m_column;
    }
    const TextRows rows = FetchText();
    ASSERT_EQ(2u, rows.size());
    const std::vector<std::string>& full = ("1" == rows[0][0]) ? rows[0] : rows[1];
    const std::vector<std::string>& empty = ("1" == rows[0][0]) ? rows[1] : rows[0];
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(cases[i].m_text, full[i]) << cases[i].m_column;
        EXPECT_EQ((0 == i) ? std::string("2") : std::string("NULL"), empty[i]) << cases[i].m_column;
    }
}

TEST_F(CQLPassThroughEndToEndTest, DefaultKeyspaceAnswersUnqualifiedNames)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("unqualified", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("unqualified") + " (k, v) VALUES (1, 'found')"));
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
    SQLHSTMT reader = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &reader));
    const std::string count = "SELECT n FROM " + Table("counted");
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(reader, (SQLCHAR*)count.c_str(), SQL_NTS)));
    EXPECT_EQ(SQL_NO_DATA, SQLFetch(reader));
    SQLFreeHandle(SQL_HANDLE_STMT, reader);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        SQLLEN count = 0;
        EXPECT_EQ(SQL_SUCCESS, SQLRowCount(m_statement, &count));
        EXPECT_EQ(-1, count);
    }
    EXPECT_EQ((TextRows{{"1", "15"}}), Query("SELECT k, n FROM " + Table("counted")));

    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("wide") + " (k, t) VALUES (1, 'Grüße, 日本, 😀')"));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT t FROM " + Table("wide")))) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement));
    SQLWCHAR text[64] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_WCHAR, text, sizeof(text), &length));
    EXPECT_EQ(u"Grüße, 日本, 😀",
              std::u16string(reinterpret_cast<char16_t*>(text), length / sizeof(SQLWCHAR)));
}

TEST_F(CQLPassThroughEndToEndTest, PagingOverManyRowsReturnsEveryRowOnce)
{
    const int rowCount = 25000;
    ASSERT_NO_FATAL_FAILURE(CreateTable("paged", "(k int PRIMARY KEY, v text)"));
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
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, "RowsPerPage=97;"));
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("SELECT k, v FROM " + Table("paged")))) << StatementDiagnostics();
    SQLINTEGER k = 0;
    SQLLEN kIndicator = 0;
    char v[32];
    SQLLEN vIndicator = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &k, 0, &kIndicator));
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, v, sizeof(v), &vIndicator));
    std::vector<int> seen(rowCount, 0);
    int fetched = 0;
    SQLRETURN result;
    while (SQL_SUCCESS == (result = SQLFetch(m_statement)))
    {
        ASSERT_TRUE((k >= 0) && (k < rowCount)) << k;
        ASSERT_EQ("v" + std::to_string(k), std::string(v));
        ++seen[k];
        ++fetched;
    }
    ASSERT_EQ(SQL_NO_DATA, result) << StatementDiagnostics();
    EXPECT_EQ(rowCount, fetched);
    for (int i = 0; i < rowCount; ++i)
    {
        ASSERT_EQ(1, seen[i]) << "row " << i;
    }
}

TEST_F(CQLPassThroughEndToEndTest, PreparedSelectRunsAgainAfterItsCursorClosed)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("rerun", "(k int PRIMARY KEY)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("rerun") + " (k) VALUES (1)"));
    SQLHSTMT writer = SQL_NULL_HANDLE;
    ASSERT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &writer));
    const std::string select = "SELECT k FROM " + Table("rerun");
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)select.c_str(), SQL_NTS))
        << StatementDiagnostics();
    SQLSMALLINT columns = 0;
    EXPECT_EQ(SQL_SUCCESS, SQLNumResultCols(m_statement, &columns));
    EXPECT_EQ(1, columns);
    // Bound for every execution below.
    SQLINTEGER k = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &k, 0, &indicator));
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        int rows = 0;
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
    EXPECT_EQ(described[0], prepared[0]);
    // So does a conditional insert (its [applied] column).
    EXPECT_EQ((TextRows{{"1"}}),
              Query("INSERT INTO " + Table("described") + " (k, v) VALUES (1, 'a') IF NOT EXISTS"));
    // Statements without rows report no row count.
    ASSERT_TRUE(SQL_SUCCEEDED(ExecDirect("UPDATE " + Table("described") + " SET v = 'b' WHERE k = 1")));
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
    ASSERT_NO_FATAL_FAILURE(CreateTable("literal", "(k int PRIMARY KEY, v text, \"odd;name\" int)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO Cassandra." + Table("literal") +
                                " (k, v, \"odd;name\") VALUES (1, 'a;b Cassandra.x', 7);"));
    EXPECT_EQ((TextRows{{"1", "a;b Cassandra.x", "7"}}),
              Query("SELECT k, v, \"odd;name\" FROM CASSANDRA." + Table("literal") +
                    " WHERE k = 1 -- trailing; comment\n;"));
}

TEST_F(CQLPassThroughEndToEndTest, CqlErrorsReachTheApplicationWithTheServersText)
{
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT * FROM " + Table("no_such_table")));
    std::string diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("HY000:")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("The Cassandra query failed with error")) << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("no_such_table")) << diagnostics;

    const std::string insert = "INSERT INTO " + Table("no_such_table") + " (k) VALUES (1)";
    EXPECT_EQ(SQL_ERROR, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS));
    diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("Cassandra could not prepare the statement"))
        << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("no_such_table")) << diagnostics;

    EXPECT_EQ(SQL_ERROR, ExecDirect("SELEKT 1"));
    diagnostics = StatementDiagnostics();
    EXPECT_NE(std::string::npos, diagnostics.find("SELEKT")) << diagnostics;
    // The statement still works.
    EXPECT_EQ(1u, Query("SELECT release_version FROM system.local").size());
}

TEST_F(CQLPassThroughEndToEndTest, QueryModesChooseBetweenSqlAndCql)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("modes", "(k int PRIMARY KEY, v text)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("modes") + " (k, v) VALUES (1, 'one')"));
    // SQL with the CQL fall-back: what the SQL engine cannot prepare runs as CQL.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN));
    EXPECT_EQ((TextRows{{"one"}}), Query("SELECT v FROM " + Table("modes") + " WHERE k = 1"));
    // SQL only: the engine's refusal reaches the application...
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    EXPECT_EQ(SQL_ERROR, ExecDirect("SELECT v FROM " + Table("modes")));
    EXPECT_NE(std::string::npos, StatementDiagnostics().find("42000:")) << StatementDiagnostics();
    // ... except TRUNCATE TABLE, which is sent as CQL TRUNCATE.
    ASSERT_NO_FATAL_FAILURE(Run("  truncate table " + Table("modes") + ";"));
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_TRUE(Query("SELECT v FROM " + Table("modes")).empty());
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
