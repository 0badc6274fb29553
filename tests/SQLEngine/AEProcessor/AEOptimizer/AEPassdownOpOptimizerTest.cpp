#include <gtest/gtest.h>

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AEOptimizerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// The pass-down stage alone (no reordering or filter optimization), over the
// scripted data store: what is offered, what is taken and the tree that
// remains.
class AEPassdownOpOptimizerTest : public AEOptimizerTestFixture
{
protected:
    void SetUp() override
    {
        AEOptimizerTestFixture::SetUp();
        SetEngineText(3, u"N");
    }
};

TEST_F(AEPassdownOpOptimizerTest, FiltersAndProjections)
{
    Check({
        {"SELECT a FROM t WHERE a > 1",
         ALL_OPERATIONS,
         {"t.a GT 1"},
         "filter t: t.a GT 1 -> yes\nfilter t: result t[t.a GT 1]\nproject t[t.a GT 1] -> project(t[t.a GT "
         "1])\n",
         "Query({project(t[t.a GT 1])})"},
        // A refused selection keeps the projection from being offered.
        {"SELECT a FROM t WHERE a > 1",
         ALL_OPERATIONS,
         {},
         "filter t: t.a GT 1 -> no\nfilter t: result null\n",
         "Query(Project(Select[t.a GT 1]({t})))"},
        // Without the project handler's consent the projection stays.
        {"SELECT a FROM t", {}, {}, "project t -> no\n", "Query(Project({t}))"},
        {"SELECT 1",
         ALL_OPERATIONS,
         {},
         "project no table -> project(no table)\n",
         "Query({project(no table)})"},
        // A store that makes no handler at all changes nothing.
        {"SELECT DISTINCT a FROM t WHERE a > 1 ORDER BY a",
         ALL_OPERATIONS,
         {"t.a GT 1"},
         "",
         "Query(Sort(Distinct(Project(Select[t.a GT 1]({t})))))",
         [](ScriptedHandlerFactory& f) {
             f.m_noHandler = {"filter", "join", "aggregate", "union", "project", "distinct", "top", "sort"};
         }},
        // Filters over a filtered result: the store keeps the first
        // conditions in the second result.
        {"SELECT * FROM (SELECT * FROM t WHERE a > 1) x WHERE b = 'x'",
         ALL_OPERATIONS,
         {"t.a GT 1", "x.b EQ x"},
         "filter t: t.a GT 1 -> yes\nfilter t: result t[t.a GT 1]\n"
         "project t[t.a GT 1] -> project(t[t.a GT 1])\n"
         "filter project(t[t.a GT 1]): x.b EQ x -> yes\n"
         "filter project(t[t.a GT 1]): result project(t[t.a GT 1])[x.b EQ x]\n"
         "project project(t[t.a GT 1])[x.b EQ x] -> project(project(t[t.a GT 1])[x.b EQ x])\n",
         "Query({project(project(t[t.a GT 1])[x.b EQ x])})"},
    });
}

TEST_F(AEPassdownOpOptimizerTest, AggregationDistinctTopAndSort)
{
    Check({
        // The proxy columns of the select list and HAVING read the new
        // table; HAVING is not offered over the aggregated result.
        {"SELECT a, COUNT(*) FROM t GROUP BY a HAVING COUNT(*) > 1",
         ALL_OPERATIONS,
         {"agg. GT 1"},
         "aggregate t -> aggregate(t)\n",
         "Query(Project(Select[agg. GT 1]({aggregate(t)})))"},
        {"SELECT DISTINCT a FROM t",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\ndistinct project(t) -> distinct(project(t))\n",
         "Query({distinct(project(t))})"},
        {"SELECT TOP 2 a FROM t",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\ntop project(t) -> top(project(t))\n",
         "Query({top(project(t))})"},
        {"SELECT a FROM t ORDER BY a, b",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\nsort project(t): 2 of 2 keys, code 0\n"
         "sort project(t): result sort(project(t))\n",
         "Query({sort(project(t))})"},
        // All keys or none.
        {"SELECT a FROM t ORDER BY a, b",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\nsort project(t): 1 of 2 keys, code 0\n",
         "Query(Sort({project(t)}))",
         [](ScriptedHandlerFactory& f) { f.m_sortKeys = 1; }},
        {"SELECT a FROM t ORDER BY a",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\nsort project(t): 1 of 1 keys, code 1\n",
         "Query(Sort({project(t)}))",
         [](ScriptedHandlerFactory& f) { f.m_sortCode = 1; }},
        // TOP with ORDER BY: the sort, then the TOP over the sorted result.
        {"SELECT TOP 2 a FROM t ORDER BY a",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\nsort project(t): 1 of 1 keys, code 0\n"
         "sort project(t): result sort(project(t))\ntop sort(project(t)) -> top(sort(project(t)))\n",
         "Query({top(sort(project(t)))})"},
        // The TOP refused: the sorted result is dropped, the node stays.
        {"SELECT TOP 2 a FROM t ORDER BY a",
         {"project", "sort"},
         {},
         "project t -> project(t)\nsort project(t): 1 of 1 keys, code 0\n"
         "sort project(t): result sort(project(t))\ntop sort(project(t)) -> no\n",
         "Query(TopNSort({project(t)}))"},
    });
}

// Once a result took a TOP, sort, DISTINCT, aggregation, union or join, no
// filter, aggregation or TOP is offered over it: the store would apply it to
// the rows before that operation.
TEST_F(AEPassdownOpOptimizerTest, NothingFilteredAggregatedOrLimitedOverAClosedResult)
{
    Check({
        {"SELECT x.a FROM (SELECT TOP 1 a FROM t) x WHERE x.a > 1",
         ALL_OPERATIONS,
         {"x.a GT 1"},
         "project t -> project(t)\ntop project(t) -> top(project(t))\n",
         "Query(Project(Select[x.a GT 1]({top(project(t))})))"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT a FROM t) x",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\ndistinct project(t) -> distinct(project(t))\n",
         "Query(Project(Aggregate({distinct(project(t))})))"},
        // A projection of a closed result is closed as well.
        {"SELECT TOP 1 * FROM (SELECT a FROM t UNION SELECT a FROM u) x",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\nproject u -> project(u)\n"
         "union project(t),project(u) -> union(project(t),project(u))\n"
         "project union(project(t),project(u)) -> project(union(project(t),project(u)))\n",
         "Query(Top({project(union(project(t),project(u)))}))"},
        {"SELECT TOP 1 a FROM (SELECT DISTINCT a FROM t) x ORDER BY a",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\ndistinct project(t) -> distinct(project(t))\n"
         "project distinct(project(t)) -> project(distinct(project(t)))\n",
         "Query(TopNSort({project(distinct(project(t)))}))"},
        // A sort or DISTINCT may still follow.
        {"SELECT DISTINCT * FROM (SELECT TOP 1 a FROM t) x",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\ntop project(t) -> top(project(t))\n"
         "project top(project(t)) -> project(top(project(t)))\n"
         "distinct project(top(project(t))) -> distinct(project(top(project(t))))\n",
         "Query({distinct(project(top(project(t))))})"},
    });
}

TEST_F(AEPassdownOpOptimizerTest, UnionsCrossJoinsAndSubQueries)
{
    Check({
        {"SELECT a FROM t UNION SELECT a FROM u",
         ALL_OPERATIONS,
         {},
         "project t -> project(t)\nproject u -> project(u)\n"
         "union project(t),project(u) -> union(project(t),project(u))\n",
         "Query({union(project(t),project(u))})"},
        // A cross join stays; its operands are processed when not tables.
        {"SELECT t.a FROM t, (SELECT a FROM u WHERE a = 1) x",
         ALL_OPERATIONS,
         {"u.a EQ 1"},
         "filter u: u.a EQ 1 -> yes\nfilter u: result u[u.a EQ 1]\n"
         "project u[u.a EQ 1] -> project(u[u.a EQ 1])\n",
         "Query(Project(CrossJoin({t}, {project(u[u.a EQ 1])})))"},
        // An uncorrelated IN body is passed down on its own and replaces
        // its sub-query.
        {"SELECT a FROM t WHERE a IN (SELECT a FROM u WHERE u.a = 1)",
         ALL_OPERATIONS,
         {"u.a EQ 1"},
         "filter u: u.a EQ 1 -> yes\nfilter u: result u[u.a EQ 1]\n"
         "project u[u.a EQ 1] -> project(u[u.a EQ 1])\n"
         "filter t: AEInPredicate(t.a, AETable: {project(u[u.a EQ 1])}.project) -> no\nfilter t: result "
         "null\n",
         "Query(Project(Select[AEInPredicate(t.a, AETable: {project(u[u.a EQ 1])}.project)]({t})))"},
        // Correlated bodies stay, in a predicate and as a derived table.
        {"SELECT a FROM t WHERE EXISTS (SELECT a FROM u WHERE u.a = t.a)",
         ALL_OPERATIONS,
         {},
         "filter t: AEExistsPredicate(AESubQuery: (AEProject(AESelect(AETable: ks.u, u.a EQ t.a), u.a))) -> "
         "no\n"
         "filter t: result null\n",
         "Query(Project(Select[AEExistsPredicate(AESubQuery: (AEProject(AESelect(AETable: ks.u, u.a EQ t.a), "
         "u.a)))]({t})))"},
        {"SELECT (SELECT d FROM u WHERE u.a = t.a) FROM t",
         {},
         {"u.a EQ t.a"},
         "project t -> no\n",
         "Query(Project({t}))"},
        {"SELECT (SELECT COUNT(*) FROM u) FROM t",
         {"aggregate"},
         {},
         "aggregate u -> aggregate(u)\nproject aggregate(u) -> no\nproject t -> no\n",
         "Query(Project({t}))"},
        // A derived table that became a table takes the sub-query's name.
        {"SELECT x.a FROM (SELECT a FROM t WHERE a > 1) x",
         {"project"},
         {"t.a GT 1"},
         "filter t: t.a GT 1 -> yes\nfilter t: result t[t.a GT 1]\nproject t[t.a GT 1] -> project(t[t.a GT "
         "1])\n"
         "project project(t[t.a GT 1]) -> project(project(t[t.a GT 1]))\n",
         "Query({project(project(t[t.a GT 1]))})"},
    });
}

TEST_F(AEPassdownOpOptimizerTest, SearchedDeleteAndUpdate)
{
    Check({
        {"DELETE FROM t WHERE a > 1",
         {},
         {"t.a GT 1"},
         "filter t: t.a GT 1 -> yes\nfilter t: result t[t.a GT 1]\n",
         "SearchedDelete[AEBooleanTrue]({t[t.a GT 1]})"},
        {"DELETE FROM t", {}, {}, "", "SearchedDelete[AEBooleanTrue]({t})"},
        {"DELETE FROM t WHERE a > 1",
         {},
         {},
         "filter t: t.a GT 1 -> no\nfilter t: result null\n",
         "SearchedDelete[t.a GT 1]({t})"},
        {"UPDATE t SET b = 'y' WHERE a > 1 AND b = 'x'",
         {},
         {"t.a GT 1"},
         "filter t: (t.a GT 1 AND t.b EQ x) -> no\nfilter t: t.a GT 1 -> yes\nfilter t: t.b EQ x -> no\n"
         "filter t: result t[t.a GT 1]\n",
         "SearchedUpdate[t.b EQ x]({t[t.a GT 1]})"},
        {"INSERT INTO t (a) VALUES (1)", ALL_OPERATIONS, {}, "", "Insert({t}, InsertionTable())"},
    });
}

// A handler that fails leaves every condition where it stood: in the
// selection, the join and the statement, never lost with the failure.
TEST_F(AEPassdownOpOptimizerTest, AFailingHandlerLeavesTheConditionsInTheTree)
{
    struct Case
    {
        const char* sql;
        const char* shape;
    };
    const Case cases[] = {
        {"SELECT a FROM t WHERE a > 1 AND b = 'x'", "Query(Project(Select[(t.a GT 1 AND t.b EQ x)]({t})))"},
        {"SELECT t.a FROM t JOIN u ON t.a = u.a AND t.b = 'x'",
         "Query(Project(Join[(t.a EQ u.a AND t.b EQ x)]({t}, {u})))"},
        {"DELETE FROM t WHERE a > 1 AND b = 'x'", "SearchedDelete[(t.a GT 1 AND t.b EQ x)]({t})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        m_factory.Reset();
        m_factory.m_throwOn = "t.b EQ x";
        EXPECT_EQ("error: COExecutionFailed", Optimize(c.sql));
        EXPECT_EQ(c.shape, Shape());
    }
}

// A projection the store takes over leaves its table straight under a
// DISTINCT, a union or a sort, which read every column by position with no
// column reference to mark it: every column of that table is needed (a
// join's index over the derived table copies only needed columns).
TEST_F(AEPassdownOpOptimizerTest, TablesReadWholeBySetOperationsHaveEveryColumnNeeded)
{
    const char* queries[] = {
        "SELECT t.a FROM t JOIN (SELECT DISTINCT b FROM t) d ON t.b = d.b",
        "SELECT t.a FROM t JOIN (SELECT b FROM t UNION SELECT b FROM t) d ON t.b = d.b",
        "SELECT t.a FROM t JOIN (SELECT b FROM t UNION ALL SELECT b FROM t) d ON t.b = d.b",
    };
    for (const char* sql : queries)
    {
        SCOPED_TRACE(sql);
        m_factory.Reset();
        m_factory.m_accepting = {"project"};
        EXPECT_EQ("", Optimize(sql));
        m_optimized->GetAsStatement()->GetReferencedTables();
        int whole = 0;
        for (AENode* node : FindNodes(m_optimized.Get(), AE_NT_TABLE))
        {
            const AENodeType parent = node->GetParent()->GetNodeType();
            if ((AE_NT_DISTINCT != parent) && (AE_NT_UNION != parent))
            {
                continue;
            }
            ++whole;
            AETable* table = node->GetAsRelationalExpr()->GetAsTable();
            for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
            {
                EXPECT_TRUE(table->GetTable()->IsDataNeeded(column)) << ShapeOf(node) << " column " << column;
            }
        }
        EXPECT_LT(0, whole) << Shape();
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
