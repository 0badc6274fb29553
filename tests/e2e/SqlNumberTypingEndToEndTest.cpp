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

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
