/*
 * Covers the relational nodes with two operands: joins, cross joins, unions and excepts. The
 * fixture makes a two-column left table and a three-column right table, and the tests check how
 * each node numbers its result columns and forwards requests to its operands. A join lays the
 * operands side by side, a union merges them column by column, and an except shows only the left
 * one. The last tests cover two marks, repeated scanning on operands and push-down on conditions.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/DSIExt/DSIExtCoercionHandler.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEJoinTest : public AEContextFixture
{
protected:
    // The caller owns the returned table and normally hands it to a node. The optional out pointer
    // does not own anything: it lets a test look inside the table afterwards and is valid only
    // while that node keeps the operand.
    AutoPtr<AERelationalExpr> Two(TestTable** table = nullptr)
    {
        AutoPtr<TestTable> typed = MakeTable({{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_VARCHAR, 5, 0}}, u"L");
        if (nullptr != table)
        {
            *table = typed.Get();
        }
        return AutoPtr<AERelationalExpr>(typed.Detach());
    }

    AutoPtr<AERelationalExpr> Three(TestTable** table = nullptr)
    {
        AutoPtr<TestTable> typed =
            MakeTable({{u"c", SQL_INTEGER, 0, 1}, {u"d", SQL_CHAR, 3, 1}, {u"e", SQL_DOUBLE, 0, 1}}, u"R");
        if (nullptr != table)
        {
            *table = typed.Get();
        }
        return AutoPtr<AERelationalExpr>(typed.Detach());
    }

    // Unions receive the address of this handler, so it lives in the fixture and outlasts the
    // nodes built in a test body.
    DSIExtCoercionHandler m_handler;
};

TEST_F(AEJoinTest, JoinColumnsConditionsAndDataNeeded)
{
    TestTable* right = nullptr;
    AEJoin join(AE_LEFT_OUTER_JOIN, Two(), Three(&right));
    EXPECT_EQ(orvel_wstring(u"AEJoin: AE_LEFT_OUTER_JOIN"), join.GetLogString());
    // An absent condition is a null child, not an error, yet the join does not validate until one
    // is set.
    EXPECT_EQ(nullptr, join.GetChild(2));
    EXPECT_THROW(join.ValidateSemantics(), AEInvalidAetException);
    join.SetJoinCond(AutoPtr<AEBooleanExpr>(new TestTrue()));
    EXPECT_NO_THROW(join.ValidateSemantics());
    // A second condition is refused instead of replacing the first.
    EXPECT_THROW(join.SetJoinCond(AutoPtr<AEBooleanExpr>(new TestTrue())), SEInvalidOperationException);
    EXPECT_EQ(5, join.GetColumnCount());
    // Right-hand columns follow the left ones: with two on the left, join column 4 is right column
    // 4 - 2 = 2.
    EXPECT_EQ(right->GetColumn(2), join.GetColumn(4));
    EXPECT_THROW(join.GetColumn(5), SEInvalidArgumentException);
    // The same shift applies to data requests: join column 3 reaches the right table as column 1.
    join.SetDataNeeded(3, true);
    ASSERT_EQ(1u, right->m_needed.size());
    EXPECT_EQ(1, right->m_needed[0]);

    AEColumnInfo info;
    AEColumnName name;
    name.m_columnName = u"d";
    EXPECT_TRUE(join.FindQColumn(name, false, info));
    // Only the right table has a column named d, so the search must go past the left operand and
    // report the right one.
    EXPECT_EQ(right, info.m_namedRelationalExpr);
    name.m_columnName = u"";
    EXPECT_THROW(join.FindQColumn(name, false, info), SEInvalidArgumentException);

    AutoPtr<AENode> clone(join.Clone());
    EXPECT_TRUE(clone->IsEqual(&join));
    AEJoin inner(Two(), Three(), AutoPtr<AEBooleanExpr>(new TestTrue()));
    EXPECT_FALSE(inner.IsEqual(&join));
    AutoPtr<AEBooleanExpr> condition = inner.TakeJoinCond();
    EXPECT_THROW(inner.TakeJoinCond(), SEInvalidOperationException);
    // The cast forces a number that is not accepted as a join type, since the enum alone would not
    // let it through.
    EXPECT_THROW(AEJoin(static_cast<AEJoinType>(4), Two(), Three()), SEInvalidArgumentException);
    EXPECT_THROW(AEJoin(Two(), Three(), AutoPtr<AEBooleanExpr>()), SEInvalidArgumentException);
    EXPECT_THROW(AEJoin::JoinTypeToString(-1), SEInvalidArgumentException);

    AECrossJoin cross(Two(), Three());
    EXPECT_EQ(5, cross.GetColumnCount());
    AutoPtr<AERelationalExpr> taken = cross.TakeLeftOperand();
    // The column count is worked out from both operands, so it cannot be given once one has been
    // taken.
    EXPECT_THROW(cross.GetColumnCount(), AEInvalidAetException);
}

TEST_F(AEJoinTest, UnionAndExceptColumns)
{
    AutoPtr<TestTable> left = MakeTable({{u"a", SQL_INTEGER, 0, 0}, {u"b", SQL_VARCHAR, 5, 0}}, u"L");
    AutoPtr<TestTable> right = MakeTable({{u"x", SQL_BIGINT, 0, 1}, {u"y", SQL_VARCHAR, 9, 0}}, u"R");
    AEUnion unite(&m_handler, AutoPtr<AERelationalExpr>(left.Detach()),
                  AutoPtr<AERelationalExpr>(right.Detach()), false);
    ASSERT_EQ(2, unite.GetColumnCount());
    // Each union column is wide enough for both sides: INTEGER with BIGINT gives BIGINT, and
    // lengths 5 and 9 give 9. It is nullable here because the right column is, although the left
    // is not, and it takes its name from the left.
    EXPECT_EQ(SQL_BIGINT, unite.GetColumn(0)->GetMetadata()->GetSqlType());
    EXPECT_EQ(9, unite.GetColumn(1)->GetMetadata()->m_lengthOrIntervalPrecision);
    EXPECT_EQ(1, unite.GetColumn(0)->IsNullable());
    orvel_wstring name;
    unite.GetColumn(0)->GetName(name);
    EXPECT_EQ(orvel_wstring(u"a"), name);
    EXPECT_THROW(unite.GetColumn(2), SEInvalidArgumentException);
    AutoPtr<AENode> clone(unite.Clone());
    EXPECT_EQ(2, clone->GetAsQueryOperation()->GetColumnCount());
    // Merged columns belong to the union itself, so a clone has its own set.
    EXPECT_NE(unite.GetColumn(0), clone->GetAsQueryOperation()->GetColumn(0));

    AutoPtr<TestTable> integers = MakeTable({{u"a", SQL_INTEGER, 0, 0}});
    AutoPtr<TestTable> chars = MakeTable({{u"c", SQL_CHAR, 3, 0}});
    try
    {
        // An integer and a character column have no common union type, so construction itself
        // fails; the third message parameter names the operation.
        AEUnion(&m_handler, AutoPtr<AERelationalExpr>(integers.Detach()),
                AutoPtr<AERelationalExpr>(chars.Detach()), true);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"IncompatibleBinaryOperandTypes"), error.GetMessageKey());
        EXPECT_EQ(orvel_wstring(u"union"), error.GetMessageParameters()[2]);
    }

    TestTable* leftTable = nullptr;
    TestTable* rightTable = nullptr;
    // The operands have two and three columns, and the except reports the left count.
    AEExcept except(Two(&leftTable), Three(&rightTable), true);
    EXPECT_TRUE(except.IsAll());
    EXPECT_EQ(2, except.GetColumnCount());
    EXPECT_THROW(except.GetColumn(2), SEInvalidArgumentException);
    // Rows of both sides have to be compared, so the request goes to both operands, unlike a join,
    // which sends it to one.
    except.SetDataNeeded(1, true);
    EXPECT_EQ(1u, leftTable->m_needed.size());
    EXPECT_EQ(1u, rightTable->m_needed.size());
    AEExcept distinctExcept(Two(), Three(), false);
    EXPECT_FALSE(except.IsEqual(&distinctExcept));
}

// For each join type exactly one operand is marked as rescanned: the left one for a right outer
// join, the right one for the others and for a cross join.
TEST_F(AEJoinTest, RepeatedScansFlagTheRescannedOperand)
{
    struct Case
    {
        AEJoinType m_type;
        bool m_leftFlagged;
    };
    for (const Case& c : {Case{AE_INNER_JOIN, false}, Case{AE_LEFT_OUTER_JOIN, false},
                          Case{AE_RIGHT_OUTER_JOIN, true}, Case{AE_FULL_OUTER_JOIN, false}})
    {
        AEJoin join(c.m_type, Two(), Three());
        join.MarkRepeatedScans();
        EXPECT_EQ(c.m_leftFlagged, join.GetLeftOperand()->IsRepeatedlyScanned()) << c.m_type;
        EXPECT_EQ(!c.m_leftFlagged, join.GetRightOperand()->IsRepeatedlyScanned()) << c.m_type;
    }
    AECrossJoin cross(Two(), Three());
    cross.MarkRepeatedScans();
    EXPECT_FALSE(cross.GetLeftOperand()->IsRepeatedlyScanned());
    EXPECT_TRUE(cross.GetRightOperand()->IsRepeatedlyScanned());
    AutoPtr<AENode> clone(cross.Clone());
    // The mark is copied along with the operand when the join is cloned.
    EXPECT_TRUE(clone->GetChild(1)->GetAsRelationalExpr()->IsRepeatedlyScanned());
}

TEST_F(AEJoinTest, PushedDownMarksTheWholeCondition)
{
    AutoPtr<AEBooleanExpr> orNode(
        new TestAnd(AutoPtr<AEBooleanExpr>(new TestTrue()),
                    AutoPtr<AEBooleanExpr>(new TestNot(AutoPtr<AEBooleanExpr>(new TestTrue())))));
    AETreeWalker walker(orNode.Get());
    orNode->MarkPushedDown();
    uint32_t flagged = 0;
    while (walker.HasMore())
    {
        flagged += walker.GetNext()->GetAsBooleanExpr()->IsPushedDown() ? 1 : 0;
    }
    // The four nodes are the TestAnd, its TestTrue, the TestNot and the TestTrue beneath that, so
    // the mark must reach every level and not just the root.
    EXPECT_EQ(4u, flagged);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
