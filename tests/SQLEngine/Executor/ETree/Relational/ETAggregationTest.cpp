/*
 * Runs hand-built aggregation trees and compares their rows with what SQLite returns for the
 * equivalent SQL through m_oracle. Two builders supply the trees: one aggregates a filtered table
 * into a single row, the other projects, sorts and cuts the input into runs that become groups. In
 * the grouped form the run cutter feeds rows to the aggregation through a listener, which has to
 * be attached before the tree is opened. The remaining checks cover cancellation, rejected
 * arguments and the rewrite of an output list into a grouping projection.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETProject.h"
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "tests/SQLEngine/Executor/ETree/Relational/RelationalTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace RelationalTest {
namespace {

using Support::AutoPtr;
using Support::SharedPtr;

class ETAggregationTest : public RelationalFixture
{
protected:
    SharedPtr<ETValueExpr> CountStar() { return SharedPtr<ETValueExpr>(new ETCountStarAggrFn()); }
    SharedPtr<ETValueExpr> Count(SharedPtr<ETValueExpr> operand, const std::string& type)
    {
        return SharedPtr<ETValueExpr>(new ETCountAggrFn(operand, Type(type)));
    }
    SharedPtr<ETValueExpr> SumBigInt(SharedPtr<ETValueExpr> operand)
    {
        // The sum of a BIGINT column comes out as a double, so the builders declare its result
        // column DOUBLE and the oracle queries cast SUM to REAL to match.
        return SharedPtr<ETValueExpr>(new ETSumAggrFn<double, int64_t>(operand, Type("BIGINT")));
    }
    SharedPtr<ETValueExpr> AvgDouble(SharedPtr<ETValueExpr> operand)
    {
        return SharedPtr<ETValueExpr>(new ETAvgAggrFn<double, double>(operand, Type("DOUBLE")));
    }

    // SELECT COUNT(*), COUNT(a), SUM(a), AVG(b) FROM t WHERE a > above.
    AutoPtr<ETAggregation> Totals(int64_t above)
    {
        // Kept as a raw pointer because the column expressions still refer to the table after the
        // select has taken ownership of it. The tree owns the table, so these expressions must not
        // outlive it.
        TypedRows* table = NewMain();
        AutoPtr<ETRelationalExpr> input(new ETSelect(AutoPtr<ETRelationalExpr>(table),
                                                     Compare(GT, "BIGINT", Column(table, 0), BigInt(above))));
        AutoPtr<ETValueList> values(new ETValueList());
        values->AddElement(CountStar());
        values->AddElement(Count(Column(table, 0), "BIGINT"));
        values->AddElement(SumBigInt(Column(table, 0)));
        values->AddElement(AvgDouble(Column(table, 1)));
        // The type list runs parallel to the value list, one entry per aggregate. The last
        // argument selects a single total row instead of groups, and m_cancel is passed by address
        // so that a test can set it after building the tree.
        return AutoPtr<ETAggregation>(new ETAggregation(std::move(input), std::move(values),
                                                        AEList({"BIGINT", "BIGINT", "DOUBLE", "DOUBLE"}),
                                                        &m_cancel, false));
    }

    // SELECT a, c, COUNT(*), SUM(d), AVG(b) FROM t WHERE a > above GROUP BY
    // a, c as the materializer builds it: the grouping expressions and the
    // arguments projected, sorted on the grouping expressions and cut into
    // runs that the aggregation accumulates.
    AutoPtr<ETAggregation> Grouped(int64_t above)
    {
        TypedRows* table = NewMain();
        AutoPtr<ETRelationalExpr> filtered(new ETSelect(
            AutoPtr<ETRelationalExpr>(table), Compare(GT, "BIGINT", Column(table, 0), BigInt(above))));
        AutoPtr<ETValueList> projected(new ETValueList());
        // Grouping columns come first, then the arguments: a, c, d, b land at positions 0 to 3.
        // The definitions, the types, the sort keys and the columns read from the runs below all
        // rely on this order.
        for (uint16_t column : {0, 2, 3, 1})
        {
            projected->AddElement(Column(table, column));
        }
        const std::vector<ColumnDefinition> definitions = {MainColumns()[0], MainColumns()[2],
                                                           MainColumns()[3], MainColumns()[1]};
        AutoPtr<ETRelationalExpr> project(
            new ETProject(std::move(filtered), std::move(projected),
                          AEList({"BIGINT", "VARCHAR(20)", "BIGINT", "DOUBLE"})));
        // The sort must cover the same columns as the run keys, since equal keys form one run only
        // when they are adjacent. The raw pointer stays usable after the aggregation takes
        // ownership, for the column expressions and the listener.
        ETDistinctMove* runs =
            new ETDistinctMove(Sort(std::move(project), {{0, true}, {1, true}}, definitions),
                               MakeTypedColumns({definitions[0], definitions[1]}), {0, 1}, MakeContext());
        AutoPtr<ETValueList> values(new ETValueList());
        // Key values are read from the run cutter too. With the projected order, 2 is d for the
        // sum and 3 is b for the average.
        values->AddElement(Column(runs, 0));
        values->AddElement(Column(runs, 1));
        values->AddElement(CountStar());
        values->AddElement(SumBigInt(Column(runs, 2)));
        values->AddElement(AvgDouble(Column(runs, 3)));
        AutoPtr<ETAggregation> aggregation(new ETAggregation(
            AutoPtr<ETRelationalExpr>(runs), std::move(values),
            AEList({"BIGINT", "VARCHAR(20)", "BIGINT", "DOUBLE", "DOUBLE"}), &m_cancel, true));
        // The listener belongs to the aggregation, so it can be attached only once that exists.
        // Without it, the rows inside each run would not reach the accumulators.
        runs->SetRowListener(aggregation->GetRowListener());
        return aggregation;
    }
};

TEST_F(ETAggregationTest, WithoutGroupByExactlyOneRow)
{
    // If a threshold leaves no rows, SQL still requires one row, with counts of 0 and NULL for SUM
    // and AVG.
    for (int64_t above : {-1, 20, 1000})
    {
        AutoPtr<ETAggregation> totals = Totals(above);
        const Rows expected =
            m_oracle.Query("SELECT COUNT(*), COUNT(a), CAST(SUM(a) AS REAL), AVG(b) FROM t WHERE a > " +
                           std::to_string(above));
        EXPECT_EQ(expected, OpenAndRead(*totals)) << above;
        // Read twice: Reset starts the accumulation again.
        totals->Reset();
        EXPECT_EQ(expected, ReadAll(*totals)) << above;
    }
    // This tree is never opened: its description, column count and argument checks are available
    // beforehand. A row count of -1 means unknown, and index 4 is one past the last of the four
    // columns.
    AutoPtr<ETAggregation> totals = Totals(0);
    EXPECT_EQ(u"ETAggregation", totals->GetLogString().ToStdWString());
    EXPECT_EQ(-1, totals->GetRowCount());
    EXPECT_EQ(4, totals->GetColumnCount());
    EXPECT_THROW(totals->GetColumn(4), SEInvalidArgumentException);
    ETDataRequest request(Type("BIGINT"), false);
    EXPECT_THROW(totals->RetrieveData(4, request), SEInvalidArgumentException);
}

TEST_F(ETAggregationTest, GroupByWithHavingAsSqliteGroups)
{
    for (int64_t above : {-1, 25, 1000})
    {
        // HAVING COUNT(*) > 1 over the aggregation's output.
        AutoPtr<ETAggregation> groups = Grouped(above);
        // Taken before Detach empties groups. The constructor's arguments may be evaluated in any
        // order, so the column expression cannot go through groups itself.
        ETRelationalExpr* aggregation = groups.Get();
        ETSelect having(AutoPtr<ETRelationalExpr>(groups.Detach()),
                        Compare(GT, "BIGINT", Column(aggregation, 2), BigInt(1)));
        const std::string where = " FROM t WHERE a > " + std::to_string(above) + " GROUP BY a, c";
        EXPECT_EQ(m_oracle.Query("SELECT a, c, COUNT(*), CAST(SUM(d) AS REAL), AVG(b)" + where +
                                 " HAVING COUNT(*) > 1 ORDER BY a, c"),
                  OpenAndRead(having))
            << above;

        // Every group, read twice; NULL keys form one group each.
        AutoPtr<ETAggregation> all = Grouped(above);
        // The first aggregation now belongs to the HAVING select, so a second one is built. Rows
        // are compared in order, and the ORDER BY matches the sort beneath the runs.
        const Rows expected =
            m_oracle.Query("SELECT a, c, COUNT(*), CAST(SUM(d) AS REAL), AVG(b)" + where + " ORDER BY a, c");
        EXPECT_EQ(expected, OpenAndRead(*all)) << above;
        all->Reset();
        EXPECT_EQ(expected, ReadAll(*all)) << above;
    }
}

TEST_F(ETAggregationTest, OneGroupPerRowInKeyOrder)
{
    TypedRows* table = NewMain();
    AutoPtr<ETValueList> projected(new ETValueList());
    projected->AddElement(Column(table, 3));
    AutoPtr<ETRelationalExpr> project(
        new ETProject(AutoPtr<ETRelationalExpr>(table), std::move(projected), AEList({"BIGINT"})));
    const std::vector<ColumnDefinition> definitions = {MainColumns()[3]};
    // The false in the sort key means descending, matching ORDER BY d DESC: groups come out in the
    // order of the sorted input.
    ETDistinctMove* runs = new ETDistinctMove(Sort(std::move(project), {{0, false}}, definitions),
                                              MakeTypedColumns(definitions), {0}, nullptr);
    AutoPtr<ETValueList> values(new ETValueList());
    values->AddElement(Column(runs, 0));
    values->AddElement(CountStar());
    ETAggregation aggregation(AutoPtr<ETRelationalExpr>(runs), std::move(values),
                              AEList({"BIGINT", "BIGINT"}), &m_cancel, true);
    runs->SetRowListener(aggregation.GetRowListener());
    EXPECT_EQ(m_oracle.Query("SELECT d, COUNT(*) FROM t GROUP BY d ORDER BY d DESC"),
              OpenAndRead(aggregation));
    EXPECT_EQ(u"ETAggregation: grouped", aggregation.GetLogString().ToStdWString());
}

TEST_F(ETAggregationTest, CancelStopsBeforeEachGroupAndRow)
{
    AutoPtr<ETAggregation> totals = Totals(0);
    totals->Open(0u);
    // Set after Open, so the exception has to come from Move while it accumulates the input.
    m_cancel = true;
    EXPECT_THROW(totals->Move(ETMoveRequest()), Support::ErrorException);
    m_cancel = false;
    AutoPtr<ETAggregation> groups = Grouped(0);
    groups->Open(0u);
    // The first group must succeed before the flag is set, which shows that the flag is checked
    // again for a later group.
    ASSERT_TRUE(groups->Move(ETMoveRequest()));
    m_cancel = true;
    EXPECT_THROW(groups->Move(ETMoveRequest()), Support::ErrorException);
    m_cancel = false;

    // An empty value list, together with a null column list and a null cancel flag, is refused by
    // the constructor.
    AutoPtr<ETValueList> values(new ETValueList());
    EXPECT_THROW(
        ETAggregation(AutoPtr<ETRelationalExpr>(NewMain()), std::move(values), nullptr, nullptr, false),
        SEInvalidArgumentException);
}

TEST_F(ETAggregationTest, GroupingProjectionTakesGroupingExpressionsAndColumnArguments)
{
    // SELECT a, SUM(b), COUNT(*), SUM(1), c ... GROUP BY a, c
    AutoPtr<AETreeTest::TestTable> table =
        MakeTable({{u"a", SQL_BIGINT, 0, 1}, {u"b", SQL_DOUBLE, 0, 1}, {u"c", SQL_VARCHAR, 20, 1}});
    SharedPtr<AEValueExpr> a(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> b(new AEColumn(table.Get(), 1));
    SharedPtr<AEValueExpr> c(new AEColumn(table.Get(), 2));
    SharedPtr<AEValueExpr> one = Number(u"1");
    AutoPtr<AEValueList> output =
        List({a, SharedPtr<AEValueExpr>(new AEAggrFunction(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, b)),
              SharedPtr<AEValueExpr>(new AECountStarAggrFunction()),
              SharedPtr<AEValueExpr>(new AEAggrFunction(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, one)), c});
    // Returns the expressions to project and also rewrites output in place. The literal in SUM(1)
    // and COUNT(*) need no input column, so five outputs yield three projected expressions.
    AutoPtr<AEValueList> projection = BuildGroupingProjection(output.Get(), nullptr);

    ASSERT_EQ(3u, projection->GetNumChildren());
    // Pointers are compared, so the projection must hold the very same nodes, in order of
    // appearance in the output: a, b, c.
    EXPECT_EQ(a.Get(), projection->GetChild(0));
    EXPECT_EQ(b.Get(), projection->GetChild(1));
    EXPECT_EQ(c.Get(), projection->GetChild(2));

    ASSERT_EQ(5u, output->GetNumChildren());
    // Gives the projected position a proxy column refers to, or -1 for another kind of node, so an
    // expression left unreplaced fails the comparison.
    auto proxyNumber = [](AENode* node) {
        return (AE_NT_PROXY_COLUMN == node->GetNodeType())
                   ? node->GetAsValueExpr()->GetAsProxyColumn()->GetColumnNum()
                   : -1;
    };
    EXPECT_EQ(0, proxyNumber(output->GetChild(0)));
    EXPECT_EQ(AE_NT_AGGR_FUNCTION, output->GetChild(1)->GetNodeType());
    // The aggregate itself stays and only its argument is replaced: b became projected column 1.
    EXPECT_EQ(1, proxyNumber(output->GetChild(1)->GetChild(0)));
    EXPECT_EQ(AE_NT_COUNT_STAR_AGGR_FUNCTION, output->GetChild(2)->GetNodeType());
    EXPECT_EQ(one.Get(), output->GetChild(3)->GetChild(0));
    EXPECT_EQ(2, proxyNumber(output->GetChild(4)));
    // The proxy still leads back to the expression it replaced.
    EXPECT_EQ(c.Get(), output->GetChild(4)->GetAsValueExpr()->GetAsProxyColumn()->GetExpression().Get());
}

} // namespace
} // namespace RelationalTest
} // namespace SQLEngine
} // namespace Orvel
