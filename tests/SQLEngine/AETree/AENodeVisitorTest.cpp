/*
 * Checks how AENodeVisitor hands nodes on: Accept calls the visit method for the node's class, and
 * one that a visitor leaves alone ends in DefaultVisit. The first test relies on the base
 * DefaultVisit throwing, the second overrides it to record what arrives.
 */
#include "SQLEngine/AETree/AENodeVisitor.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

namespace {

class ColumnsOnly : public AENodeVisitor
{
public:
    void VisitColumn(AEColumn* column) override { m_column = column; }
    AEColumn* m_column = nullptr;
};

// Collects what reaches DefaultVisit.
class Collector : public AENodeVisitor
{
public:
    void DefaultVisit(AENode* node) override { m_nodes.push_back(node); }
    std::vector<AENode*> m_nodes;
};

} // namespace

TEST(AENodeVisitorTest, UnhandledClassesFailInDefaultVisit)
{
    ColumnsOnly visitor;
    AEValueList list;
    try
    {
        list.Accept(&visitor);
        // Reached only if Accept did not throw. FAIL records the failure and returns, so the
        // visitor's column check below is then skipped.
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        EXPECT_EQ("DefaultVisit", FirstParameter(error));
    }
    TestTable table({u"a"});
    AEColumn column(&table, 0);
    column.Accept(&visitor);
    EXPECT_EQ(&column, visitor.m_column);
}

// Every default visit hands the node itself to DefaultVisit, whatever the
// class's place among its bases.
TEST(AENodeVisitorTest, DefaultVisitsReceiveTheNodeItself)
{
    Collector collector;
    TestTable table({u"a"});
    AEColumn column(&table, 0);
    AEValueList list;
    // The vector type is spelled out because Make cannot deduce a braced list.
    AETop top(Make<TestTable>(std::vector<const char16_t*>{u"a"}), Literal(u"1"), false);
    column.Accept(&collector);
    list.Accept(&collector);
    top.Accept(&collector);
    // Each address converts to AENode* here, so a visit passing a wrongly adjusted base pointer
    // would not compare equal.
    const std::vector<AENode*> expected = {&column, &list, &top};
    EXPECT_EQ(expected, collector.m_nodes);
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
