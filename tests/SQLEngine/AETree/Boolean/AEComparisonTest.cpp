/*
 * Builds comparisons from lists of values and looks at the type they work out. The constructor
 * checks the operands and derives both metadata records from the first pair, so each test needs a
 * data engine context before it can build a node. Later steps, such as cloning or exchanging an
 * operand, carry that result along without working it out again. Bad operands make the constructor
 * throw, so no half-built node is left.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AEComparisonTest : public AEContextFixture
{
protected:
};

TEST_F(AEComparisonTest, TypeAndAttributesComeFromTheFirstPair)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_INTEGER, 0, 1}, {u"b", SQL_VARCHAR, 10, 0}});
    SharedPtr<AEValueExpr> a(new AEColumn(table.Get(), 0));
    AEComparison comparison(context, SE_COMP_EQ, List({a}), List({Number(u"5")}));
    EXPECT_EQ(SQL_INTEGER, comparison.GetMetadata()->GetSqlType());
    // The 1 comes from column a, declared nullable in the table above. Column b has 0 there, so a
    // mix-up would show.
    EXPECT_EQ(1, comparison.GetColumnMetadata()->m_nullable);
    EXPECT_EQ(orvel_wstring(u"AEComparison: EQ"), comparison.GetLogString());

    // (a, b) = (1, 'x'): only the first pair decides.
    SharedPtr<AEValueExpr> b(new AEColumn(table.Get(), 1));
    AEComparison row(context, SE_COMP_GE, List({a, b}), List({Number(u"1"), Text(u"'x'")}));
    // The second pair is text, but the row is still typed as an integer from a and 1.
    EXPECT_EQ(SQL_INTEGER, row.GetMetadata()->GetSqlType());
    EXPECT_EQ(orvel_wstring(u"AEComparison: GE"), row.GetLogString());

    // A clone keeps the operator and copies of the metadata; its lists are its own.
    AutoPtr<AENode> copy(row.Clone());
    AEComparison* clone = copy->GetAsBooleanExpr()->GetAsComparison();
    EXPECT_EQ(SE_COMP_GE, clone->GetComparisonOp());
    EXPECT_NE(row.GetMetadata(), clone->GetMetadata());
    // The cloned list has to point to the clone, not to the comparison it was copied from.
    EXPECT_EQ(clone, clone->GetLeftOperand()->GetParent());

    // Taking and setting an operand keeps the metadata.
    Support::SqlTypeMetadata* before = row.GetMetadata();
    AutoPtr<AEValueList> left = row.TakeLeftOperand();
    // The new operand is text while the stored type stays SQL_INTEGER. Code that exchanges
    // operands cannot count on the type following them.
    row.SetLeftOperand(List({Text(u"'y'")}));
    EXPECT_EQ(before, row.GetMetadata());
}

TEST_F(AEComparisonTest, OperatorsTakePartInEquality)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_INTEGER, 0, 1}});
    SharedPtr<AEValueExpr> a(new AEColumn(table.Get(), 0));
    // Each pair below differs from this one in a single thing: the operator, the literal, or
    // nothing but the object. The shared column can sit in all the lists at once.
    AEComparison less(context, SE_COMP_LT, List({a}), List({Number(u"1")}));
    AEComparison greater(context, SE_COMP_GT, List({a}), List({Number(u"1")}));
    AEComparison lessTwo(context, SE_COMP_LT, List({a}), List({Number(u"2")}));
    AEComparison lessAgain(context, SE_COMP_LT, List({a}), List({Number(u"1")}));
    EXPECT_FALSE(less.IsEqual(&greater));
    EXPECT_FALSE(less.IsEqual(&lessTwo));
    EXPECT_TRUE(less.IsEqual(&lessAgain));
}

TEST_F(AEComparisonTest, IncompatibleSidesBuildNothing)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"g", SQL_GUID, 0, 1}, {u"v", SQL_VARBINARY, 4, 1}});
    SharedPtr<AEValueExpr> g(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> v(new AEColumn(table.Get(), 1));
    // A pair of types that do not match is an SQL error, while a missing or empty list, further
    // down, is an invalid argument.
    EXPECT_THROW(AEComparison(context, SE_COMP_EQ, List({g}), List({Number(u"1")})), SESqlErrorException);
    // Binary compares with binary only.
    EXPECT_THROW(AEComparison(context, SE_COMP_EQ, List({v}), List({Number(u"1")})), SESqlErrorException);
    // This is stricter than AEUtils::AreTypesCompatible, which accepts a GUID target with a
    // VARBINARY source.
    EXPECT_THROW(AEComparison(context, SE_COMP_EQ, List({g}), List({v})), SESqlErrorException);
    EXPECT_NO_THROW(AEComparison(context, SE_COMP_LT, List({v}), List({v})));
    // An empty list has no first pair to take a type from.
    EXPECT_THROW(AEComparison(context, SE_COMP_EQ, List({}), List({Number(u"1")})),
                 SEInvalidArgumentException);
    EXPECT_THROW(AEComparison(context, SE_COMP_EQ, AutoPtr<AEValueList>(), List({Number(u"1")})),
                 SEInvalidArgumentException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
