/*
 * Checks what tree nodes promise about ownership, parent links, cloning, equality, checked casts,
 * child access and height. Boolean operands are owned by one node and move in and out through
 * AutoPtr, while value expressions are counted and may sit in several slots, so both kinds are
 * tried. The fixture compares the number of live nodes before and after each test; a leak or a
 * double release therefore fails a test even if its own checks pass.
 */
#include "SQLEngine/AETree/AENode.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

class AENodeTest : public ::testing::Test
{
protected:
    // The count covers nodes that exist outside the test too, so the check is on the difference
    // and not on zero.
    void SetUp() override { m_liveAtStart = LiveNodes::Count(); }
    void TearDown() override
    {
        // The locals of a test body are gone before TearDown runs, so whatever they owned must
        // have been released by now.
        EXPECT_EQ(m_liveAtStart, LiveNodes::Count()) << "nodes leaked or freed twice";
    }

    int64_t m_liveAtStart = 0;
};

TEST_F(AENodeTest, NewNodesAndClonesHaveNoParentAndClonedChildrenPointAtTheClone)
{
    AutoPtr<TestAnd> tree = Make<TestAnd>(Make<TestNot>(True()), True());
    EXPECT_EQ(nullptr, tree->GetParent());
    EXPECT_EQ(tree.Get(), tree->GetChild(0)->GetParent());
    // The inner link matters as well: Make built the negation first, and placing it under the
    // conjunction must not disturb the link of its own child.
    EXPECT_EQ(tree->GetChild(0), tree->GetChild(0)->GetChild(0)->GetParent());

    AutoPtr<AENode> copy(tree->Clone());
    EXPECT_EQ(nullptr, copy->GetParent());
    EXPECT_NE(tree->GetChild(0), copy->GetChild(0));
    EXPECT_EQ(copy.Get(), copy->GetChild(0)->GetParent());
    EXPECT_EQ(copy.Get(), copy->GetChild(1)->GetParent());
    // Looks one level deeper, to catch a clone whose inner nodes still point into the original.
    EXPECT_EQ(copy->GetChild(0), copy->GetChild(0)->GetChild(0)->GetParent());
    EXPECT_TRUE(copy->IsEqual(tree.Get()));
}

TEST_F(AENodeTest, DefaultDownCastsRaiseNamingThemselvesInBothForms)
{
    AutoPtr<TestAnd> node = Make<TestAnd>(True(), True());
    // A const view of the same node selects the const overloads, which have to behave like the
    // others.
    const AENode* readOnly = node.Get();
    try
    {
        node->GetAsValueList();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        // The exception's first parameter is the name of the cast that was called, so a log shows
        // which one failed.
        EXPECT_EQ("GetAsValueList", FirstParameter(error));
        EXPECT_EQ(orvel_wstring(u"InvalidOperation"), error.GetMessageKey());
    }
    try
    {
        readOnly->GetAsStatement();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("GetAsStatement", FirstParameter(error));
    }
    EXPECT_THROW(node->GetAsValueExpr(), SEInvalidOperationException);
    EXPECT_THROW(node->GetAsRelationalExpr(), SEInvalidOperationException);
    EXPECT_THROW(node->GetAsSetClause(), SEInvalidOperationException);
    // The cast that fits returns the node itself, not a copy.
    EXPECT_EQ(node.Get(), node->GetAsBooleanExpr());
    EXPECT_EQ(node.Get(), readOnly->GetAsBooleanExpr());
    EXPECT_TRUE(node->IsBooleanExpr());
    EXPECT_FALSE(node->IsValueExpr() || node->IsRelationalExpr() || node->IsStatement() ||
                 node->IsQueryOperation());

    AEValueList list;
    EXPECT_EQ(&list, list.GetAsValueList());
    // Goes through the base class, so the const overload has to be reached by virtual dispatch.
    EXPECT_EQ(&list, static_cast<const AENode&>(list).GetAsValueList());
}

TEST_F(AENodeTest, EqualityComparesKindsAttributesChildCountsAndChildrenInOrder)
{
    AutoPtr<TestAnd> conjunction = Make<TestAnd>(True(), True());
    AutoPtr<TestNot> negation = Make<TestNot>(True());
    // Asked from both sides, since each node runs the comparison from its own class.
    EXPECT_FALSE(negation->IsEqual(conjunction.Get()));
    EXPECT_FALSE(conjunction->IsEqual(negation.Get()));

    TestAdd sum(Literal(u"1"), Literal(u"2"));
    AutoPtr<AENode> sumCopy(sum.Clone());
    EXPECT_TRUE(sum.IsEqual(sumCopy.Get()));
    // Child order counts.
    TestAdd swapped(Literal(u"2"), Literal(u"1"));
    EXPECT_FALSE(sum.IsEqual(&swapped));

    AutoPtr<AEValueList> list1 = List({u"a", u"b"});
    AutoPtr<AEValueList> list2 = List({u"a", u"b"});
    AutoPtr<AEValueList> longer = List({u"a", u"b", u"c"});
    EXPECT_TRUE(list1->IsEqual(list2.Get()));
    // The first two elements agree, so comparing only the common children would call the lists
    // equal. Both directions are needed to prove that the counts are compared.
    EXPECT_FALSE(list1->IsEqual(longer.Get()));
    EXPECT_FALSE(longer->IsEqual(list1.Get()));
    // A null argument is simply unequal, not an error.
    EXPECT_FALSE(list1->IsEqual(nullptr));
}

namespace {

// A condition leaf that counts its validations.
class CountingTrue : public TestTrue
{
public:
    explicit CountingTrue(int& count) : m_count(count) {}
    void ValidateSemantics() override { ++m_count; }

private:
    // Refers to a counter of the test, which must be declared before the tree so that it outlives
    // the nodes.
    int& m_count;
};

} // namespace

TEST_F(AENodeTest, ValidateSemanticsReachesEveryNodeBelow)
{
    TestLiteral literal(u"1");
    EXPECT_NO_THROW(literal.ValidateSemantics());
    int validated = 0;
    // One counting leaf sits directly below the root and one below a negation, so a total of 2
    // needs the call to go down more than one level and to visit each leaf once.
    AutoPtr<TestAnd> tree =
        Make<TestAnd>(AutoPtr<AEBooleanExpr>(new CountingTrue(validated)),
                      Make<TestNot>(AutoPtr<AEBooleanExpr>(new CountingTrue(validated))));
    tree->ValidateSemantics();
    EXPECT_EQ(2, validated);
}

TEST_F(AENodeTest, ChildIndexesOutOfRangeAreArgumentErrors)
{
    TestLiteral leaf(u"1");
    EXPECT_EQ(0u, leaf.GetNumChildren());
    // The number of children is the first index out of range: 0 for a leaf, 1 for a unary node, 2
    // for a binary one, 3 for a ternary one.
    EXPECT_THROW(leaf.GetChild(0), SEInvalidArgumentException);
    AutoPtr<TestNot> unary = Make<TestNot>(True());
    EXPECT_THROW(unary->GetChild(1), SEInvalidArgumentException);
    AutoPtr<TestAnd> binary = Make<TestAnd>(True(), True());
    EXPECT_THROW(binary->GetChild(2), SEInvalidArgumentException);
    EXPECT_THROW(static_cast<const AENode*>(binary.Get())->GetChild(2), SEInvalidArgumentException);
    AutoPtr<TestUpdate> ternary =
        Make<TestUpdate>(Make<TestTable>(std::vector<const char16_t*>{u"c"}), List({u"1"}), True());
    EXPECT_EQ(ternary->GetThirdOperand(), ternary->GetChild(2));
    EXPECT_THROW(ternary->GetChild(3), SEInvalidArgumentException);
    AutoPtr<AEValueList> list = List({u"a"});
    EXPECT_THROW(list->GetChild(1), SEInvalidArgumentException);
}

TEST_F(AENodeTest, SettingAnOccupiedSlotIsRefusedAndTheOfferedOperandDeleted)
{
    AutoPtr<TestAnd> node = Make<TestAnd>(True(), True());
    // Taken after the node is built, so the refused operands created below must be gone again for
    // the count to match.
    const int64_t live = LiveNodes::Count();
    try
    {
        node->SetLeftOperand(True());
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("SetLeftOperand", FirstParameter(error));
    }
    EXPECT_EQ(live, LiveNodes::Count());
    try
    {
        node->SetRightOperand(True());
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("SetRightOperand", FirstParameter(error));
    }
    // A null operand is an argument error even where the slot is occupied.
    EXPECT_THROW(node->SetRightOperand(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
}

TEST_F(AENodeTest, TakeEmptiesTheSlotAndSetRestoresIt)
{
    AutoPtr<TestAnd> node = Make<TestAnd>(True(), True());
    // Kept as a plain pointer, to show that the very same object comes out and goes back in.
    AEBooleanExpr* right = node->GetRightOperand();
    AutoPtr<AEBooleanExpr> taken = node->TakeRightOperand();
    EXPECT_EQ(right, taken.Get());
    // The slot is empty but its index is still in range, so GetChild gives null and does not
    // throw.
    EXPECT_EQ(nullptr, node->GetChild(1));
    EXPECT_EQ(node.Get(), taken->GetParent()); // the link stays until attached elsewhere
    try
    {
        node->TakeRightOperand();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("TakeRightOperand", FirstParameter(error));
    }
    // The stale link is cleared by hand, so the parent found after SetRightOperand must have been
    // set by that call.
    taken->SetParent(nullptr);
    node->SetRightOperand(std::move(taken));
    EXPECT_TRUE(taken.IsNull());
    EXPECT_EQ(right, node->GetChild(1));
    EXPECT_EQ(node.Get(), right->GetParent());

    AutoPtr<TestNot> negation = Make<TestNot>(True());
    AutoPtr<AEBooleanExpr> operand = negation->TakeOperand();
    EXPECT_THROW(negation->TakeOperand(), SEInvalidOperationException);
    negation->SetOperand(std::move(operand));
    EXPECT_NE(nullptr, negation->GetOperand());
}

TEST_F(AENodeTest, ConstructorsRefuseMissingOperandsAndReleaseTheOthers)
{
    // The valid operand in the first call already belongs to the constructor when the missing one
    // is noticed, so it must be deleted on the way out.
    const int64_t live = LiveNodes::Count();
    EXPECT_THROW(TestAnd(True(), AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_THROW(TestNot(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_EQ(live, LiveNodes::Count());

    // A shared operand loses only the reference the node had taken.
    SharedPtr<AEValueExpr> kept = Literal(u"1");
    EXPECT_THROW(TestAdd(kept, SharedPtr<AEValueExpr>()), SEInvalidArgumentException);
    // One reference is the local's own. A parent link left behind would point at a node that was
    // never completed.
    EXPECT_EQ(1, kept->GetRefCount());
    EXPECT_EQ(nullptr, kept->GetParent());
}

TEST_F(AENodeTest, SharedOperandsAreCountedAndClonedSeparately)
{
    SharedPtr<AEValueExpr> same = Literal(u"x");
    {
        TestAdd sum(same, same);
        // The local pointer and the two slots make three references.
        EXPECT_EQ(3, same->GetRefCount());
        AutoPtr<AENode> copy(sum.Clone());
        // The original has one object in both slots, but the clone gets two, each held by its slot
        // alone. The sharing is not carried over.
        EXPECT_NE(copy->GetChild(0), copy->GetChild(1));
        EXPECT_NE(same.Get(), copy->GetChild(0));
        EXPECT_EQ(copy.Get(), copy->GetChild(0)->GetParent());
        EXPECT_EQ(1, copy->GetChild(0)->GetAsValueExpr()->GetRefCount());
    }
    // The inner block has ended, so both the sum and its copy have given up their references.
    EXPECT_EQ(1, same->GetRefCount());
}

TEST_F(AENodeTest, ListsAddAndReplaceElements)
{
    AEValueList list;
    SharedPtr<AEValueExpr> first = Literal(u"a");
    // AddNode returns the index of the new element, which is the size of the list before the call.
    EXPECT_EQ(0u, list.AddNode(first));
    EXPECT_EQ(1u, list.AddNode(Literal(u"b")));
    EXPECT_EQ(2u, list.AddNode(Literal(u"c")));
    EXPECT_EQ(3u, list.AddNode(Literal(u"d")));
    EXPECT_EQ(&list, first->GetParent());
    EXPECT_EQ(2, first->GetRefCount());
    EXPECT_THROW(list.AddNode(SharedPtr<AEValueExpr>()), SEInvalidArgumentException);

    // Index 4 is one past the last of four elements; ReplaceNode does not append.
    EXPECT_THROW(list.ReplaceNode(4, Literal(u"e")), SEInvalidArgumentException);
    EXPECT_THROW(list.ReplaceNode(0, SharedPtr<AEValueExpr>()), SEInvalidArgumentException);
    SharedPtr<AEValueExpr> replacement = Literal(u"z");
    SharedPtr<AEValueExpr> old = list.ReplaceNode(0, replacement);
    EXPECT_EQ(first.Get(), old.Get());
    EXPECT_EQ(&list, replacement->GetParent());
    // The replaced element keeps its link to the list, just as a taken operand does, so its parent
    // does not prove that it is still a child.
    EXPECT_EQ(&list, old->GetParent());
    EXPECT_EQ(replacement.Get(), list.GetChild(0));
    EXPECT_EQ(4u, list.GetNumChildren());

    AutoPtr<AENode> copy(list.Clone());
    ASSERT_EQ(4u, copy->GetNumChildren());
    for (uint64_t i = 0; i < 4; ++i)
    {
        EXPECT_NE(list.GetChild(i), copy->GetChild(i));
        EXPECT_EQ(copy.Get(), copy->GetChild(i)->GetParent());
        // Cloning must leave the parent links of the original alone.
        EXPECT_EQ(&list, list.GetChild(i)->GetParent());
    }
}

TEST_F(AENodeTest, ValueListsTellWhetherAnElementHasAParameter)
{
    AutoPtr<AEValueList> list = List({u"a", u"b"});
    EXPECT_FALSE(list->ContainsParameter());
    // The mark is set after the element was added, so the list has to ask its elements at each
    // call and not remember an answer from AddNode.
    list->GetChild(1)->GetAsValueExpr()->SetContainsParameter(true);
    EXPECT_TRUE(list->ContainsParameter());
    EXPECT_FALSE(AEValueList().ContainsParameter());
}

// Building deeper than the bound is refused as the parser refuses a statement
// that overflows its stack, so no recursive clone, comparison or destructor
// can exhaust the stack.
TEST_F(AENodeTest, TreesDeeperThanTheBoundAreRefused)
{
    AutoPtr<AEBooleanExpr> chain = True();
    // The leaf has height 1 and each turn adds one, so SE_MAX_TREE_DEPTH - 1 turns end exactly at
    // the bound, which is still allowed.
    for (uint32_t height = 1; height < SE_MAX_TREE_DEPTH; ++height)
    {
        chain = AutoPtr<AEBooleanExpr>(new TestNot(std::move(chain)));
    }
    EXPECT_EQ(SE_MAX_TREE_DEPTH, chain->GetHeight());
    {
        // The block frees the copy before the live nodes are counted.
        AutoPtr<AENode> copy(chain->Clone());
        EXPECT_TRUE(copy->IsEqual(chain.Get()));
        EXPECT_EQ(SE_MAX_TREE_DEPTH, copy->GetHeight());
    }
    const int64_t live = LiveNodes::Count();
    try
    {
        TestNot tooHigh(std::move(chain));
        FAIL();
    }
    catch (const PSParserException& error)
    {
        EXPECT_EQ(orvel_wstring(u"ParsingFailure"), error.GetMessageKey());
        EXPECT_EQ(Support::DIAG_42000, error.GetDiagState());
        EXPECT_EQ("memory exhausted", FirstParameter(error));
    }
    // The refused constructor released the chain it had taken over.
    EXPECT_EQ(live - static_cast<int64_t>(SE_MAX_TREE_DEPTH), LiveNodes::Count());

    // The bound holds for operands set later too, and the node is unchanged.
    AutoPtr<AEBooleanExpr> deep = True();
    // The first chain was used up by the refused constructor, so a second one is built.
    for (uint32_t height = 1; height < SE_MAX_TREE_DEPTH; ++height)
    {
        deep = AutoPtr<AEBooleanExpr>(new TestNot(std::move(deep)));
    }
    AutoPtr<TestAnd> node = Make<TestAnd>(True(), True());
    // The slot must be empty first; otherwise SetLeftOperand would refuse because it is occupied,
    // and the height would not be tested.
    AutoPtr<AEBooleanExpr> left = node->TakeLeftOperand();
    EXPECT_THROW(node->SetLeftOperand(std::move(deep)), PSParserException);
    EXPECT_EQ(nullptr, node->GetLeftOperand());
    // Taking the old operand back shows that the refused call left the node usable.
    node->SetLeftOperand(std::move(left));
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
