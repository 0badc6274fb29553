#include "SQLEngine/AEProcessor/AEOptimizer/AEReorderer.h"

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEOptimizer/AEFilterOptimizer.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/RowCheckFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

class AEReordererTest : public RowCheckFixture
{
protected:
    std::string Reordered(const char16_t* sql)
    {
        return RewriteKeepingRows(sql, [](AEStatement* statement) { AEReorderer().Optimize(statement); });
    }

    // Reordering, then the filter stage, as the optimizer runs them.
    std::string ReorderedAndFiltered(const char16_t* sql)
    {
        return RewriteKeepingRows(sql, [this](AEStatement* statement) {
            AEReorderer().Optimize(statement);
            AEFilterOptimizer(m_engine->GetContext(), &m_advisor).Optimize(statement);
        });
    }
};

struct Case
{
    const char16_t* m_sql;
    const char* m_reordered;
    // After the filter stage too.
    const char* m_filtered;
};

// Each case's rows are held against SQLite after each stage.
TEST_F(AEReordererTest, PlacesComparedTablesTogetherKeepingTheRows)
{
    const Case cases[] = {
        // Two tables: nothing to do.
        {u"SELECT * FROM t, u WHERE t.a = u.a", "Query(Project(Select(Cross(t, u), t.a = u.a)))",
         "Query(Project(Join(t, u, t.a = u.a)))"},
        // The pair goes innermost in the order of the FROM list, whichever
        // side of the comparison names which; u takes the vacated place.
        {u"SELECT * FROM t, u, w WHERE t.a = w.x", "Query(Project(Select(Cross(Cross(t, w), u), t.a = w.x)))",
         "Query(Project(Cross(Join(t, w, t.a = w.x), u)))"},
        {u"SELECT * FROM t, u, w WHERE w.x = t.a", "Query(Project(Select(Cross(Cross(t, w), u), w.x = t.a)))",
         "Query(Project(Cross(Join(t, w, w.x = t.a), u)))"},
        // (u, w) is compared twice and chosen first; (t, u) is then refused.
        // The pair lands on the innermost places even though u stood on the
        // second one.
        {u"SELECT * FROM t, u, w WHERE u.a = w.x AND u.a = w.y AND t.a = u.a",
         "Query(Project(Select(Cross(Cross(u, w), t), (t.a = u.a AND (u.a = w.x AND u.a = w.y)))))",
         "Query(Project(Join(Join(u, Select(w, w.x = w.y), (u.a = w.y AND u.a = w.x)), t, t.a = u.a)))"},
        // Comparisons with literals or within one table add no pair.
        {u"SELECT * FROM t, u, w WHERE t.a = 1 AND t.a = t.c AND u.a = 2",
         "Query(Project(Select(Cross(Cross(t, u), w), (u.a = 2 AND (t.a = 1 AND t.a = t.c)))))",
         "Query(Project(Cross(Cross(Select(t, (t.a = t.c AND t.a = 1)), Select(u, u.a = 2)), w)))"},
        // A comparison inside OR or NOT counts.
        {u"SELECT * FROM t, u, w WHERE t.c > 1 OR NOT (t.a = w.y)",
         "Query(Project(Select(Cross(Cross(t, w), u), (t.c > 1 OR NOT t.a = w.y))))",
         "Query(Project(Cross(Join(t, w, (t.c > 1 OR NOT t.a = w.y)), u)))"},
        // A derived table is one table; its own FROM list is reordered alone.
        {u"SELECT * FROM t, (SELECT u.a FROM u, w, t t2 WHERE u.a = t2.a) d, w WHERE t.a = w.y",
         "Query(Project(Select(Cross(Cross(t, w), Sub d(Project(Select(Cross(Cross(u, t2), w), u.a = t2.a)))), "
         "t.a = w.y)))",
         "Query(Project(Cross(Join(t, w, t.a = w.y), Sub d(Project(Cross(Join(u, t2, u.a = t2.a), w))))))"},
        // Tables of an explicit join are no places: their pairs are ignored.
        {u"SELECT * FROM t, t t2, u JOIN w ON u.a = w.x WHERE t2.a = u.a AND t.a = w.y",
         "Query(Project(Select(Cross(Cross(t, t2), Join(u, w, u.a = w.x)), (t2.a = u.a AND t.a = w.y))))",
         "Query(Project(Join(Cross(t, t2), Join(u, w, u.a = w.x), (t.a = w.y AND t2.a = u.a))))"},
        // Equal counts keep the order of the condition.
        {u"SELECT * FROM t, u, w, t t2 WHERE t2.a = u.a AND t.a = w.x",
         "Query(Project(Select(Cross(Cross(Cross(u, t2), w), t), (t2.a = u.a AND t.a = w.x))))",
         "Query(Project(Join(Cross(Join(u, t2, t2.a = u.a), w), t, t.a = w.x)))"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Support::orvel_wstring(c.m_sql).ToUtf8String());
        EXPECT_EQ(c.m_reordered, Reordered(c.m_sql));
        EXPECT_EQ(c.m_filtered, ReorderedAndFiltered(c.m_sql));
    }
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
