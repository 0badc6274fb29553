// How SQL mode types numbers on their way into Cassandra, through unixODBC
// and the driver library on the plain test node, read back through CQL: a
// negated literal is typed as the literal itself, and the approximate types
// of CREATE TABLE keep the precision SQL gives them.

#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "cmp_number_typing";

class SqlNumberTypingEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    SqlNumberTypingEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}
};

// A literal of more than 38 digits, written with or without a minus, is
// stored with every digit into a decimal column and computed with every
// digit against one; into a double column it is the nearest double either
// way.
TEST_F(SqlNumberTypingEndToEndTest, NegatedLongLiteralsAreWrittenAsTheirLiteral)
{
    const std::string table = Table(TestTableName());
    ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k int PRIMARY KEY, d decimal, f double)"));
    const std::string digits40 = "12345.00000000000000000000000000000000001";
    struct Case
    {
        std::string m_statement; // "#" is the table
        int m_key;
        std::string m_d; // as CQL mode reads it back
        std::string m_f;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO # (k, d, f) VALUES (1, " + digits40 + ", " + digits40 + ")", 1, digits40, "12345"},
        {"INSERT INTO # (k, d, f) VALUES (2, -" + digits40 + ", -" + digits40 + ")", 2, "-" + digits40, "-12345"},
        {"INSERT INTO # (k, d) VALUES (3, -1E50)", 3, "-1" + std::string(50, '0'), "NULL"},
        {"INSERT INTO # (k, d) VALUES (4, - -" + digits40 + ")", 4, digits40, "NULL"},
        {"UPDATE # SET d = -" + digits40 + " WHERE k = 5", 5, "-" + digits40, "NULL"},
        {"UPDATE # SET d = -9" + std::string(45, '0') + ".5 WHERE k = 6", 6, "-9" + std::string(45, '0') + ".5",
         "NULL"},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    // SQL updates only rows that exist.
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k) VALUES (5)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k) VALUES (6)"));
    for (const Case& c : cases)
    {
        std::string statement = c.m_statement;
        statement.replace(statement.find('#'), 1, table);
        EXPECT_TRUE(SQL_SUCCEEDED(ExecDirect(statement))) << statement << "\n" << StatementDiagnostics();
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_statement);
        EXPECT_EQ(TextRows({{c.m_d, c.m_f}}),
                  Query("SELECT d, f FROM " + table + " WHERE k = " + std::to_string(c.m_key)));
    }
    // Arithmetic types it as its literal too.
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    EXPECT_EQ(TextRows({{"24690.00000000000000000000000000000000002"}}),
              Query("SELECT d - -" + digits40 + " FROM " + table + " WHERE k = 1"));
}

// CREATE TABLE gives SQL's approximate types the precision SQL gives them:
// FLOAT is double precision (SQLGetTypeInfo's 53 bits), as are FLOAT(p)
// beyond 24 bits and DOUBLE PRECISION; REAL and FLOAT(p) up to 24 bits are
// single precision.
TEST_F(SqlNumberTypingEndToEndTest, CreateTableGivesApproximateTypesTheirPrecision)
{
    const std::string name = "float_ddl";
    const std::string table = Table(name);
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + table));
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + Table("float_refused")));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + table +
                                " (k int, f FLOAT, f24 float(24), f25 FLOAT(25), r REAL, dp DOUBLE PRECISION, "
                                "d DOUBLE, PRIMARY KEY (k))"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, f) VALUES (1, 0.1)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, f) VALUES (2, 1E300)"));
    for (const char* refused : {"FLOAT(0)", "FLOAT(54)", "FLOAT(10, 2)", "DOUBLE PRECISION(10)"})
    {
        EXPECT_FALSE(SQL_SUCCEEDED(ExecDirect("CREATE TABLE " + Table("float_refused") + " (k int, f " +
                                              std::string(refused) + ", PRIMARY KEY (k))")))
            << refused;
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(TextRows({{"d", "double"},
                        {"dp", "double"},
                        {"f", "double"},
                        {"f24", "float"},
                        {"f25", "double"},
                        {"k", "int"},
                        {"r", "float"}}),
              Query("SELECT column_name, type FROM system_schema.columns WHERE keyspace_name = '" +
                    std::string(KEYSPACE) + "' AND table_name = '" + name + "'"));
    EXPECT_EQ(TextRows({{"0.1"}}), Query("SELECT f FROM " + table + " WHERE k = 1"));
    EXPECT_EQ(TextRows({{"1e+300"}}), Query("SELECT f FROM " + table + " WHERE k = 2"));
    EXPECT_EQ(TextRows(), Query("SELECT table_name FROM system_schema.tables WHERE keyspace_name = '" +
                                std::string(KEYSPACE) + "' AND table_name = 'float_refused'"));
}

// Exact results bound as Node's odbc and PHP's PDO bind them: SQL_C_CHAR in
// a buffer of the described column size plus sign, point and terminator,
// and a display size that holds the text.
// Long literals and integer quotients and averages arrive whole, as DECIMAL,
// without truncation.
TEST_F(SqlNumberTypingEndToEndTest, ExactResultsFitTheBuffersTheirDescriptionGives)
{
    const std::string table = Table(TestTableName());
    ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(k int PRIMARY KEY, bi bigint)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, bi) VALUES (1, 9223372036854775807)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (k, bi) VALUES (2, 9223372036854775806)"));
    const std::string x = "123456789012345678901234567890123456789012";
    const std::string tiny = "0." + std::string(59, '0') + "1";
    struct Case
    {
        std::string m_expression;
        std::string m_text;
    };
    const std::vector<Case> cases = {
        {x, x},
        {x + " - (" + x + " - 1)", "1"},
        {x + " + 1", "123456789012345678901234567890123456789013"},
        {tiny + " + 1", "1." + std::string(59, '0') + "1"},
        {"5 / 2", "2.5"},
        {"-7 / 8", "-.875"},
        {"CAST(9007199254740993 AS BIGINT) / 1", "9007199254740993"},
        {"-9223372036854775807 / 3", "-3074457345618258602.333333333333333333"},
        {"AVG(bi)", "9223372036854775806.5"},
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_expression);
        // AVG reads both rows, other expressions the first.
        const bool isAggregate = (0 == c.m_expression.find("AVG"));
        ASSERT_EQ(SQL_SUCCESS,
                  ExecDirect("SELECT " + c.m_expression + " FROM " + table + (isAggregate ? "" : " WHERE k = 1")))
            << StatementDiagnostics();
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        ASSERT_EQ(SQL_SUCCESS,
                  SQLDescribeCol(m_statement, 1, nullptr, 0, nullptr, &type, &size, &digits, &nullable));
        EXPECT_EQ(SQL_DECIMAL, type);
        std::vector<char> buffer(size + 3, '\0');
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_CHAR, buffer.data(),
                                          static_cast<SQLLEN>(buffer.size()), &indicator));
        EXPECT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        EXPECT_EQ(c.m_text, std::string(buffer.data())) << "size " << size << ", digits " << digits;
        SQLLEN displaySize = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  SQLColAttribute(m_statement, 1, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize));
        EXPECT_LE(c.m_text.size(), static_cast<size_t>(displaySize));
        SQLFreeStmt(m_statement, SQL_UNBIND);
    }
}

// COALESCE, CASE, NULLIF and UNION keep every digit of values with their own
// scale beside short literals; literals of 38 and 42 fraction digits keep
// theirs in CASE and arithmetic. Written values are read back through CQL;
// rows SQLite holds exactly are compared with SQLite.
TEST_F(SqlNumberTypingEndToEndTest, ExpressionsKeepEveryDigitOfTheirOperands)
{
    const std::string name = TestTableName();
    const std::string table = Table(name);
    ASSERT_NO_FATAL_FAILURE(CreateTable(name, "(id int PRIMARY KEY, dc decimal, v decimal)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, dc) VALUES (1, 0.123456789012345)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, dc) VALUES (2, 1E-45)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id) VALUES (3)"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + table + " (id, dc) VALUES (4, 3E-38)"));
    const std::string digits38 = "0." + std::string(37, '0') + "3";
    const std::string digits42 = "0." + std::string(40, '0') + "1";
    // SQL_C_CHAR text of a fraction: no zero before the point.
    const auto fraction = [](size_t zeros, const char* digits) { return "." + std::string(zeros, '0') + digits; };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const struct
    {
        std::string m_query; // "#" is the table
        TextRows m_expected;
    } cases[] = {
        {"SELECT id, COALESCE(dc, 0.0) FROM # WHERE id < 4",
         {{"1", ".123456789012345"}, {"2", fraction(44, "1")}, {"3", "0.0"}}},
        {"SELECT id, CASE WHEN dc IS NULL THEN 0.5 ELSE dc END FROM # WHERE id < 4",
         {{"1", ".123456789012345"}, {"2", fraction(44, "1")}, {"3", ".5"}}},
        {"SELECT id, NULLIF(dc, 0.5) FROM # WHERE id = 2", {{"2", fraction(44, "1")}}},
        {"SELECT dc FROM # WHERE id = 2 UNION ALL SELECT 0.5 FROM # WHERE id = 2", {{fraction(44, "1")}, {".5"}}},
        {"SELECT CASE WHEN 1 = 1 THEN " + digits42 + " ELSE -1 END FROM # WHERE id = 1", {{fraction(40, "1")}}},
        {"SELECT " + digits42 + " FROM # WHERE id = 1 UNION ALL SELECT -1 FROM # WHERE id = 1",
         {{"-1"}, {fraction(40, "1")}}},
        {"SELECT " + digits38 + " * 1, 2 * " + digits38 + ", " + digits38 + " + 3 FROM # WHERE id = 1",
         {{fraction(37, "3"), fraction(37, "6"), "3" + fraction(37, "3")}}},
        {"SELECT id FROM # WHERE dc = " + digits38 + " * 1", {{"4"}}},
    };
    for (const auto& c : cases)
    {
        std::string query = c.m_query;
        for (size_t at = query.find('#'); std::string::npos != at; at = query.find('#'))
        {
            query.replace(at, 1, table);
        }
        EXPECT_EQ(c.m_expected, Sorted(Query(query))) << query;
    }
    // The sum over COALESCE is the sum of the values.
    EXPECT_EQ(Query("SELECT SUM(dc) FROM " + table), Query("SELECT SUM(COALESCE(dc, 0.0)) FROM " + table));
    // Written without 01S07 and read back with every digit.
    for (const std::string& update : {"UPDATE " + table + " SET v = COALESCE(dc, 0.0) WHERE id = 2",
                                      "UPDATE " + table + " SET v = " + digits38 + " * 1 WHERE id = 1",
                                      "UPDATE " + table + " SET v = " + digits38 + " + 3 WHERE id = 3"})
    {
        EXPECT_EQ(SQL_SUCCESS, ExecDirect(update)) << update << "\n" << StatementDiagnostics();
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ((TextRows{{"1", fraction(37, "3")}, {"2", fraction(44, "1")}, {"3", "3" + fraction(37, "3")}}),
              Sorted(Query("SELECT id, v FROM " + table + " WHERE id IN (1, 2, 3)")));
    // The rows SQLite holds exactly give what SQLite gives.
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE t (id INTEGER, dc NUMERIC)");
    oracle.Execute("INSERT INTO t VALUES (1, 0.123456789012345), (3, NULL)");
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const std::string expression : {"COALESCE(dc, 0.5)", "CASE WHEN dc IS NULL THEN 0.5 ELSE dc END"})
    {
        TextRows rows = Sorted(Query("SELECT id, " + expression + " FROM " + table + " WHERE id IN (1, 3)"));
        for (auto& row : rows)
        {
            row[1] = ('.' == row[1][0]) ? "0" + row[1] : row[1];
        }
        EXPECT_EQ(oracle.QuerySorted("SELECT id, " + expression + " FROM t"), rows) << expression;
    }
}

// A date, time or timestamp compared with a number, or given a number in
// INSERT or UPDATE, is a type mismatch naming the operands or the column;
// nothing is written.
TEST_F(SqlNumberTypingEndToEndTest, DatesAndTimesRefuseNumbersAsTypeMismatches)
{
    const std::string name = TestTableName();
    const std::string table = Table(name);
    ASSERT_NO_FATAL_FAILURE(CreateTable(name, "(id int PRIMARY KEY, ts timestamp, dt date, tm time)"));
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const struct
    {
        std::string m_statement;
        const char* m_state;
        std::string m_named;
    } cases[] = {
        {"SELECT id FROM " + table + " WHERE ts = 5", "42000", "column ts (SQL_TYPE_TIMESTAMP)"},
        {"SELECT id FROM " + table + " WHERE 20240102 < dt", "42000", "column dt (SQL_TYPE_DATE)"},
        {"INSERT INTO " + table + " (id, dt) VALUES (5, 7)", "22018", "column dt"},
        {"INSERT INTO " + table + " (id, tm) VALUES (6, 7)", "22018", "column tm"},
        {"UPDATE " + table + " SET ts = 7 WHERE id = 7", "22018", "column ts"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SQL_ERROR, ExecDirect(c.m_statement)) << c.m_statement;
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ(c.m_state, diagnostics.substr(0, 5)) << c.m_statement << "\n" << diagnostics;
        EXPECT_NE(std::string::npos, diagnostics.find(c.m_named)) << c.m_statement << "\n" << diagnostics;
    }
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN));
    EXPECT_EQ(TextRows(), Query("SELECT id FROM " + table));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
