/*
 * Runs the optimizer over SQL text on the tables t, u and w and judges it in two ways: by a
 * written-out shape of the resulting tree, and by having the fixture check that the rewrite keeps
 * the rows. The first test does both for a few statements, the second pins shapes alone, and the
 * last checks rows alone over a grid of generated statements. Optimize rewrites the tree it is
 * given, so the tests that call Tree build the statement again before each optimization.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEOptimizer/AEOrvelOptimizer.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/RowCheckFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

// The whole optimizer without pass-down (no handler factory): reordering and
// the filter stage run by default; the rows stay SQLite's.
class AEOptimizerRowsTest : public RowCheckFixture
{};

TEST_F(AEOptimizerRowsTest, OptimizedTreesKeepTheRows)
{
    // In the first case t.a = w.x pairs t with w although u is listed between them; u has only its
    // own filter, so it stays a cross operand, and NOT (w.y >= 3) turns into w.y < 3 on w. The
    // outer joins show what must not move: u.a IS NULL stays above the left join because it tests
    // the null-extended rows, and w.y > 1 stays in the full join's ON because a filter below would
    // change which rows count as unmatched.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"SELECT t.b, w.y FROM t, u, w WHERE t.a = w.x AND u.a = 1 AND NOT (w.y >= 3)",
         "Query(Project(Cross(Join(t, Select(w, w.y < 3), t.a = w.x), Select(u, u.a = 1))))"},
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND u.d = 'x' WHERE t.c > 1 AND u.a IS NULL",
         "Query(Project(Select(LeftJoin(Select(t, t.c > 1), Select(u, u.d = 'x'), t.a = u.a), u.a IS NULL)))"},
        {u"SELECT * FROM t FULL JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a AND w.y > 1 WHERE NOT (t.c = 2.5)",
         "Query(Project(Select(FullJoin(t, Join(u, w, u.a = w.x), (t.a = u.a AND w.y > 1)), t.c <> 2.5)))"},
        {u"SELECT d.a FROM (SELECT t.a, u.d FROM t, u WHERE t.a = u.a AND u.d = 'x') d, w WHERE d.a = w.x",
         "Query(Project(Join(Sub d(Project(Join(t, Select(u, u.d = 'x'), t.a = u.a))), w, d.a = w.x)))"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Support::orvel_wstring(c.first).ToUtf8String());
        // The fixture hands the statement to the lambda, checks the rows around that call and
        // answers the shape, so one expectation covers both the rewrite and its result.
        EXPECT_EQ(c.second, RewriteKeepingRows(c.first, [this](AEStatement* statement) {
                      AEOrvelOptimizer(nullptr, &m_advisor, m_engine->GetContext(), 1).Optimize(statement);
                  }));
    }
}

// Statements of every other shape go through the stages whole.
TEST_F(AEOptimizerRowsTest, OtherStatementShapesOptimize)
{
    // HAVING stays above the aggregate because it reads the count. A reference to an outer table
    // acts as a constant inside a sub-query, so y = t.a becomes a plain filter on w. A NOT over an
    // OR is kept as written, unlike a NOT over a single comparison, which is folded into the
    // opposite operator.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"SELECT a FROM t WHERE a = 1 UNION SELECT a FROM u WHERE a = 2",
         "Query(Union(Project(Select(t, t.a = 1)), Project(Select(u, u.a = 2))))"},
        {u"SELECT DISTINCT t.a FROM t, u, w WHERE t.a = u.a AND u.a = w.x ORDER BY t.a",
         "Query(Sort(Distinct(Project(Join(Join(t, u, t.a = u.a), w, u.a = w.x)))))"},
        {u"SELECT TOP 2 t.a FROM t, u WHERE t.a = u.a AND t.c > 1",
         "Query(Top(Project(Join(Select(t, t.c > 1), u, t.a = u.a))))"},
        {u"SELECT t.a, COUNT(*) FROM t, u, w WHERE t.a = w.x AND u.a = 1 GROUP BY t.a HAVING COUNT(*) > 0",
         "Query(Project(Select(Aggregate(Cross(Join(t, w, t.a = w.x), Select(u, u.a = 1)), "
         "ValueList(t.a, CountStarAggrFunction), ProxyColumn: a), ProxyColumn: AEAggregate - column #1 > 0)))"},
        // (The sub-query of the select list is optimized too: see below.)
        {u"SELECT (SELECT MAX(w.y) FROM w, u WHERE w.x = u.a AND u.a = t.a) FROM t", "Query(Project(t))"},
        {u"SELECT a FROM t WHERE a > ALL (SELECT x FROM w, u WHERE w.x = u.a AND w.y > 1)",
         "Query(Project(Select(t, QuantifiedComparison: GT(t.a, Sub (Project(Join(Select(w, w.y > 1), u, "
         "w.x = u.a)))))))"},
        {u"SELECT a FROM t WHERE a IN (SELECT x FROM w WHERE y = t.a) AND NOT (c > 1 OR b IS NULL)",
         "Query(Project(Select(t, (InPredicate(t.a, Sub (Project(Select(w, w.y = t.a)))) AND "
         "NOT (t.c > 1 OR t.b IS NULL)))))"},
        {u"SELECT CASE WHEN t.a = 1 THEN 'one' ELSE 'other' END FROM t JOIN u ON t.a = u.a AND u.d = 'x'",
         "Query(Project(Join(t, Select(u, u.d = 'x'), t.a = u.a)))"},
        {u"SELECT * FROM (SELECT t.a FROM t, u WHERE t.a = u.a) d1, (SELECT w.x FROM w WHERE w.y > 1) d2 "
         u"WHERE d1.a = d2.x",
         "Query(Project(Join(Sub d1(Project(Join(t, u, t.a = u.a))), Sub d2(Project(Select(w, w.y > 1))), "
         "d1.a = d2.x)))"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Support::orvel_wstring(c.first).ToUtf8String());
        Tree(c.first);
        // A throw is recorded without ending the test, so the shape is still compared and the
        // remaining cases still run.
        EXPECT_NO_THROW(AEOrvelOptimizer(nullptr, &m_advisor, m_engine->GetContext(), 1)
                            .Optimize(m_root->GetAsStatement()));
        EXPECT_EQ(c.second, Shape());
    }
    // The select list's sub-query: its cross join became a join.
    Tree(u"SELECT (SELECT MAX(w.y) FROM w, u WHERE w.x = u.a AND u.a = t.a) FROM t");
    AEOrvelOptimizer(nullptr, &m_advisor, m_engine->GetContext(), 1).Optimize(m_root->GetAsStatement());
    // The join is looked up by node type because the statement's own shape prints just
    // Query(Project(t)). Of the tables in this sub-query u.a = t.a names u alone, so it ends up as
    // a filter on u, while w.x = u.a links the two and becomes the join condition.
    EXPECT_EQ("Join(w, Select(u, u.a = t.a), w.x = u.a)", TreeShape(LogText(Nth(AE_NT_JOIN))));
}

// Every combination of join shapes, ON conjuncts and WHERE conditions over
// the three tables: the optimized tree's rows are SQLite's.
TEST_F(AEOptimizerRowsTest, JoinShapesAndConditionsKeepTheRows)
{
    // The first entry has no {on} and the last no {on2}; their statements simply repeat for the
    // choices they don't use. In all, 11 shapes, 5 and 3 ON texts and 13 conditions give 2145
    // combinations.
    const char* const froms[] = {
        "t, u, w WHERE t.a = u.a AND {on2}",
        "t JOIN u ON {on} JOIN w ON {on2}",
        "t LEFT JOIN u ON {on} LEFT JOIN w ON {on2}",
        "t LEFT JOIN (u JOIN w ON {on2}) ON {on}",
        "t RIGHT JOIN (u LEFT JOIN w ON {on2}) ON {on}",
        "t FULL JOIN (u JOIN w ON {on2}) ON {on}",
        "(t FULL JOIN u ON {on}) JOIN w ON {on2}",
        "(t LEFT JOIN u ON {on}) RIGHT JOIN w ON {on2}",
        "t, u LEFT JOIN w ON {on2} WHERE {on}",
        "t, u, w, t t2 WHERE t2.a = w.x AND {on} AND {on2}",
        "w, (SELECT u.a, u.d, t.b, t.c, t.a AS ta FROM t LEFT JOIN u ON {on}) d WHERE d.a = w.x",
    };
    // The extra conjuncts touch either side of the join on purpose. Under t LEFT JOIN u, u.d = 'x'
    // may filter u beforehand, but t.c > 1 may not filter t: a t row that fails it must still come
    // out with nulls for u.
    const char* const ons[] = {"t.a = u.a", "t.a = u.a AND u.d = 'x'", "t.a = u.a AND t.c > 1",
                               "(t.a = u.a OR u.d IS NULL)", "t.a = u.a AND NOT (u.a = 3 OR t.b = 'y')"};
    const char* const ons2[] = {"u.a = w.x", "u.a = w.x AND w.y > 1", "u.a = w.x AND u.d IS NULL"};
    // The IS NULL tests accept null-extended rows, so they catch an outer join wrongly turned into
    // an inner one or a filter pushed below it. 1 = 0 covers the empty result, and the sub-queries
    // refer to tables of the outer statement.
    const char* const wheres[] = {"", "u.d IS NULL", "w.y IS NULL", "t.c > 1", "t.a = w.y",
                                  "NOT (u.d = 'x' AND t.c > 1)", "(u.a = w.x OR t.a IS NULL)", "1 = 0",
                                  "EXISTS (SELECT * FROM w w2 WHERE w2.x = u.a)",
                                  "w.y < (SELECT w2.y FROM w w2 WHERE w2.x = u.a)",
                                  "EXISTS (SELECT * FROM w w2 WHERE w2.x = t.a AND w2.y < 3)",
                                  "NOT (t.a IN (1, 3)) OR u.d IN ('x', 'z')",
                                  // Outer references in a sub-query's own outer join.
                                  ("NOT EXISTS (SELECT * FROM u u2 LEFT JOIN w w2 ON u2.a = w2.x AND t.a = 3 "
                                   "WHERE w2.y IS NULL AND u2.a = t.a)")};
    // Replaces the first occurrence alone, which is enough as no template holds a placeholder
    // twice. A text without the key comes back unchanged.
    auto replace = [](std::string text, const std::string& key, const std::string& value) {
        const size_t at = text.find(key);
        return (std::string::npos == at) ? text : text.replace(at, key.size(), value);
    };
    for (const char* from : froms)
    {
        for (const char* on : ons)
        {
            for (const char* on2 : ons2)
            {
                for (const char* where : wheres)
                {
                    std::string sql = "SELECT * FROM " + replace(replace(from, "{on}", on), "{on2}", on2);
                    if ('\0' != where[0])
                    {
                        // A template may already have a WHERE, and then the condition is joined
                        // with AND. The parentheses keep a condition with a top-level OR whole,
                        // since AND binds tighter. With "t, u, w WHERE t.a = u.a AND {on2}", u.a =
                        // w.x and t.c > 1 the text ends in "WHERE t.a = u.a AND u.a = w.x AND (t.c
                        // > 1)".
                        sql += (std::string::npos == sql.find(" WHERE ") ? " WHERE " : " AND ") + std::string("(") +
                               where + ")";
                    }
                    SCOPED_TRACE(sql);
                    const std::u16string text(sql.begin(), sql.end());
                    // Building stands alone in the try block, so an error thrown later by the
                    // optimizer isn't taken for a name that can't be bound and still fails the
                    // test.
                    try
                    {
                        Tree(text.c_str());
                    }
                    catch (const Support::ErrorException& error)
                    {
                        // Conditions on tables a derived table hides.
                        EXPECT_EQ(0u, ErrorText(error).find("error: MultiPartColNameNotBound")) << ErrorText(error);
                        continue;
                    }
                    // Works on the tree that Tree has just built. No shape is expected here; the
                    // rows alone decide.
                    RewriteBuiltKeepingRows(text.c_str(), [this](AEStatement* statement) {
                        AEOrvelOptimizer(nullptr, &m_advisor, m_engine->GetContext(), 1).Optimize(statement);
                    });
                    // Stops at the first statement that fails, whose SQL the trace shows, instead
                    // of repeating one fault across the rest of the grid.
                    if (HasFailure())
                    {
                        return;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
