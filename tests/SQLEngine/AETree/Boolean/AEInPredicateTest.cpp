/*
 * Tests the two predicates that set one value against many: IN, with a value list or a subquery on
 * the right, and the quantified comparison, which takes a subquery. Both derive their type in the
 * constructor from the left value and the whole right side, so column types, signedness and
 * parameter metadata have to be in place before the predicate is built. Clones carry the finished
 * type and the context along. Sets of the wrong shape are refused as invalid trees, and types that
 * do not match as SQL errors.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

// IN and the quantified comparison: both type a value against a set.
class AEInPredicateTest : public AEContextFixture
{
protected:
    // Wraps a new table named S in a subquery. With no columns given it yields a subquery that has
    // nothing to compare with.
    static AutoPtr<AERelationalExpr> SubQuery(const std::vector<TypedColumn>& columns)
    {
        return AutoPtr<AERelationalExpr>(
            new AESubQuery(AutoPtr<AERelationalExpr>(MakeTable(columns, u"S").Detach()), u"S", false, false));
    }
    // A literal with the decimal token type, so that its type has a fraction, unlike that of a
    // whole number.
    static SharedPtr<AEValueExpr> Decimal(const char16_t* text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LT_DECIMAL, orvel_wstring(text), false, false));
    }
};

TEST_F(AEInPredicateTest, TypeComesFromEveryValueOfTheSet)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"x", SQL_INTEGER, 0, 0}, {u"n", SQL_INTEGER, 0, 0}});
    SharedPtr<AEValueExpr> x(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> n(new AEColumn(table.Get(), 1));

    // x IN (n, 2.5): the decimal dominates, not the first element alone.
    AEInPredicate mixed(context, List({x}), AutoPtr<AENode>(List({n, Decimal(u"2.5")}).Detach()));
    // The integer n comes first and 2.5 second, so typing by the first element would give
    // SQL_INTEGER. The result has to be exact, with a precision of at most 38 and a scale that
    // fits into it.
    EXPECT_TRUE(Support::SqlDataTypeUtilities::GetInstance()->IsExactNumeric(mixed.GetMetadata()->GetSqlType()));
    EXPECT_NE(SQL_INTEGER, mixed.GetMetadata()->GetSqlType());
    EXPECT_LE(mixed.GetMetadata()->m_precision, 38);
    EXPECT_LE(mixed.GetMetadata()->m_scale, mixed.GetMetadata()->m_precision);

    // x IN (SELECT c FROM s) takes c's type.
    AEInPredicate query(context, List({x}), AutoPtr<AENode>(SubQuery({{u"c", SQL_DOUBLE, 0, 1}}).Detach()));
    // The integer on the left does not hold the type back: SQL_DOUBLE dominates SQL_INTEGER.
    EXPECT_EQ(SQL_DOUBLE, query.GetMetadata()->GetSqlType());
    EXPECT_EQ(orvel_wstring(u"AEInPredicate"), query.GetLogString());
    EXPECT_NE(nullptr, query.GetColumnMetadata());

    // A clone keeps the context and the types without recomputing them.
    AutoPtr<AENode> copy(query.Clone());
    AEInPredicate* clone = copy->GetAsBooleanExpr()->GetAsInPredicate();
    // The clone refers to the same context, while the metadata below is a copy of its own.
    EXPECT_EQ(context, clone->GetContext());
    EXPECT_EQ(SQL_DOUBLE, clone->GetMetadata()->GetSqlType());
    EXPECT_NE(query.GetMetadata(), clone->GetMetadata());
    EXPECT_TRUE(clone->IsEqual(&query));
}

TEST_F(AEInPredicateTest, TextParameterAmongIntegersComparesAsAnExactNumberWithAFraction)
{
    // x IN (?, 3) with text bound: the integers dominate the set, but '2.5'
    // read as an integer would equal 2; the type is the one x = ? takes.
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"x", SQL_INTEGER, 0, 0}});
    SharedPtr<AEValueExpr> x(new AEColumn(table.Get(), 0));
    // Narrow and wide text have to lead to the same result.
    for (int16_t textType : {SQL_VARCHAR, SQL_WVARCHAR})
    {
        SharedPtr<AEValueExpr> parameter(new AEParameter(1, false, context));
        // The parameter gets its text type by hand, as if bound, before any predicate reads it.
        parameter->GetAsParameter()->SetMetadata(Support::SqlTypeMetadataFactory::GetInstance()
                                                     ->MakeNewSqlTypeMetadata(textType, false, 0)
                                                     .Detach());
        // Both orders are tried, since a rule that looked only at the first or the last element
        // would pass one of them.
        for (bool isFirst : {true, false})
        {
            AutoPtr<AEValueList> set =
                isFirst ? List({parameter, Number(u"3")}) : List({Number(u"3"), parameter});
            AEInPredicate in(context, List({x}), AutoPtr<AENode>(set.Detach()));
            EXPECT_EQ(SQL_NUMERIC, in.GetMetadata()->GetSqlType()) << textType << " " << isFirst;
            // Nineteen digits after the point leave room for the fraction, so '2.5' stays 2.5 and
            // does not equal 2.
            EXPECT_EQ(19, in.GetMetadata()->m_scale);
        }
    }
}

TEST_F(AEInPredicateTest, UnsignedLeftIsWidenedAgainstSignedValues)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"u", SQL_INTEGER, 0, 0}, {u"s", SQL_INTEGER, 0, 0}});
    // Set on the table's own column before the AEColumn and the predicate are made, because the
    // predicate works out its type while it is constructed.
    static_cast<TestLiteral*>(table->m_columns[0].Get())->GetMetadata()->SetUnsigned(true);
    SharedPtr<AEValueExpr> u(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> s(new AEColumn(table.Get(), 1));
    AEInPredicate in(context, List({u}), AutoPtr<AENode>(List({s, s}).Detach()));
    // An unsigned 32-bit value reaches 4294967295 and a signed one goes below zero. Neither 32-bit
    // type holds both ranges, but SQL_BIGINT does.
    EXPECT_EQ(SQL_BIGINT, in.GetMetadata()->GetSqlType());
}

TEST_F(AEInPredicateTest, BadSetsAreRefused)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"x", SQL_INTEGER, 0, 0}, {u"b", SQL_VARBINARY, 4, 0}});
    SharedPtr<AEValueExpr> x(new AEColumn(table.Get(), 0));
    SharedPtr<AEValueExpr> b(new AEColumn(table.Get(), 1));
    // A bare table is neither a value list nor a subquery, so the tree itself is invalid.
    EXPECT_THROW(AEInPredicate(context, List({x}), AutoPtr<AENode>(MakeTable({{u"c", SQL_INTEGER, 0, 0}}).Detach())),
                 AEInvalidAetException);
    EXPECT_THROW(AEInPredicate(context, List({x}), AutoPtr<AENode>(List({}).Detach())), AEInvalidAetException);
    // The shape is right here and only the types clash. Binary against integer is refused with
    // either one on the left.
    EXPECT_THROW(AEInPredicate(context, List({x}), AutoPtr<AENode>(List({b}).Detach())), SESqlErrorException);
    EXPECT_THROW(AEInPredicate(context, List({b}), AutoPtr<AENode>(List({x}).Detach())), SESqlErrorException);
    // A subquery without columns offers no type for the left value to be compared with.
    EXPECT_THROW(AEQuantifiedComparison(context, SE_COMP_EQ, SE_QUANT_ANY, List({x}), SubQuery({})),
                 AEInvalidAetException);
}

TEST_F(AEInPredicateTest, QuantifiedComparisonKeepsOperatorAndQuantifier)
{
    DSIExtDataEngineContext* context = MakeContext();
    AutoPtr<TestTable> table = MakeTable({{u"x", SQL_INTEGER, 0, 0}});
    SharedPtr<AEValueExpr> x(new AEColumn(table.Get(), 0));
    AEQuantifiedComparison greaterAny(context, SE_COMP_GT, SE_QUANT_ANY, List({x}),
                                      SubQuery({{u"c", SQL_DOUBLE, 0, 1}}));
    EXPECT_EQ(orvel_wstring(u"AEQuantifiedComparison: GT"), greaterAny.GetLogString());
    // As with IN, the subquery's double wins over the integer x.
    EXPECT_EQ(SQL_DOUBLE, greaterAny.GetMetadata()->GetSqlType());
    EXPECT_TRUE(greaterAny.IsPredicate());

    AutoPtr<AENode> copy(greaterAny.Clone());
    AEQuantifiedComparison* clone = copy->GetAsBooleanExpr()->GetAsQuantifiedComparison();
    EXPECT_EQ(SE_COMP_GT, clone->GetComparisonOp());
    EXPECT_EQ(SE_QUANT_ANY, clone->GetQuantifier());
    // The clone shares the context pointer and keeps both the operator and the quantifier, or it
    // would not equal its source.
    EXPECT_EQ(context, clone->GetContext());
    EXPECT_TRUE(clone->IsEqual(&greaterAny));

    // Differs from greaterAny only in the quantifier, and lessAny only in the operator, so each
    // has to count in IsEqual by itself.
    AEQuantifiedComparison greaterAll(context, SE_COMP_GT, SE_QUANT_ALL, List({x}),
                                      SubQuery({{u"c", SQL_DOUBLE, 0, 1}}));
    AEQuantifiedComparison lessAny(context, SE_COMP_LT, SE_QUANT_ANY, List({x}),
                                   SubQuery({{u"c", SQL_DOUBLE, 0, 1}}));
    // The log string shows the operator but not the quantifier: ANY and ALL read the same in a
    // logged tree, although the nodes are not equal.
    EXPECT_EQ(orvel_wstring(u"AEQuantifiedComparison: GT"), greaterAll.GetLogString());
    EXPECT_FALSE(greaterAll.IsEqual(&greaterAny));
    EXPECT_FALSE(lessAny.IsEqual(&greaterAny));
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
