/*
 * Builds each boolean connective and simple predicate once and puts them all through the same
 * checks: node type, log string, child count, casts, visitor dispatch and cloning. A table of
 * cases holds what is expected of each node, and NameVisitor records which operation Accept chose.
 * Two shorter tests cover where a condition's type metadata comes from and that constructors
 * refuse null operands. Tables and lists come from the shared fixture and its helpers.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

// Records which visitor operation a node chose.
class NameVisitor : public AENodeVisitor
{
public:
    void VisitAnd(AEAnd*) override { m_name = "And"; }
    void VisitOr(AEOr*) override { m_name = "Or"; }
    void VisitNot(AENot*) override { m_name = "Not"; }
    void VisitBooleanTrue(AEBooleanTrue*) override { m_name = "BooleanTrue"; }
    void VisitNullPredicate(AENullPredicate*) override { m_name = "NullPredicate"; }
    void VisitExistsPredicate(AEExistsPredicate*) override { m_name = "ExistsPredicate"; }
    std::string m_name;
};

class AEBinaryBooleanExprTest : public AEContextFixture
{
protected:
    // A parent takes ownership of its operand, so each use needs a new node.
    static AutoPtr<AEBooleanExpr> True() { return AutoPtr<AEBooleanExpr>(new AEBooleanTrue()); }
};

TEST_F(AEBinaryBooleanExprTest, ConnectivesAndSimplePredicates)
{
    // The column is made from a raw pointer to this table. Declared first, the table is destroyed
    // last.
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_INTEGER, 0, 1}});
    SharedPtr<AEValueExpr> a(new AEColumn(table.Get(), 0));
    // What one node should report; the node itself is borrowed from the locals below.
    struct Case
    {
        AENode* node;
        AENodeType type;
        const char16_t* log;
        uint64_t children;
        bool isBinary;
        bool isPredicate;
        const char* visit;
    };
    AEAnd andNode(True(), True());
    AEOr orNode(True(), True());
    AENot notNode(True());
    AEBooleanTrue trueNode;
    AENullPredicate nullNode(List({a}));
    // Detach gives up the table as a raw pointer, so that an AutoPtr of the base type can take it
    // over.
    AEExistsPredicate existsNode(AutoPtr<AERelationalExpr>(MakeTable({{u"c", SQL_CHAR, 1, 0}}).Detach()));
    // AENullPredicate counts 1 child because its operands sit in one list. Only AND and OR are
    // binary, and only the last two rows are predicates.
    const Case cases[] = {
        {&andNode, AE_NT_AND, u"AEAnd", 2, true, false, "And"},
        {&orNode, AE_NT_OR, u"AEOr", 2, true, false, "Or"},
        {&notNode, AE_NT_NOT, u"AENot", 1, false, false, "Not"},
        {&trueNode, AE_NT_BOOLEAN_TRUE, u"AEBooleanTrue", 0, false, false, "BooleanTrue"},
        {&nullNode, AE_NT_NULL_PREDICATE, u"AENullPredicate", 1, false, true, "NullPredicate"},
        {&existsNode, AE_NT_EXISTS_PREDICATE, u"AEExistsPredicate", 1, false, true, "ExistsPredicate"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.visit);
        AEBooleanExpr* node = c.node->GetAsBooleanExpr();
        EXPECT_EQ(c.type, node->GetNodeType());
        EXPECT_EQ(orvel_wstring(c.log), node->GetLogString());
        EXPECT_EQ(c.children, node->GetNumChildren());
        EXPECT_EQ(c.isBinary, node->IsBinaryBooleanExpr());
        EXPECT_EQ(c.isPredicate, node->IsPredicate());
        // The child count is the first index out of range; for AEBooleanTrue, which has no
        // children, that is already 0.
        EXPECT_THROW(node->GetChild(c.children), SEInvalidArgumentException);
        // AND and OR are left out here, since for them the cast succeeds.
        if (!c.isBinary)
        {
            EXPECT_THROW(node->GetAsBinaryBooleanExpr(), SEInvalidOperationException);
        }
        // A new visitor for each node, so that a name from the previous case cannot hide a missing
        // call.
        NameVisitor visitor;
        node->Accept(&visitor);
        EXPECT_EQ(std::string(c.visit), visitor.m_name);
        AutoPtr<AENode> copy(node->Clone());
        EXPECT_TRUE(copy->IsEqual(node));
        for (uint64_t i = 0; i < c.children; ++i)
        {
            // The copy is deep: its children are other objects, and their parent links lead to the
            // copy rather than to the source.
            EXPECT_NE(node->GetChild(i), copy->GetChild(i));
            EXPECT_EQ(copy.Get(), copy->GetChild(i)->GetParent());
        }
    }
    EXPECT_EQ(&andNode, andNode.GetAsBinaryBooleanExpr());
    EXPECT_EQ(&orNode, orNode.GetAsOr());
    // A cast to the wrong kind throws instead of returning null, even between the closely related
    // OR and AND.
    EXPECT_THROW(orNode.GetAsAnd(), SEInvalidOperationException);
    EXPECT_THROW(notNode.GetAsLikePredicate(), SEInvalidOperationException);
    // Both have the same operands, so the kind of node has to count in the comparison.
    EXPECT_FALSE(andNode.IsEqual(&orNode));
}

TEST_F(AEBinaryBooleanExprTest, OnlyTheNullTestHasAType)
{
    AutoPtr<TestTable> table = MakeTable({{u"v", SQL_VARCHAR, 12, 1}});
    SharedPtr<AEValueExpr> v(new AEColumn(table.Get(), 0));
    AENullPredicate isNull(List({v}));
    // These are equal pointers: the predicate hands out its operand's record, not a copy of it.
    EXPECT_EQ(v->GetMetadata(), isNull.GetMetadata());
    AENot notNode(True());
    AEAnd andNode(True(), True());
    EXPECT_EQ(nullptr, notNode.GetMetadata());
    EXPECT_EQ(nullptr, andNode.GetMetadata());
    EXPECT_EQ(nullptr, andNode.GetColumnMetadata());
}

TEST_F(AEBinaryBooleanExprTest, NullOperandsAreRefused)
{
    // One null side is enough, even if the other operand is valid.
    EXPECT_THROW(AEAnd(True(), AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_THROW(AENot(AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_THROW(AEExistsPredicate(AutoPtr<AERelationalExpr>()), SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
