#include "SQLEngine/AEProcessor/AEOptimizer/AEFilterOptimizer.h"

#include <gtest/gtest.h>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "tests/SQLEngine/AEProcessor/AEOptimizer/RowCheckFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

struct Case
{
    const char16_t* m_sql;
    const char* m_shape;
};

class AEFilterOptimizerTest : public RowCheckFixture
{
protected:
    // Every condition ends settled.
    void Optimize(AEStatement* statement)
    {
        AEFilterOptimizer optimizer(m_engine->GetContext(), &m_advisor);
        optimizer.Optimize(statement);
        AETreeWalker walker(statement);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (node->IsBooleanExpr())
            {
                EXPECT_TRUE(node->GetAsBooleanExpr()->IsPushedDown()) << node->GetLogString().ToUtf8String();
            }
        }
    }

    std::string Optimized(const char16_t* sql)
    {
        return RewriteKeepingRows(sql, [this](AEStatement* statement) { Optimize(statement); });
    }

    // The shape of each case's tree after the stage, its rows held against
    // SQLite before and after.
    template <size_t N> void ExpectRowsAndShapes(const Case (&cases)[N])
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Support::orvel_wstring(c.m_sql).ToUtf8String());
            EXPECT_EQ(c.m_shape, Optimized(c.m_sql));
        }
    }

    // The shape of each case's tree after the stage, its rows not checked.
    template <size_t N> void ExpectShapes(const Case (&cases)[N])
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Support::orvel_wstring(c.m_sql).ToUtf8String());
            Tree(c.m_sql);
            Optimize(m_root->GetAsStatement());
            EXPECT_EQ(c.m_shape, Shape());
        }
    }
};

TEST_F(AEFilterOptimizerTest, MovesConditionsKeepingTheRows)
{
    const Case cases[] = {
        // A conjunct on one table goes above it; one on both makes the
        // cross join a join.
        {u"SELECT * FROM t, u WHERE t.a = u.a AND t.c > 1",
         "Query(Project(Join(Select(t, t.c > 1), u, t.a = u.a)))"},
        // An ON conjunct of one side leaves the ON clause.
        {u"SELECT * FROM t JOIN u ON t.a = u.a AND u.d = 'x'",
         "Query(Project(Join(t, Select(u, u.d = 'x'), t.a = u.a)))"},
        // An inner join all of whose conjuncts moved becomes a cross join.
        {u"SELECT * FROM t JOIN u ON t.a = 1 AND u.a = 1",
         "Query(Project(Cross(Select(t, t.a = 1), Select(u, u.a = 1))))"},
        // Disjunctions move whole: to the join of their tables, or above
        // their one table.
        {u"SELECT * FROM t, u WHERE t.a = u.a OR t.b = u.d", "Query(Project(Join(t, u, (t.a = u.a OR t.b = u.d))))"},
        {u"SELECT * FROM t, u WHERE (t.a = 1 OR t.b = 'y') AND t.a = u.a",
         "Query(Project(Join(Select(t, (t.a = 1 OR t.b = 'y')), u, t.a = u.a)))"},
        // NOT over a comparison is negated and moves; a negated conjunction
        // or disjunction moves whole; so does NOT EXISTS, here already above
        // its one table.
        {u"SELECT * FROM t, u WHERE NOT (t.a = 1) AND t.a = u.a",
         "Query(Project(Join(Select(t, t.a <> 1), u, t.a = u.a)))"},
        {u"SELECT * FROM t, u WHERE NOT (t.a = 1 AND u.a = 1) AND t.a = u.a",
         "Query(Project(Join(t, u, (t.a = u.a AND NOT (t.a = 1 AND u.a = 1)))))"},
        {u"SELECT * FROM t, u WHERE NOT (t.a = 1 OR t.b = 'y') AND t.a = u.a",
         "Query(Project(Join(Select(t, NOT (t.a = 1 OR t.b = 'y')), u, t.a = u.a)))"},
        {u"SELECT a FROM t WHERE NOT EXISTS (SELECT * FROM u WHERE u.a = t.a)",
         "Query(Project(Select(t, NOT ExistsPredicate(Sub (Project(Select(u, u.a = t.a)))))))"},
        // A derived table is its own scope; the outer condition on it goes
        // above it, not into it.
        {u"SELECT * FROM (SELECT a, c FROM t WHERE c > 1) d, u WHERE d.a = u.a AND d.a > 1",
         "Query(Project(Join(Select(Sub d(Project(Select(t, t.c > 1))), d.a > 1), u, d.a = u.a)))"},
        // Tables are told apart by identity, not by name.
        {u"SELECT * FROM t x, t y WHERE x.a = y.a AND y.c > 2",
         "Query(Project(Join(x, Select(y, y.c > 2), x.a = y.a)))"},
        // A column of this scope inside the condition's sub-query counts.
        {u"SELECT * FROM t, u WHERE t.a = u.a AND t.c > (SELECT w.y FROM w WHERE w.x = t.a)",
         "Query(Project(Join(Select(t, t.c > ValueSubQuery(Project(Select(w, w.x = t.a)))), u, t.a = u.a)))"},

        // Outer joins. ON conjuncts on the preserved side stay.
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND t.c > 1",
         "Query(Project(LeftJoin(t, u, (t.a = u.a AND t.c > 1))))"},
        // Both sides of a FULL join are preserved: its ON conjuncts stay,
        // even where a join inside one side holds their tables.
        {u"SELECT * FROM t FULL JOIN u ON t.a = u.a AND u.d = 'x'",
         "Query(Project(FullJoin(t, u, (t.a = u.a AND u.d = 'x'))))"},
        {u"SELECT * FROM t FULL JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a AND w.y > 1",
         "Query(Project(FullJoin(t, Join(u, w, u.a = w.x), (t.a = u.a AND w.y > 1))))"},
        // So do keyless ON conjuncts of LEFT and FULL joins.
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND 1 = 0", "Query(Project(LeftJoin(t, u, (t.a = u.a AND 1 = 0))))"},
        {u"SELECT * FROM t FULL JOIN u ON t.a = u.a AND 1 = 0", "Query(Project(FullJoin(t, u, (t.a = u.a AND 1 = 0))))"},
        // An ON conjunct of the null-supplying side reaches a join inside it.
        {u"SELECT * FROM t LEFT JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a AND u.a = w.y",
         "Query(Project(LeftJoin(t, Join(u, w, (u.a = w.y AND u.a = w.x)), t.a = u.a)))"},
        // WHERE conditions on a null-supplying side stay above the outer
        // join, also when a join inside that side holds all their tables.
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a WHERE u.d = 'x'",
         "Query(Project(Select(LeftJoin(t, u, t.a = u.a), u.d = 'x')))"},
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a WHERE u.d IS NULL",
         "Query(Project(Select(LeftJoin(t, u, t.a = u.a), u.d IS NULL)))"},
        {u"SELECT * FROM t LEFT JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a WHERE u.a = w.y",
         "Query(Project(Select(LeftJoin(t, Join(u, w, u.a = w.x), t.a = u.a), u.a = w.y)))"},
        {u"SELECT * FROM t LEFT JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a WHERE w.y IS NULL",
         "Query(Project(Select(LeftJoin(t, Join(u, w, u.a = w.x), t.a = u.a), w.y IS NULL)))"},
        {u"SELECT * FROM t LEFT JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a WHERE 1 = 0",
         "Query(Project(LeftJoin(Select(t, 1 = 0), Join(u, w, u.a = w.x), t.a = u.a)))"},
        {u"SELECT * FROM t FULL JOIN u ON t.a = u.a WHERE 1 = 0",
         "Query(Project(Select(FullJoin(t, u, t.a = u.a), 1 = 0)))"},
        // WHERE conditions on a preserved side go into it.
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a WHERE t.c > 1",
         "Query(Project(LeftJoin(Select(t, t.c > 1), u, t.a = u.a)))"},
        {u"SELECT * FROM t RIGHT JOIN u ON t.a = u.a WHERE u.d = 'x' AND t.c > 1",
         "Query(Project(Select(RightJoin(t, Select(u, u.d = 'x'), t.a = u.a), t.c > 1)))"},
        // A condition for an outer join as a whole goes above it, never into
        // its ON clause.
        {u"SELECT * FROM (t LEFT JOIN u ON t.a = u.a) JOIN w ON u.a = w.x AND u.d = 'x'",
         "Query(Project(Join(Select(LeftJoin(t, u, t.a = u.a), u.d = 'x'), w, u.a = w.x)))"},
    };
    ExpectRowsAndShapes(cases);
}

// EXISTS and NOT EXISTS move like comparisons: to the side of a join that
// holds the tables their sub-query reads, so that they are evaluated once per
// row of that side, not once per joined row; never into a null-supplying
// side of an outer join.
TEST_F(AEFilterOptimizerTest, MovesExistsToTheSideItReads)
{
    const Case cases[] = {
        {u"SELECT * FROM t, u WHERE t.a = u.a AND EXISTS (SELECT * FROM w WHERE w.x = u.a)",
         "Query(Project(Join(t, Select(u, ExistsPredicate(Sub (Project(Select(w, w.x = u.a))))), t.a = "
         "u.a)))"},
        {u"SELECT * FROM t JOIN u ON t.a = u.a AND NOT EXISTS (SELECT * FROM w WHERE w.x = t.a)",
         "Query(Project(Join(Select(t, NOT ExistsPredicate(Sub (Project(Select(w, w.x = t.a))))), u, t.a = "
         "u.a)))"},
        // Without outer columns: to the first table.
        {u"SELECT * FROM t, u WHERE t.a = u.a AND EXISTS (SELECT * FROM w WHERE w.y > 3)",
         "Query(Project(Join(Select(t, ExistsPredicate(Sub (Project(Select(w, w.y > 3))))), u, t.a = u.a)))"},
        // Columns of both sides: the join.
        {u"SELECT * FROM t, u WHERE t.a = u.a AND EXISTS (SELECT * FROM w WHERE w.x = u.a AND w.y > t.c)",
         "Query(Project(Join(t, u, (ExistsPredicate(Sub (Project(Select(w, (w.x = u.a AND w.y > t.c))))) AND "
         "t.a = u.a))))"},
        // Outer joins: into the preserved side from WHERE; into the
        // null-supplying side from ON only.
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a WHERE EXISTS (SELECT * FROM w WHERE w.x = t.a)",
         "Query(Project(LeftJoin(Select(t, ExistsPredicate(Sub (Project(Select(w, w.x = t.a))))), u, t.a = "
         "u.a)))"},
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND EXISTS (SELECT * FROM w WHERE w.x = u.a)",
         "Query(Project(LeftJoin(t, Select(u, ExistsPredicate(Sub (Project(Select(w, w.x = u.a))))), "
         "t.a = u.a)))"},
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a WHERE NOT EXISTS (SELECT * FROM w WHERE w.x = u.a)",
         "Query(Project(Select(LeftJoin(t, u, t.a = u.a), NOT ExistsPredicate(Sub (Project(Select(w, w.x = "
         "u.a)))))))"},
    };
    ExpectRowsAndShapes(cases);
}

// The sub-query's own grouping does not hold an EXISTS above the join (the
// evaluator groups no rows: shapes only); one that reads the outer query's
// groups stays above its aggregation.
TEST_F(AEFilterOptimizerTest, MovesExistsOverGroupedSubQueries)
{
    const Case cases[] = {
        {u"SELECT * FROM t, u WHERE t.a = u.a AND EXISTS (SELECT w.y FROM w WHERE w.x = u.a GROUP BY w.y "
         u"HAVING COUNT(*) > 1)",
         "Query(Project(Join(t, Select(u, ExistsPredicate(Sub (Project(Select(Aggregate(Select(w, w.x = "
         "u.a), "
         "ValueList(w.y, CountStarAggrFunction), ProxyColumn: y), ProxyColumn: AEAggregate - column #1 > "
         "1))))), "
         "t.a = u.a)))"},
        {u"SELECT t.a FROM t, u WHERE t.a = u.a GROUP BY t.a HAVING EXISTS (SELECT * FROM w WHERE w.x = t.a)",
         "Query(Project(Select(Aggregate(Join(t, u, t.a = u.a), t.a, ProxyColumn: a), ExistsPredicate(Sub "
         "(Project(Select(w, w.x = ProxyColumn: a)))))))"},
    };
    ExpectShapes(cases);
}

// An ON conjunct of the null-supplying side that may raise stays in the ON,
// where the preserved side's conjuncts guard it; its copy that keeps the rows
// it raises on filters that side (the evaluator computes no division: shapes
// only).
TEST_F(AEFilterOptimizerTest, KeepsMayRaiseConjunctsInTheOuterJoinsOn)
{
    const Case cases[] = {
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND 10 / u.a > 1 AND u.d = 'x'",
         "Query(Project(LeftJoin(t, Select(u, (u.d = 'x' AND Divide(10, u.a) > 1)), (t.a = u.a AND Divide(10, "
         "u.a) > 1))))"},
    };
    ExpectShapes(cases);
}

// A WHERE conjunct that may raise stays above the inner join that guards it
// (or beside the conjunct written before it that reads another table); a
// copy that keeps the rows it raises on filters its table below the join,
// so that the rows that do not match are dropped before the join.
TEST_F(AEFilterOptimizerTest, CopiesGuardedConditionsBelowTheirGuards)
{
    const Case cases[] = {
        {u"SELECT * FROM t JOIN u ON t.a = u.a WHERE u.a / 2 > 1",
         "Query(Project(Select(Join(t, Select(u, Divide(u.a, 2) > 1), t.a = u.a), Divide(u.a, 2) > 1)))"},
        {u"SELECT * FROM t JOIN u ON t.a = u.a WHERE t.c > 1 AND CAST(u.d AS INTEGER) > 5",
         "Query(Project(Select(Join(Select(t, t.c > 1), Select(u, ScalarFn: CAST(ValueList(u.d, 'INTEGER')) > 5), "
         "t.a = u.a), "
         "ScalarFn: CAST(ValueList(u.d, 'INTEGER')) > 5)))"},
        {u"SELECT * FROM t, u WHERE t.a > u.a AND 10 / u.a > 1",
         "Query(Project(Join(t, Select(u, Divide(10, u.a) > 1), (t.a > u.a AND Divide(10, u.a) > 1))))"},
    };
    ExpectShapes(cases);
}

// Conditions above an aggregation and inside CASE WHEN never move.
TEST_F(AEFilterOptimizerTest, LeavesAggregateAndCaseConditions)
{
    const Case cases[] = {
        {u"SELECT t.a FROM t, u WHERE t.a = u.a GROUP BY t.a HAVING t.a > 1",
         "Query(Project(Select(Aggregate(Join(t, u, t.a = u.a), t.a, ProxyColumn: a), ProxyColumn: a > 1)))"},
        {u"SELECT COUNT(*) FROM t, u HAVING 1 = 0",
         "Query(Project(Select(Aggregate(Cross(t, u), CountStarAggrFunction), 1 = 0)))"},
        {u"SELECT CASE WHEN t.a = 1 THEN 1 ELSE 0 END FROM t, u WHERE t.a = u.a",
         "Query(Project(Join(t, u, t.a = u.a)))"},
    };
    ExpectShapes(cases);
}

// RAND is drawn for each row the condition stands on: below a join it would
// keep or drop a row of one side with all its partners. A condition that
// calls it stays where it is; one without columns and without RAND still
// moves.
TEST_F(AEFilterOptimizerTest, LeavesRandomConditionsOnTheirRows)
{
    const Case cases[] = {
        {u"SELECT * FROM t, u WHERE RAND() < 0.5", "Query(Project(Join(t, u, ScalarFn: RAND < 0.5)))"},
        {u"SELECT * FROM t, u WHERE t.a = u.a AND RAND(7) < 0.5",
         "Query(Project(Join(t, u, (t.a = u.a AND ScalarFn: RAND(7) < 0.5))))"},
        {u"SELECT * FROM t, u WHERE t.c * RAND() > 1",
         "Query(Project(Join(t, u, Multiply(t.c, ScalarFn: RAND) > 1)))"},
        {u"SELECT * FROM t, u WHERE t.a = 1 OR RAND() < 0.5",
         "Query(Project(Join(t, u, (t.a = 1 OR ScalarFn: RAND < 0.5))))"},
        {u"SELECT * FROM t, u WHERE NOT (RAND() < 0.5)", "Query(Project(Join(t, u, ScalarFn: RAND >= 0.5)))"},
        {u"SELECT * FROM t JOIN u ON t.a = u.a AND RAND() < 0.5",
         "Query(Project(Join(t, u, (t.a = u.a AND ScalarFn: RAND < 0.5))))"},
        {u"SELECT * FROM t LEFT JOIN (u JOIN w ON u.a = w.x) ON t.a = u.a AND u.a * RAND() > 1",
         "Query(Project(LeftJoin(t, Join(u, w, u.a = w.x), (t.a = u.a AND Multiply(u.a, ScalarFn: RAND) > "
         "1))))"},
        {u"SELECT * FROM t, u WHERE t.a = u.a AND 1 = 0",
         "Query(Project(Join(Select(t, 1 = 0), u, t.a = u.a)))"},
        {u"SELECT * FROM t, u WHERE RAND() < 0.5 AND t.c > 1",
         "Query(Project(Join(Select(t, t.c > 1), u, ScalarFn: RAND < 0.5)))"},
    };
    ExpectShapes(cases);
}

// Equalities carry over: a column equal to another takes the other's
// constant, which then goes down to its table like a written one.
TEST_F(AEFilterOptimizerTest, CarriesEqualitiesOver)
{
    const Case cases[] = {
        {u"SELECT * FROM t JOIN u ON t.a = u.a WHERE t.a = 1",
         "Query(Project(Join(Select(t, t.a = 1), Select(u, u.a = 1), t.a = u.a)))"},
        {u"SELECT * FROM t JOIN u ON u.a = t.a WHERE 3 = u.a",
         "Query(Project(Join(Select(t, t.a = 3), Select(u, 3 = u.a), u.a = t.a)))"},
        // Through a chain of joins, from ON clauses as from WHERE.
        {u"SELECT * FROM t JOIN u ON t.a = u.a JOIN w ON w.x = u.a AND t.a = 3",
         "Query(Project(Join(Join(Select(t, t.a = 3), Select(u, u.a = 3), t.a = u.a), Select(w, w.x = 3), w.x = u.a)))"},
        // Text of one type.
        {u"SELECT * FROM t JOIN u ON t.b = u.d WHERE u.d = 'x'",
         "Query(Project(Join(Select(t, t.b = 'x'), Select(u, u.d = 'x'), t.b = u.d)))"},
        // Two columns of a table equal to a third are equal: a filter of
        // the table.
        {u"SELECT * FROM t JOIN w ON t.a = w.x AND w.y = t.a", "Query(Project(Join(t, Select(w, w.x = w.y), (t.a = w.x AND w.y = t.a))))"},
        // The preserved side's constant reaches the null-supplying side
        // through the ON clause, from WHERE and from the ON clause itself
        // (and stays in the ON clause, or goes below it into the
        // null-supplying side, as a written one does).
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a WHERE t.a = 1",
         "Query(Project(LeftJoin(Select(t, t.a = 1), Select(u, u.a = 1), t.a = u.a)))"},
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND t.a = 3",
         "Query(Project(LeftJoin(t, Select(u, u.a = 3), (t.a = u.a AND t.a = 3))))"},
        {u"SELECT * FROM u RIGHT JOIN t ON u.a = t.a WHERE t.a = 1",
         "Query(Project(RightJoin(Select(u, u.a = 1), Select(t, t.a = 1), u.a = t.a)))"},
    };
    ExpectRowsAndShapes(cases);
}

// Where an equality would not hold for every row, or would compare as
// something else, nothing carries over.
TEST_F(AEFilterOptimizerTest, CarriesNoEqualityWhereItWouldNotHold)
{
    const Case cases[] = {
        // A constant of the null-supplying side, in the ON clause (which
        // filters that side alone) or in WHERE, says nothing of the
        // preserved side's rows.
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a AND u.a = 1",
         "Query(Project(LeftJoin(t, Select(u, u.a = 1), t.a = u.a)))"},
        {u"SELECT * FROM t LEFT JOIN u ON t.a = u.a WHERE u.a = 1",
         "Query(Project(Select(LeftJoin(t, u, t.a = u.a), u.a = 1)))"},
        // Both sides of a FULL join are preserved.
        {u"SELECT * FROM t FULL JOIN u ON t.a = u.a WHERE t.a = 1",
         "Query(Project(Select(FullJoin(t, u, t.a = u.a), t.a = 1)))"},
        // An INTEGER equal to a DOUBLE: the DOUBLE's 1 is not the INTEGER's.
        {u"SELECT * FROM t JOIN u ON t.c = u.a WHERE u.a = 1",
         "Query(Project(Join(t, Select(u, u.a = 1), t.c = u.a)))"},
        // Equalities under OR or NOT, and other comparisons, hold for some
        // rows only.
        {u"SELECT * FROM t JOIN u ON t.a = u.a WHERE t.a = 1 OR t.a = 2",
         "Query(Project(Join(Select(t, (t.a = 1 OR t.a = 2)), u, t.a = u.a)))"},
        {u"SELECT * FROM t, u WHERE (t.a = u.a OR t.b = u.d) AND t.a = 1",
         "Query(Project(Join(Select(t, t.a = 1), u, (t.a = u.a OR t.b = u.d))))"},
        {u"SELECT * FROM t JOIN u ON t.a = u.a WHERE NOT (t.a <> 1 OR t.c > 2)",
         "Query(Project(Join(Select(t, NOT (t.a <> 1 OR t.c > 2)), u, t.a = u.a)))"},
        {u"SELECT * FROM t JOIN u ON t.a = u.a WHERE t.a > 1", "Query(Project(Join(Select(t, t.a > 1), u, t.a = u.a)))"},
        // A sub-query's equalities stay in it.
        {u"SELECT * FROM t WHERE EXISTS (SELECT * FROM u WHERE u.a = t.a AND u.a = 1)",
         "Query(Project(Select(t, ExistsPredicate(Sub (Project(Select(u, (u.a = t.a AND u.a = 1))))))))"},
    };
    ExpectRowsAndShapes(cases);
}

TEST_F(AEFilterOptimizerTest, RefusesOtherNodes)
{
    Tree(u"SELECT * FROM t JOIN u ON t.a = u.a");
    AEFilterOptimizer optimizer(m_engine->GetContext(), &m_advisor);
    EXPECT_THROW(optimizer.ExamineJoin(Relation(AE_NT_TABLE)), SEInvalidArgumentException);
    EXPECT_THROW(optimizer.PrepareOuterJoinCondition(Relation(AE_NT_JOIN), 0, Condition(AE_NT_COMPARISON)),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
