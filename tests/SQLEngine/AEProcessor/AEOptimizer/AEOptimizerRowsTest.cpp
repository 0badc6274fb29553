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
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"SELECT t.b, w.y FROM t, u, w WHERE t.a = w.x AND u.a = 1 AND NOT (w.y >= 3)",
         "Query(Project(Cross(Join(t, Select(w, w.y < 3), t.a = w.x), Select(u, u.a = 1))))"},
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND u.d = 'x' WHERE t.c > 1 AND u.a IS NULL",
         "Query(Project(Select(LeftJoin(Select(t, t.c > 1), u, (t.a = u.a AND u.d = 'x')), u.a IS NULL)))"},
        {u"SELECT * FROM t FULL JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a AND w.y > 1 WHERE NOT (t.c = 2.5)",
         "Query(Project(Select(FullJoin(t, Join(u, w, u.a = w.x), (t.a = u.a AND w.y > 1)), t.c <> 2.5)))"},
        {u"SELECT d.a FROM (SELECT t.a, u.d FROM t, u WHERE t.a = u.a AND u.d = 'x') d, w WHERE d.a = w.x",
         "Query(Project(Join(Sub d(Project(Join(t, Select(u, u.d = 'x'), t.a = u.a))), w, d.a = w.x)))"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Support::orvel_wstring(c.first).ToUtf8String());
        EXPECT_EQ(c.second, RewriteKeepingRows(c.first, [this](AEStatement* statement) {
                      AEOrvelOptimizer(nullptr, &m_advisor, m_engine->GetContext(), 1).Optimize(statement);
                  }));
    }
}

// Every combination of join shapes, ON conjuncts and WHERE conditions over
// the three tables: the optimized tree's rows are SQLite's.
TEST_F(AEOptimizerRowsTest, JoinShapesAndConditionsKeepTheRows)
{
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
    const char* const ons[] = {"t.a = u.a", "t.a = u.a AND u.d = 'x'", "t.a = u.a AND t.c > 1",
                               "(t.a = u.a OR u.d IS NULL)", "t.a = u.a AND NOT (u.a = 3 OR t.b = 'y')"};
    const char* const ons2[] = {"u.a = w.x", "u.a = w.x AND w.y > 1", "u.a = w.x AND u.d IS NULL"};
    const char* const wheres[] = {"", "u.d IS NULL", "w.y IS NULL", "t.c > 1", "t.a = w.y",
                                  "NOT (u.d = 'x' AND t.c > 1)", "(u.a = w.x OR t.a IS NULL)", "1 = 0",
                                  "EXISTS (SELECT * FROM w w2 WHERE w2.x = u.a)", "w.y < (SELECT w2.y FROM w w2 WHERE w2.x = u.a)",
                                  "NOT (t.a IN (1, 3)) OR u.d IN ('x', 'z')",
                                  // Outer references in a sub-query's own outer join.
                                  "NOT EXISTS (SELECT * FROM u u2 LEFT JOIN w w2 ON u2.a = w2.x AND t.a = 3 "
                                  "WHERE w2.y IS NULL AND u2.a = t.a)"};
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
                        sql += (std::string::npos == sql.find(" WHERE ") ? " WHERE " : " AND ") + std::string("(") +
                               where + ")";
                    }
                    SCOPED_TRACE(sql);
                    const std::u16string text(sql.begin(), sql.end());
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
                    RewriteBuiltKeepingRows(text.c_str(), [this](AEStatement* statement) {
                        AEOrvelOptimizer(nullptr, &m_advisor, m_engine->GetContext(), 1).Optimize(statement);
                    });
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
