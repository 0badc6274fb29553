/*
 * Checks the rewrite that removes a NOT above a comparison by switching to the opposite operator.
 * Statements are parsed into a tree by the fixture, the NOT node is looked up and given to the
 * processor, and the tree's printed shape is compared afterwards. The first test covers the six
 * comparison operators and several positions of the NOT; the second checks that other conditions
 * are refused and the tree is left as it was.
 */
#include "SQLEngine/AEProcessor/AEManipulator/AEDeMorgansProcessor.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AEProcessor/AERewriteTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using AEDeMorgansProcessorTest = AERewriteTestFixture;

TEST_F(AEDeMorgansProcessorTest, NegatesTheComparisonInTheNotsPlace)
{
    // The operator changes while the operands keep their sides: NOT (x < y) becomes x >= y, not y
    // <= x.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"SELECT x FROM w WHERE NOT (x >= 5)", "Query(Project(Select(w, w.x < 5)))"},
        {u"SELECT x FROM w WHERE NOT (x = 5)", "Query(Project(Select(w, w.x <> 5)))"},
        {u"SELECT x FROM w WHERE NOT (x <> 5)", "Query(Project(Select(w, w.x = 5)))"},
        {u"SELECT x FROM w WHERE NOT (x > 5)", "Query(Project(Select(w, w.x <= 5)))"},
        {u"SELECT x FROM w WHERE NOT (x < y)", "Query(Project(Select(w, w.x >= w.y)))"},
        {u"SELECT x FROM w WHERE NOT (x <= 5)", "Query(Project(Select(w, w.x > 5)))"},
        // The same side of an enclosing AND or OR, and in a join condition.
        {u"SELECT x FROM w WHERE y = 1 OR NOT (x = 5)", "Query(Project(Select(w, (w.y = 1 OR w.x <> 5))))"},
        {u"SELECT x FROM w WHERE NOT (x = 5) AND y = 1", "Query(Project(Select(w, (w.x <> 5 AND w.y = 1))))"},
        {u"SELECT x FROM w JOIN u ON NOT (x = u.a)", "Query(Project(Join(w, u, w.x <> u.a)))"},
    };
    for (const auto& c : cases)
    {
        Tree(c.first);
        AEBooleanExpr* notNode = Condition(AE_NT_NOT);
        // The parent is noted before the rewrite, since the new comparison must end up under the
        // very node that held the NOT.
        AENode* parent = notNode->GetParent();
        // Some rows hold two comparisons; whichever is found will do, as just its context is used.
        DSIExtDataEngineContext* context = Condition(AE_NT_COMPARISON)->GetAsComparison()->GetContext();
        AEComparison* result = AEDeMorgansProcessor::Process(context, notNode);
        EXPECT_EQ(c.second, Shape());
        EXPECT_EQ(parent, result->GetParent());
    }
}

TEST_F(AEDeMorgansProcessorTest, RefusesNotOverOtherConditions)
{
    // NOT IN, NOT LIKE and IS NOT NULL also appear in the tree as a NOT node above a condition, so
    // the lookup below finds them. AND and OR under a NOT are refused too: the operand has to be a
    // comparison itself.
    for (const char16_t* sql : {u"SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM u)",
                                u"SELECT a FROM t WHERE a NOT IN (1, 2)", u"SELECT a FROM t WHERE b NOT LIKE 'x%'",
                                u"SELECT a FROM t WHERE b IS NOT NULL", u"SELECT a FROM t WHERE NOT (a = 1 AND c = 2)",
                                u"SELECT a FROM t WHERE NOT (a = 1 OR c = 2)"})
    {
        Tree(sql);
        // The shape is taken before the call to show that a refusal changes nothing in the tree.
        const std::string before = Shape();
        EXPECT_THROW(AEDeMorgansProcessor::Process(m_engine->GetContext(), Condition(AE_NT_NOT)),
                     SEInvalidArgumentException)
            << before;
        EXPECT_EQ(before, Shape());
    }
    // The cast makes a value with no opposite operator, which must throw rather than yield some
    // arbitrary comparison.
    EXPECT_THROW(AEDeMorgansProcessor::NegateComparisonOp(static_cast<SEComparisonType>(6)),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
