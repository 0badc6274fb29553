/*
 * Checks small value nodes by the source of their type. Negation and renaming pass on the type of
 * their operand, NULL has a fixed type, DEFAULT gets its type from outside, and interval literals
 * build theirs from the literal type and two precisions. Cloning is checked for NULL, DEFAULT and
 * intervals.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "Support/BadTypeMetadataException.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEUnaryValueExprTest : public AEContextFixture
{
};

TEST_F(AEUnaryValueExprTest, NegateAndRenameShowTheOperandsType)
{
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_VARCHAR, 12, 0}});
    // The same column node serves as operand of all three expressions below.
    SharedPtr<AEValueExpr> a(new AEColumn(table.Get(), 0));
    AENegate negate(a);
    AERename rename(a, u"alias");
    AERename other(a, u"other");
    for (AEUnaryValueExpr* node : {static_cast<AEUnaryValueExpr*>(&negate), static_cast<AEUnaryValueExpr*>(&rename)})
    {
        // Comparing addresses shows that the operand's record is passed through, not copied.
        EXPECT_EQ(a->GetMetadata(), node->GetMetadata());
        EXPECT_EQ(a->GetColumnSize(), node->GetColumnSize());
        EXPECT_EQ(a->IsNullable(), node->IsNullable());
        EXPECT_TRUE(node->IsUnaryValueExpr());
        EXPECT_FALSE(node->ContainsParameter());
    }
    orvel_wstring name;
    rename.GetName(name);
    EXPECT_EQ(orvel_wstring(u"alias"), name);
    EXPECT_FALSE(rename.IsUnnamed());
    EXPECT_EQ(orvel_wstring(u"AERename: alias"), rename.GetLogString());
    EXPECT_EQ(orvel_wstring(u"AENegate"), negate.GetLogString());
    // The names alias and other differ, yet the nodes are equal: the comparison leaves the new
    // name out.
    EXPECT_TRUE(rename.IsEqual(&other));
    EXPECT_THROW(AERename(a, u""), SEInvalidArgumentException);

    // The type lives in the operand, so once it is taken the node can answer neither for type nor
    // for nullability.
    SharedPtr<AEValueExpr> taken = negate.TakeOperand();
    EXPECT_THROW(negate.GetMetadata(), SEInvalidOperationException);
    EXPECT_THROW(negate.IsNullable(), SEInvalidOperationException);
}

TEST_F(AEUnaryValueExprTest, NullIsOneWideCharacter)
{
    AENull null;
    ASSERT_NE(nullptr, null.GetMetadata());
    EXPECT_EQ(SQL_WCHAR, null.GetMetadata()->GetSqlType());
    EXPECT_EQ(1, null.GetMetadata()->m_lengthOrIntervalPrecision);
    // Repeated calls return the same record, so a caller may hold on to the pointer while the node
    // lives.
    EXPECT_EQ(null.GetMetadata(), null.GetMetadata());
    EXPECT_EQ(0, null.GetCollatingCoercibility());
    AutoPtr<AENode> copy(null.Clone());
    EXPECT_EQ(SQL_WCHAR, copy->GetAsValueExpr()->GetMetadata()->GetSqlType());
    EXPECT_EQ(1, copy->GetAsValueExpr()->GetMetadata()->m_lengthOrIntervalPrecision);
}

TEST_F(AEUnaryValueExprTest, DefaultHasItsTargetsType)
{
    AEDefault value;
    // Until a target type is set there is nothing to report, and asking is an error.
    EXPECT_THROW(value.GetMetadata(), SEInvalidOperationException);
    AutoPtr<Support::SqlTypeMetadata> target(MakeType(SQL_INTEGER, 0));
    value.SetMetadata(target.Get());
    // The node refers to the caller's record without copying or owning it, and so does its clone.
    // The record must therefore outlive both.
    EXPECT_EQ(target.Get(), value.GetMetadata());
    AutoPtr<AENode> copy(value.Clone());
    EXPECT_EQ(target.Get(), copy->GetAsValueExpr()->GetAsDefault()->GetMetadata());
}

TEST_F(AEUnaryValueExprTest, IntervalLiterals)
{
    // The 2 is the leading field's precision and the 1 that of the fractional seconds, enough for
    // the .5 in the text.
    AEIntervalLiteral days(PS_LT_INTERVAL_DAY_TO_SECOND, u"'1 02:03:04.5'", 2, 1);
    EXPECT_EQ(SQL_INTERVAL_DAY_TO_SECOND, days.GetMetadata()->GetSqlType());
    EXPECT_EQ(2, days.GetMetadata()->m_lengthOrIntervalPrecision);
    EXPECT_EQ(1, days.GetMetadata()->m_precision);
    EXPECT_EQ(orvel_wstring(u"AEIntervalLiteral: '1 02:03:04.5'; Day-Second Interval"), days.GetLogString());
    AEIntervalLiteral same(PS_LT_INTERVAL_DAY_TO_SECOND, u"'1 02:03:04.5'", 2, 1);
    // Text and precisions match the first literal, so only the interval type can make the two
    // unequal.
    AEIntervalLiteral hours(PS_LT_INTERVAL_HOUR, u"'1 02:03:04.5'", 2, 1);
    EXPECT_TRUE(days.IsEqual(&same));
    EXPECT_FALSE(days.IsEqual(&hours));
    AutoPtr<AENode> copy(days.Clone());
    EXPECT_TRUE(copy->IsEqual(&days));

    // A leading precision of 10 is refused, as are fractional precisions of 10 and -1, all with
    // the precision exception of the type metadata.
    EXPECT_THROW(AEIntervalLiteral(PS_LT_INTERVAL_YEAR, u"'1'", 10, 0), Support::BadPrecisionException);
    EXPECT_THROW(AEIntervalLiteral(PS_LT_INTERVAL_SECOND, u"'1'", 2, 10), Support::BadPrecisionException);
    EXPECT_THROW(AEIntervalLiteral(PS_LT_INTERVAL_SECOND, u"'1'", 2, -1), Support::BadPrecisionException);
    EXPECT_THROW(AEIntervalLiteral(PS_LT_INTERVAL_YEAR, u"", 2, 0), SEInvalidArgumentException);
    // A literal type that is not an interval is an invalid argument, even with usable text and
    // precisions.
    EXPECT_THROW(AEIntervalLiteral(PS_LT_USINT, u"'1'", 2, 0), SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
