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

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
