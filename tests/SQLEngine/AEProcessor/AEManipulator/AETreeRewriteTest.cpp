/*
 * Checks single rewrites of an algebra tree: converting joins, pushing conditions down, and
 * inserting, replacing or removing nodes. Each test builds a tree from SQL text with Tree(), picks
 * nodes by type and by their index in pre-order, applies a rewrite, and compares the text from
 * Shape() with the expected tree. The tree and the default advisor are fixture state, so the steps
 * of a test build on each other and cannot be reordered. A rewrite shifts the indexes, which is
 * why nodes are mostly looked up again after it. Conditions and operands taken out of the tree are
 * held in AutoPtr until they are moved back in.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AEProcessor/AEManipulator/AENodeExtractor.h"
#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/DSIExt/DSIExtPassdownInformation.h"
#include "tests/SQLEngine/AEProcessor/AERewriteTestFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {
namespace {

using namespace Orvel::Support;

using AETreeRewriteTest = AERewriteTestFixture;

// Keeps filters at joins: the data store takes the join with its filters.
class JoinKeepingAdvisor : public DSIExtPassdownInformation
{
public:
    bool CanPassdownJoin(AERelationalExpr*) override { return true; }
    // With this answer PushDown only flags the condition and leaves it above the join, as
    // AdvisorCanKeepAFilterAtItsJoin shows.
    bool CanPassdownFilter(AEBooleanExpr*) override { return false; }
};

TEST_F(AETreeRewriteTest, ConvertsBetweenCrossJoinAndJoin)
{
    Tree(u"SELECT * FROM t, u WHERE t.a = u.a");
    AERelationalExpr* cross = Relation(AE_NT_CROSS_JOIN);
    AERelationalExpr* select = Relation(AE_NT_SELECT);
    // A null node is an invalid argument, while a node of the wrong type, here the two arguments
    // swapped, is an invalid operation. Both calls must leave the tree as it was, since the
    // conversion below still works on it.
    EXPECT_THROW(AETreeManipulator::ConvertCrossJoinToJoin(nullptr, select), SEInvalidArgumentException);
    EXPECT_THROW(AETreeManipulator::ConvertCrossJoinToJoin(select, cross), SEInvalidOperationException);
    // The selection's condition becomes the join condition, and the selection leaves the tree with
    // the cross join. Neither pointer is used after this; the join is looked up afresh.
    AETreeManipulator::ConvertCrossJoinToJoin(cross, select);
    EXPECT_EQ("Query(Project(Join(t, u, t.a = u.a)))", Shape());

    AERelationalExpr* join = Relation(AE_NT_JOIN);
    EXPECT_THROW(AETreeManipulator::ConvertJoinToCrossJoin(nullptr), SEInvalidArgumentException);
    // The join still has t.a = u.a as its condition, which a cross join could not hold, so the
    // conversion is refused until that condition has been extracted.
    EXPECT_THROW(AETreeManipulator::ConvertJoinToCrossJoin(join), SEInvalidOperationException);
    // The whole join condition leaves; TRUE, flagged, takes its place.
    AutoPtr<AEBooleanExpr> condition = AENodeExtractor::ExtractFromRelationalExpr(join);
    EXPECT_EQ("Query(Project(Join(t, u, TRUE)))", Shape());
    EXPECT_TRUE(Condition(AE_NT_BOOLEAN_TRUE)->IsPushedDown());
    AETreeManipulator::ConvertJoinToCrossJoin(join);
    EXPECT_EQ("Query(Project(Cross(t, u)))", Shape());

    // Back again over a selection: the inner join has its condition.
    AERelationalExpr* project = Relation(AE_NT_PROJECT);
    // The condition extracted above is handed back to the tree here, which gives
    // Project(Select(Cross(t, u), t.a = u.a)), the form ConvertCrossJoinToJoin starts from.
    AETreeManipulator::InsertSelectUnderUnary(project, std::move(condition));
    AETreeManipulator::ConvertCrossJoinToJoin(Relation(AE_NT_CROSS_JOIN), Relation(AE_NT_SELECT));
    EXPECT_EQ("Query(Project(Join(t, u, t.a = u.a)))", Shape());
    // Shape() shows the tree from the top down, so the parent links of the moved condition and the
    // new join are checked separately.
    EXPECT_EQ(Nth(AE_NT_JOIN), Nth(AE_NT_COMPARISON)->GetParent());
    EXPECT_EQ(Nth(AE_NT_PROJECT), Nth(AE_NT_JOIN)->GetParent());
}

TEST_F(AETreeRewriteTest, PushesConditionsToTablesAndSelections)
{
    Tree(u"SELECT * FROM t, u WHERE t.a = 1 AND u.a = 2 AND t.c = 3");
    EXPECT_EQ("Query(Project(Select(Cross(t, u), (t.c = 3 AND (t.a = 1 AND u.a = 2)))))", Shape());
    // The builder puts t.c = 3 first, so in pre-order the comparisons are t.c = 3 (0), t.a = 1 (1)
    // and u.a = 2 (2).
    AEBooleanExpr* ta = Condition(AE_NT_COMPARISON, 1);
    // Taking t.a = 1 out of the inner AND leaves u.a = 2 alone, which takes that AND's place.
    // Table t gets a new selection, as there was none right above it.
    AETreeManipulator::PushDown(&m_advisor, ta, Relation(AE_NT_TABLE, 0));
    EXPECT_TRUE(ta->IsPushedDown());
    EXPECT_EQ("Query(Project(Select(Cross(Select(t, t.a = 1), u), (t.c = 3 AND u.a = 2))))", Shape());
    // The newest condition is the left operand of the selection's AND.
    // (Pre-order: a selection's operand comes before its condition.)
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON, 1), Relation(AE_NT_SELECT, 1));
    EXPECT_EQ("Query(Project(Select(Cross(Select(t, (t.c = 3 AND t.a = 1)), u), u.a = 2)))", Shape());
    // The whole WHERE condition leaves: the selection goes with it.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON, 2), Relation(AE_NT_TABLE, 1));
    EXPECT_EQ("Query(Project(Cross(Select(t, (t.c = 3 AND t.a = 1)), Select(u, u.a = 2))))", Shape());
    // A target of another kind changes nothing.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON, 2), Relation(AE_NT_PROJECT));
    EXPECT_EQ("Query(Project(Cross(Select(t, (t.c = 3 AND t.a = 1)), Select(u, u.a = 2))))", Shape());
    // A table under a projection gets a selection of its own.
    Tree(u"SELECT * FROM (SELECT a FROM t) d WHERE d.a = 1");
    // Called directly, PushToTable rejects a target that is not a table, whereas PushDown above
    // passed over a projection silently.
    EXPECT_THROW(AETreeManipulator::PushToTable(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_PROJECT)),
                 SEInvalidOperationException);
    // The condition lands inside the derived table but still reads d.a: the push moves the node
    // and does not rewrite its column to one of t.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_TABLE));
    EXPECT_EQ("Query(Project(Sub d(Project(Select(t, d.a = 1)))))", Shape());
    // The whole condition of the selection right above stays where it is.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_TABLE));
    // Naming the selection itself as the target has the same result as naming the table under it:
    // the condition is already there, so nothing is extracted or added.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_SELECT));
    EXPECT_EQ("Query(Project(Sub d(Project(Select(t, d.a = 1)))))", Shape());
}

TEST_F(AETreeRewriteTest, AdvisorCanKeepAFilterAtItsJoin)
{
    Tree(u"SELECT * FROM t JOIN u ON t.a = u.a WHERE u.d = 'x'");
    JoinKeepingAdvisor advisor;
    // Index 0 is the ON condition, because the join comes before the WHERE condition in pre-order;
    // index 1 is u.d = 'x'.
    AEBooleanExpr* condition = Condition(AE_NT_COMPARISON, 1);
    AETreeManipulator::PushDown(&advisor, condition, Relation(AE_NT_TABLE, 1));
    EXPECT_TRUE(condition->IsPushedDown());
    EXPECT_EQ("Query(Project(Select(Join(t, u, t.a = u.a), u.d = 'x')))", Shape());
    // The flag set by the first push does not block a second one. With the default advisor the
    // same node now moves down to u, and the emptied selection disappears.
    AETreeManipulator::PushDown(&m_advisor, condition, Relation(AE_NT_TABLE, 1));
    EXPECT_EQ("Query(Project(Join(t, Select(u, u.d = 'x'), t.a = u.a)))", Shape());
}

TEST_F(AETreeRewriteTest, PushesConditionsIntoJoinConditions)
{
    // Comparisons in pre-order: the ON condition t.a = u.a (0), then u.d = 'x' (1) and the second
    // t.a = u.a (2) from WHERE.
    Tree(u"SELECT * FROM t JOIN u ON t.a = u.a WHERE u.d = 'x' AND t.a = u.a");
    AERelationalExpr* join = Relation(AE_NT_JOIN);
    // An equal conjunct is already there: only the flag changes.
    AEBooleanExpr* duplicate = Condition(AE_NT_COMPARISON, 2);
    AETreeManipulator::PushDown(&m_advisor, duplicate, join);
    EXPECT_TRUE(duplicate->IsPushedDown());
    EXPECT_EQ("Query(Project(Select(Join(t, u, t.a = u.a), (u.d = 'x' AND t.a = u.a))))", Shape());
    // This condition has no equal in the join, so it does move: it becomes the left operand of a
    // new AND in the ON clause, and WHERE keeps only its other conjunct.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON, 1), join);
    EXPECT_EQ("Query(Project(Select(Join(t, u, (u.d = 'x' AND t.a = u.a)), t.a = u.a)))", Shape());
    // Over TRUE the pushed condition becomes the join condition.
    AutoPtr<AEBooleanExpr> old = AENodeExtractor::ExtractFromRelationalExpr(join);
    // Index 0 is now the WHERE condition, since the join's own comparisons left the tree with the
    // extracted AND. It was the selection's whole condition, so the selection goes too.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON, 0), join);
    EXPECT_EQ("Query(Project(Join(t, u, t.a = u.a)))", Shape());
    EXPECT_THROW(AETreeManipulator::PushToJoin(Condition(AE_NT_COMPARISON), Relation(AE_NT_TABLE)),
                 SEInvalidOperationException);
}

TEST_F(AETreeRewriteTest, PushesConditionsToCrossJoinsAndSubQueries)
{
    // Three tables give Cross(Cross(t, u), w), so cross join 1 is the inner one, over t and u.
    Tree(u"SELECT * FROM t, u, w WHERE t.a = u.a");
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_CROSS_JOIN, 1));
    // A push to a cross join places a selection above it. The node stays a cross join even though
    // the condition compares both its sides; turning it into a join takes ConvertCrossJoinToJoin.
    EXPECT_EQ("Query(Project(Cross(Select(Cross(t, u), t.a = u.a), w)))", Shape());
    // The selection right above holds an equal condition: only the flag.
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_CROSS_JOIN, 1));
    EXPECT_EQ("Query(Project(Cross(Select(Cross(t, u), t.a = u.a), w)))", Shape());

    Tree(u"SELECT * FROM (SELECT a FROM t) d, u WHERE d.a = 1 AND u.a = d.a");
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_SUBQUERY));
    // The selection goes above the sub-query node, not into its body, so d.a is still read where d
    // is visible.
    EXPECT_EQ("Query(Project(Select(Cross(Select(Sub d(Project(t)), d.a = 1), u), u.a = d.a)))", Shape());
    EXPECT_THROW(AETreeManipulator::PushToSubQuery(Condition(AE_NT_COMPARISON), Relation(AE_NT_TABLE)),
                 SEInvalidOperationException);
    EXPECT_THROW(AETreeManipulator::PushToSelect(AutoPtr<AEBooleanExpr>(), Relation(AE_NT_SELECT)),
                 SEInvalidArgumentException);
}

TEST_F(AETreeRewriteTest, RemovesUnaryNodesOnlyUnderListedParents)
{
    Tree(u"SELECT * FROM (SELECT a FROM t WHERE c > 1) d");
    const std::string before = Shape();
    // Under a sub-query a projection stays, and the tree is unchanged.
    EXPECT_THROW(AETreeManipulator::RemoveUnaryRelationalExpr(Relation(AE_NT_PROJECT, 1)),
                 SEInvalidArgumentException);
    EXPECT_EQ(before, Shape());
    // Here the parent is a projection, which is accepted. The selection is dropped together with
    // its condition c > 1, and t moves up.
    AETreeManipulator::RemoveUnaryRelationalExpr(Relation(AE_NT_SELECT));
    EXPECT_EQ("Query(Project(Sub d(Project(t))))", Shape());
    // The extractor also takes nodes out from under sub-queries and queries.
    AENodeExtractor::ExtractRelationalExprFromTree(Relation(AE_NT_PROJECT, 1));
    EXPECT_EQ("Query(Project(Sub d(t)))", Shape());
    AENodeExtractor::ExtractRelationalExprFromTree(Relation(AE_NT_PROJECT));
    EXPECT_EQ("Query(Sub d(t))", Shape());
    // A table has no operand that could take its place in the tree.
    EXPECT_THROW(AENodeExtractor::ExtractRelationalExprFromTree(Relation(AE_NT_TABLE)),
                 SEInvalidArgumentException);
}

TEST_F(AETreeRewriteTest, ReplacesConditionsAndSubQueries)
{
    Tree(u"SELECT * FROM t WHERE EXISTS (SELECT * FROM u) OR NOT (a = 1)");
    AEBooleanExpr* orNode = Condition(AE_NT_OR);
    AEBooleanExpr* exists = Condition(AE_NT_EXISTS_PREDICATE);
    // The only operand of a NOT counts as its left one, as the third check shows.
    EXPECT_TRUE(AETreeManipulator::IsLeftOperand(orNode, exists));
    EXPECT_FALSE(AETreeManipulator::IsLeftOperand(orNode, Nth(AE_NT_NOT)));
    EXPECT_TRUE(AETreeManipulator::IsLeftOperand(Nth(AE_NT_NOT), Nth(AE_NT_COMPARISON)));
    // Under NOT and OR nothing is extracted.
    EXPECT_TRUE(AETreeManipulator::ExtractCondition(orNode, exists).IsNull());
    EXPECT_TRUE(AETreeManipulator::ExtractCondition(Nth(AE_NT_NOT), Condition(AE_NT_COMPARISON)).IsNull());
    // DetachCondition throws for a condition under OR, where ExtractCondition just returns null.
    EXPECT_THROW(AETreeManipulator::DetachCondition(exists), SELogicErrorException);
    EXPECT_THROW(AETreeManipulator::ExtractCondition(Nth(AE_NT_VALUE_LIST), exists), SELogicErrorException);

    // The sub-query of EXISTS takes a copy of another relation.
    AERelationalExpr* subQuery = exists->GetChild(0)->GetAsRelationalExpr();
    AutoPtr<AERelationalExpr> copy(Relation(AE_NT_TABLE, 1)->Clone()->GetAsRelationalExpr());
    // The copy had to be made before this call, because table 1 lies inside the sub-query being
    // replaced. The replaced node comes back to the caller, who then owns it.
    AutoPtr<AERelationalExpr> old = AETreeManipulator::ReplaceSubQueryNode(subQuery, std::move(copy));
    EXPECT_EQ(subQuery, old.Get());
    EXPECT_EQ("Query(Project(Select(t, (ExistsPredicate(u) OR NOT t.a = 1))))", Shape());
    EXPECT_THROW(AETreeManipulator::ReplaceSubQueryNode(Relation(AE_NT_TABLE), std::move(old)),
                 SEInvalidOperationException);

    // NOT's operand, the OR's right operand, the selection's condition.
    AutoPtr<AEBooleanExpr> replacement(Condition(AE_NT_COMPARISON)->Clone()->GetAsBooleanExpr());
    // The last argument picks the side: false replaces the right operand, so NOT t.a = 1 gives way
    // and EXISTS stays on the left.
    AETreeManipulator::ReplaceCondition(orNode, std::move(replacement), false);
    EXPECT_EQ("Query(Project(Select(t, (ExistsPredicate(u) OR t.a = 1))))", Shape());
    replacement.Reset(Condition(AE_NT_COMPARISON)->Clone()->GetAsBooleanExpr());
    // A selection has one condition, addressed as the left side, so the whole OR is replaced. The
    // replacement is a clone because the comparison it was copied from goes away with that OR.
    AETreeManipulator::ReplaceCondition(Nth(AE_NT_SELECT), std::move(replacement), true);
    EXPECT_EQ("Query(Project(Select(t, t.a = 1)))", Shape());
    replacement.Reset(Condition(AE_NT_COMPARISON)->Clone()->GetAsBooleanExpr());
    EXPECT_THROW(AETreeManipulator::ReplaceCondition(Nth(AE_NT_VALUE_LIST), std::move(replacement), true),
                 SELogicErrorException);
}

TEST_F(AETreeRewriteTest, ReplacesTheOperandAConversionEmptied)
{
    Tree(u"SELECT * FROM t, u WHERE t.a = 1");
    AETreeManipulator::PushDown(&m_advisor, Condition(AE_NT_COMPARISON), Relation(AE_NT_TABLE));
    EXPECT_EQ("Query(Project(Cross(Select(t, t.a = 1), u)))", Shape());
    AERelationalExpr* cross = Relation(AE_NT_CROSS_JOIN);
    AESelect* select = Relation(AE_NT_SELECT)->GetAsSelect();
    EXPECT_THROW(AETreeManipulator::ReplaceRelExprOperand(cross, AutoPtr<AERelationalExpr>(), AE_NT_CROSS_JOIN),
                 SEInvalidArgumentException);
    // Only the shapes conversions leave are known under a binary parent.
    AutoPtr<AERelationalExpr> copy(Relation(AE_NT_TABLE, 1)->Clone()->GetAsRelationalExpr());
    EXPECT_THROW(AETreeManipulator::ReplaceRelExprOperand(cross, std::move(copy), AE_NT_SELECT),
                 SEInvalidOperationException);
    // The selection emptied as a conversion leaves it: its place is found by
    // its shape, and it goes.
    AutoPtr<AEBooleanExpr> condition = select->TakeSelectCond();
    AutoPtr<AERelationalExpr> table = select->TakeOperand();
    // Both parts of the selection were taken out first, and that emptiness is how its side of the
    // cross join is recognised. The select pointer must not be used after this.
    AETreeManipulator::ReplaceRelExprOperand(cross, std::move(table), AE_NT_CROSS_JOIN);
    EXPECT_EQ("Query(Project(Cross(t, u)))", Shape());
    // Under a unary parent its operand is replaced whatever the type.
    AETreeManipulator::InsertSelectUnderUnary(Relation(AE_NT_PROJECT), std::move(condition));
    condition.Reset(Condition(AE_NT_COMPARISON)->Clone()->GetAsBooleanExpr());
    AERelationalExpr* outer = Relation(AE_NT_SELECT);
    // The new selection goes between outer and the cross join, so outer keeps index 0 and the new
    // one is selection 1.
    AETreeManipulator::InsertSelectUnderUnary(outer, std::move(condition));
    EXPECT_EQ("Query(Project(Select(Select(Cross(t, u), t.a = 1), t.a = 1)))", Shape());
    AESelect* inner = Relation(AE_NT_SELECT, 1)->GetAsSelect();
    condition = inner->TakeSelectCond();
    AutoPtr<AERelationalExpr> operand = inner->TakeOperand();
    // AE_NT_JOIN matches nothing in this tree, yet the call succeeds, because a unary parent has
    // only one place to fill.
    AETreeManipulator::ReplaceRelExprOperand(outer, std::move(operand), AE_NT_JOIN);
    EXPECT_EQ("Query(Project(Select(Cross(t, u), t.a = 1)))", Shape());
}

TEST_F(AETreeRewriteTest, InsertsSelectionsUnderQueriesAndBinaryNodes)
{
    Tree(u"SELECT * FROM t, u WHERE t.a = 1");
    AEQuery* query = m_root->GetAsStatement()->GetAsQuery();
    AutoPtr<AEBooleanExpr> condition(Condition(AE_NT_COMPARISON)->Clone()->GetAsBooleanExpr());
    EXPECT_THROW(AETreeManipulator::InsertSelectUnderQuery(query, AutoPtr<AEBooleanExpr>()),
                 SEInvalidArgumentException);
    AETreeManipulator::InsertSelectUnderQuery(query, std::move(condition));
    EXPECT_EQ("Query(Select(Project(Select(Cross(t, u), t.a = 1)), t.a = 1))", Shape());
    EXPECT_EQ(m_root, Nth(AE_NT_SELECT)->GetParent());
    // Under a binary node: the side of the operand given, else refused.
    AERelationalExpr* cross = Relation(AE_NT_CROSS_JOIN);
    condition.Reset(Condition(AE_NT_COMPARISON)->Clone()->GetAsBooleanExpr());
    // The condition reads t but is put over u; only the placement is tested here, not whether the
    // query makes sense.
    AETreeManipulator::InsertSelectUnderBinary(cross, Relation(AE_NT_TABLE, 1), std::move(condition));
    EXPECT_EQ("Query(Select(Project(Select(Cross(t, Select(u, t.a = 1)), t.a = 1)), t.a = 1))", Shape());
    // Operands come before conditions in pre-order, so comparison 0 is the innermost one, the
    // condition just inserted.
    EXPECT_TRUE(Condition(AE_NT_COMPARISON, 0)->IsPushedDown());
    condition.Reset(Condition(AE_NT_COMPARISON)->Clone()->GetAsBooleanExpr());
    // After the first insertion the parent of u is the new selection, so u is no longer an operand
    // of the cross join and the same call is refused.
    EXPECT_THROW(AETreeManipulator::InsertSelectUnderBinary(cross, Relation(AE_NT_TABLE, 1), std::move(condition)),
                 SEInvalidArgumentException);
}

TEST_F(AETreeRewriteTest, SearchesIncludeTheRoot)
{
    Tree(u"SELECT * FROM t JOIN u ON t.a = u.a WHERE t.a = u.a AND b = 'x'");
    AENode* join = Nth(AE_NT_JOIN);
    EXPECT_EQ(join, AEUtils::FindNodeOfType(join, AE_NT_JOIN));
    // The selection stands above the join, and a search goes only downwards from its starting
    // node.
    EXPECT_EQ(nullptr, AEUtils::FindNodeOfType(join, AE_NT_SELECT));
    EXPECT_TRUE(ContainsNodeType(AE_NT_TABLE, join));
    // The only literal is 'x' in the WHERE condition, outside the join.
    EXPECT_FALSE(ContainsNodeType(AE_NT_LITERAL, join));
    // The WHERE conjunct equal to the ON condition, found in the join.
    EXPECT_EQ(Nth(AE_NT_COMPARISON), FindEqualNode(join, Nth(AE_NT_COMPARISON, 1)));
    EXPECT_EQ(nullptr, FindEqualNode(join, Nth(AE_NT_COMPARISON, 2)));
    // The join itself and its two tables: the starting node is counted.
    EXPECT_EQ(3u, CollectRelationalExprs(join).size());
    EXPECT_TRUE(ReferencesRelation(Relation(AE_NT_TABLE, 1), join));
    EXPECT_FALSE(ReferencesRelation(Relation(AE_NT_TABLE, 1), Nth(AE_NT_COMPARISON, 2)));
    EXPECT_THROW(AEUtils::FindNodeOfType(nullptr, AE_NT_JOIN), SEInvalidArgumentException);
}

} // namespace
} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
