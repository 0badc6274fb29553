/*
 * Checks how statement texts are sorted into those that return rows and those that return a row
 * count: blanks and comments are skipped, then SELECT, LIST or DESC is looked for as a prefix, in
 * either letter case.
 */
#include "CassandraODBC/DataEngine/CQLQueryExecutor.h"

#include <gtest/gtest.h>

namespace Orvel {
namespace CassandraODBC {
namespace Test {

TEST(CQLQueryExecutorTest, RowReturningStatementsByTheirFirstWord)
{
    // False marks a statement that returns rows. SELEC is one letter short of its prefix and so
    // comes out true, as does a text of nothing but blanks or comments.
    const std::pair<const char*, bool> cases[] = {
        {"SELECT * FROM t", false},
        {"  \t\r\n select k from t", false},
        {"\tLIST ROLES", false},
        {"list users", false},
        // Only the prefix counts.
        {"SELECTED", false},
        {"INSERT INTO t (k) VALUES (1)", true},
        {"UPDATE t SET v = 1 WHERE k = 1", true},
        {"DESCRIBE TABLES", false},
        {"desc keyspaces", false},
        // Comments before the first word are no words: a read stays a read.
        {"-- comment\nSELECT 1", false},
        {"/* a */ select k from t", false},
        {"// a\r\n/* b\n */\v\fLIST ROLES", false},
        {"--a\n--b\n\tdesc tables", false},
        {"/* SELECT */ INSERT INTO t (k) VALUES (1)", true},
        {"-- SELECT", true},
        {"/* unterminated SELECT", true},
        {"", true},
        {"   ", true},
        {"SELEC", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, CQLQueryExecutor::IsRowCountStatement(c.first)) << c.first;
    }
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
