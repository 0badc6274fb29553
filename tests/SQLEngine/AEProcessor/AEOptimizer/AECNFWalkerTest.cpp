#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEOptimizer/AECNFWalker.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/AEOptimizerTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

using Support::AutoPtr;

class AECNFWalkerTest : public AEOptimizerTestFixture
{};

TEST_F(AECNFWalkerTest, ConditionsOfferedWholeThenClauseByClause)
{
    struct Case
    {
        const char* where;
        std::set<std::string> taken;
        bool canHandleMore;
        bool nullResult;
        bool resultWhenNothingTaken;
        const char* offers;
        const char* shape;
    };
    const Case cases[] = {
        // Taken whole: the selection goes.
        {"a = 1",
         {"t.a EQ 1"},
         true,
         false,
         false,
         "t.a EQ 1 -> yes|result t[t.a EQ 1]",
         "Query(Project({t[t.a EQ 1]}))"},
        // Refused, yet the store gives a result: it is used, the condition stays whole.
        {"a = 1", {}, true, false, true, "t.a EQ 1 -> no|result t", "Query(Project(Select[t.a EQ 1]({t})))"},
        {"a = 1",
         {},
         true,
         false,
         false,
         "t.a EQ 1 -> no|result null",
         "Query(Project(Select[t.a EQ 1]({t})))"},
        // a AND (b AND c), a and c taken: b remains with no AND around it.
        {"a = 1 AND (b = 'x' AND c = 2)",
         {"t.a EQ 1", "t.c EQ 2"},
         true,
         false,
         false,
         "(t.a EQ 1 AND (t.b EQ x AND t.c EQ 2)) -> no|t.a EQ 1 -> yes|t.b EQ x -> no|t.c EQ 2 -> yes|"
         "result t[t.a EQ 1][t.c EQ 2]",
         "Query(Project(Select[t.b EQ x]({t[t.a EQ 1][t.c EQ 2]})))"},
        // The builder makes c AND (a AND b) of this text; b taken: its AND
        // goes and a takes its place.
        {"(a = 1 AND b = 'x') AND c = 2",
         {"t.b EQ x"},
         true,
         false,
         false,
         "(t.c EQ 2 AND (t.a EQ 1 AND t.b EQ x)) -> no|t.c EQ 2 -> no|t.a EQ 1 -> no|t.b EQ x -> yes|"
         "result t[t.b EQ x]",
         "Query(Project(Select[(t.c EQ 2 AND t.a EQ 1)]({t[t.b EQ x]})))"},
        // A store that can take no more after the first clause.
        {"a = 1 AND b = 'x' AND c = 2",
         {"t.c EQ 2", "t.a EQ 1"},
         false,
         false,
         false,
         "(t.c EQ 2 AND (t.a EQ 1 AND t.b EQ x)) -> no|t.c EQ 2 -> yes|result t[t.c EQ 2]",
         "Query(Project(Select[(t.a EQ 1 AND t.b EQ x)]({t[t.c EQ 2]})))"},
        // Every clause taken one by one: the whole condition goes.
        {"a = 1 AND b = 'x' AND c = 2",
         {"t.a EQ 1", "t.b EQ x", "t.c EQ 2"},
         true,
         false,
         false,
         "(t.c EQ 2 AND (t.a EQ 1 AND t.b EQ x)) -> no|t.c EQ 2 -> yes|t.a EQ 1 -> yes|t.b EQ x -> yes|"
         "result t[t.c EQ 2][t.a EQ 1][t.b EQ x]",
         "Query(Project({t[t.c EQ 2][t.a EQ 1][t.b EQ x]}))"},
        // No result after clauses were taken: the condition is unchanged.
        {"a = 1 AND b = 'x'",
         {"t.a EQ 1"},
         true,
         true,
         false,
         "(t.a EQ 1 AND t.b EQ x) -> no|t.a EQ 1 -> yes|t.b EQ x -> no|result null",
         "Query(Project(Select[(t.a EQ 1 AND t.b EQ x)]({t})))"},
        // An OR is one clause, never split.
        {"a = 1 OR b = 'x'",
         {"t.a EQ 1"},
         true,
         false,
         false,
         "(t.a EQ 1 OR t.b EQ x) -> no|result null",
         "Query(Project(Select[(t.a EQ 1 OR t.b EQ x)]({t})))"},
        {"NOT (a = 1 AND b = 'x')",
         {"t.a EQ 1"},
         true,
         false,
         false,
         "NOT (t.a EQ 1 AND t.b EQ x) -> no|result null",
         "Query(Project(Select[NOT (t.a EQ 1 AND t.b EQ x)]({t})))"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        m_factory.m_record.clear();
        m_factory.m_filterClauses = c.taken;
        m_factory.m_canHandleMoreClauses = c.canHandleMore;
        m_factory.m_nullResult = c.nullResult;
        m_factory.m_resultWhenNothingTaken = c.resultWhenNothingTaken;
        SetEngineText(3, u"N");
        EXPECT_EQ("", Optimize(std::string("SELECT a FROM t WHERE ") + c.where));
        std::string offers;
        for (const std::string& line : m_factory.m_record)
        {
            if (0 == line.rfind("filter t: ", 0))
            {
                offers += (offers.empty() ? "" : "|") + line.substr(std::string("filter t: ").size());
            }
        }
        EXPECT_EQ(c.offers, offers);
        EXPECT_EQ(c.shape, Shape());
    }
}

TEST_F(AECNFWalkerTest, WalksAndCutsClauses)
{
    AutoPtr<AEBooleanExpr> condition(
        new AEAnd(AutoPtr<AEBooleanExpr>(new AEBooleanTrue()), AutoPtr<AEBooleanExpr>(new AEBooleanTrue())));
    AEBooleanExpr* left = condition->GetAsAnd()->GetLeftOperand();
    AEBooleanExpr* right = condition->GetAsAnd()->GetRightOperand();
    AECNFWalker walker(&condition);
    EXPECT_EQ(2u, walker.GetClauseCount());
    EXPECT_EQ(3u, AECNFWalker::CountClauses(
                      AutoPtr<AEBooleanExpr>(
                          new AEAnd(AutoPtr<AEBooleanExpr>(condition->Clone()->GetAsBooleanExpr()),
                                    AutoPtr<AEBooleanExpr>(new AEBooleanTrue())))
                          .Get()));
    EXPECT_THROW(walker.RemoveCurClause(), Support::ErrorException);
    EXPECT_EQ(left, walker.GetNextClause());
    // Cutting the left clause leaves the right one as the whole condition.
    AutoPtr<AEBooleanExpr> removed = walker.RemoveCurClause();
    EXPECT_EQ(left, removed.Get());
    EXPECT_EQ(right, condition.Get());
    EXPECT_THROW(walker.RemoveCurClause(), Support::ErrorException);
    EXPECT_EQ(right, walker.GetNextClause());
    EXPECT_FALSE(walker.HasNextClause());
    EXPECT_THROW(walker.GetNextClause(), Support::ErrorException);
    walker.RemoveCurClause();
    EXPECT_TRUE(condition.IsNull());

    AutoPtr<AEBooleanExpr> none;
    EXPECT_THROW(AECNFWalker{&none}, Support::ErrorException);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
