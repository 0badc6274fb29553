#include <string>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

class ETExpressionListenersTest : public MaterializerTestFixture
{
protected:
    void SetUp() override
    {
        MaterializerTestFixture::SetUp();
        m_isOptimized = true;
        m_oracle.Execute("PRAGMA case_sensitive_like = ON");
    }
};

// The optimizer keeps u's ON conjunct in a selection under the join, which an
// indexed join reads into an indexed result; a LIKE above the join caches its
// match and must drop it whenever that result moves to another row of u (for
// t.a = 3: "three", then "drei"). The scalar sub-query keeps the WHERE
// conjuncts above the join.
TEST_F(ETExpressionListenersTest, LikeAboveAnIndexedJoinFollowsTheRowsOfItsResult)
{
    const std::string join = " FROM t JOIN u ON t.a = u.a AND u.d IS NOT NULL";
    const std::string scalar = " WHERE (SELECT MAX(x) FROM w) > 0 AND ";
    const std::string queries[] = {
        "SELECT t.a, u.d" + join + scalar + "u.d LIKE 't%'",
        "SELECT t.a, u.d" + join + scalar + "u.d NOT LIKE 'd%'",
        // The pattern is the column.
        "SELECT t.a, u.d" + join + scalar + "'three' LIKE u.d",
        "SELECT t.a, CASE WHEN u.d LIKE 't%' THEN 'yes' ELSE 'no' END" + join,
        "SELECT t.a, u.d FROM t JOIN (u JOIN w ON u.a = w.x AND w.y IS NOT NULL) ON t.a = u.a" + scalar +
            "u.d LIKE '%e'",
    };
    for (bool indexed : {true, false})
    {
        SetEngineText(1, indexed ? u"Y" : u"N");
        for (const std::string& sql : queries)
        {
            SCOPED_TRACE(indexed ? "indexed joins" : "plain joins");
            ExpectSameRows(sql, false);
        }
    }
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
