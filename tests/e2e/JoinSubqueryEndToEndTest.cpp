// SQL (QueryMode 0) on the plain test node: joins whose ON clause holds a
// condition on one side's table, combined with sub-queries and conditions in
// WHERE, answer the rows SQLite answers on the same rows.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/SQLEngine/SqliteOracle.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "join_subquery";

// In the query texts "@" stands before each table name: the keyspace for the
// driver, nothing for SQLite.
std::string Qualified(const std::string& text, const std::string& prefix)
{
    std::string result;
    for (char c : text)
    {
        if ('@' == c)
        {
            result += prefix;
        }
        else
        {
            result += c;
        }
    }
    return result;
}

TextRows Sorted(TextRows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

class JoinSubqueryEndToEndTest : public KeyspaceEndToEndTest
{
protected:
    JoinSubqueryEndToEndTest() : KeyspaceEndToEndTest(KEYSPACE) {}

    // Makes each table in Cassandra (through CQL) and in SQLite, with the
    // same rows.
    void Load(const std::vector<std::pair<std::string, std::string>>& definitions,
              const std::vector<std::string>& inserts)
    {
        for (const auto& definition : definitions)
        {
            ASSERT_NO_FATAL_FAILURE(CreateTable(definition.first, definition.second));
        }
        for (const std::string& insert : inserts)
        {
            ASSERT_NO_FATAL_FAILURE(Run(Qualified(insert, m_keyspace + ".")));
        }
        // LIKE tells cases apart, as the driver's does.
        m_oracle.Execute("PRAGMA case_sensitive_like = ON");
        for (const auto& definition : definitions)
        {
            std::string columns = definition.second;
            const size_t key = columns.find(" PRIMARY KEY");
            if (std::string::npos != key)
            {
                columns.erase(key, 12);
            }
            m_oracle.Execute("CREATE TABLE " + definition.first + " " + columns);
        }
        for (const std::string& insert : inserts)
        {
            m_oracle.Execute(Qualified(insert, ""));
        }
    }

    // Every query answers SQLite's rows (as a set; numbers compare as text).
    void ExpectSqliteRows(const std::vector<std::string>& queries)
    {
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        for (const std::string& query : queries)
        {
            const TextRows expected = m_oracle.QuerySorted(Qualified(query, ""));
            EXPECT_EQ(expected, Sorted(Query(Qualified(query, m_keyspace + ".")))) << query;
        }
    }

    SQLEngine::Test::SqliteOracle m_oracle;
};

// m3 a joined with m1 b on a.id = b.bi, with a condition on b in ON and a
// scalar sub-query over a third table in WHERE, in the shapes that must all
// agree.
TEST_F(JoinSubqueryEndToEndTest, ConditionInOnWithSubqueryInWhereKeepsItsRows)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"m3", "(id int PRIMARY KEY)"},
                                  {"m1", "(id int PRIMARY KEY, bi bigint, ti tinyint, vc text)"},
                                  {"m4", "(k int PRIMARY KEY)"}},
                                 {"INSERT INTO @m3 (id) VALUES (5)", "INSERT INTO @m3 (id) VALUES (1)",
                                  "INSERT INTO @m1 (id, bi, ti, vc) VALUES (38, 1, NULL, 'bc')",
                                  "INSERT INTO @m1 (id, bi, ti, vc) VALUES (39, 5, NULL, 'zz')",
                                  "INSERT INTO @m4 (k) VALUES (3)"}));
    const std::string select = "SELECT b.id, b.vc, a.id FROM ";
    const std::string join = "@m3 a INNER JOIN @m1 b ON a.id = b.bi";
    const std::string scalar = "(SELECT MAX(s.k) FROM @m4 s)";
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        // As reported.
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND b.vc LIKE 'b%'",
        // Each variant that answered right.
        select + join + " WHERE b.ti IS NULL AND " + scalar + " > 0 AND b.vc LIKE 'b%'",
        select + "@m1 b INNER JOIN @m3 a ON a.id = b.bi AND b.ti IS NULL WHERE " + scalar +
            " > 0 AND b.vc LIKE 'b%'",
        select + "@m3 a LEFT JOIN @m1 b ON a.id = b.bi AND b.ti IS NULL WHERE " + scalar +
            " > 0 AND b.vc LIKE 'b%'",
        select + join + " AND b.ti IS NULL WHERE EXISTS (SELECT * FROM @m4 s) AND b.vc LIKE 'b%'",
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND b.vc >= 'b' AND b.vc < 'c'",
        // Other conditions in place of LIKE.
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND b.vc = 'bc'",
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND b.vc IN ('bc', 'x')",
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND b.vc <> 'zz'",
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND b.id = 38",
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND a.id = 1",
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0",
        // Other conditions on b in ON.
        select + join + " AND b.vc IS NOT NULL WHERE " + scalar + " > 0 AND b.vc LIKE 'b%'",
        select + join + " AND b.ti IS NOT NULL WHERE " + scalar + " > 0 AND b.vc LIKE 'b%'",
        select + join + " AND b.id > 0 WHERE " + scalar + " > 0 AND b.vc LIKE 'b%'",
        select + join + " AND a.id > 0 WHERE " + scalar + " > 0 AND b.vc LIKE 'b%'",
        // The sub-query on the other side, first, or in ON.
        select + join + " AND b.ti IS NULL WHERE 0 < " + scalar + " AND b.vc LIKE 'b%'",
        select + join + " AND b.ti IS NULL WHERE b.vc LIKE 'b%' AND " + scalar + " > 0",
        select + join + " AND b.ti IS NULL AND " + scalar + " > 0 WHERE b.vc LIKE 'b%'",
        select + join + " AND b.ti IS NULL WHERE b.vc LIKE 'b%' AND b.bi < " + scalar,
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 5 AND b.vc LIKE 'b%'",
        // A LIKE over the joined rows, with or without a sub-query: its
        // cached match follows the rows of the right operand.
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND b.vc NOT LIKE 'z%'",
        select + join + " AND b.ti IS NULL WHERE " + scalar + " > 0 AND 'bc' LIKE b.vc",
        select + join + " AND b.ti IS NULL WHERE b.vc LIKE 'b%' OR a.id = 99",
        select + join + " AND b.ti IS NULL AND (b.vc LIKE 'b%' OR a.id = 99)",
        "SELECT b.id, CASE WHEN b.vc LIKE 'b%' THEN 'yes' ELSE 'no' END, a.id FROM " + join +
            " AND b.ti IS NULL",
        select + "@m3 a, @m1 b WHERE a.id = b.bi AND b.ti IS NULL AND " + scalar + " > 0 AND b.vc LIKE 'b%'",
        select + "@m1 b RIGHT JOIN @m3 a ON a.id = b.bi AND b.ti IS NULL WHERE " + scalar +
            " > 0 AND b.vc LIKE 'b%'",
        select + "@m3 a INNER JOIN (SELECT id, bi, vc FROM @m1 WHERE ti IS NULL) b ON a.id = b.bi WHERE " +
            scalar + " > 0 AND b.vc LIKE 'b%'",
    }));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
