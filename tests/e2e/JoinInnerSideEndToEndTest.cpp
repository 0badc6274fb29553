// Joins in SQL mode whose inner side reads no outer row: the inner side is
// read from Cassandra once per execution of the join, whatever filters,
// joins or groupings it holds, and the rows match SQLite's on the same rows.
// The node's audit log counts the scans each table received.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/CassandraAuditLog.h"
#include "tests/e2e/DriverEndToEndFixture.h"
#include "tests/e2e/MirroredRows.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

class JoinInnerSideEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    JoinInnerSideEndToEndTest() : KeyspaceEndToEndTest(AUDITED_KEYSPACE) {}
};

TextRows Sorted(TextRows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(JoinInnerSideEndToEndTest, InnerSideIsReadOncePerExecutionAndAnswersAsSqlite)
{
    ASSERT_NO_FATAL_FAILURE(CreateTable("jn_outer", "(id int PRIMARY KEY, g int, v int, t text)"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("jn_inner", "(id int PRIMARY KEY, g int, v int, t text)"));
    SQLEngine::Test::SqliteOracle oracle;
    oracle.Execute("PRAGMA case_sensitive_like = ON");
    oracle.Execute("CREATE TABLE jn_outer (id INTEGER, g INTEGER, v INTEGER, t TEXT)");
    oracle.Execute("CREATE TABLE jn_inner (id INTEGER, g INTEGER, v INTEGER, t TEXT)");
    // Fixed pseudo-random rows; a few NULLs in every non-key column.
    PseudoRandomValues random(20261214);
    std::vector<std::string> inserts;
    for (const auto& table : {std::make_pair("jn_outer", 300), std::make_pair("jn_inner", 200)})
    {
        for (int id = 0; id < table.second; ++id)
        {
            const std::string text =
                (0 == random.Next(25)) ? std::string("NULL") : "'t" + std::to_string(random.Next(30)) + "'";
            inserts.push_back(std::string("INSERT INTO ") + table.first + " (id, g, v, t) VALUES (" +
                              std::to_string(id) + ", " + random.Value(12) + ", " + random.Value(100) + ", " +
                              text + ")");
        }
    }
    for (const std::string& batch : WriteToSqliteAndBatch(oracle, inserts, m_keyspace))
    {
        ASSERT_NO_FATAL_FAILURE(Run(batch));
    }

    struct Shape
    {
        std::string m_sql;
        // The scans of jn_outer and of jn_inner one execution sends.
        int m_outerScans;
        int m_innerScans;
    };
    const std::string count = "SELECT COUNT(*) FROM jn_outer a ";
    const std::vector<Shape> shapes = {
        // Cross joins whose operands the engine filters (key ranges, other
        // columns, OR, LIKE), the inner side's columns read back.
        {count + ", jn_inner b WHERE a.id < 40 AND b.id < 10", 1, 1},
        {"SELECT a.id, b.id, b.t FROM jn_outer a, jn_inner b WHERE a.v < 6 AND b.v < 8", 1, 1},
        {"SELECT a.id, b.t FROM jn_outer a CROSS JOIN jn_inner b WHERE a.id < 4 AND (b.v < 5 OR b.t LIKE 't2%')",
         1, 1},
        // An equality with a range the index cannot seek and a filter on
        // the inner side: of its key, of another column, an IN list of keys
        // (each key looked up once).
        {count + "JOIN jn_inner b ON a.g = b.g AND b.v < a.v WHERE b.id < 150", 1, 1},
        {count + "JOIN jn_inner b ON a.g = b.g AND a.v > b.v WHERE b.t LIKE 't1%'", 1, 1},
        {count + "JOIN jn_inner b ON a.g = b.g AND b.v <= a.v WHERE b.id IN (1, 5, 8, 13, 21, 34, 55, 89, 144)", 1,
         9},
        {"SELECT a.id, b.id FROM jn_outer a, jn_inner b WHERE a.g = b.g AND b.v < a.v - 50 AND b.v > 10", 1, 1},
        // Ranges only, with filters on both sides.
        {count + "JOIN jn_inner b ON a.v < b.v WHERE b.g = 3 AND a.id < 50", 1, 1},
        {count + ", jn_inner b WHERE a.v BETWEEN b.v - 2 AND b.v + 2 AND b.t <> 't3' AND a.g < 5", 1, 1},
        // Inner sides that are joins, groupings or sorted derived tables.
        {count + ", jn_inner b, jn_inner c WHERE a.id < 20 AND b.id < 5 AND c.v < 3", 1, 2},
        {count + ", (SELECT g, COUNT(*) AS n FROM jn_inner WHERE v < 50 GROUP BY g) d WHERE a.g < d.n", 1, 1},
        {count + "JOIN (SELECT b.g, b.v FROM jn_inner b JOIN jn_inner c ON b.g = c.g WHERE c.id < 30) d "
                 "ON a.v < d.v WHERE a.id < 30",
         1, 2},
        // Joins inside correlated sub-queries: an inner side that reads the
        // sub-query's outer row is read for it again.
        {count + "WHERE EXISTS (SELECT * FROM jn_inner b, jn_inner c WHERE b.id < 5 AND c.v = a.v)", 1, 2},
        {"SELECT a.id, (SELECT COUNT(*) FROM jn_inner b, jn_inner c WHERE b.g = a.g AND c.v < a.v AND c.id < 20) "
         "FROM jn_outer a WHERE a.id < 30",
         1, 2},
        {"SELECT a.id, (SELECT COUNT(*) FROM jn_inner b, jn_inner c WHERE b.v < a.v AND c.id < 20 AND "
         "c.t LIKE 't1%') FROM jn_outer a WHERE a.id < 30",
         1, 2},
        {"SELECT a.id, (SELECT COUNT(*) FROM jn_inner b JOIN jn_inner c ON b.g = c.g AND c.v < b.v WHERE "
         "b.v < a.v AND c.id < 50) FROM jn_outer a WHERE a.id < 30",
         1, 2},
        // The inner table joined with itself.
        {"SELECT COUNT(*) FROM jn_inner a, jn_inner b WHERE a.id < 30 AND b.id < 10", 0, 2},
    };

    AuditLog audit;
    ASSERT_FALSE(audit.Path().empty()) << "ORVEL_TEST_CASSANDRA_PLAIN_LOG is not set";
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const Shape& shape : shapes)
    {
        const std::string sql = QualifiedTables(shape.m_sql, m_keyspace, "jn_");
        const TextRows expected = oracle.QuerySorted(shape.m_sql);
        ASSERT_FALSE(expected.empty()) << shape.m_sql;
        // Executed twice: the second execution reads the tables again.
        for (int execution = 0; execution < 2; ++execution)
        {
            audit.Mark();
            EXPECT_EQ(expected, Sorted(Query(sql))) << shape.m_sql;
            if (0 != shape.m_outerScans)
            {
                EXPECT_EQ(shape.m_outerScans, audit.ScansSinceMark("jn_outer")) << shape.m_sql;
            }
            EXPECT_EQ(shape.m_innerScans, audit.ScansSinceMark("jn_inner")) << shape.m_sql;
        }
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
