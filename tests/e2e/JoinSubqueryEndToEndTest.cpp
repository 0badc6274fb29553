// SQL (QueryMode 0) on the plain test node: joins whose ON clause holds a
// condition on one side's table, combined with sub-queries and conditions in
// WHERE, answer the rows SQLite answers on the same rows.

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

const char* const KEYSPACE = "join_subquery";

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
            const size_t compound = columns.find(", PRIMARY KEY (");
            const size_t key = columns.find(" PRIMARY KEY");
            if (std::string::npos != compound)
            {
                // A key of several columns: its clause goes whole.
                columns.erase(compound, columns.find(')', compound) + 1 - compound);
            }
            else if (std::string::npos != key)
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

// A value bound as SQL_C_CHAR to a parameter of the given SQL type.
struct BoundValue
{
    SQLSMALLINT m_sqlType;
    std::string m_text;
};

// The query as SQLite reads it: each "?" replaced by its value as a literal,
// each {d '...'} escape by its quoted text.
std::string WithLiterals(const std::string& query, const std::vector<BoundValue>& values)
{
    std::string result;
    size_t next = 0;
    for (size_t i = 0; i < query.size(); ++i)
    {
        if ('?' == query[i])
        {
            const BoundValue& value = values.at(next++);
            result += (SQL_INTEGER == value.m_sqlType) ? value.m_text : "'" + value.m_text + "'";
        }
        else if (0 == query.compare(i, 3, "{d "))
        {
            const size_t end = query.find('}', i);
            result += query.substr(i + 3, end - i - 3);
            i = end;
        }
        else
        {
            result += query[i];
        }
    }
    return result;
}

// Parameters in every form of IN list, in WHERE and in ON of a join of two
// tables, with one to three bound values: each answers the rows SQLite
// answers with the values written in place.
TEST_F(JoinSubqueryEndToEndTest, ParametersInInListsOfJoinsAnswerAsLiterals)
{
    std::vector<std::string> inserts;
    const char* const names[] = {"aa", "bb", "cc", "zz"};
    const char* const notes[] = {"a", "b", "c"};
    const char* const dates[] = {"2030-06-14", "2030-06-15", "2030-06-16", "2031-01-01"};
    for (int k = 1; k <= 12; ++k)
    {
        inserts.push_back("INSERT INTO @t (k, id, name, note, dt) VALUES (" + std::to_string(k) + ", " +
                          std::to_string(k * 50) + ", '" + names[k % 4] + "', '" + notes[k % 3] + "', '" +
                          dates[k % 4] + "')");
    }
    ASSERT_NO_FATAL_FAILURE(Load({{"t", "(k int PRIMARY KEY, id int, name text, note text, dt date)"}}, inserts));
    const BoundValue three = {SQL_INTEGER, "3"};
    const BoundValue seven = {SQL_INTEGER, "7"};
    const BoundValue nine = {SQL_INTEGER, "9"};
    const BoundValue bb = {SQL_VARCHAR, "bb"};
    const BoundValue noteB = {SQL_VARCHAR, "b"};
    const BoundValue limit = {SQL_INTEGER, "450"};
    const BoundValue june14 = {SQL_TYPE_DATE, "2030-06-14"};
    const BoundValue newYear = {SQL_TYPE_DATE, "2031-01-01"};
    const BoundValue absent = {SQL_TYPE_DATE, "2029-01-01"};
    const std::string select = "SELECT a.k, b.k FROM ";
    const std::string comma = select + "@t a, @t b WHERE a.k = b.k AND ";
    const std::string inner = select + "@t a JOIN @t b ON a.k = b.k AND ";
    const std::string left = select + "@t a LEFT JOIN @t b ON a.k = b.k AND ";
    const struct
    {
        std::string m_condition;
        std::vector<BoundValue> m_values;
    } conditions[] = {
        {"b.k NOT IN (?)", {three}},
        {"NOT (b.k IN (?, 5))", {three}},
        {"b.name NOT IN (?, 'zz')", {bb}},
        {"b.k IN (?, 5)", {three}},
        {"b.k IN (?, ?, ?)", {three, seven, nine}},
        {"b.k NOT IN (?, ?, ?)", {three, seven, nine}},
        {"NOT (b.name IN (?, 'cc'))", {bb}},
        {"(b.note IN (?, 'a') OR a.id NOT BETWEEN 300 AND ?)", {noteB, limit}},
        {"(a.k NOT IN (?, ?) OR b.name IN (?))", {three, seven, bb}},
        {"a.dt IN (?, ?, {d '2030-06-15'}, ?)", {june14, newYear, absent}},
        {"b.dt NOT IN (?, {d '2030-06-15'})", {june14}},
        {"? NOT IN (a.k, b.id)", {three}},
    };
    std::vector<std::pair<std::string, std::vector<BoundValue>>> cases;
    for (const auto& condition : conditions)
    {
        for (const std::string& head : {comma, inner, left})
        {
            cases.emplace_back(head + condition.m_condition, condition.m_values);
        }
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    for (const auto& query : cases)
    {
        const std::string text = Qualified(query.first, m_keyspace + ".");
        SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS)) << StatementDiagnostics();
        // Executed twice: the second time with each number one more, so that
        // the values of the first execution must not linger.
        std::vector<BoundValue> values = query.second;
        std::vector<SQLLEN> lengths(values.size());
        for (int execution = 0; execution < 2; ++execution)
        {
            for (size_t i = 0; i < values.size(); ++i)
            {
                BoundValue& value = values[i];
                if ((1 == execution) && (SQL_INTEGER == value.m_sqlType))
                {
                    value.m_text = std::to_string(std::stoi(value.m_text) + 1);
                }
                lengths[i] = static_cast<SQLLEN>(value.m_text.size());
                ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, static_cast<SQLUSMALLINT>(i + 1),
                                                        SQL_PARAM_INPUT, SQL_C_CHAR, value.m_sqlType,
                                                        value.m_text.size(), 0,
                                                        const_cast<char*>(value.m_text.data()), 0, &lengths[i]));
            }
            const SQLRETURN result = SQLExecute(m_statement);
            EXPECT_TRUE(SQL_SUCCEEDED(result)) << query.first << "\n" << StatementDiagnostics();
            const TextRows rows = SQL_SUCCEEDED(result) ? FetchText() : TextRows();
            EXPECT_EQ(m_oracle.QuerySorted(WithLiterals(Qualified(query.first, ""), values)), Sorted(rows))
                << query.first << " (execution " << execution + 1 << ")";
        }
    }
    SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
}

// Outer joins whose ON compares the two tables with < or >: an unmatched
// row shows NULL for the other side in every expression and condition over
// its columns (the last right row sought must not show through), also with
// an equality beside the range, two range columns and in RIGHT joins.
TEST_F(JoinSubqueryEndToEndTest, OuterJoinsOnRangesExtendUnmatchedRowsWithNull)
{
    ASSERT_NO_FATAL_FAILURE(
        Load({{"rw_a", "(id int PRIMARY KEY, val bigint, ref int)"},
              {"rw_b", "(id int PRIMARY KEY, n int, cat text)"}},
             {"INSERT INTO @rw_a (id, val, ref) VALUES (0, NULL, -19)",
              "INSERT INTO @rw_a (id, val, ref) VALUES (1, NULL, 37)",
              "INSERT INTO @rw_a (id, val, ref) VALUES (2, -9000000000000000, NULL)",
              "INSERT INTO @rw_a (id, val, ref) VALUES (3, 42, 40)",
              "INSERT INTO @rw_b (id, n, cat) VALUES (0, NULL, 'Red')",
              "INSERT INTO @rw_b (id, n, cat) VALUES (1, 42, '')",
              "INSERT INTO @rw_b (id, n, cat) VALUES (2, -3, '')"}));
    const std::string left = "@rw_a a LEFT OUTER JOIN @rw_b b ON ";
    const std::string right = "@rw_b b RIGHT OUTER JOIN @rw_a a ON ";
    const std::string values = "SELECT a.id, b.id, COALESCE(b.n, 1), b.n + 0, b.cat FROM ";
    const std::string unmatched = "SELECT a.id, b.id FROM ";
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        values + left + "b.n > a.ref",
        values + left + "a.ref < b.n",
        values + left + "b.n <= a.ref",
        values + left + "b.n > a.ref AND b.id < a.id",
        values + left + "b.n >= a.ref AND b.cat = ''",
        values + right + "b.n > a.ref",
        values + right + "b.n < a.ref AND b.id <= a.id",
        unmatched + left + "a.val = b.n AND b.n > a.ref WHERE b.cat IS NULL",
        unmatched + left + "b.n > a.ref WHERE b.n IS NULL",
        unmatched + right + "a.val = b.n AND b.n < a.ref WHERE COALESCE(b.cat, 'none') = 'none'",
        "SELECT a.id, COUNT(b.id), MAX(b.n), SUM(b.n + 1) FROM " + left + "b.n > a.ref GROUP BY a.id",
        "SELECT a.id, CASE WHEN b.n IS NULL THEN 'none' ELSE b.cat END FROM " + right + "b.n > a.ref",
        values + "@rw_a a FULL OUTER JOIN @rw_b b ON b.n > a.ref",
    }));
}

// A RIGHT or FULL outer join whose NULL-supplying side is itself a join:
// in a row it NULL-extends, every column of every table on that side reads
// NULL (the rows those tables were last on must not show through), in
// WHERE, expressions and aggregates, with ranges and OR in ON, and a level
// deeper.
TEST_F(JoinSubqueryEndToEndTest, OuterJoinsOverJoinsExtendTheWholeSideWithNull)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"oj_fa", "(id int PRIMARY KEY, n int)"},
                                  {"oj_fb", "(id int PRIMARY KEY, n int)"},
                                  {"oj_fc", "(id int PRIMARY KEY, n int)"}},
                                 {"INSERT INTO @oj_fa (id, n) VALUES (1, 1)", "INSERT INTO @oj_fa (id, n) VALUES (2, 2)",
                                  "INSERT INTO @oj_fb (id, n) VALUES (1, 1)", "INSERT INTO @oj_fb (id, n) VALUES (2, 2)",
                                  "INSERT INTO @oj_fc (id, n) VALUES (10, 1)",
                                  "INSERT INTO @oj_fc (id, n) VALUES (11, 5)"}));
    const std::string ab = "@oj_fa a INNER JOIN @oj_fb b ON a.id = b.id ";
    const std::string full = "SELECT a.id, b.id, c.id FROM " + ab + "FULL OUTER JOIN @oj_fc c ON b.n = c.n";
    const std::string right = "SELECT a.id, b.id, b.n + 0, c.id FROM " + ab + "RIGHT OUTER JOIN @oj_fc c ON ";
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        // As reported: (NULL, NULL, 11), not (2, 2, 11).
        full + " WHERE c.id > 0",
        full + " WHERE b.id IS NULL",
        full,
        "SELECT COUNT(b.id), SUM(b.n), COUNT(a.id), COUNT(*) FROM " + ab + "FULL OUTER JOIN @oj_fc c ON b.n = c.n",
        "SELECT a.id, b.n + 0, a.n * 2, COALESCE(b.n, -1), c.id FROM " + ab +
            "FULL OUTER JOIN @oj_fc c ON b.n = c.n",
        right + "(b.n = c.n OR b.id = c.id)",
        right + "(b.n = c.n OR b.id = c.id) WHERE b.id IS NULL",
        right + "b.n = c.n",
        right + "b.n < c.n AND a.id > 1",
        right + "b.n > c.n",
        "SELECT c.id, COUNT(b.id), SUM(b.n) FROM " + ab + "RIGHT OUTER JOIN @oj_fc c ON b.n >= c.n GROUP BY c.id",
        // The NULL side written on the right; a join of a join on the NULL
        // side.
        "SELECT c.id, a.id, b.n + 0 FROM @oj_fc c LEFT OUTER JOIN (" + ab + ") ON b.n = c.n",
        "SELECT c.id, a.id, b.id FROM @oj_fc c FULL OUTER JOIN (" + ab + ") ON b.n = c.n WHERE a.id IS NULL",
        "SELECT a.id, b.id, d.id, c.id FROM " + ab +
            "INNER JOIN @oj_fc d ON d.n = a.n RIGHT OUTER JOIN @oj_fc c ON b.n = c.n WHERE c.id > 0",
    }));
}

// EXISTS and NOT EXISTS whose sub-query reads one side of a join are
// evaluated on that side's rows: over grouped sub-queries (HAVING correlated
// too), in WHERE and ON, across inner and outer joins, three tables, and
// with the grouping in the outer query. Then, prepared, the side with the
// condition answers again after the sub-query's table changes.
TEST_F(JoinSubqueryEndToEndTest, ExistsOnOneSideOfAJoinKeepsItsRows)
{
    PseudoRandomValues values(20261216);
    std::vector<std::string> inserts;
    for (int id = 0; id < 24; ++id)
    {
        const std::string key = std::to_string(id) + ", ";
        inserts.push_back("INSERT INTO @ex_a (id, k, v) VALUES (" + key + values.Value(8) + ", " +
                          values.Value(5) + ")");
        inserts.push_back("INSERT INTO @ex_b (id, k, w) VALUES (" + key + values.Value(8) + ", " +
                          values.Value(5) + ")");
        inserts.push_back("INSERT INTO @ex_c (id, k, t) VALUES (" + key + values.Value(8) + ", " +
                          values.Value(3) + ")");
    }
    ASSERT_NO_FATAL_FAILURE(Load({{"ex_a", "(id int PRIMARY KEY, k int, v int)"},
                                  {"ex_b", "(id int PRIMARY KEY, k int, w int)"},
                                  {"ex_c", "(id int PRIMARY KEY, k int, t int)"}},
                                 inserts));
    const std::string ids = "SELECT a.id, b.id FROM ";
    const std::string inner = ids + "@ex_a a JOIN @ex_b b ON a.k = b.k ";
    const std::string left = ids + "@ex_a a LEFT JOIN @ex_b b ON a.k = b.k ";
    const std::string grouped =
        "EXISTS (SELECT c.t FROM @ex_c c WHERE c.k = b.k GROUP BY c.t HAVING COUNT(*) > 1)";
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        inner + "WHERE " + grouped,
        inner + "AND " + grouped,
        inner + "WHERE NOT " + grouped + " AND a.v > 1",
        inner + "WHERE EXISTS (SELECT c.t, COUNT(*) FROM @ex_c c WHERE c.k = a.v GROUP BY c.t)",
        inner + "WHERE EXISTS (SELECT d.w FROM @ex_b d WHERE d.k = a.k GROUP BY d.w HAVING MAX(d.id) > a.id)",
        inner + "WHERE EXISTS (SELECT * FROM @ex_c c WHERE c.t = 2)",
        inner + "WHERE EXISTS (SELECT * FROM @ex_c c WHERE c.k = b.k AND c.t < a.v)",
        left + "WHERE " + grouped,
        left + "WHERE NOT " + grouped,
        left + "AND " + grouped,
        left + "WHERE EXISTS (SELECT c.t FROM @ex_c c WHERE c.k = a.k GROUP BY c.t)",
        ids + "@ex_b b RIGHT JOIN @ex_a a ON a.k = b.k WHERE NOT EXISTS (SELECT * FROM @ex_c c WHERE c.k = "
              "a.k)",
        "SELECT a.id, b.id, e.id FROM @ex_a a JOIN @ex_b b ON a.k = b.k JOIN @ex_a e ON e.v = b.w WHERE " +
            grouped,
        "SELECT a.v, COUNT(*), SUM(b.w) FROM @ex_a a JOIN @ex_b b ON a.k = b.k WHERE " + grouped +
            " GROUP BY a.v",
        "SELECT a.v, COUNT(*) FROM @ex_a a JOIN @ex_b b ON a.k = b.k AND EXISTS (SELECT * FROM @ex_c c WHERE "
        "c.k = a.k AND c.t <> b.w) GROUP BY a.v",
    }));

    const std::string prepared = inner + "WHERE " + grouped;
    SQLFreeStmt(m_statement, SQL_CLOSE);
    ASSERT_EQ(SQL_SUCCESS,
              SQLPrepare(m_statement, (SQLCHAR*)Qualified(prepared, m_keyspace + ".").c_str(), SQL_NTS))
        << StatementDiagnostics();
    TextRows before;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecute(m_statement))) << StatementDiagnostics();
        const TextRows expected = m_oracle.QuerySorted(Qualified(prepared, ""));
        EXPECT_EQ(expected, Sorted(FetchText()));
        SQLFreeStmt(m_statement, SQL_CLOSE);
        if (1 == round)
        {
            // The change shows.
            EXPECT_NE(before, expected);
            break;
        }
        before = expected;
        // Every key gets a group of two rows.
        CqlConnection other;
        ASSERT_TRUE(other.IsOpen());
        for (int k = 0; k < 8; ++k)
        {
            const std::string insert = "INSERT INTO @ex_c (id, k, t) VALUES (" + std::to_string(100 + 2 * k) +
                                       ", " + std::to_string(k) + ", 2)";
            const std::string twin = "INSERT INTO @ex_c (id, k, t) VALUES (" + std::to_string(101 + 2 * k) +
                                     ", " + std::to_string(k) + ", 2)";
            for (const std::string& text : {insert, twin})
            {
                ASSERT_NO_FATAL_FAILURE(other.Run(Qualified(text, m_keyspace + ".")));
                m_oracle.Execute(Qualified(text, ""));
            }
        }
    }
}

// A correlated EXISTS whose sub-query groups, drops duplicates or takes its
// first rows, over the inner side of a nested-loop join (a cross join, a
// join on a range): each outer row reads the side again, the sub-query each
// time with that side's row.
TEST_F(JoinSubqueryEndToEndTest, GroupedExistsOverTheInnerSideOfANestedLoopKeepsItsRows)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"ra", "(id int PRIMARY KEY)"},
                                  {"rb", "(id int PRIMARY KEY, v int)"},
                                  {"rd", "(id int PRIMARY KEY, k int)"}},
                                 {"INSERT INTO @ra (id) VALUES (1)", "INSERT INTO @ra (id) VALUES (2)",
                                  "INSERT INTO @rb (id, v) VALUES (10, 5)", "INSERT INTO @rb (id, v) VALUES (11, 6)",
                                  "INSERT INTO @rb (id, v) VALUES (12, NULL)", "INSERT INTO @rd (id, k) VALUES (1, 5)",
                                  "INSERT INTO @rd (id, k) VALUES (2, 5)", "INSERT INTO @rd (id, k) VALUES (3, 7)"}));
    const std::string from = "SELECT a.id, b.id FROM @ra a, @rb b WHERE ";
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        // As reported.
        from + "EXISTS (SELECT z.k FROM @rd z WHERE z.k = b.v GROUP BY z.k)",
        from + "EXISTS (SELECT DISTINCT z.k FROM @rd z WHERE z.k = b.v)",
        from + "EXISTS (SELECT z.k, COUNT(*) FROM @rd z WHERE z.k = b.v GROUP BY z.k HAVING COUNT(*) > 1)",
        from + "NOT EXISTS (SELECT z.k FROM @rd z WHERE z.k = b.v GROUP BY z.k)",
        from + "a.id < b.id AND EXISTS (SELECT DISTINCT z.k FROM @rd z WHERE z.k = b.v AND z.id > a.id)",
        "SELECT a.id, b.id FROM @ra a JOIN @rb b ON a.id < b.v WHERE EXISTS (SELECT z.k FROM @rd z "
        "WHERE z.k = b.v GROUP BY z.k)",
    }));
    // TOP has no SQLite spelling: LIMIT there.
    const TextRows expected =
        m_oracle.QuerySorted(Qualified(from + "EXISTS (SELECT z.k FROM @rd z WHERE z.k = b.v LIMIT 1)", ""));
    EXPECT_EQ(expected,
              Sorted(Query(Qualified(from + "EXISTS (SELECT TOP 1 z.k FROM @rd z WHERE z.k = b.v)",
                                     m_keyspace + "."))));
}

// A conjunct that may fail (a division, a conversion) is evaluated after the
// others of its conjunction: a guard keeps it from the rows it would fail
// on, with parts of the condition sent to Cassandra (keys) or not.
TEST_F(JoinSubqueryEndToEndTest, GuardedDivisionAnswersNoRowWhereEveryDivisorIsZero)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"gd", "(k int, c int, v int, s text, PRIMARY KEY (k, c))"}},
                                 {"INSERT INTO @gd (k, c, v, s) VALUES (1, 1, 0, 'x')",
                                  "INSERT INTO @gd (k, c, v, s) VALUES (1, 2, 0, 'y')",
                                  "INSERT INTO @gd (k, c, v, s) VALUES (2, 1, 0, '7')",
                                  "INSERT INTO @gd (k, c, v, s) VALUES (3, 5, 0, NULL)"}));
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        // As reported, and the two conjuncts that answered.
        "SELECT k, c FROM @gd WHERE v <> 0 AND k > 0 AND k / v > 1",
        "SELECT k, c FROM @gd WHERE v <> 0 AND k / v > 1",
        "SELECT k, c FROM @gd WHERE k / v > 1 AND k > 0 AND v <> 0",
        "SELECT k, c FROM @gd WHERE k = 1 AND v <> 0 AND c / v > 1",
        "SELECT k, c FROM @gd WHERE k = 1 AND c > 0 AND v > 0 AND c / v > 1",
        "SELECT k, c FROM @gd WHERE c / v > 1 AND k IN (1, 2) AND v <> 0 AND c >= 1",
        "SELECT k, c FROM @gd WHERE v = 1 AND k > 0 AND MOD(k, v) = 0",
        "SELECT a.k, b.c FROM @gd a JOIN @gd b ON a.k = b.k WHERE b.v <> 0 AND a.c > 0 AND a.k / b.v > 1",
        "SELECT a.k, b.c FROM @gd a, @gd b WHERE a.c > b.c + 100 AND 10 / b.v > 0",
    }));
    // CAST of text that is no number: SQLite reads it as 0, the engine
    // refuses it; the guard keeps it from those rows.
    const std::string cast = "SELECT k, c FROM @gd WHERE k = 2 AND c = 1 AND s <> 'x' AND CAST(s AS INT) = 7";
    EXPECT_EQ(m_oracle.QuerySorted(Qualified(cast, "")), Sorted(Query(Qualified(cast, m_keyspace + "."))));
}

// A guard that calls a function itself (written before or after), an
// overflowing product, a product or sum that cannot overflow written after
// the division, and an inner join's ON keep the conjuncts that may fail from
// the rows they drop: row 1 divides by zero and overflows, cg3's row 7 is no
// number and has no partner.
TEST_F(JoinSubqueryEndToEndTest, GuardsThatCallFunctionsOverflowOrJoinKeepTheirRows)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"cg", "(id int PRIMARY KEY, k int, v int, bi bigint)"},
                                  {"cg3", "(id int PRIMARY KEY, tx text)"}},
                                 {"INSERT INTO @cg (id, k, v, bi) VALUES (1, 1, 0, 10000000000)",
                                  "INSERT INTO @cg (id, k, v, bi) VALUES (2, 4, 2, 4)",
                                  "INSERT INTO @cg (id, k, v, bi) VALUES (3, 9, 3, 900)",
                                  "INSERT INTO @cg (id, k, v, bi) VALUES (4, -1, 1, 1)",
                                  "INSERT INTO @cg3 (id, tx) VALUES (3, '36')",
                                  "INSERT INTO @cg3 (id, tx) VALUES (4, '12')",
                                  "INSERT INTO @cg3 (id, tx) VALUES (7, 'abc')"}));
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        // As reported, and the forms that answered.
        "SELECT id FROM @cg WHERE ABS(v) > 0 AND k > 0 AND k / v >= 1",
        "SELECT id FROM @cg WHERE ABS(v) > 0 AND k / v >= 1",
        "SELECT id FROM @cg WHERE CAST(v AS BIGINT) <> 0 AND k > 0 AND k / v >= 1",
        "SELECT id FROM @cg WHERE bi < 1000 AND k > 0 AND bi * 1000000000000 > 3500000000000",
        "SELECT id FROM @cg WHERE bi < 1000 AND bi * 1000000000000 > 3500000000000",
        "SELECT id FROM @cg WHERE bi * 1000000000000 > 3500000000000 AND k > 0 AND bi < 1000",
        // A product or sum of an int that cannot leave BIGINT guards from
        // after the division.
        "SELECT id FROM @cg WHERE k / (v * 2) >= 0.5 AND v * 2 <> 0",
        "SELECT id FROM @cg WHERE k / (v + 0) >= 1 AND k > 0 AND v + 0 <> 0",
        // A guard that may fail itself guards from after the division too.
        "SELECT id FROM @cg WHERE k / v >= 1 AND ABS(v) > 0",
        "SELECT id FROM @cg WHERE bi * 1000000000000 > 3500000000000 AND CAST(bi AS DOUBLE) < 1000",
        "SELECT id FROM @cg WHERE k / v >= 1 OR v = 0",
        "SELECT a.id, b.id FROM @cg a INNER JOIN @cg3 b ON b.id = a.id WHERE CAST(b.tx AS INTEGER) > 35",
        "SELECT a.id, b.id FROM @cg a, @cg3 b WHERE b.id = a.id AND CAST(b.tx AS INTEGER) > 35",
        "SELECT a.id, b.id FROM @cg3 b INNER JOIN @cg a ON b.id = a.id WHERE 100 / CAST(b.tx AS INTEGER) > 1",
        "SELECT a.id, b.id FROM @cg a INNER JOIN @cg3 b ON b.id = a.id WHERE a.k > 0 AND "
        "CAST(b.tx AS INTEGER) > 35",
        "SELECT a.id, b.id, c.id FROM @cg a INNER JOIN @cg3 b ON b.id = a.id INNER JOIN @cg c ON c.id = a.id "
        "WHERE CAST(b.tx AS INTEGER) > 35",
        // Copies that filter a side before the join keep the rows they
        // raise on (cg3's row 7 divides by zero), which the join drops.
        "SELECT a.id, b.id FROM @cg a INNER JOIN @cg3 b ON b.id = a.id WHERE 100 / (b.id - 7) < 0",
        "SELECT a.id, b.id FROM @cg3 b JOIN @cg a ON b.id = a.id WHERE -b.id < -3 AND ABS(a.k) > 0",
        "SELECT a.id, b.id FROM @cg a, @cg3 b WHERE b.id = a.id AND CAST(a.k AS DOUBLE) + 1 > 3 AND "
        "7 / (7 - b.id) > 0",
    }));
}

// A guard that stays where it is written (NOT IN, IN over a sub-query) keeps
// the conjunct that may fail, written before or after it, from the rows it
// rejects also where that conjunct would otherwise move below an outer join
// to the preserved side's table: before, the division went below the LEFT or
// RIGHT join alone and raised 22012 on row 1.
TEST_F(JoinSubqueryEndToEndTest, GuardsThatStayAboveAnOuterJoinKeepTheirRows)
{
    ASSERT_NO_FATAL_FAILURE(Load({{"og", "(id int PRIMARY KEY, k int, v int)"},
                                  {"og3", "(id int PRIMARY KEY, tx text)"}},
                                 {"INSERT INTO @og (id, k, v) VALUES (1, 1, 0)",
                                  "INSERT INTO @og (id, k, v) VALUES (2, 4, 2)",
                                  "INSERT INTO @og (id, k, v) VALUES (3, 9, 3)",
                                  "INSERT INTO @og (id, k, v) VALUES (4, -1, 1)",
                                  "INSERT INTO @og3 (id, tx) VALUES (1, 'a')",
                                  "INSERT INTO @og3 (id, tx) VALUES (3, 'c')"}));
    ASSERT_NO_FATAL_FAILURE(ExpectSqliteRows({
        "SELECT id FROM @og WHERE v NOT IN (0) AND k / v >= 1",
        "SELECT a.id, b.id FROM @og a LEFT JOIN @og3 b ON b.id = a.id WHERE a.v NOT IN (0) AND a.k / a.v >= 1",
        "SELECT a.id, b.id FROM @og a LEFT JOIN @og3 b ON b.id = a.id WHERE a.k / a.v >= 1 AND a.v NOT IN (0)",
        "SELECT a.id, b.id FROM @og3 b RIGHT JOIN @og a ON b.id = a.id WHERE NOT (a.v IN (0, 5)) AND a.k / a.v >= 1",
        "SELECT a.id, b.tx FROM @og a LEFT JOIN @og3 b ON b.id = a.id WHERE a.v IN (SELECT z.v FROM @og z WHERE "
        "z.v > 0) AND a.k / a.v >= 1",
        "SELECT a.id, b.tx FROM @og a LEFT JOIN @og3 b ON b.id = a.id WHERE a.k / a.v >= 1 AND a.id NOT IN (1) AND "
        "b.tx IS NULL",
    }));
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
