/*
 * Turns the parse tree of a value into a tree of value expression nodes. Non-terminal nodes are
 * dispatched by type: operators, aggregates and typed literals are handled here, while columns,
 * CASE forms, function calls and subqueries go to builders of their own. Leaf nodes such as
 * literals, identifiers and parameters have separate visit methods. Operands are built first,
 * through BuildChild, and a visit that succeeds leaves its node in m_result. Nodes of an
 * unexpected type or shape raise an invalid parse tree error.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AEProcessor/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AECaseExprBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.cpp";

// Must equal the id of USER in the name table of AEScalarOrAggrFnBuilder, or USER as a flag and
// USER as a function call would become different functions.
constexpr ScalarFnId SCALAR_FN_USER = 71;

} // namespace

DSIExtDataEngineContext* AEValueExprBuilder::GetContext() const
{
    return m_queryScope->GetDataEngine()->GetContext();
}

// A new builder is used because a builder holds one result in m_result: the child's value is
// returned and the parent's m_result stays untouched. The recursion goes as deep as the expression
// is nested, always on the same query scope.
SharedPtr<AEValueExpr> AEValueExprBuilder::BuildChild(PSParseNode* node)
{
    AEValueExprBuilder builder(m_queryScope);
    return builder.Build(node);
}

// The node type alone picks the case; the shape of the children is checked in the method or
// builder that the case calls. A new operator with two operands needs an entry here and one in
// BuildBinaryValueExpr.
void AEValueExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    switch (node->GetNonTerminalType())
    {
    case PS_NT_BINARY_PLUS_SIGN:
    case PS_NT_CONCAT_SIGN:
    case PS_NT_BINARY_MINUS_SIGN:
    case PS_NT_MULTIPLICATION_SIGN:
    case PS_NT_DIVISION_SIGN:
        BuildBinaryValueExpr(node);
        return;
    case PS_NT_UNARY_MINUS_SIGN:
        BuildNegate(node);
        return;
    case PS_NT_UNARY_PLUS_SIGN:
        BuildUnaryPlus(node);
        return;
    case PS_NT_AVG:
        BuildAggrFunction(SE_FUNCT_AVG, node);
        return;
    case PS_NT_COUNT:
        BuildAggrFunction(SE_FUNCT_COUNT, node);
        return;
    case PS_NT_MAX:
        BuildAggrFunction(SE_FUNCT_MAX, node);
        return;
    case PS_NT_MIN:
        BuildAggrFunction(SE_FUNCT_MIN, node);
        return;
    case PS_NT_STDDEV:
        BuildAggrFunction(SE_FUNCT_STDDEV, node);
        return;
    case PS_NT_STDDEV_POP:
        BuildAggrFunction(SE_FUNCT_STDDEV_POP, node);
        return;
    case PS_NT_SUM:
        BuildAggrFunction(SE_FUNCT_SUM, node);
        return;
    case PS_NT_VAR:
        BuildAggrFunction(SE_FUNCT_VAR, node);
        return;
    case PS_NT_VAR_POP:
        BuildAggrFunction(SE_FUNCT_VAR_POP, node);
        return;
    // The node type is what tells these literals apart, so each case hands the matching literal
    // type over explicitly.
    case PS_NT_DATE_LITERAL_STR:
        BuildTypedLiteral(node, PS_LT_DATE);
        return;
    case PS_NT_TIME_LITERAL:
        BuildTypedLiteral(node, PS_LT_TIME);
        return;
    case PS_NT_TIMESTAMP_LITERAL:
        BuildTypedLiteral(node, PS_LT_TIMESTAMP);
        return;
    case PS_NT_GUID_LITERAL:
        BuildTypedLiteral(node, PS_LT_GUID);
        return;
    case PS_NT_COLUMN_REFERENCE:
    {
        AEColumnBuilder builder(m_queryScope);
        m_result = builder.Build(node);
        return;
    }
    // COALESCE and NULLIF go with the CASE forms because standard SQL defines both as shorthand
    // for a CASE expression.
    case PS_NT_COALESCE:
    case PS_NT_NULLIF:
    case PS_NT_SEARCHED_CASE:
    case PS_NT_SIMPLE_CASE:
    {
        AECaseExprBuilder builder(m_queryScope);
        m_result = builder.Build(node);
        return;
    }
    case PS_NT_SCALAR_OR_AGGR_FN:
    {
        AEScalarOrAggrFnBuilder builder(m_queryScope);
        m_result = builder.Build(node);
        return;
    }
    // A relational node in a value position is a subquery used as a value. That covers set
    // operations, table names and joins as well as SELECT; BuildSubQuery checks the column count
    // for all of them.
    case PS_NT_SELECT_STATEMENT:
    case PS_NT_SORTED_SELECT_STATEMENT:
    case PS_NT_UNION:
    case PS_NT_UNION_ALL:
    case PS_NT_EXCEPT:
    case PS_NT_EXCEPT_ALL:
    case PS_NT_INTERSECT:
    case PS_NT_INTERSECT_ALL:
    case PS_NT_TABLE_VALUE_LIST:
    case PS_NT_TABLE_NAME:
    case PS_NT_CROSS_JOIN:
    case PS_NT_INNER_JOIN:
    case PS_NT_LEFT_OUTER_JOIN:
    case PS_NT_FULL_OUTER_JOIN:
        BuildSubQuery(node);
        return;
    // These are known predicates, so they are reported as an unsupported feature and not as an
    // invalid parse tree. PS_NT_NULL belongs to them; NULL as a value arrives as a literal or a
    // flag instead.
    case PS_NT_AND:
    case PS_NT_OR:
    case PS_NT_NOT:
    case PS_NT_BETWEEN:
    case PS_NT_LIKE:
    case PS_NT_IN:
    case PS_NT_NULL:
    case PS_NT_EXISTS:
    case PS_NT_QUANTIFIED_COMPARISON_PREDICATE:
    case PS_NT_EQUALS_OP:
    case PS_NT_NOT_EQUALS_OP:
    case PS_NT_LESS_THAN_OP:
    case PS_NT_LESS_THAN_OR_EQUALS_OP:
    case PS_NT_GREATER_THAN_OP:
    case PS_NT_GREATER_THAN_OR_EQUALS_OP:
        throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                                  {orvel_wstring(u"A search condition used as a value")});
    default:
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
}

void AEValueExprBuilder::BuildBinaryValueExpr(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 2))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // Left before right, in separate statements: C++ does not fix the order in which call
    // arguments are evaluated, and parameters register with the context while they are built. In ?
    // + ? the left one therefore registers first.
    SharedPtr<AEValueExpr> left = BuildChild(node->GetChild(0));
    SharedPtr<AEValueExpr> right = BuildChild(node->GetChild(1));
    ICoercionHandler* handler = GetContext()->GetCustomBehaviorProvider()->GetCoercionHandler();
    switch (node->GetNonTerminalType())
    {
    case PS_NT_BINARY_MINUS_SIGN:
        m_result = SharedPtr<AEValueExpr>(new AESubtract(handler, left, right));
        return;
    case PS_NT_MULTIPLICATION_SIGN:
        m_result = SharedPtr<AEValueExpr>(new AEMultiply(handler, left, right));
        return;
    case PS_NT_DIVISION_SIGN:
        m_result = SharedPtr<AEValueExpr>(new AEDivide(handler, left, right));
        return;
    // PS_NT_BINARY_PLUS_SIGN and PS_NT_CONCAT_SIGN both end here. A further operator sent to this
    // method without a case of its own would silently become an addition.
    default:
        // Concatenation is an addition; the operands' types decide.
        m_result = SharedPtr<AEValueExpr>(new AEAdd(handler, left, right));
        return;
    }
}

// Shared by both signs. A literal directly under a sign is made here, with the fourth constructor
// argument false where VisitLiteralParseNode passes true; any other operand takes the normal path
// through BuildChild.
SharedPtr<AEValueExpr> AEValueExprBuilder::BuildSignOperand(PSNonTerminalParseNode* node)
{
    if (!HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    PSParseNode* operand = node->GetChild(0);
    if (PS_DT_LITERAL == operand->GetNodeType())
    {
        return SharedPtr<AEValueExpr>(new AELiteral(operand->GetLiteralType(), operand->GetStringValue(),
                                                    GetContext()->IsUnicodeApplication(), false));
    }
    return BuildChild(operand);
}

// For -5 the operand is the literal 5 and the minus becomes an AENegate around it; the sign is not
// folded into the literal's text.
void AEValueExprBuilder::BuildNegate(PSNonTerminalParseNode* node)
{
    SharedPtr<AEValueExpr> operand = BuildSignOperand(node);
    m_result = SharedPtr<AEValueExpr>(new AENegate(operand));
}

void AEValueExprBuilder::BuildUnaryPlus(PSNonTerminalParseNode* node)
{
    // The plus leaves no node of its own: +5 gives just the literal 5.
    m_result = BuildSignOperand(node);
}

// COUNT(*) has a single child, the identifier *, while the other forms have two: the set
// quantifier at 0 and the operand at 1. The star is therefore tested first, as it would fail the
// two-child check further down.
void AEValueExprBuilder::BuildAggrFunction(SEAggrFunctionKind kind, PSNonTerminalParseNode* node)
{
    // The child count is tested before child 0 is read, so a COUNT node without children falls
    // through to the general check and is rejected there.
    if ((SE_FUNCT_COUNT == kind) && (node->GetChildCount() > 0) &&
        (PS_DT_IDENTIFIER == node->GetChild(0)->GetNodeType()) &&
        (orvel_wstring(u"*") == node->GetChild(0)->GetStringValue()))
    {
        if (1 != node->GetChildCount())
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        SharedPtr<AEValueExpr> countStar(new AECountStarAggrFunction());
        // COUNT(*) stands where any other aggregate may stand.
        AESemantics::CheckAggrFunctionPlacement(countStar.Get(), m_queryScope);
        m_result = countStar;
        return;
    }
    if ((2 != node->GetChildCount()) || (PS_DT_NULL == node->GetChild(1)->GetNodeType()))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // The operand is built first because the nesting test looks at the finished expression:
    // SUM(MAX(x)) builds MAX(x), finds the aggregate in it and raises.
    SharedPtr<AEValueExpr> operand = BuildChild(node->GetChild(1));
    if (AESemantics::ContainsAggregate(operand.Get()))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(NestedAggrFunctionNotAllowed), {});
    }
    AESemantics::CheckAggrFunctionPlacement(operand.Get(), m_queryScope);
    // The quantifier is child 0 here; in a custom aggregate call it is child 1, after the name.
    const SESetQuantifier quantifier = static_cast<SESetQuantifier>(AEUtils::GetSetQuantifier(node, 0));
    m_result = SharedPtr<AEValueExpr>(new AEAggrFunction(kind, quantifier, operand));
}

// The text comes from the child and the literal type from the caller; the child's own literal type
// is not consulted.
void AEValueExprBuilder::BuildTypedLiteral(PSNonTerminalParseNode* node, PSLiteralType kind)
{
    if (!HasChildren(node, 1))
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_result = SharedPtr<AEValueExpr>(
        new AELiteral(kind, node->GetChild(0)->GetStringValue(), GetContext()->IsUnicodeApplication(), true));
}

void AEValueExprBuilder::BuildSubQuery(PSNonTerminalParseNode* node)
{
    AERelationalExprBuilder builder(m_queryScope, true);
    AutoPtr<AERelationalExpr> query = builder.Build(node);
    // HasOuterReference is asked only after Build has returned, since the builder has not gone
    // through the whole query before that.
    SharedPtr<AEValueExpr> subQuery(new AEValueSubQuery(std::move(query), builder.HasOuterReference()));
    // A subquery used as a value must have one column, and m_result is set only once this check
    // has passed.
    AESemantics::CheckSingleColumnSubQuery(subQuery.Get());
    m_result = subQuery;
}

void AEValueExprBuilder::VisitLiteralParseNode(PSLiteralParseNode* node)
{
    if (0 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // NULL gets a node of its own and not an AELiteral; the flag path in VisitFlagParseNode gives
    // the same AENull.
    if (PS_LT_NULL == node->GetLiteralType())
    {
        m_result = SharedPtr<AEValueExpr>(new AENull());
        return;
    }
    // A quoted literal's value is shared, not copied without its quotes.
    const Support::orvel_wstring* value = node->GetQuotedValue();
    const bool isWide = GetContext()->IsUnicodeApplication();
    // GetQuotedValue may give null, in which case the plain string value is used.
    m_result = SharedPtr<AEValueExpr>(
        (nullptr != value) ? new AELiteral(node->GetLiteralType(), *value, isWide, true, false)
                           : new AELiteral(node->GetLiteralType(), node->GetStringValue(), isWide, true));
}

void AEValueExprBuilder::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* node)
{
    if (0 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // Both precisions are taken over from the parse node together with the text, so the interval
    // type stays complete in the new node.
    m_result = SharedPtr<AEValueExpr>(new AEIntervalLiteral(node->GetLiteralType(), node->GetStringValue(),
                                                            node->GetLeadingPrecision(),
                                                            node->GetFractionalPrecision()));
}

// An identifier that stands alone is treated as text and not as a column: column names arrive
// inside PS_NT_COLUMN_REFERENCE and go to AEColumnBuilder. BuildConversionTarget in
// AEScalarOrAggrFnBuilder relies on this to turn the type name INTEGER into a character literal
// with the same text.
void AEValueExprBuilder::VisitIdentifierParseNode(PSIdentifierParseNode* node)
{
    if (0 != node->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    m_result = SharedPtr<AEValueExpr>(
        new AELiteral(PS_LT_CHARSTR, node->GetStringValue(), GetContext()->IsUnicodeApplication(), true));
}

void AEValueExprBuilder::VisitFlagParseNode(PSFlagParseNode* node)
{
    const bool isLeaf = (0 == node->GetChildCount());
    // A flag that matches but has the wrong shape breaks out of the switch and shares the error at
    // the end with the unhandled flags. DEFAULT and NULL must be leaves, while USER is accepted by
    // its type PS_NT_VALUE.
    switch (node->GetFlagValue())
    {
    case PS_FLAG_DEFAULT:
        if (isLeaf)
        {
            m_result = SharedPtr<AEValueExpr>(new AEDefault());
            return;
        }
        break;
    case PS_FLAG_NULL:
        if (isLeaf)
        {
            m_result = SharedPtr<AEValueExpr>(new AENull());
            return;
        }
        break;
    case PS_FLAG_USER:
        if (PS_NT_VALUE == node->GetNonTerminalType())
        {
            BuildUser(node);
            return;
        }
        break;
    default:
        break;
    }
    RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
}

// Makes the function node directly, without going through AEScalarOrAggrFnBuilder. The id is fixed
// while the name keeps the text of the parse node. USER takes no arguments here, so the factory
// gets a null list and the node an empty pointer.
void AEValueExprBuilder::BuildUser(PSFlagParseNode* node)
{
    const orvel_wstring name = node->GetStringValue();
    AutoPtr<SqlTypeMetadata> resultMetadata;
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata;
    AutoVector<SqlTypeMetadata> argumentMetadata;
    AEScalarFnMetadataFactory::MakeResultMetadata(GetContext(), name, SCALAR_FN_USER, nullptr, resultMetadata,
                                                  columnMetadata, argumentMetadata);
    m_result = SharedPtr<AEValueExpr>(new AEScalarFn(name, SCALAR_FN_USER, std::move(resultMetadata),
                                                     std::move(columnMetadata), AutoPtr<AEValueList>(),
                                                     argumentMetadata));
}

void AEValueExprBuilder::VisitParameterParseNode(PSParameterParseNode* node)
{
    DSIExtDataEngineContext* context = GetContext();
    AEParameter* parameter = new AEParameter(node->GetParameterNumber(), node->IsDefaultParameter(), context);
    // m_result owns the parameter before it is registered, so the node is freed with the builder
    // if RegisterParameter throws.
    m_result = SharedPtr<AEValueExpr>(parameter);
    // The context is handed a plain pointer to the very node that goes into the tree, not to a
    // copy.
    context->RegisterParameter(parameter);
}

} // namespace SQLEngine
} // namespace Orvel
