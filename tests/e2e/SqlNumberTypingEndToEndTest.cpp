// How SQL mode types numbers on their way into Cassandra, through unixODBC
// and the driver library on the plain test node, read back through CQL: a
// negated literal is typed as the literal itself, and the approximate types
// of CREATE TABLE keep the precision SQL gives them.

#include <string>
#include <vector>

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

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
