/*
 * Checks a TOP node over a two-column operand. The row limit names the node as its parent, yet it
 * is left out of the child count and of tree walks. Columns come from the operand, while equality
 * also weighs the limit and the percent flag.
 */
#include "SQLEngine/AETree/Relational/AETop.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

namespace {

// Each call builds a fresh operand and limit, so the equality checks compare separate trees by
// content.
AutoPtr<AETop> Top(const char16_t* limit, bool isPercent)
{
    return Make<AETop>(AutoPtr<AERelationalExpr>(new TestTable({u"a", u"b"})), Literal(limit), isPercent);
}

} // namespace

TEST(AETopTest, TheRowLimitBelongsToTheTopButIsNotAChild)
{
    AutoPtr<AETop> top = Top(u"10", false);
    EXPECT_EQ(AE_NT_TOP, top->GetNodeType());
    EXPECT_EQ(orvel_wstring(u"AETop"), top->GetLogString());
    EXPECT_EQ(top.Get(), top->GetAsTop());
    EXPECT_EQ(top.Get(), top->GetRowLimit()->GetParent());
    EXPECT_EQ(1u, top->GetNumChildren());
    EXPECT_EQ(2, top->GetColumnCount());
    EXPECT_EQ(top->GetOperand()->GetColumn(1), top->GetColumn(1));

    AETreeWalker walker(top.Get());
    // Code that relies on the walker alone does not reach the limit; it has to ask for it through
    // GetRowLimit.
    while (walker.HasMore())
    {
        EXPECT_NE(static_cast<AENode*>(top->GetRowLimit()), walker.GetNext());
    }

    EXPECT_THROW(AETop(AutoPtr<AERelationalExpr>(), Literal(u"1"), false), SEInvalidArgumentException);
    EXPECT_THROW(AETop(AutoPtr<AERelationalExpr>(new TestTable({u"a"})), SharedPtr<AEValueExpr>(), false),
                 SEInvalidArgumentException);
}

// Two TOPs over equal operands mean different things when their limits or
// percent flags differ.
TEST(AETopTest, EqualityComparesTheLimitAndThePercentFlag)
{
    AutoPtr<AETop> top = Top(u"10", false);
    EXPECT_TRUE(top->IsEqual(Top(u"10", false).Get()));
    EXPECT_FALSE(top->IsEqual(Top(u"20", false).Get()));
    EXPECT_FALSE(top->IsEqual(Top(u"10", true).Get()));
}

TEST(AETopTest, ACloneHasItsOwnRowLimit)
{
    AutoPtr<AETop> top = Top(u"5", true);
    AutoPtr<AENode> copy(top->Clone());
    AETop* clone = copy->GetAsRelationalExpr()->GetAsTop();
    // An expression has one parent, so the clone needs its own limit that points back at the
    // clone.
    EXPECT_NE(top->GetRowLimit(), clone->GetRowLimit());
    EXPECT_EQ(clone, clone->GetRowLimit()->GetParent());
    EXPECT_TRUE(clone->IsPercent());
    EXPECT_TRUE(clone->IsEqual(top.Get()));

    SharedPtr<AEValueExpr> limit = Literal(u"7");
    // The old limit 5 goes back to the caller and the new one takes this node as its parent. A
    // null limit is refused, as it is at construction.
    SharedPtr<AEValueExpr> old = top->ReplaceRowLimit(limit);
    EXPECT_EQ(limit.Get(), top->GetRowLimit());
    EXPECT_EQ(top.Get(), limit->GetParent());
    EXPECT_EQ(orvel_wstring(u"AELiteral: 5"), old->GetLogString());
    EXPECT_THROW(top->ReplaceRowLimit(SharedPtr<AEValueExpr>()), SEInvalidArgumentException);
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
