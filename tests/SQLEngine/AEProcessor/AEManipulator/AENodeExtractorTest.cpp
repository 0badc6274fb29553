#include "SQLEngine/AEProcessor/AEManipulator/AENodeExtractor.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AEProcessor/AERewriteTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using namespace Orvel::Support;

using AENodeExtractorTest = AERewriteTestFixture;

TEST_F(AENodeExtractorTest, ClosesTheGapAConjunctLeaves)
{
    struct Case
    {
        const char16_t* m_sql;
        AENodeType m_parentType;
        size_t m_parentIndex;
        size_t m_conditionIndex;
        const char* m_extracted;
        const char* m_remaining;
    };
    const Case cases[] = {
        // The AND under the selection gives way to the other conjunct.
        {u"SELECT a FROM t WHERE a = 1 AND b = 'x'", AE_NT_AND, 0, 0, "t.a = 1",
         "Query(Project(Select(t, t.b = 'x')))"},
        {u"SELECT a FROM t WHERE a = 1 AND b = 'x'", AE_NT_AND, 0, 1, "t.b = 'x'",
         "Query(Project(Select(t, t.a = 1)))"},
        // An inner AND on the outer AND's left side is replaced there.
        // An inner AND on the outer AND's right side is replaced there.
        {u"SELECT a FROM t WHERE (a = 1 AND b = 'x') AND c = 2", AE_NT_AND, 1, 0, "t.a = 1",
         "Query(Project(Select(t, (t.c = 2 AND t.b = 'x'))))"},
        // And in a join condition.
        {u"SELECT * FROM t JOIN u ON t.a = u.a AND u.d = 'x'", AE_NT_AND, 0, 1, "u.d = 'x'",
         "Query(Project(Join(t, u, t.a = u.a)))"},
    };
    for (const Case& c : cases)
    {
        Tree(c.m_sql);
        SCOPED_TRACE(Shape());
        AEBooleanExpr* parent = Condition(c.m_parentType, c.m_parentIndex);
        AEBooleanExpr* condition = parent->GetChild(c.m_conditionIndex)->GetAsBooleanExpr();
        AutoPtr<AEBooleanExpr> extracted = AENodeExtractor::ExtractFromBooleanExpr(parent, condition);
        ASSERT_EQ(condition, extracted.Get());
        EXPECT_EQ(c.m_extracted, TreeShape(LogText(extracted.Get())));
        EXPECT_EQ(c.m_remaining, Shape());
    }
}

TEST_F(AENodeExtractorTest, ReplacesAnInnerAndOnTheLeftSide)
{
    Tree(u"SELECT a FROM t WHERE (a = 1 AND b = 'x') AND c = 2");
    // The builder puts the inner AND on the right: swap the outer operands.
    AEAnd* outer = Condition(AE_NT_AND)->GetAsAnd();
    AutoPtr<AEBooleanExpr> left = outer->TakeLeftOperand();
    AutoPtr<AEBooleanExpr> right = outer->TakeRightOperand();
    outer->SetLeftOperand(std::move(right));
    outer->SetRightOperand(std::move(left));
    EXPECT_EQ("Query(Project(Select(t, ((t.a = 1 AND t.b = 'x') AND t.c = 2))))", Shape());
    AEBooleanExpr* inner = Condition(AE_NT_AND, 1);
    AutoPtr<AEBooleanExpr> extracted =
        AENodeExtractor::ExtractFromBooleanExpr(inner, inner->GetChild(1)->GetAsBooleanExpr());
    EXPECT_EQ("t.b = 'x'", TreeShape(LogText(extracted.Get())));
    EXPECT_EQ("Query(Project(Select(t, (t.a = 1 AND t.c = 2))))", Shape());
}

TEST_F(AENodeExtractorTest, RefusesWithoutChangingTheTree)
{
    Tree(u"SELECT a FROM t WHERE NOT (a = 1 AND b = 'x')");
    const std::string before = Shape();
    AEBooleanExpr* andNode = Condition(AE_NT_AND);
    // An AND under NOT has nowhere to put its remaining operand.
    EXPECT_THROW(AENodeExtractor::ExtractFromBooleanExpr(andNode, Condition(AE_NT_COMPARISON)),
                 SEInvalidOperationException);
    EXPECT_THROW(AENodeExtractor::ExtractAnd(andNode->GetAsAnd(), true), SEInvalidOperationException);
    EXPECT_THROW(AENodeExtractor::ExtractFromBooleanExpr(Condition(AE_NT_COMPARISON), Condition(AE_NT_COMPARISON)),
                 SEInvalidArgumentException);
    EXPECT_THROW(AENodeExtractor::ExtractFromRelationalExpr(Relation(AE_NT_TABLE)), SEInvalidArgumentException);
    EXPECT_EQ(before, Shape());
    // Under NOT nothing is extracted.
    EXPECT_TRUE(AENodeExtractor::ExtractFromBooleanExpr(Condition(AE_NT_NOT), andNode).IsNull());
    EXPECT_EQ(before, Shape());
    // The selection's whole condition: the selection leaves the tree.
    AutoPtr<AEBooleanExpr> whole = AENodeExtractor::ExtractFromRelationalExpr(Relation(AE_NT_SELECT));
    EXPECT_EQ("NOT (t.a = 1 AND t.b = 'x')", TreeShape(LogText(whole.Get())));
    EXPECT_EQ("Query(Project(t))", Shape());
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
