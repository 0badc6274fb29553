/*
 * Checks the text that SqliteOracle returns for integers, NULL and a real number.
 */
#include "SqliteOracle.h"

#include <gtest/gtest.h>

namespace Orvel {
namespace SQLEngine {
namespace Test {

TEST(SqliteOracleTest, RowsComeBackAsTextWithNullsNamed)
{
    SqliteOracle oracle;
    oracle.Execute("CREATE TABLE t(a INTEGER, b TEXT); INSERT INTO t VALUES (2, 'x'), (1, NULL);");
    // The rows go in as 2, then 1, so the expected order comes from the sort.
    EXPECT_EQ((SqliteOracle::Rows{{"1", "NULL"}, {"2", "x"}}), oracle.QuerySorted("SELECT a, b FROM t"));
    EXPECT_EQ((SqliteOracle::Rows{{"2.5"}}), oracle.Query("SELECT 5 / 2.0"));
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
