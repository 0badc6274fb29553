/*
 * Checks how expressions above a grouping are rewritten to read from the aggregate's output. Where
 * a subexpression equals a grouping expression or is an aggregate function, a proxy column takes
 * its place; a column of the grouped table that matches nothing is an error. The first test builds
 * whole statements and compares the complete printed tree, covering select lists, HAVING and
 * sub-queries that refer to the outer query. The second calls the composing passes and the outer
 * reference passes directly, for values and for conditions, and checks that they refuse what they
 * cannot handle.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprComposer.h"

#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprOuterRefProcessor.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprProcessor.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprOuterRefProcessor.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "tests/SQLEngine/AEBuilderTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::SharedPtr;

class AEValueExprComposerTest : public AEBuilderTestFixture
{};

// The match is tried on the whole expression before its parts. With GROUP BY -a, the selected -a
// matches as a whole, so AENegate disappears from the select list and a proxy stands there. With
// GROUP BY a, -a has no match but its operand does, so AENegate stays with a proxy below it. A
// sub-query's -t.a follows the same rule against the outer grouping. A bare t.a under GROUP BY -a
// matches at neither level and is refused.
TEST_F(AEValueExprComposerTest, TheLargestGroupedSubexpressionBecomesAProxy)
{
    // Under AEAggregate the first list holds what is computed and the second the grouping keys, as
    // proxies into the first; the last row has no GROUP BY and so no second list. A proxy for a
    // plain column prints that column's name, others print their zero-based place in the first
    // list. COUNT(*) is column #1 when it follows a, and #0 when it stands alone. In the last row
    // it is written twice, in the select list and in HAVING, yet computed once, and both uses
    // point to #0.
    const struct
    {
        const char* m_sql;
        const char* m_expected;
    } rows[] = {
        {"SELECT -a FROM t GROUP BY -a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AENegate\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: AEAggregate - column #0\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEProxyColumn: AEAggregate - column #0\n"},
        {"SELECT -a AS k, COUNT(*) FROM t GROUP BY a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AECountStarAggrFunction\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "        AEValueList\n"
         "            AERename: k\n"
         "                AENegate\n"
         "                    AEProxyColumn: a\n"
         "            AERename: EXPR_1\n"
         "                AEProxyColumn: AEAggregate - column #1\n"},
        {"SELECT -a FROM t GROUP BY a HAVING -a > 0",
         "AEQuery\n"
         "    AEProject\n"
         "        AESelect\n"
         "            AEAggregate\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "                AEValueList\n"
         "                    AEProxyColumn: a\n"
         "            AEComparison: GT\n"
         "                AEValueList\n"
         "                    AENegate\n"
         "                        AEProxyColumn: a\n"
         "                AEValueList\n"
         "                    AELiteral: 0; Unsigned Integer Literal\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AENegate\n"
         "                    AEProxyColumn: a\n"},
        {"SELECT (SELECT -t.a FROM u) FROM t GROUP BY -a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AENegate\n"
         "                    AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: AEAggregate - column #0\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEValueSubQuery\n"
         "                    AEProject\n"
         "                        AETable: ks.u\n"
         "                        AEValueList\n"
         "                            AERename: EXPR_1\n"
         "                                AEProxyColumn: AEAggregate - column #0\n"},
        {"SELECT (SELECT -t.a FROM u) FROM t GROUP BY a",
         "AEQuery\n"
         "    AEProject\n"
         "        AEAggregate\n"
         "            AETable: ks.t\n"
         "            AEValueList\n"
         "                AEColumn: \"ks\".\"t\".\"a\"\n"
         "            AEValueList\n"
         "                AEProxyColumn: a\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEValueSubQuery\n"
         "                    AEProject\n"
         "                        AETable: ks.u\n"
         "                        AEValueList\n"
         "                            AERename: EXPR_1\n"
         "                                AENegate\n"
         "                                    AEProxyColumn: a\n"},
        {"SELECT (SELECT t.a FROM u) FROM t GROUP BY -a", "error: NonGroupingColInSelList [a]"},
        // A parameter is a value like a literal.
        {"SELECT ?, COUNT(*) * ? FROM t HAVING COUNT(*) > ?",
         "AEQuery\n"
         "    AEProject\n"
         "        AESelect\n"
         "            AEAggregate\n"
         "                AETable: ks.t\n"
         "                AEValueList\n"
         "                    AECountStarAggrFunction\n"
         "            AEComparison: GT\n"
         "                AEValueList\n"
         "                    AEProxyColumn: AEAggregate - column #0\n"
         "                AEValueList\n"
         "                    AEParameter\n"
         "        AEValueList\n"
         "            AERename: EXPR_1\n"
         "                AEParameter\n"
         "            AERename: EXPR_2\n"
         "                AEMultiply\n"
         "                    AEProxyColumn: AEAggregate - column #0\n"
         "                    AEParameter\n"},
    };
    for (const auto& row : rows)
    {
        // The whole tree is compared, not just the select list, because a proxy's column number
        // has meaning only together with the aggregate's own list.
        EXPECT_EQ(row.m_expected, Build(row.m_sql)) << row.m_sql;
    }
}

TEST_F(AEValueExprComposerTest, UnhandledNodesAndEmptyListsAreRefused)
{
    // No statement is built through the fixture in this test, so the context and the query scope
    // are set up by hand before the passes are called.
    m_engine->CreateContext();
    AEQueryScope scope(m_engine.Get());
    AEValueList empty;
    // An empty list is reported as an invalid argument, whereas a node of an unknown kind is an
    // invalid operation. The two exception types keep a bad call apart from a node that a pass has
    // no handling for.
    EXPECT_THROW(AEValueExprComposer::ComposeValueList(&empty, &scope), SEInvalidArgumentException);
    EXPECT_THROW(AEValueExprOuterRefProcessor::ProcessValueList(&empty, &scope), SEInvalidArgumentException);
    // A DEFAULT has no place in a grouped expression (the parser puts it
    // nowhere near one): an internal error, which names no class to the user.
    SharedPtr<AEValueExpr> value(new AEDefault());
    // EXPECT_THROW catches the exception and the test goes on, so the same value and scope serve
    // for the outer reference pass as well.
    EXPECT_THROW(AEValueExprComposer::ComposeValueExpr(value, &scope), SEInvalidOperationException);
    EXPECT_THROW(AEValueExprOuterRefProcessor::ProcessValueExpr(value, &scope), SEInvalidOperationException);
    // Boolean nodes the passes do not know.
    AEBooleanTrue condition;
    // The passes for conditions are visitors: an object is bound to the scope and the node calls
    // back into it from Accept, where the value passes above are static functions. The refusal
    // therefore has to come out through Accept.
    AEBooleanExprProcessor composer(&scope);
    EXPECT_THROW(condition.Accept(&composer), SEInvalidOperationException);
    // The outer reference pass is a separate visitor, so its refusal of the same node has to be
    // checked on its own.
    AEBooleanExprOuterRefProcessor processor(&scope);
    EXPECT_THROW(condition.Accept(&processor), SEInvalidOperationException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
