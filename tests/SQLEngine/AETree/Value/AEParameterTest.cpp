#include <string>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "tests/SQLEngine/AETree/AEContextFixture.h"

namespace Orvel {
namespace SQLEngine {
namespace AETreeTest {
namespace {

class AEParameterTest : public AEContextFixture
{
protected:
    SharedPtr<AEValueExpr> Parameter(uint16_t number, DSIExtDataEngineContext* context)
    {
        return SharedPtr<AEValueExpr>(new AEParameter(number, false, context));
    }
};

TEST_F(AEParameterTest, TakesTheOtherSideOfAComparisonWidenedByTheLiteralMaximum)
{
    for (const char16_t* property : {u"Y", u"N"})
    {
        DSIExtDataEngineContext* context = MakeContext(property);
        AutoPtr<TestTable> table = MakeTable({{u"a", SQL_VARCHAR, 20, 1}});
        SharedPtr<AEValueExpr> parameter = Parameter(1, context);
        AEComparison comparison(context, SE_COMP_EQ,
                                List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0))}),
                                List({parameter}));
        Support::SqlTypeMetadata* type = parameter->GetMetadata();
        EXPECT_EQ(SQL_VARCHAR, type->GetSqlType());
        const int64_t expected = (orvel_wstring(u"Y") == orvel_wstring(property)) ? 8000 : 20;
        EXPECT_EQ(expected, type->m_lengthOrIntervalPrecision);
        EXPECT_EQ(type, parameter->GetMetadata());
        m_context.Reset();
    }
}

// A parameter that only text or binary literals type takes the data store's
// text or binary column length (engine properties 12 and 13), wide or narrow
// as the literal; at 0 it keeps the literal's own. So does one beside a
// derived table's column made of a literal. Beside a table's column, or a
// derived table's column that is one, it keeps the column's.
TEST_F(AEParameterTest, ParameterTypedOnlyByLiteralsTakesTheDataStoresColumnLength)
{
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_VARCHAR, 20, 1}});
    const auto literal = [](PSLiteralType type, const char16_t* text, bool isWide) {
        return SharedPtr<AEValueExpr>(new AELiteral(type, orvel_wstring(text), isWide, false));
    };
    for (uint32_t length : {0u, 300u})
    {
        SCOPED_TRACE(length);
        m_engine->SetProperty(12, Support::AttributeData::MakeNewUInt32AttributeData(length));
        m_engine->SetProperty(13,
                              Support::AttributeData::MakeNewUInt32AttributeData((0 == length) ? 0 : 500));
        DSIExtDataEngineContext* context = MakeContext(u"N");
        SharedPtr<AEValueExpr> narrow = Parameter(1, context);
        AEComparison narrowComparison(context, SE_COMP_EQ, List({narrow}), List({Text(u"ab")}));
        SharedPtr<AEValueExpr> wide = Parameter(2, context);
        AEComparison wideComparison(context, SE_COMP_NE, List({literal(PS_LT_CHARSTR, u"ab", true)}),
                                    List({wide}));
        SharedPtr<AEValueExpr> tested = Parameter(3, context);
        AEInPredicate in(context, List({tested}), AutoPtr<AENode>(List({Text(u"a"), Text(u"bcd")}).Detach()));
        SharedPtr<AEValueExpr> bytes = Parameter(4, context);
        AEComparison binaryComparison(context, SE_COMP_EQ, List({literal(PS_LT_BINARY, u"0x0A1B", false)}),
                                      List({bytes}));
        SharedPtr<AEValueExpr> column = Parameter(5, context);
        AEComparison columnComparison(context, SE_COMP_EQ, List({column}),
                                      List({SharedPtr<AEValueExpr>(new AEColumn(table.Get(), 0))}));
        // (SELECT 'abc', a FROM u) x
        AutoPtr<TestTable> inner = MakeTable({{u"a", SQL_VARCHAR, 20, 1}}, u"U");
        SharedPtr<AEValueExpr> innerColumn(new AEColumn(inner.Get(), 0));
        AESubQuery derived(AutoPtr<AERelationalExpr>(new AEProject(AutoPtr<AERelationalExpr>(inner.Detach()),
                                                                   List({Text(u"abc"), innerColumn}))),
                           u"x", false, true);
        SharedPtr<AEValueExpr> derivedLiteral = Parameter(6, context);
        AEComparison derivedLiteralComparison(context, SE_COMP_EQ, List({derivedLiteral}),
                                              List({SharedPtr<AEValueExpr>(new AEColumn(&derived, 0))}));
        SharedPtr<AEValueExpr> derivedColumn = Parameter(7, context);
        AEComparison derivedColumnComparison(context, SE_COMP_EQ, List({derivedColumn}),
                                             List({SharedPtr<AEValueExpr>(new AEColumn(&derived, 1))}));
        const struct
        {
            AEValueExpr* m_parameter;
            int m_type;
            int64_t m_length;
        } expected[] = {
            {narrow.Get(), (0 == length) ? SQL_CHAR : SQL_VARCHAR, (0 == length) ? 2 : 300},
            {wide.Get(), (0 == length) ? SQL_WCHAR : SQL_WVARCHAR, (0 == length) ? 2 : 300},
            {tested.Get(), (0 == length) ? SQL_CHAR : SQL_VARCHAR, (0 == length) ? 1 : 300},
            {bytes.Get(), SQL_VARBINARY, (0 == length) ? 2 : 500},
            {column.Get(), SQL_VARCHAR, 20},
            {derivedLiteral.Get(), (0 == length) ? SQL_CHAR : SQL_VARCHAR, (0 == length) ? 3 : 300},
            {derivedColumn.Get(), SQL_VARCHAR, 20},
        };
        for (const auto& parameter : expected)
        {
            SCOPED_TRACE(parameter.m_parameter->GetAsParameter()->GetParameterNumber());
            EXPECT_EQ(parameter.m_type, parameter.m_parameter->GetMetadata()->GetSqlType());
            EXPECT_EQ(parameter.m_length, parameter.m_parameter->GetMetadata()->m_lengthOrIntervalPrecision);
        }
        m_context.Reset();
    }
}

TEST_F(AEParameterTest, InferenceRules)
{
    DSIExtDataEngineContext* context = MakeContext(u"N");
    // ? = ?: nothing typed on either side gives INTEGER.
    SharedPtr<AEValueExpr> left = Parameter(1, context);
    SharedPtr<AEValueExpr> right = Parameter(2, context);
    AutoPtr<TestTable> table = MakeTable({{u"a", SQL_DOUBLE, 0, 1}});
    SharedPtr<AEValueExpr> column(new AEColumn(table.Get(), 0));
    // (?, 5) = (a, ?): another element of the parameter's own list wins; a
    // number literal gives a decimal that holds any exact number.
    AEComparison comparison(context, SE_COMP_EQ, List({left, Number(u"5")}), List({column, right}));
    EXPECT_EQ(SQL_DECIMAL, left->GetMetadata()->GetSqlType());
    EXPECT_TRUE(left->GetMetadata()->m_isScaleOfValue);
    EXPECT_EQ(SQL_DOUBLE, right->GetMetadata()->GetSqlType());

    // A parameter alone gets INTEGER; in TOP an unsigned BIGINT.
    SharedPtr<AEValueExpr> lone = Parameter(3, context);
    EXPECT_EQ(SQL_INTEGER, lone->GetMetadata()->GetSqlType());
    SharedPtr<AEValueExpr> limit = Parameter(4, context);
    AETop top(AutoPtr<AERelationalExpr>(MakeTable({{u"a", SQL_INTEGER, 0, 1}}).Detach()), limit, false);
    EXPECT_EQ(SQL_BIGINT, limit->GetMetadata()->GetSqlType());
    EXPECT_TRUE(limit->GetMetadata()->m_isUnsigned);
}

TEST_F(AEParameterTest, SimpleCaseParametersAreTypedByTheTypedBranch)
{
    DSIExtDataEngineContext* context = MakeContext(u"N");
    ICoercionHandler* handler = context->GetCustomBehaviorProvider()->GetCoercionHandler();
    AutoPtr<AEValueList> whens(new AEValueList());
    SharedPtr<AEValueExpr> first = Parameter(1, context);
    SharedPtr<AEValueExpr> second = Parameter(2, context);
    // The CASE cannot be built before its THEN values have types: give it
    // literals, then swap the parameters in through the clauses' slots.
    AESimpleWhenClause* clauseOne = new AESimpleWhenClause(Number(u"1"), Number(u"10"));
    AESimpleWhenClause* clauseTwo = new AESimpleWhenClause(Number(u"2"), Number(u"20"));
    whens->AddNode(SharedPtr<AEValueExpr>(clauseOne));
    whens->AddNode(SharedPtr<AEValueExpr>(clauseTwo));
    whens->AddNode(SharedPtr<AEValueExpr>(new AESimpleWhenClause(Number(u"3"), Number(u"30"))));
    AESimpleCase simpleCase(Number(u"3"), std::move(whens), SharedPtr<AEValueExpr>(), handler);
    clauseOne->TakeRightOperand();
    clauseOne->SetRightOperand(first);
    clauseTwo->TakeRightOperand();
    clauseTwo->SetRightOperand(second);
    // Neither takes a type from the other (each once ended the other's
    // search): both take the number's, any number.
    for (AEValueExpr* parameter : {first.Get(), second.Get()})
    {
        EXPECT_EQ(SQL_DECIMAL, parameter->GetMetadata()->GetSqlType());
        EXPECT_TRUE(parameter->GetMetadata()->m_isScaleOfValue);
    }
}

TEST_F(AEParameterTest, ValueGuardAndIdentity)
{
    DSIExtDataEngineContext* context = MakeContext();
    AEParameter parameter(3, false, context);
    const char bytes[] = "abc";
    parameter.SetInputData(bytes, 3);
    parameter.SetPassdownInProgress(true);
    uint32_t length = 0;
    try
    {
        parameter.GetInputData(length);
        FAIL();
    }
    catch (const SESqlErrorException& error)
    {
        EXPECT_EQ(orvel_wstring(u"CannotQueryParameterValueDuringPassdown"), error.GetMessageKey());
    }
    EXPECT_THROW(parameter.IsDefaultValue(), SESqlErrorException);
    parameter.SetPassdownInProgress(false);
    EXPECT_EQ(bytes, parameter.GetInputData(length));
    EXPECT_EQ(3u, length);

    AEParameter same(3, false, context);
    EXPECT_TRUE(parameter.IsEqual(&same));
    AutoPtr<AENode> clone(parameter.Clone());
    EXPECT_TRUE(parameter.IsEqual(clone.Get()));
    EXPECT_EQ(orvel_wstring(u"AEParameter"), parameter.GetLogString());
    AEParameter byDefault(65535, true, context);
    EXPECT_TRUE(byDefault.IsDefaultValue());
    EXPECT_THROW(AEParameter(65535, false, context), SEInvalidArgumentException);
    EXPECT_THROW(parameter.SetMetadata(nullptr), SEInvalidArgumentException);
}

// A number with a scale of its own (a Cassandra decimal, described as text)
// stays that number when text is bound for it, read from the text; so does
// one with a precision of its own (a varint, described NUMERIC(38)), and also
// when bound with the described type, precision and scale. Any other bound
// type, or text for another parameter, becomes the parameter's type, a
// declared DECIMAL(p,s) of the value's own scale. (A
// parameter of arithmetic stays its number for every binding: the tools'
// and end-to-end tests bind each kind.)
TEST_F(AEParameterTest, NumberOfItsOwnDigitsBoundAsDescribedStaysThatNumber)
{
    DSIExtDataEngineContext* context = MakeContext();
    const auto type = [](int16_t sqlType, int16_t precision = 0, int16_t scale = 0) {
        AutoPtr<Support::SqlTypeMetadata> made =
            Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
        made->SetPrecision(precision);
        made->SetScale(scale);
        return made;
    };
    AEParameter decimal(1, false, context);
    AutoPtr<Support::SqlTypeMetadata> ownScale = type(SQL_DECIMAL);
    ownScale->m_isScaleOfValue = true;
    decimal.SetMetadata(ownScale.Detach());
    AEParameter varint(2, false, context);
    AutoPtr<Support::SqlTypeMetadata> ownPrecision = type(SQL_NUMERIC, 38);
    ownPrecision->m_isPrecisionOfValue = true;
    varint.SetMetadata(ownPrecision.Detach());
    const struct
    {
        AEParameter* m_parameter;
        int16_t m_bound;
        int16_t m_precision;
        int16_t m_scale;
        int16_t m_type;
        bool m_isOwn; // the type keeps its own scale or precision
        bool m_isReadFromOther;
    } steps[] = {
        {&decimal, SQL_VARCHAR, 0, 0, SQL_DECIMAL, true, true},
        {&decimal, SQL_INTEGER, 0, 0, SQL_INTEGER, false, false},
        {&decimal, SQL_WVARCHAR, 0, 0, SQL_DECIMAL, true, true},
        {&decimal, SQL_DECIMAL, 0, 0, SQL_DECIMAL, true, false},
        {&decimal, SQL_DOUBLE, 0, 0, SQL_DOUBLE, false, false},
        {&varint, SQL_NUMERIC, 38, 0, SQL_NUMERIC, true, false},
        // The precision SQLDescribeParam reports: 72 digits and a sign.
        {&varint, SQL_NUMERIC, 73, 0, SQL_NUMERIC, true, false},
        {&varint, SQL_NUMERIC, 20, 0, SQL_NUMERIC, true, false},
        {&varint, SQL_VARCHAR, 0, 0, SQL_NUMERIC, true, true},
        {&varint, SQL_NUMERIC, 38, 2, SQL_NUMERIC, true, false},
        {&varint, SQL_DECIMAL, 38, 0, SQL_DECIMAL, true, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.m_parameter->GetParameterNumber()) + ": " + std::to_string(step.m_bound) +
                     "(" + std::to_string(step.m_precision) + ", " + std::to_string(step.m_scale) + ")");
        step.m_parameter->TakeBinding(type(step.m_bound, step.m_precision, step.m_scale));
        const Support::SqlTypeMetadata* taken = step.m_parameter->GetMetadata();
        EXPECT_EQ(step.m_type, taken->GetSqlType());
        EXPECT_EQ(step.m_isOwn, taken->m_isScaleOfValue || taken->m_isPrecisionOfValue);
        EXPECT_EQ(step.m_isReadFromOther, step.m_parameter->IsReadFromOtherType());
        EXPECT_EQ(step.m_bound, step.m_parameter->GetValueMetadata()->GetSqlType());
        AutoPtr<AENode> clone(step.m_parameter->Clone());
        EXPECT_EQ(step.m_isReadFromOther, clone->GetAsValueExpr()->GetAsParameter()->IsReadFromOtherType());
    }
    AEParameter integer(3, false, context);
    integer.SetMetadata(type(SQL_INTEGER).Detach());
    integer.TakeBinding(type(SQL_VARCHAR));
    EXPECT_EQ(SQL_VARCHAR, integer.GetMetadata()->GetSqlType());
    EXPECT_FALSE(integer.IsReadFromOtherType());
}

// A scalar function's integer argument (LEFT's length) bound as text, a
// decimal or a double is read into the integer at execution, where the cut
// is told; an integer binding, and an argument the function takes as any
// number (SIGN's), keep the bound type.
TEST_F(AEParameterTest, AFunctionsIntegerArgumentReadsTheBoundNumberIntoTheInteger)
{
    DSIExtDataEngineContext* context = MakeContext();
    const auto type = [](int16_t sqlType) {
        return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    };
    const auto function = [&](const char16_t* name, ScalarFnId id, int16_t expected,
                              SharedPtr<AEValueExpr> argument) {
        AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(argument);
        Support::AutoVector<Support::SqlTypeMetadata> arguments;
        arguments.push_back(type(expected).Detach());
        return AutoPtr<AEScalarFn>(new AEScalarFn(Support::orvel_wstring(name), id, type(SQL_VARCHAR),
                                                  AutoPtr<DSI::DSIColumnMetadata>(), std::move(list),
                                                  arguments));
    };
    const struct
    {
        const char16_t* m_name;
        ScalarFnId m_id;
        int16_t m_expected;
        int16_t m_bound;
        bool m_isFunctionInteger;
    } cases[] = {
        {u"LEFT", 8, SQL_INTEGER, SQL_VARCHAR, true},  {u"LEFT", 8, SQL_INTEGER, SQL_DECIMAL, true},
        {u"LEFT", 8, SQL_INTEGER, SQL_DOUBLE, true},   {u"LEFT", 8, SQL_INTEGER, SQL_BIGINT, false},
        {u"SIGN", 63, SQL_DECIMAL, SQL_VARCHAR, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_bound));
        SharedPtr<AEValueExpr> argument = Parameter(1, context);
        AEParameter* parameter = argument->GetAsParameter();
        parameter->SetMetadata(type(SQL_INTEGER).Detach());
        AutoPtr<AEScalarFn> call = function(c.m_name, c.m_id, c.m_expected, argument);
        parameter->TakeBinding(type(c.m_bound));
        EXPECT_EQ(c.m_isFunctionInteger, parameter->IsFunctionInteger());
        EXPECT_EQ(c.m_isFunctionInteger, parameter->IsReadFromOtherType());
        EXPECT_EQ(c.m_isFunctionInteger ? SQL_INTEGER : c.m_bound, parameter->GetMetadata()->GetSqlType());
        EXPECT_EQ(c.m_bound, parameter->GetValueMetadata()->GetSqlType());
    }
}

TEST_F(AEParameterTest, TheContextCountsEachNumberOnce)
{
    DSIExtDataEngineContext* context = MakeContext();
    AEParameter second(2, false, context);
    AEParameter first(1, false, context);
    AEParameter firstAgain(1, false, context);
    AEParameter byDefault(65535, true, context);
    context->RegisterParameter(&second);
    context->RegisterParameter(&first);
    context->RegisterParameter(&firstAgain);
    context->RegisterParameter(&byDefault);
    EXPECT_EQ(4u, context->GetAllParameters().size());
    ASSERT_EQ(2u, context->GetInputParameters().size());
    EXPECT_EQ(&first, context->GetInputParameters()[0]);
    EXPECT_EQ(&second, context->GetInputParameters()[1]);
    EXPECT_EQ(1u, context->GetDefaultParameters().size());
    EXPECT_THROW(context->GetEngineProperty(14), SESqlErrorException);
}

} // namespace
} // namespace AETreeTest
} // namespace SQLEngine
} // namespace Orvel
