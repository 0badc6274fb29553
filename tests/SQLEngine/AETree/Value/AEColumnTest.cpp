/*
 * Checks how a column reference gets its name, nullability and log text: from the table it points
 * to, or from an execution join's column while an outer join above that table is being executed.
 * The join test gives one fake node both to the tree's join and to its column references, then
 * changes the node between checks, so each step depends on the ones before it. The other tests
 * follow the list of references a table keeps, which construction, cloning and repointing change,
 * and the catalog answer a context draws from connection properties.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"
#include "tests/SQLEngine/Executor/ETree/ETTestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEColumnTest : public AEContextFixture
{};

// An execution join of a given node type whose columns are those of a table.
class FakeJoinNode : public ETreeTest::TestRows
{
public:
    // The table is held by reference and not owned, so it must outlive the node.
    FakeJoinNode(ETNodeType nodeType, TestTable& columns)
        : TestRows(0), m_nodeType(nodeType), m_columns(columns)
    {}

    ETNodeType GetNodeType() const override { return m_nodeType; }
    // Hands out the table's own columns, so a name such as j3 in an answer proves that it came
    // through this node.
    DSI::IColumn* GetColumn(uint16_t column) override { return m_columns.GetColumn(column); }

    // Public so that a test can turn the same node into another kind of join without building the
    // tree again.
    ETNodeType m_nodeType;

private:
    TestTable& m_columns;
};

orvel_wstring NameOf(const SharedPtr<AEValueExpr>& column)
{
    orvel_wstring name;
    column->GetName(name);
    return name;
}

TEST_F(AEColumnTest, AnswersFromTheReferencedColumn)
{
    AutoPtr<TestTable> table = MakeTable({{u"A", SQL_INTEGER, 0, 0}, {u"C", SQL_VARCHAR, 30, 1}});
    SharedPtr<AEValueExpr> column(new AEColumn(table.Get(), 1));
    // Compares addresses: the column passes on the table's metadata object itself, not an equal
    // copy.
    EXPECT_EQ(table->m_columns[1]->GetMetadata(), column->GetMetadata());
    EXPECT_EQ(30u, column->GetColumnSize());
    EXPECT_EQ(1, column->IsNullable());
    EXPECT_EQ(orvel_wstring(u"AEColumn: \"T\".\"C\""), column->GetLogString());
    orvel_wstring name;
    column->GetName(name);
    EXPECT_EQ(orvel_wstring(u"C"), name);
}

TEST_F(AEColumnTest, OuterJoinContextAnswersAtTheColumnsPlaceInTheJoin)
{
    // L (a, b) LEFT JOIN R (c, d, e); the execution join's columns are
    // named j0 to j4 and are all nullable.
    AutoPtr<TestTable> left = MakeTable({{u"a", SQL_INTEGER, 0, 0}, {u"b", SQL_INTEGER, 0, 0}}, u"L");
    AutoPtr<TestTable> right =
        MakeTable({{u"c", SQL_INTEGER, 0, 0}, {u"d", SQL_INTEGER, 0, 0}, {u"e", SQL_INTEGER, 0, 0}}, u"R");
    AutoPtr<TestTable> joined = MakeTable({{u"j0", SQL_INTEGER, 0, 1},
                                           {u"j1", SQL_INTEGER, 0, 1},
                                           {u"j2", SQL_INTEGER, 0, 1},
                                           {u"j3", SQL_INTEGER, 0, 1},
                                           {u"j4", SQL_INTEGER, 0, 1}});
    // Detach below gives the tables to the join, so their addresses are kept here for the columns.
    TestTable* leftTable = left.Get();
    TestTable* rightTable = right.Get();
    AEJoin join(AE_LEFT_OUTER_JOIN, AutoPtr<AERelationalExpr>(left.Detach()),
                AutoPtr<AERelationalExpr>(right.Detach()));
    SharedPtr<AEValueExpr> a(new AEColumn(leftTable, 0));
    SharedPtr<AEValueExpr> d(new AEColumn(rightTable, 1));
    FakeJoinNode node(ET_NT_LEFT_OUTER_JOIN, *joined);
    join.SetExecutionNode(&node);
    join.SetColumnReferencesContext(&node);

    EXPECT_EQ(orvel_wstring(u"j0"), NameOf(a));
    // L has two columns, so column 1 of R stands at 2 + 1 = 3 in the join.
    EXPECT_EQ(orvel_wstring(u"j3"), NameOf(d));
    // R declares d with 0, so this 1 can only come from j3.
    EXPECT_EQ(1, d->IsNullable());
    // Only the column's name follows the join; the table part is still R.
    EXPECT_EQ(orvel_wstring(u"AEColumn: \"R\".\"j3\""), d->GetLogString());

    // Every outer join answers; an inner join leaves the tables to answer.
    for (ETNodeType outer : {ET_NT_FULL_OUTER_JOIN, ET_NT_INDEXED_LEFT_OUTER_JOIN, ET_NT_INDEXED_RESULT,
                             ET_NT_INDEXED_RIGHT_OUTER_JOIN, ET_NT_RIGHT_OUTER_JOIN})
    {
        // The context is not set again: the answer must follow the node's type at the time of
        // asking.
        node.m_nodeType = outer;
        EXPECT_EQ(orvel_wstring(u"j3"), NameOf(d)) << outer;
    }
    node.m_nodeType = ET_NT_INNER_JOIN;
    EXPECT_EQ(orvel_wstring(u"d"), NameOf(d));
    // The table answers, but the tree's LEFT join still NULL-extends R.
    EXPECT_EQ(0, a->IsNullable());
    EXPECT_EQ(1, d->IsNullable());

    // A context that no join above the column's table executes: the table
    // answers.
    node.m_nodeType = ET_NT_LEFT_OUTER_JOIN;
    // d still has the node as its context. Only the join's link to it is cut, and a context alone
    // must not redirect the column.
    join.SetExecutionNode(nullptr);
    EXPECT_EQ(orvel_wstring(u"d"), NameOf(d));
    AutoPtr<TestTable> alone = MakeTable({{u"z", SQL_INTEGER, 0, 0}}, u"Z");
    SharedPtr<AEValueExpr> z(new AEColumn(alone.Get(), 0));
    z->GetAsColumn()->SetResolutionContext(&node);
    EXPECT_EQ(orvel_wstring(u"z"), NameOf(z));
}

TEST_F(AEColumnTest, ScopeRecordsAndEquality)
{
    AutoPtr<TestTable> table = MakeTable({{u"A", SQL_INTEGER, 0, 0}});
    AutoPtr<TestTable> alias = MakeTable({{u"A", SQL_INTEGER, 0, 0}}, u"U");
    AEQueryScope scope(ScopeEngine());
    AEColumnInfo info;
    info.m_queryScope = &scope;
    info.m_namedRelationalExpr = table.Get();
    info.m_columnNumber = 0;
    SharedPtr<AEValueExpr> resolved(new AEColumn(info));
    SharedPtr<AEValueExpr> direct(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> other(new AEColumn(alias.Get(), 0));
    EXPECT_TRUE(resolved->IsEqual(direct.Get()));
    // Both columns are called A and stand at place 0, so only the table tells them apart.
    EXPECT_FALSE(resolved->IsEqual(other.Get()));
    EXPECT_EQ(&scope, resolved->GetAsColumn()->GetQueryScope());

    // A record without scope is refused for the scope constructor.
    AEColumnInfo noScope(table.Get(), 0);
    // Braces are needed: with parentheses the statement would declare a variable named noScope
    // instead of building a column from the record.
    EXPECT_THROW(AEColumn{noScope}, SEInvalidArgumentException);
    EXPECT_THROW(AEColumnInfo(nullptr, 0), SEInvalidArgumentException);
    // The two are resolved and direct; other is listed at its own table, and the refused column
    // left no entry.
    EXPECT_EQ(2u, table->GetColumnReferences().size());
}

TEST_F(AEColumnTest, ClonesRegisterAndTablesMayGoFirst)
{
    AutoPtr<TestTable> table = MakeTable({{u"A", SQL_INTEGER, 0, 0}});
    SharedPtr<AEValueExpr> column(new AEColumn(table.Get(), 0));
    {
        SharedPtr<AEValueExpr> clone(static_cast<AEValueExpr*>(column->Clone()));
        EXPECT_EQ(2u, table->GetColumnReferences().size());
    }
    // The clone died with its block and took its own entry along. ASSERT stops the test before the
    // next line would index an empty list.
    ASSERT_EQ(1u, table->GetColumnReferences().size());
    EXPECT_EQ(column.Get(), table->GetColumnReferences()[0]);

    AutoPtr<TestTable> other = MakeTable({{u"B", SQL_INTEGER, 0, 0}}, u"U");
    column->GetAsColumn()->Repoint(other.Get());
    EXPECT_TRUE(table->GetColumnReferences().empty());
    EXPECT_EQ(1u, other->GetColumnReferences().size());
    // The table goes while a column still points to it. The column must then count as
    // unregistered, or its later destruction could reach into a freed table.
    other.Reset();
    EXPECT_FALSE(column->GetAsColumn()->IsRegistered());
}

TEST_F(AEColumnTest, CatalogSupportReadsPropertyNine)
{
    EXPECT_FALSE(MakeContext()->IsCatalogSupported());
    SetConnectionProperties(u"Y", 8000, 4000);
    m_connection->SetProperty(22, Support::AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"cat")));
    // Each check makes its context after the properties are set, so no answer comes from a context
    // built before the change.
    EXPECT_TRUE(MakeContext()->IsCatalogSupported());
    SetConnectionProperties(u"", 8000, 4000);
    EXPECT_FALSE(MakeContext()->IsCatalogSupported());
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
