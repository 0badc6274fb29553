/*
 * Walks small trees and compares the order, depth and end of the walk. AETreeWalker visits a whole
 * tree in pre-order, while AENodeIterator steps through the direct child slots of one node. The
 * Walk helper follows the order of calls the walker needs: HasMore, then GetNextLevel, then
 * GetNext, and SkipCurSubTree only once a node has been returned. Running past the end throws an
 * exception that names the called method.
 */
#include "SQLEngine/AETree/AETreeWalker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeIterator.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

namespace {

// a = 1 AND b = 2
AutoPtr<TestAnd> TwoComparisons()
{
    // Each comparison has two lists of one literal, which makes 1 + 2 * (1 + 2 * 2) = 11 nodes.
    return Make<TestAnd>(Make<TestComparison>(List({u"a"}), List({u"1"})),
                         Make<TestComparison>(List({u"b"}), List({u"2"})));
}

// "level:log string" of every node the walker returns; skipAfter names a log
// string whose subtree is skipped.
std::vector<std::string> Walk(AENode* root, const std::string& skipAfter = "")
{
    std::vector<std::string> visited;
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        // The level belongs to the node GetNext is about to return, so it has to be read first.
        const uint64_t level = walker.GetNextLevel();
        AENode* node = walker.GetNext();
        const std::string text = node->GetLogString().ToUtf8String();
        visited.push_back(std::to_string(level) + ":" + text);
        // Every node with this text is skipped, so "AEComparison: EQ" cuts both comparisons of a
        // tree.
        if (text == skipAfter)
        {
            walker.SkipCurSubTree();
            walker.SkipCurSubTree(); // twice is once
        }
    }
    return visited;
}

} // namespace

TEST(AETreeWalkerTest, WalksInPreOrderWithLevels)
{
    AutoPtr<TestAnd> tree = TwoComparisons();
    const std::vector<std::string> expected = {
        "0:AEAnd",        "1:AEComparison: EQ", "2:AEValueList",      "3:AELiteral: a",
        "2:AEValueList",  "3:AELiteral: 1",     "1:AEComparison: EQ", "2:AEValueList",
        "3:AELiteral: b", "2:AEValueList",      "3:AELiteral: 2"};
    EXPECT_EQ(expected, Walk(tree.Get()));
}

TEST(AETreeWalkerTest, SkipsTheSubtreeOfTheNodeJustReturned)
{
    // The second comparison sits below a NOT, so the skip is tried at levels 1 and 2. Of 12 nodes,
    // 4 are returned.
    AutoPtr<TestAnd> tree = Make<TestAnd>(Make<TestComparison>(List({u"a"}), List({u"1"})),
                                          Make<TestNot>(Make<TestComparison>(List({u"b"}), List({u"2"}))));
    const std::vector<std::string> skipped = Walk(tree.Get(), "AEComparison: EQ");
    const std::vector<std::string> expected = {"0:AEAnd", "1:AEComparison: EQ", "1:AENot",
                                               "2:AEComparison: EQ"};
    EXPECT_EQ(expected, skipped);

    // Skipping a leaf changes nothing.
    EXPECT_EQ(11u, Walk(TwoComparisons().Get(), "AELiteral: a").size());

    AETreeWalker walker(tree.Get());
    try
    {
        // No node has been returned yet, so there is no current subtree to skip.
        walker.SkipCurSubTree();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("SkipCurSubTree", FirstParameter(error));
    }
}

// A value expression shared by two parents has one parent link; skipping its
// other parent's subtree must still skip all of it.
TEST(AETreeWalkerTest, SkipsSubtreesWhoseChildrenAreShared)
{
    SharedPtr<AEValueExpr> shared = Literal(u"s");
    AEValueList first;
    first.AddNode(shared);
    first.AddNode(Literal(u"x"));
    TestAdd second(shared, Literal(u"y")); // now the shared node's parent
    // Without this the test would prove nothing: the parent link has to lead out of the tree being
    // walked.
    ASSERT_EQ(&second, shared->GetParent());

    AETreeWalker walker(&first);
    EXPECT_EQ(&first, walker.GetNext());
    walker.SkipCurSubTree();
    EXPECT_FALSE(walker.HasMore());
}

TEST(AETreeWalkerTest, ALeafIsReturnedOnceAndThenTheWalkIsOver)
{
    TestLiteral leaf(u"1");
    AETreeWalker walker(&leaf);
    EXPECT_EQ(0u, walker.GetNextLevel());
    EXPECT_EQ(&leaf, walker.GetNext());
    EXPECT_FALSE(walker.HasMore());
    try
    {
        walker.GetNext();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("GetNext", FirstParameter(error));
    }
    // Asking for the level past the end throws as well, so HasMore has to be asked first.
    EXPECT_THROW(walker.GetNextLevel(), SEInvalidOperationException);
    EXPECT_THROW(AETreeWalker(nullptr), SEInvalidArgumentException);
    EXPECT_THROW(AENodeIterator(nullptr), SEInvalidArgumentException);
}

TEST(AETreeWalkerTest, EmptiedSlotsArePassedOverByTheWalkerButNotByTheIterator)
{
    AutoPtr<TestAnd> tree = TwoComparisons();
    // Taking the operand leaves a null slot behind. What remains is the AND, one comparison, two
    // lists and two literals: 6 nodes.
    AutoPtr<AEBooleanExpr> right = tree->TakeRightOperand();
    EXPECT_EQ(6u, Walk(tree.Get()).size());

    AENodeIterator iterator(tree.Get());
    EXPECT_EQ(tree->GetLeftOperand(), iterator.GetNext());
    ASSERT_TRUE(iterator.HasMore());
    // The iterator counts slots, not nodes, so its callers have to expect null.
    EXPECT_EQ(nullptr, iterator.GetNext());
    EXPECT_FALSE(iterator.HasMore());
    try
    {
        // Past the last slot it throws, so a null result can only mean an emptied slot.
        iterator.GetNext();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("GetNext", FirstParameter(error));
    }
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
