#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/Materializer/ETAggregateMaterializer.h"
#include "tests/SQLEngine/Executor/ETree/Value/ETValueTestSupport.h"
#include "tests/SQLEngine/Executor/Materializer/MaterializerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using Support::AutoPtr;
using Support::ErrorException;
using Rows = std::vector<std::vector<std::string>>;

// The materializer with a plain select list: the projection the grouped
// path builds is materialized as a projection of its input.
class ProjectingMaterializer : public ETOrvelMaterializer
{
public:
    explicit ProjectingMaterializer(DSIExtExecutorContext* context) : ETOrvelMaterializer(context) {}

    AutoPtr<ETRelationalExpr> MaterializeProject(AEProject* node, IPushDownContainer* container) override
    {
        AutoPtr<ETRelationalExpr> input = MaterializeRelationalExpr(node->GetOperand(), container);
        AutoPtr<ETValueList> values = MaterializeValueList(node->GetProjectionList());
        AutoPtr<ETRelationalExpr> result(
            new ETProject(std::move(input), std::move(values), node->GetProjectionList()));
        node->SetExecutionNode(result.Get());
        return result;
    }
};

class ETAggregateMaterializerTest : public MaterializerTestFixture
{
protected:
    // The query's aggregate, after Prepare.
    AEAggregate* Aggregate()
    {
        return FindNodes(m_statement, AE_NT_AGGREGATE).at(0)->GetAsRelationalExpr()->GetAsAggregate();
    }

    // The aggregation of the query's block over t: every row of it, each
    // cell as text.
    Rows Run(const std::string& sql)
    {
        Prepare(sql);
        m_materializer.Reset(new ProjectingMaterializer(m_context));
        AEAggregate* aggregate = Aggregate();
        AutoPtr<ETRelationalExpr> node = m_materializer->MaterializeRelationalExpr(aggregate, nullptr);
        EXPECT_EQ(node.Get(), aggregate->GetExecutionNode());
        EXPECT_EQ(ET_NT_AGGREGATION, node->GetNodeType());
        AEValueList* columns = aggregate->GetAggregationList();
        Rows rows;
        node->Open(0);
        while (node->Move(ETMoveRequest()))
        {
            std::vector<std::string> row;
            for (uint16_t i = 0; i < columns->GetNumChildren(); ++i)
            {
                ETDataRequest request(columns->GetChild(i)->GetAsValueExpr()->GetMetadata(), false);
                request.SetMaxSize(-1);
                request.GetData()->SetNull(false);
                node->RetrieveData(i, request);
                row.push_back(ETreeTest::ValueText(*request.GetData()));
            }
            rows.push_back(row);
        }
        node->Close();
        return rows;
    }

    void ExpectSameRows(Rows engine, Rows sqlite, const std::string& sql)
    {
        std::sort(engine.begin(), engine.end());
        std::sort(sqlite.begin(), sqlite.end());
        ASSERT_EQ(sqlite.size(), engine.size()) << sql;
        for (size_t r = 0; r < engine.size(); ++r)
        {
            ASSERT_EQ(sqlite[r].size(), engine[r].size()) << sql;
            for (size_t c = 0; c < engine[r].size(); ++c)
            {
                EXPECT_TRUE(SameCell(engine[r][c], sqlite[r][c]))
                    << sql << " row " << r << " column " << c << ": engine " << engine[r][c] << ", SQLite "
                    << sqlite[r][c];
            }
        }
    }
};

TEST_F(ETAggregateMaterializerTest, AggregatesWithoutGroupByReadTheWholeInput)
{
    const char* const queries[] = {
        "SELECT COUNT(*), SUM(a), AVG(c), MIN(b), MAX(b), COUNT(DISTINCT b) FROM t",
        "SELECT SUM(1), COUNT(c), MAX(a + c) FROM t",
    };
    for (const char* sql : queries)
    {
        try
        {
            const Rows engine = Run(sql);
            // No projection and no sort were put under the aggregate.
            EXPECT_NE(AE_NT_PROJECT, Aggregate()->GetOperand()->GetNodeType()) << sql;
            ExpectSameRows(engine, m_oracle.Query(sql), sql);
        }
        catch (const ErrorException& error)
        {
            ADD_FAILURE() << sql << ": " << ErrorText(error);
        }
    }
}

TEST_F(ETAggregateMaterializerTest, GroupsMatchSqlite)
{
    const char* const queries[] = {
        "SELECT b, SUM(a) FROM t GROUP BY b",
        "SELECT b, COUNT(*), SUM(1), MAX(c), AVG(a) FROM t GROUP BY b",
        "SELECT a, b, COUNT(c) FROM t GROUP BY a, b",
        "SELECT a + 1, COUNT(*) FROM t GROUP BY a + 1",
        "SELECT c, MIN(b), COUNT(DISTINCT a) FROM t GROUP BY c",
    };
    for (const char* sql : queries)
    {
        try
        {
            ExpectSameRows(Run(sql), m_oracle.Query(sql), sql);
        }
        catch (const ErrorException& error)
        {
            ADD_FAILURE() << sql << ": " << ErrorText(error);
        }
    }
}

// SELECT g, COUNT(*), SUM(1), SUM(x) ... GROUP BY g: the projection holds g
// and x only; the grouping value and SUM's argument are proxies of its
// columns 0 and 1.
TEST_F(ETAggregateMaterializerTest, TheProjectionHoldsGroupingValuesThenColumnArguments)
{
    Prepare("SELECT b, COUNT(*), SUM(1), SUM(a) FROM t GROUP BY b");
    m_materializer.Reset(new ProjectingMaterializer(m_context));
    AEAggregate* aggregate = Aggregate();
    AutoPtr<ETRelationalExpr> node = m_materializer->MaterializeRelationalExpr(aggregate, nullptr);
    ASSERT_EQ(AE_NT_PROJECT, aggregate->GetOperand()->GetNodeType());
    AEProject* project = aggregate->GetOperand()->GetAsProject();
    ASSERT_EQ(2u, project->GetProjectionList()->GetNumChildren());
    AEValueList* list = aggregate->GetAggregationList();
    ASSERT_EQ(AE_NT_PROXY_COLUMN, list->GetChild(0)->GetNodeType());
    AEProxyColumn* group = list->GetChild(0)->GetAsValueExpr()->GetAsProxyColumn();
    EXPECT_EQ(0, group->GetColumnNum());
    EXPECT_EQ(project, group->GetRelationalExpr());
    EXPECT_EQ(AE_NT_COUNT_STAR_AGGR_FUNCTION, list->GetChild(1)->GetNodeType());
    EXPECT_NE(AE_NT_PROXY_COLUMN, list->GetChild(2)->GetChild(0)->GetNodeType());
    ASSERT_EQ(AE_NT_PROXY_COLUMN, list->GetChild(3)->GetChild(0)->GetNodeType());
    EXPECT_EQ(1, list->GetChild(3)->GetChild(0)->GetAsValueExpr()->GetAsProxyColumn()->GetColumnNum());
    // The project's link names the group detector, which the proxies read.
    EXPECT_EQ(ET_NT_DISTINCT_MOVE, project->GetExecutionNode()->GetNodeType());
}

// The aggregation and the grouped input poll the executor context's cancel
// flag.
TEST_F(ETAggregateMaterializerTest, ACancelStopsTheAggregation)
{
    for (const char* sql : {"SELECT SUM(a) FROM t", "SELECT b, COUNT(DISTINCT a) FROM t GROUP BY b"})
    {
        Prepare(sql);
        m_materializer.Reset(new ProjectingMaterializer(m_context));
        AutoPtr<ETRelationalExpr> node = m_materializer->MaterializeRelationalExpr(Aggregate(), nullptr);
        node->Open(0);
        m_context->SetCanceled(true);
        std::string error;
        try
        {
            node->Move(ETMoveRequest());
        }
        catch (const ErrorException& e)
        {
            error = e.GetMessageKey().ToUtf8String();
        }
        m_context->SetCanceled(false);
        node->Close();
        EXPECT_EQ("OperationCanceled", error) << sql;
    }
}

TEST_F(ETAggregateMaterializerTest, ANullMaterializerIsRefused)
{
    EXPECT_THROW(ETAggregateMaterializer(nullptr, nullptr), ErrorException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
