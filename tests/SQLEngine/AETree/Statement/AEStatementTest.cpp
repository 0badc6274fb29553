/*
 * Checks the behaviour that statements share through their base class: down-casts, parameter data
 * kept per statement, the reset between executions, and the list of referenced tables.
 * QueryOverTables builds a small tree of query, project and table, plus a column node outside the
 * tree that refers to the table. The tests fill a statement's execution state, then reset or clone
 * the statement and look at which links, data and caches remain. ResetExecutionState() drops the
 * statement's hold on its parameter data, so data for a new execution has to be fetched again
 * afterwards.
 */
#include "SQLEngine/AETree/Statement/AEStatement.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "tests/SQLEngine/AETree/AETestNodes.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {

namespace {

// SELECT over a table that one column node names, and an unreferenced one.
struct QueryOverTables
{
    QueryOverTables()
    {
        // The raw pointer is saved before the move, since the table then belongs to the project
        // and, through it, to the query. The column is created on index 1, which is "b", and that
        // reference is what makes the table count as referenced.
        AutoPtr<TestTable> table = Make<TestTable>(std::vector<const char16_t*>{u"a", u"b"});
        m_table = table.Get();
        m_column = SharedPtr<AEValueExpr>(new AEColumn(m_table, 1));
        m_query = Make<TestQuery>(Make<TestProject>(std::move(table)));
    }

    // Borrowed from the tree under m_query; valid as long as the query is.
    TestTable* m_table;
    SharedPtr<AEValueExpr> m_column;
    AutoPtr<TestQuery> m_query;
};

} // namespace

TEST(AEStatementTest, DownCastsAnswerOnlyForTheirOwnClass)
{
    QueryOverTables tree;
    EXPECT_TRUE(tree.m_query->IsStatement());
    EXPECT_EQ(tree.m_query.Get(), tree.m_query->GetAsStatement());
    try
    {
        tree.m_query->GetAsInsert();
        FAIL();
    }
    catch (const SEInvalidOperationException& error)
    {
        // The refused cast reports its own method name as the first message parameter.
        EXPECT_EQ("GetAsInsert", FirstParameter(error));
    }
    EXPECT_THROW(tree.m_query->GetAsGrant(), SEInvalidOperationException);
    // The cast to const selects the const overload, which has to refuse in the same way.
    EXPECT_THROW(static_cast<const AEStatement*>(tree.m_query.Get())->GetAsSetSchema(),
                 SEInvalidOperationException);
}

TEST(AEStatementTest, ParametersOfOneNumberShareTheirDataUntilReset)
{
    QueryOverTables tree;
    const char first[] = "abc";
    AEParameter parameter(3, false, nullptr);
    // No input is set on this second node. It still yields the three bytes given to the first,
    // because the statement looks data up by parameter number and not by node.
    AEParameter sameNumber(3, false, nullptr);
    parameter.SetInputData(first, 3);
    SharedPtr<ETParameterData> data = tree.m_query->GetParameterData(&parameter);
    EXPECT_EQ(data.Get(), tree.m_query->GetParameterData(&sameNumber).Get());
    EXPECT_EQ(3u, data->GetInputLength());
    EXPECT_FALSE(data->IsNull());

    tree.m_query->ResetExecutionState();
    // Null input of length 0 stands for SQL NULL. It shows up in the data fetched after the reset,
    // while the object held from before keeps its length of 3.
    parameter.SetInputData(nullptr, 0);
    SharedPtr<ETParameterData> fresh = tree.m_query->GetParameterData(&parameter);
    EXPECT_NE(data.Get(), fresh.Get());
    EXPECT_TRUE(fresh->IsNull());
    EXPECT_EQ(3u, data->GetInputLength()); // the old data lives while held

    EXPECT_THROW(AEParameter(0, false, nullptr), SEInvalidArgumentException);
    // The number 65535 is refused for an ordinary parameter and accepted when the second argument
    // is true, which makes it a default value. Zero is refused as well.
    EXPECT_THROW(AEParameter(65535, false, nullptr), SEInvalidArgumentException);
    EXPECT_TRUE(AEParameter(65535, true, nullptr).IsDefaultValue());
}

TEST(AEStatementTest, ResetClearsTheExecutionLinksOfValuesAndRelations)
{
    QueryOverTables tree;
    // Made-up addresses that serve as recognisable marks. They must not be dereferenced or freed;
    // the test stores them and compares them.
    auto* executionNode = reinterpret_cast<ETRelationalExpr*>(0x10);
    auto* valueNode = reinterpret_cast<ETValueExpr*>(0x20);
    tree.m_table->SetExecutionNode(executionNode);
    tree.m_query->GetOperand()->SetExecutionNode(executionNode);
    tree.m_table->m_columns[0]->SetExecutionNode(valueNode); // not in the tree: untouched
    tree.m_query->AddOwnedNode(new TestTrue());
    tree.m_query->AddDetachedValueExpr(Literal(u"x"));

    // Counted after both extra nodes were added, so the drop of two measures what the reset itself
    // releases.
    const int64_t live = LiveNodes::Count();
    tree.m_query->ResetExecutionState();
    EXPECT_EQ(live - 2, LiveNodes::Count()); // the owned and the detached node are gone
    EXPECT_EQ(nullptr, tree.m_table->GetExecutionNode());
    EXPECT_EQ(nullptr, tree.m_query->GetOperand()->GetExecutionNode());
    EXPECT_EQ(valueNode, tree.m_table->m_columns[0]->GetExecutionNode());
}

TEST(AEStatementTest, ReferencedTablesAreTheTablesWithColumnReferences)
{
    QueryOverTables tree;
    const std::vector<AERelationalExpr*>& tables = tree.m_query->GetReferencedTables();
    ASSERT_EQ(1u, tables.size());
    EXPECT_EQ(tree.m_table, tables[0]);
    // The table was told of column index 1, the one that m_column names, and of no other. A
    // repeated marking would make this list grow to two entries.
    EXPECT_EQ(std::vector<uint16_t>{1}, tree.m_table->m_needed);
    // Cached: a second call marks nothing again.
    tree.m_query->GetReferencedTables();
    EXPECT_EQ(1u, tree.m_table->m_needed.size());

    // A tree without references finds none, on every call.
    AutoPtr<TestQuery> bare = Make<TestQuery>(Make<TestTable>(std::vector<const char16_t*>{u"a"}));
    EXPECT_TRUE(bare->GetReferencedTables().empty());
    EXPECT_TRUE(bare->GetReferencedTables().empty());
}

TEST(AEStatementTest, ACopyStartsWithoutExecutionState)
{
    QueryOverTables tree;
    // Fills the table cache and the parameter data before cloning, so that state wrongly carried
    // into the copy would be noticed below.
    tree.m_query->GetReferencedTables();
    AEParameter parameter(1, false, nullptr);
    SharedPtr<ETParameterData> data = tree.m_query->GetParameterData(&parameter);
    AutoPtr<AENode> copy(tree.m_query->Clone());
    AEStatement* statement = copy->GetAsStatement();
    EXPECT_NE(data.Get(), statement->GetParameterData(&parameter).Get());
    // The copied table has no column references until they are moved to it.
    EXPECT_TRUE(statement->GetReferencedTables().empty());
}

} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
