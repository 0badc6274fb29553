#include <gtest/gtest.h>

#include <sqlext.h>

#include "tests/SQLEngine/AEProcessor/AEOptimizer/AEOptimizerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

// Joins of two tables offered to the scripted store's join handler.
class AEPassdownJoinTest : public AEOptimizerTestFixture
{
protected:
    void SetUp() override
    {
        AEOptimizerTestFixture::SetUp();
        SetEngineText(3, u"N");
    }
};

TEST_F(AEPassdownJoinTest, JoinsTakenWholeOrInPart)
{
    const char* const innerJoin = "SELECT t.a, u.d FROM t JOIN u ON t.a = u.a AND t.b = 'x'";
    Check({
        // What the join handler leaves stays as a selection over the joined
        // table; a joined result is offered no filter.
        {innerJoin,
         {},
         {"t.a EQ u.a"},
         "join AE_INNER_JOIN(t,u): (t.a EQ u.a AND t.b EQ x) -> no\njoin AE_INNER_JOIN(t,u): t.a EQ u.a -> "
         "yes\n"
         "join AE_INNER_JOIN(t,u): t.b EQ x -> no\njoin AE_INNER_JOIN(t,u): result AE_INNER_JOIN(t,u)[t.a EQ "
         "u.a]\n",
         "Query(Project(Select[join.b EQ x]({AE_INNER_JOIN(t,u)[t.a EQ u.a]})))"},
        {innerJoin,
         {"project"},
         {"t.a EQ u.a", "t.b EQ x"},
         "join AE_INNER_JOIN(t,u): (t.a EQ u.a AND t.b EQ x) -> no\njoin AE_INNER_JOIN(t,u): t.a EQ u.a -> "
         "yes\n"
         "join AE_INNER_JOIN(t,u): t.b EQ x -> yes\n"
         "join AE_INNER_JOIN(t,u): result AE_INNER_JOIN(t,u)[t.a EQ u.a][t.b EQ x]\n"
         "project AE_INNER_JOIN(t,u)[t.a EQ u.a][t.b EQ x] -> project(AE_INNER_JOIN(t,u)[t.a EQ u.a][t.b EQ "
         "x])\n",
         "Query({project(AE_INNER_JOIN(t,u)[t.a EQ u.a][t.b EQ x])})"},
        // No join handler: the join stays, its operands passed down.
        {"SELECT t.a FROM t JOIN (SELECT a FROM u WHERE a = 1) x ON t.a = x.a",
         {},
         {"u.a EQ 1"},
         "filter u: u.a EQ 1 -> yes\nfilter u: result u[u.a EQ 1]\nproject u[u.a EQ 1] -> no\n",
         "Query(Project(Join[t.a EQ x.a]({t}, SubQuery(Project({u[u.a EQ 1]})))))",
         [](ScriptedHandlerFactory& f) { f.m_noHandler = {"join"}; }},
        // An outer join's condition is offered whole only: refused, the
        // join keeps it intact although the store takes a part of it.
        {"SELECT t.a FROM t LEFT JOIN u ON t.a = u.a AND u.d = 'x'",
         {},
         {"t.a EQ u.a"},
         "join AE_LEFT_OUTER_JOIN(t,u): (t.a EQ u.a AND u.d EQ x) -> no\n",
         "Query(Project(Join[(t.a EQ u.a AND u.d EQ x)]({t}, {u})))"},
        {"SELECT t.a FROM t FULL OUTER JOIN u ON t.a = u.a",
         {},
         {"t.a EQ u.a"},
         "join AE_FULL_OUTER_JOIN(t,u): t.a EQ u.a -> yes\n"
         "join AE_FULL_OUTER_JOIN(t,u): result AE_FULL_OUTER_JOIN(t,u)[t.a EQ u.a]\n"
         "project AE_FULL_OUTER_JOIN(t,u)[t.a EQ u.a] -> no\n",
         "Query(Project({AE_FULL_OUTER_JOIN(t,u)[t.a EQ u.a]}))"},
    });
}

TEST_F(AEPassdownJoinTest, ColumnReferencesFollowTheJoinedTable)
{
    m_factory.m_joinClauses = {"t.a EQ u.a"};
    EXPECT_EQ("", Optimize("SELECT u.d, t.c FROM t JOIN u ON t.a = u.a WHERE u.d = 'x' ORDER BY t.c"));
    // The joined result delivers t's columns, then u's: d is its column 4.
    EXPECT_EQ("Query(Sort(Project(Select[join.d EQ x]({AE_INNER_JOIN(t,u)[t.a EQ u.a]}))))", Shape());
    const std::string tree = Remaining();
    EXPECT_NE(std::string::npos, tree.find("AEColumn: \"{AE_INNER_JOIN(t,u)[t.a EQ u.a]}\".\"join\".\"c\""));
    EXPECT_EQ(std::string::npos, tree.find("\"ks\""));

    // A column the joined result cannot deliver ends the optimization.
    m_factory.m_joinResolvesNothing = true;
    EXPECT_EQ("error: LogicError", Execute());
    // No column was moved into the joined table the failure deleted; the
    // condition the store took is gone, as rewrites made before a failure
    // stay (the clone of this execution is dropped with the error).
    EXPECT_EQ("Query(Sort(Project(Select[u.d EQ x](Join({t}, {u})))))", Shape());
    EXPECT_NE(std::string::npos, Remaining().find("AEColumn: \"ks\".\"u\".\"d\""));
}

TEST_F(AEPassdownJoinTest, OnlyAJoinedTableResolvesColumnsOfOthers)
{
    TestTableDefinition definition;
    definition.m_name = u"t";
    definition.m_columns = {{u"a", SQL_INTEGER, 0, 1}};
    Support::SharedPtr<DSIExtResultSet> table(new TestTable(definition));
    EXPECT_THROW(table->ResolveColumn(table, 0), Support::ErrorException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
