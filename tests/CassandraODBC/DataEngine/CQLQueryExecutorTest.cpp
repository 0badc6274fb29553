#include "CassandraODBC/DataEngine/CQLQueryExecutor.h"

#include <gtest/gtest.h>

namespace Orvel {
namespace CassandraODBC {
namespace Test {

TEST(CQLQueryExecutorTest, RowReturningStatementsByTheirFirstWord)
{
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
        {"-- comment\nSELECT 1", true},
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
