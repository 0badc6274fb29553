#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Statement/ETQuery.h"
#include "SQLEngine/Executor/Materializer/ETAggregateMaterializer.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;

class ETAggregateMaterializerTest : public MaterializerTestFixture
{
protected:
    // The aggregation of the query just materialized.
    ETRelationalExpr* Aggregation(AEAggregate** node = nullptr)
    {
        AENode* aggregate = FindNodes(m_statement, AE_NT_AGGREGATE).at(0);
        if (nullptr != node)
        {
            *node = aggregate->GetAsRelationalExpr()->GetAsAggregate();
        }
        return aggregate->GetAsRelationalExpr()->GetExecutionNode();
    }
};

TEST_F(ETAggregateMaterializerTest, AggregatesMatchSqlite)
{
    struct Case
    {
        const char* m_sql;
        bool m_isOrdered;
        const char* m_sqliteSql;
    };
    const Case cases[] = {
        // One group for the whole input, also an empty one.
        {"SELECT COUNT(*), SUM(a), AVG(c), MIN(b), MAX(b), MIN(c), MAX(a) FROM t", false, ""},
        {"SELECT COUNT(y), COUNT(DISTINCT y), SUM(DISTINCT y), AVG(DISTINCT y), MIN(y), MAX(x) FROM w", false,
         ""},
        {"SELECT COUNT(*), COUNT(a), SUM(a), MAX(b) FROM t WHERE a > 100", false, ""},
        {"SELECT SUM(x * y), MAX(x + 1), COUNT(DISTINCT x) FROM w", false, ""},
        // Groups, NULL groups among them, with HAVING.
        {"SELECT x, COUNT(*), SUM(y) FROM w GROUP BY x", false, ""},
        {"SELECT x, COUNT(y), COUNT(DISTINCT y), AVG(y) FROM w GROUP BY x HAVING COUNT(*) > 1", false, ""},
        {"SELECT a, COUNT(*), MAX(d), MIN(d) FROM u GROUP BY a", false, ""},
        {"SELECT d, COUNT(*) FROM u GROUP BY d", false, ""},
        {"SELECT x, COUNT(*), SUM(1) FROM w GROUP BY x", false, ""},
        {"SELECT x, y, COUNT(*) FROM w GROUP BY x, y", false, ""},
        {"SELECT y, x, COUNT(*) FROM w GROUP BY x, y", false, ""},
        {"SELECT SUM(y) FROM w GROUP BY x", false, ""},
        {"SELECT x, SUM(y) * 2, MAX(y) - MIN(y) FROM w GROUP BY x", false, ""},
        {"SELECT x FROM w GROUP BY x HAVING SUM(y) > 10", false, ""},
        {"SELECT b, SUM(a) FROM t WHERE a > -10 GROUP BY b HAVING MAX(c) < 5", false, ""},
        // Grouping under and over the other operators.
        {"SELECT x, SUM(y) FROM w GROUP BY x ORDER BY x DESC", true, ""},
        {"SELECT DISTINCT COUNT(*) FROM w GROUP BY x", false, ""},
        {"SELECT * FROM (SELECT x, COUNT(*) AS n FROM w GROUP BY x) g WHERE g.n > 1", false, ""},
        {"SELECT TOP 1 x, COUNT(*) FROM w GROUP BY x ORDER BY 2 DESC", true,
         "SELECT x, COUNT(*) FROM w GROUP BY x ORDER BY 2 DESC LIMIT 1"},
        {"SELECT COUNT(*) FROM t UNION ALL SELECT COUNT(*) FROM u", false, ""},
        {"SELECT x, COUNT(*) FROM w GROUP BY x UNION SELECT a, COUNT(*) FROM u GROUP BY a", false, ""},
        // Aggregates in sub-queries, correlated or not.
        {"SELECT (SELECT COUNT(*) FROM w), (SELECT MIN(d) FROM u)", false, ""},
        {"SELECT a FROM t WHERE a > (SELECT AVG(x) FROM w)", false, ""},
        {"SELECT a, (SELECT MAX(y) FROM w WHERE w.x = t.a) FROM t", false, ""},
        {"SELECT a FROM u WHERE a IN (SELECT x FROM w GROUP BY x HAVING COUNT(*) > 1)", false, ""},
        {"SELECT x, (SELECT COUNT(*) FROM u WHERE u.a = w.x) FROM w", false, ""},
    };
    for (const auto& item : cases)
    {
        ExpectSameRows(item.m_sql, item.m_isOrdered, item.m_sqliteSql);
    }
    ExpectSameRows("SELECT x, SUM(y) FROM w WHERE y <> ? GROUP BY x", false,
                   "SELECT x, SUM(y) FROM w WHERE y <> 7 GROUP BY x", {7});
}

TEST_F(ETAggregateMaterializerTest, WithoutGroupByTheInputIsOneGroup)
{
    AutoPtr<ETStatement> statement = MaterializeQuery("SELECT COUNT(*), SUM(x) FROM w");
    AEAggregate* node = nullptr;
    ETRelationalExpr* aggregation = Aggregation(&node);
    ASSERT_NE(nullptr, aggregation);
    EXPECT_EQ(ET_NT_AGGREGATION, aggregation->GetNodeType());
    EXPECT_FALSE(static_cast<ETAggregation*>(aggregation)->IsGrouped());
    EXPECT_EQ(AE_NT_TABLE, node->GetOperand()->GetNodeType());
    EXPECT_EQ(ET_NT_TABLE, aggregation->GetChild(0)->GetNodeType());
}

TEST_F(ETAggregateMaterializerTest, GroupsAreSortedProjectedRows)
{
    struct Case
    {
        const char* m_sql;
        std::vector<uint16_t> m_keys;
        uint64_t m_projected;
    };
    const Case cases[] = {
        {"SELECT x, SUM(y) FROM w GROUP BY x", {0}, 2},
        {"SELECT x, y, COUNT(*) FROM w GROUP BY x, y", {0, 1}, 2},
        // COUNT(*) and an aggregate of a constant read no column.
        {"SELECT x, COUNT(*), SUM(1) FROM w GROUP BY x", {0}, 1},
    };
    for (const Case& item : cases)
    {
        AutoPtr<ETStatement> statement = MaterializeQuery(item.m_sql);
        AEAggregate* node = nullptr;
        ETRelationalExpr* aggregation = Aggregation(&node);
        ASSERT_EQ(ET_NT_AGGREGATION, aggregation->GetNodeType()) << item.m_sql;
        EXPECT_TRUE(static_cast<ETAggregation*>(aggregation)->IsGrouped());
        ETNode* groups = aggregation->GetChild(0);
        ASSERT_EQ(ET_NT_DISTINCT_MOVE, groups->GetNodeType()) << item.m_sql;
        ETNode* sort = groups->GetChild(0);
        ASSERT_EQ(ET_NT_SORT, sort->GetNodeType());
        std::vector<uint16_t> keys;
        for (const ETSortColumn& key : static_cast<ETSort*>(sort)->GetKeys())
        {
            EXPECT_TRUE(key.m_isAscending);
            keys.push_back(key.m_column);
        }
        EXPECT_EQ(item.m_keys, keys) << item.m_sql;
        EXPECT_EQ(ET_NT_PROJECT, sort->GetChild(0)->GetNodeType());
        ASSERT_EQ(AE_NT_PROJECT, node->GetOperand()->GetNodeType());
        EXPECT_EQ(item.m_projected, node->GetOperand()->GetAsProject()->GetProjectionList()->GetNumChildren())
            << item.m_sql;
        EXPECT_EQ(groups, node->GetOperand()->GetExecutionNode());
    }
}

TEST_F(ETAggregateMaterializerTest, ASecondRunReusesTheGroupingProjection)
{
    const std::string sql = "SELECT x, COUNT(*), SUM(y) FROM w GROUP BY x HAVING MAX(y) > 5";
    const Rows first = RunQuery(sql);
    AEAggregate* node = nullptr;
    Aggregation(&node);
    AERelationalExpr* project = node->GetOperand();
    for (int run = 0; run < 2; ++run)
    {
        m_statement->ResetExecutionState();
        AutoPtr<ETStatement> statement = m_materializer->MaterializeStatement(m_statement);
        EXPECT_EQ(project, node->GetOperand());
        EXPECT_EQ(AE_NT_TABLE, project->GetAsProject()->GetOperand()->GetNodeType());
        ETRelationalExpr* rows = statement->GetAsQuery()->GetTop();
        rows->Open(0);
        size_t count = 0;
        while (rows->Move(ETMoveRequest()))
        {
            ++count;
        }
        rows->Close();
        EXPECT_EQ(first.size(), count);
    }
    EXPECT_EQ(2u, first.size());
}

// The aggregation polls the executor context's cancel flag, grouped or not.
TEST_F(ETAggregateMaterializerTest, ACancelStopsTheAggregation)
{
    for (const char* sql : {"SELECT SUM(x) FROM w", "SELECT x, COUNT(DISTINCT y) FROM w GROUP BY x"})
    {
        AutoPtr<ETStatement> statement = MaterializeQuery(sql);
        ETRelationalExpr* aggregation = Aggregation();
        aggregation->Open(0);
        m_context->SetCanceled(true);
        std::string error;
        try
        {
            aggregation->Move(ETMoveRequest());
        }
        catch (const Support::ErrorException& e)
        {
            error = e.GetMessageKey().ToUtf8String();
        }
        m_context->SetCanceled(false);
        aggregation->Close();
        EXPECT_EQ("OperationCanceled", error) << sql;
    }
}

TEST_F(ETAggregateMaterializerTest, RefusedAggregates)
{
    EXPECT_THROW(ETAggregateMaterializer(nullptr, nullptr), SEInvalidArgumentException);
    // An aggregate over columns of two query blocks is refused while the
    // tree is built.
    EXPECT_EQ("error: MultiColumnsInAggrFn",
              Build("SELECT a FROM t WHERE a > ALL (SELECT SUM(x + t.a) FROM w GROUP BY y)").substr(0, 27));
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
