/*
 * Checks the result types of aggregate functions, the operands they refuse, equality and cloning,
 * and the nodes that wrap a data store's custom functions. The fixture's table offers one column
 * per type family, and Column() wraps one of them, optionally with a precision and scale, as the
 * operand of a node under test. Built-in aggregates own their result type, whereas custom nodes
 * hand out the pointer of the function object. For that reason the two fake functions own their
 * output type and have to outlive the use of any node built on them.
 */
#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

using Support::SqlTypeMetadata;

// The caller owns the returned type. A length of 0 leaves the factory's own length in place.
SqlTypeMetadata* NewType(int16_t sqlType, uint64_t length)
{
    AutoPtr<SqlTypeMetadata> type = Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    if (length > 0)
    {
        type->SetLengthOrIntervalPrecision(length);
    }
    return type.Detach();
}

// A data store's function: a fixed name and result type, recording its calls.
class TestScalarFn : public DSIExtCustomScalarFn
{
public:
    void GetName(orvel_wstring& name) override { name = u"MYFN"; }
    const std::vector<SqlTypeMetadata*>& GetInputMetadata() override { return m_inputs; }
    SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
    bool UpdateMetadata(const std::vector<SqlTypeMetadata*>& arguments, bool isFirstTime) override
    {
        m_lastArguments = arguments.size();
        m_lastFirstTime = isFirstTime;
        return m_changes;
    }
    std::vector<SqlTypeMetadata*> m_inputs;
    // Owned here and lent to the nodes by raw pointer, so the tests can compare addresses to prove
    // that no copy was made.
    AutoPtr<SqlTypeMetadata> m_output{NewType(SQL_VARCHAR, 30)};
    // The starting values 99 and true differ from what the first test call should record, 0
    // arguments and false, so the checks cannot pass on untouched members.
    size_t m_lastArguments = 99;
    bool m_lastFirstTime = true;
    // Returned from UpdateMetadata(), which lets a test choose whether the node should report a
    // changed type.
    bool m_changes = false;
};

// An aggregate that agrees to exactly one operand. Its quantifier is a plain member, so a test can
// change it after the node has been built.
class TestAggregateFn : public DSIExtCustomAggregateFn
{
public:
    void GetName(orvel_wstring& name) override { name = u"MEDIAN"; }
    SqlTypeMetadata* GetOutputMetadata() override { return m_output.Get(); }
    int32_t GetSetQuantifier() override { return m_quantifier; }
    bool UpdateMetadata(const std::vector<SqlTypeMetadata*>& operand, bool) override
    {
        return 1 == operand.size();
    }
    AutoPtr<SqlTypeMetadata> m_output{NewType(SQL_DOUBLE, 0)};
    int32_t m_quantifier = SE_SET_QUANTIFIER_ALL;
};

class AEAggrFunctionTest : public AEContextFixture
{
protected:
    void SetUp() override
    {
        AEContextFixture::SetUp();
        m_table = MakeTable({{u"i", SQL_INTEGER, 0, 1},
                             {u"d", SQL_DECIMAL, 0, 1},
                             {u"v", SQL_VARCHAR, 20, 0},
                             {u"lb", SQL_LONGVARBINARY, 100, 1},
                             {u"b", SQL_BIT, 0, 1},
                             {u"iv", SQL_INTERVAL_DAY_TO_SECOND, 0, 1}});
    }
    // A negative precision leaves the type alone. Otherwise the table's own column type is
    // changed, not a copy, so a later call for the same column replaces what an earlier one set.
    SharedPtr<AEValueExpr> Column(uint16_t i, int16_t precision = -1, int16_t scale = 0)
    {
        if (precision >= 0)
        {
            SqlTypeMetadata* type = m_table->m_columns[i]->GetMetadata();
            type->SetPrecision(precision);
            type->SetScale(scale);
        }
        return SharedPtr<AEValueExpr>(new AEColumn(m_table.Get(), i));
    }
    AutoPtr<TestTable> m_table;
};

TEST_F(AEAggrFunctionTest, ResultTypesByFunction)
{
    // In the inputs, precision -1 means the column's type is used as it stands. In the results, -1
    // means the value is not checked.
    struct Case
    {
        SEAggrFunctionKind kind;
        uint16_t column;
        int16_t precision, scale;
        int16_t type, resultPrecision, resultScale;
    };
    // The AVG rows over DECIMAL fit the operand's scale plus 11, limited to 37: scale 2 gives 13,
    // 0 gives 11, and 30 gives 37 instead of 41. Their precision is 38 throughout, while SUM goes
    // up to 72. SUM over BIT is DOUBLE, unlike SUM over INTEGER, and AVG of an interval stays an
    // interval with the operand's precision of 4.
    const Case cases[] = {
        // SUM of exact numbers is exact with the operand's scale.
        {SE_FUNCT_SUM, 0, -1, 0, SQL_BIGINT, -1, -1},
        {SE_FUNCT_SUM, 1, 12, 3, SQL_DECIMAL, 72, 3},
        {SE_FUNCT_SUM, 4, -1, 0, SQL_DOUBLE, -1, -1},
        {SE_FUNCT_AVG, 1, 10, 2, SQL_DECIMAL, 38, 13},
        {SE_FUNCT_AVG, 1, 10, 0, SQL_DECIMAL, 38, 11},
        {SE_FUNCT_AVG, 1, 38, 30, SQL_DECIMAL, 38, 37},
        {SE_FUNCT_MAX, 2, -1, 0, SQL_VARCHAR, -1, -1},
        {SE_FUNCT_STDDEV, 4, -1, 0, SQL_DOUBLE, -1, -1},
        {SE_FUNCT_AVG, 5, 4, 0, SQL_INTERVAL_DAY_TO_SECOND, 4, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kind << " over column " << c.column);
        AEAggrFunction node(c.kind, SE_SET_QUANTIFIER_ALL, Column(c.column, c.precision, c.scale));
        EXPECT_EQ(c.type, node.GetMetadata()->GetSqlType());
        if (c.resultPrecision >= 0)
        {
            EXPECT_EQ(c.resultPrecision, node.GetMetadata()->m_precision);
        }
        if (c.resultScale >= 0)
        {
            EXPECT_EQ(c.resultScale, node.GetMetadata()->m_scale);
        }
    }
    AEAggrFunction max(SE_FUNCT_MAX, SE_SET_QUANTIFIER_ALL, Column(2));
    // MAX returns one of its operand's values, so it keeps the length 20 of column "v".
    EXPECT_EQ(20u, max.GetColumnSize());
    EXPECT_EQ(orvel_wstring(u"AEAggrFunction: MAX ALL"), max.GetLogString());

    AEAggrFunction count(SE_FUNCT_COUNT, SE_SET_QUANTIFIER_DISTINCT, Column(2));
    EXPECT_EQ(SQL_BIGINT, count.GetMetadata()->GetSqlType());
    EXPECT_TRUE(count.GetMetadata()->m_isUnsigned);
    // Twenty characters hold the largest unsigned 64-bit value, 18446744073709551615.
    EXPECT_EQ(20u, count.GetColumnMetadata()->m_columnLength);
    EXPECT_TRUE(count.GetColumnMetadata()->m_name.IsNull());
    EXPECT_EQ(orvel_wstring(u"AEAggrFunction: COUNT DISTINCT"), count.GetLogString());
    AECountStarAggrFunction star;
    EXPECT_EQ(SQL_BIGINT, star.GetMetadata()->GetSqlType());
    // COUNT(*) has a node class of its own and gives a signed BIGINT, whereas COUNT over an
    // operand is unsigned.
    EXPECT_FALSE(star.GetMetadata()->m_isUnsigned);
}

TEST_F(AEAggrFunctionTest, RefusedOperandsAndEquality)
{
    // MAX and AVG are tried on the long binary column, STDDEV and SUM on the VARCHAR one. MAX does
    // accept VARCHAR, as the test above shows, so refusal depends on function and type together.
    const std::pair<SEAggrFunctionKind, uint16_t> refused[] = {
        {SE_FUNCT_MAX, 3}, {SE_FUNCT_STDDEV, 2}, {SE_FUNCT_SUM, 2}, {SE_FUNCT_AVG, 3}};
    for (const auto& r : refused)
    {
        try
        {
            AEAggrFunction node(r.first, SE_SET_QUANTIFIER_ALL, Column(r.second));
            // Records the failure without leaving the test, so the remaining pairs are still
            // tried.
            ADD_FAILURE() << "accepted kind " << r.first;
        }
        catch (const SESqlErrorException& e)
        {
            EXPECT_EQ(orvel_wstring(u"InvalidOperandTypeForSetFn"), e.GetMessageKey());
        }
    }
    EXPECT_THROW(AEAggrFunction(SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, SharedPtr<AEValueExpr>()),
                 SEInvalidOperationException);
    // COUNT(*) takes no operand and is built through AECountStarAggrFunction; the general node
    // refuses that kind.
    EXPECT_THROW(AEAggrFunction(SE_FUNCT_COUNT_STAR, SE_SET_QUANTIFIER_ALL, Column(0)), SEInvalidArgumentException);

    // Every node gets a new column node over the same column, so equality has to compare structure
    // and not addresses. Function kind and set quantifier both take part in it.
    AEAggrFunction all(SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, Column(0));
    AEAggrFunction allAgain(SE_FUNCT_AVG, SE_SET_QUANTIFIER_ALL, Column(0));
    AEAggrFunction distinct(SE_FUNCT_AVG, SE_SET_QUANTIFIER_DISTINCT, Column(0));
    AEAggrFunction sum(SE_FUNCT_SUM, SE_SET_QUANTIFIER_ALL, Column(0));
    EXPECT_TRUE(all.IsEqual(&allAgain));
    EXPECT_FALSE(all.IsEqual(&distinct));
    EXPECT_FALSE(all.IsEqual(&sum));
    AutoPtr<AENode> copy(distinct.Clone());
    EXPECT_TRUE(copy->IsEqual(&distinct));
    // The clone equals its source but has a type object of its own, in contrast to the custom
    // function nodes below.
    EXPECT_NE(distinct.GetMetadata(), copy->GetAsValueExpr()->GetMetadata());
}

TEST_F(AEAggrFunctionTest, CustomFunctionsBorrowTheirTypes)
{
    SharedPtr<TestScalarFn> scalar(new TestScalarFn());
    AECustomScalarFn noArguments(scalar, AutoPtr<AEValueList>());
    EXPECT_EQ(0u, noArguments.GetNumChildren());
    // Index 0 is the argument list's place but there is no list, which is an invalid operation.
    // Index 1 lies outside the node's range whatever it holds, which is an invalid argument.
    EXPECT_THROW(noArguments.GetChild(0), SEInvalidOperationException);
    EXPECT_THROW(noArguments.GetChild(1), SEInvalidArgumentException);
    EXPECT_EQ(scalar->m_output.Get(), noArguments.GetMetadata());
    EXPECT_EQ(30u, noArguments.GetColumnMetadata()->m_columnLength);
    EXPECT_EQ(orvel_wstring(u"AECustomScalarFn: MYFN"), noArguments.GetLogString());
    // Passes on the function's own answer, m_changes, which is still false here.
    EXPECT_FALSE(noArguments.UpdateMetadata(nullptr));
    EXPECT_EQ(0u, scalar->m_lastArguments);
    EXPECT_FALSE(scalar->m_lastFirstTime);

    AECustomScalarFn withArguments(scalar, List({Column(0), Column(2)}));
    // The two arguments sit in one list node, and that list is the single child.
    EXPECT_EQ(1u, withArguments.GetNumChildren());
    // The node already holds arguments and refuses to have them replaced.
    EXPECT_THROW(withArguments.SetArguments(List({Column(0)})), SEInvalidOperationException);
    scalar->m_changes = true;
    EXPECT_TRUE(withArguments.UpdateMetadata(nullptr));
    EXPECT_EQ(2u, scalar->m_lastArguments);
    {
        // The inner scope destroys the copy before the type is read again below, so a copy that
        // wrongly deleted the borrowed type would show up there.
        AutoPtr<AENode> copy(withArguments.Clone());
        EXPECT_TRUE(copy->IsEqual(&withArguments));
        EXPECT_EQ(scalar->m_output.Get(), copy->GetAsValueExpr()->GetMetadata());
    }
    // The borrowed type outlives the nodes: deleting them freed nothing of it.
    EXPECT_EQ(SQL_VARCHAR, scalar->m_output->GetSqlType());

    SharedPtr<TestAggregateFn> aggregate(new TestAggregateFn());
    AECustomAggregateFn median(aggregate, Column(0));
    EXPECT_EQ(aggregate->m_output.Get(), median.GetMetadata());
    EXPECT_EQ(orvel_wstring(u"AECustomAggregateFn: MEDIAN ALL"), median.GetLogString());
    // True because the fake accepts exactly one operand and the node passes it one.
    EXPECT_TRUE(median.UpdateMetadata(nullptr));
    AutoPtr<AENode> copy(median.Clone());
    EXPECT_TRUE(copy->IsEqual(&median));
    // The quantifier is asked for when the log string is built, not remembered from construction.
    // A value that matches no known quantifier is reported as a logic error.
    aggregate->m_quantifier = 7;
    EXPECT_THROW(median.GetLogString(), SELogicErrorException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
