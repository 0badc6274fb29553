// Joins in SQL mode whose equality comes with other conditions across the
// tables (not-equal, arithmetic, OR, NOT, a range below the probe, in ON or
// in WHERE), inner and outer: the equality finds the candidates, the rest is
// tested on them, and the rows match SQLite's on the same rows (NULL keys,
// NULL-extended rows).

#include <algorithm>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

class JoinSeekEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    JoinSeekEndToEndTest() : KeyspaceEndToEndTest("join_seek") {}
};

TEST_F(JoinSeekEndToEndTest, EqualitySeeksBesideOtherConditionsAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("js_a", "(id int PRIMARY KEY, k int, v int, w int, s text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("js_b", "(id int PRIMARY KEY, k int, v int, w int, s text)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("CREATE TABLE js_a (id INTEGER, k INTEGER, v INTEGER, w INTEGER, s TEXT)");
    oracle.Execute("CREATE TABLE js_b (id INTEGER, k INTEGER, v INTEGER, w INTEGER, s TEXT)");
    // Fixed pseudo-random rows, NULLs in every non-key column; a few keys of
    // one side that the other lacks.
    PseudoRandomValues random(20261216);
    std::vector<std::string> inserts;
    for (const auto& table : {std::make_pair("js_a", 300), std::make_pair("js_b", 200)})
    {
        for (int id = 0; id < table.second; ++id)
        {
            const std::string text =
                (0 == random.Next(20)) ? std::string("NULL") : "'r" + std::to_string(random.Next(4)) + "'";
            inserts.push_back(std::string("INSERT INTO ") + table.first + " (id, k, v, w, s) VALUES (" +
                              std::to_string(id) + ", " + random.Value(('a' == table.first[3]) ? 14 : 12) + ", " +
                              random.Value(6) + ", " + random.Value(6) + ", " + text + ")");
        }
    }
    for (const std::string& batch : WriteToSqliteAndBatch(oracle, inserts, m_keyspace))
    {
        ASSERT_NO_FATAL_FAILURE(Run(batch));
    }

    const std::string count = "SELECT COUNT(*) FROM js_a a ";
    const std::vector<std::string> queries = {
        count + "INNER JOIN js_b b ON a.k = b.k AND a.v <> b.v",
        count + "JOIN js_b b ON a.k = b.k AND a.v + b.v > 4",
        count + "JOIN js_b b ON a.k = b.k AND (a.v = 1 OR b.v = 2)",
        count + "JOIN js_b b ON a.k = b.k AND NOT (a.v = b.v)",
        count + "JOIN js_b b ON a.k = b.k WHERE a.v <> b.v",
        count + ", js_b b WHERE b.k = a.k AND a.s <> b.s",
        count + "JOIN js_b b ON a.k = b.k AND b.v > a.v AND b.w <> a.w",
        "SELECT a.id, b.id, b.s FROM js_a a JOIN js_b b ON a.k = b.k AND a.s <> b.s AND a.id < 60",
        // Every row of the preserved side once, NULL-extended where no row
        // of the other passes the whole ON.
        "SELECT a.id, b.id, b.v FROM js_a a LEFT OUTER JOIN js_b b ON a.k = b.k AND b.v < a.w",
        "SELECT a.id, b.id FROM js_a a LEFT JOIN js_b b ON a.k = b.k AND a.s <> b.s WHERE b.id IS NULL",
        "SELECT a.id, COUNT(b.id), SUM(b.v) FROM js_a a LEFT JOIN js_b b ON b.k = a.k AND a.v <> b.v GROUP BY a.id",
        "SELECT b.id, a.id FROM js_a a RIGHT OUTER JOIN js_b b ON a.k = b.k AND a.w >= b.v",
    };
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const std::string& query : queries)
    {
        const TextRows expected = oracle.QuerySorted(query);
        ASSERT_FALSE(expected.empty()) << query;
        TextRows rows = Query(QualifiedTables(query, m_keyspace, "js_"));
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(expected, rows) << query;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
