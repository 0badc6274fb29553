/*
 * Turns the nodes of an analysed SQL tree (the AE classes) into the nodes that run the query (the
 * ET classes), one entry method per kind of node. Boolean and value entries build their children
 * through short-lived helper materializers constructed on this object, wrap them with
 * CoerceOperand where another type is expected, and give the results to a new ET node. Tables,
 * aggregates, joins, arithmetic, comparisons and SET clauses are handed whole to their own
 * helpers. The entries share the executor context and the optional functor factory, both taken in
 * the constructor. Column references point at relation nodes that already exist, so a relation has
 * to be materialized before the expressions that read it.
 */
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"

#include <sqlext.h>

#include <string>

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBinaryBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNot.h"
#include "SQLEngine/Executor/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/ETAggrFnFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETColumnRef.h"
#include "SQLEngine/Executor/ETree/Value/ETConvert.h"
#include "SQLEngine/Executor/ETree/Value/ETConvertNodes.h"
#include "SQLEngine/Executor/ETree/Value/ETCustomFn.h"
#include "SQLEngine/Executor/ETree/Value/ETLiteralFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "SQLEngine/Executor/ETree/Value/ETParameter.h"
#include "SQLEngine/Executor/ETree/Value/ETScalarFnFactory.h"
#include "SQLEngine/Executor/ETree/Value/ETSearchedCase.h"
#include "SQLEngine/Executor/ETree/Value/ETSimpleCase.h"
#include "SQLEngine/Executor/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/ETree/Value/ETValueSubQuery.h"
#include "SQLEngine/Executor/Materializer/ETAggregateMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETArithmeticExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETComparisonMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETDmlMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETJoinMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETTableMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

namespace {

// Written out by hand rather than taken from __FILE__, so it has to be changed whenever the file
// is moved or renamed; the internal errors raised below report it.
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETOrvelMaterializer.cpp";

// The scalar functions that only convert their argument.
constexpr ScalarFnId SCALAR_FN_CONVERT = 72;
// Both ids take the same path in MaterializeScalarFn and differ there only in the function name
// recorded on the convert node.
constexpr ScalarFnId SCALAR_FN_CAST = 73;

// The parameter number that stands for DEFAULT in a parameter position.
constexpr uint16_t DEFAULT_PARAMETER_NUMBER = 65535;

// Builds the two parameters of an internal error, the source unit and then the position as text.
// The caller passes __LINE__ because the macro used in here would give this function's position
// instead of that of the failed check.
std::vector<Support::orvel_wstring> SourcePosition(int32_t line)
{
    return {Support::orvel_wstring::FromAscii(SOURCE_UNIT),
            Support::orvel_wstring::FromAscii(std::to_string(line))};
}

// Callers rely on this never returning: MaterializeLiteral and MaterializeIntervalLiteral go on to
// use a literal that is null if control comes back. The construct name has to be plain ASCII.
[[noreturn]] void RaiseNotSupported(const char* construct)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(FeatureNotSupported),
                              {Support::orvel_wstring::FromAscii(construct)});
}

// The type of the CASE a WHEN clause belongs to (the clause's parent is the
// WHEN list, whose parent is the CASE).
SqlTypeMetadata* GetEnclosingCaseMetadata(AENode* clause)
{
    AENode* list = clause->GetParent();
    AENode* caseNode = (nullptr == list) ? nullptr : list->GetParent();
    // A clause without a parent leaves caseNode null as well, so this one test covers both missing
    // levels.
    if (nullptr == caseNode)
    {
        throw AEInvalidAetException(SourcePosition(__LINE__));
    }
    // Every THEN result is coerced against this type, the same one the ELSE value is coerced
    // against, so that the branches of a CASE agree whichever of them is chosen.
    return caseNode->GetAsValueExpr()->GetMetadata();
}

// A cast whose argument already has the target's type, precision, scale
// and (for text) a length that needs no cut and no padding. The nominal
// length of other types does not count.
bool CastKeepsValue(const SqlTypeMetadata& own, const SqlTypeMetadata& target)
{
    // Signedness is compared apart from the type code, because two integers of the same code but
    // different signedness cover different ranges.
    if ((own.GetSqlType() != target.GetSqlType()) || (own.m_isUnsigned != target.m_isUnsigned))
    {
        return false;
    }
    // Text and binary types are settled inside this block. For the others precision and scale must
    // match exactly: DECIMAL(10,2) cast to DECIMAL(12,2) still gets a conversion, although no
    // digit could be lost.
    if (target.m_isBinary || target.IsCharacterOrWide())
    {
        // With IsEqual satisfied, VARCHAR(3) to VARCHAR(5) keeps its value, while VARCHAR(10) to
        // VARCHAR(5) may need a cut. CHAR(3) to CHAR(5) needs padding, so a fixed-length target
        // accepts only the very same length.
        const bool isFixed = (SQL_CHAR == target.GetSqlType()) || (SQL_WCHAR == target.GetSqlType());
        return own.IsEqual(target) &&
               (isFixed ? (own.m_lengthOrIntervalPrecision == target.m_lengthOrIntervalPrecision)
                        : (own.m_lengthOrIntervalPrecision <= target.m_lengthOrIntervalPrecision));
    }
    // Values carrying their own scale are brought to a cast's.
    return (own.m_precision == target.m_precision) && (own.m_scale == target.m_scale) &&
           (own.m_isScaleOfValue == target.m_isScaleOfValue);
}

} // namespace

ETOrvelMaterializer::ETOrvelMaterializer(DSIExtExecutorContext* context)
    : m_context(context), m_functorFactory(nullptr)
{
    // The methods below dereference m_context without testing it, so a null context is refused
    // here, once.
    if (nullptr == context)
    {
        ETNode::RaiseInvalidArgument("ETOrvelMaterializer", SOURCE_UNIT, __LINE__);
    }
    DSIExtDataEngineContext* engineContext = context->GetDataEngineContext();
    DSIExtCustomBehaviorProvider* provider =
        (nullptr == engineContext) ? nullptr : engineContext->GetCustomBehaviorProvider();
    // A data engine context and a custom behaviour provider are both optional. Without either of
    // them m_functorFactory stays null, and MaterializeSimpleCase passes that null on.
    if (nullptr != provider)
    {
        m_functorFactory = provider->GetFunctorFactory();
    }
}

DSIExtDataEngineContext* ETOrvelMaterializer::GetDataEngineContext() const
{
    // The result can be null; the constructor and the two property tests below allow for that.
    return m_context->GetDataEngineContext();
}

Support::IWarningListener* ETOrvelMaterializer::GetWarningListener() const
{
    // This listener goes into the conversion nodes built below, so that warnings raised while rows
    // are read reach the running statement. A null listener is passed instead where a warning was
    // already given.
    return m_context->GetWarningListener();
}

const std::atomic<bool>* ETOrvelMaterializer::GetCancelFlag() const
{
    // The address of the flag is handed out rather than its value, so that a node built now still
    // sees a cancellation requested later.
    return m_context->GetCancelFlag();
}

bool ETOrvelMaterializer::IsTreatNullAsEmpty() const
{
    DSIExtDataEngineContext* engineContext = m_context->GetDataEngineContext();
    // Without a data engine context NULL and the empty string stay distinct. The LIKE, IS NULL and
    // simple CASE nodes take the answer by value when they are built, so a later change of the
    // setting does not reach them.
    return (nullptr != engineContext) && engineContext->IsTreatNullAsEmpty();
}

bool ETOrvelMaterializer::IsEnginePropertySet(int32_t propertyId) const
{
    DSIExtDataEngineContext* engineContext = m_context->GetDataEngineContext();
    if (nullptr == engineContext)
    {
        return false;
    }
    const Support::orvel_wstring* value = engineContext->GetEngineProperty(propertyId)->GetWStringValue();
    // Only the text Y switches a property on. A property that holds no wide string counts as not
    // set, as does a missing data engine context.
    return (nullptr != value) && (Support::orvel_wstring(u"Y") == *value);
}

// Asks the executor for a separate materializer, which the caller then owns. A context without an
// executor is an internal error, not one of the user's SQL.
AutoPtr<ETOrvelMaterializer> ETOrvelMaterializer::CreateSubQueryMaterializer() const
{
    DSIExtQueryExecutor* executor = m_context->GetExecutor();
    if (nullptr == executor)
    {
        throw SELogicErrorException(SourcePosition(__LINE__));
    }
    return executor->CreateMaterializer();
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::CoerceOperand(AEValueExpr* operand, SharedPtr<ETValueExpr> node,
                                                          SqlTypeMetadata* target) const
{
    // The operand supplies the type and the node the value already built from it, so the two
    // arguments must belong to the same expression.
    SqlTypeMetadata* own = operand->GetMetadata();
    // A null target means that the consumer asks for no particular type. In that case, and when
    // the types are equal, the node goes back unwrapped and costs nothing per row.
    if ((nullptr == target) || target->IsEqual(*own))
    {
        return node;
    }
    // The target only decides whether a node is inserted; the convert node is told the type the
    // value has, not the target. Where an exact length, precision or scale must be enforced, an
    // ETConvert is built with its target, as MaterializeScalarFn does.
    return CreateConvertNode(own, node, GetWarningListener());
}

// Boolean connectives and predicates.

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeAnd(AEAnd* node)
{
    // A right-deep chain of the conjuncts, evaluated left first: those that
    // may raise after the others. Unless a NOT or OR reads it, UNKNOWN
    // rejects the row as FALSE does.
    const AENode* parent = node->GetParent();
    // The distinction matters because NOT UNKNOWN is UNKNOWN while NOT FALSE is TRUE. Under NOT (a
    // AND b), treating an UNKNOWN conjunction as FALSE would let through a row that has to be
    // rejected. Directly under a WHERE both outcomes drop the row, so the conjunction may stop
    // early.
    const bool isFilter = (nullptr == parent) || ((AE_NT_NOT != parent->GetNodeType()) &&
                                                  (AE_NT_OR != parent->GetNodeType()) &&
                                                  (AE_NT_AND != parent->GetNodeType()));
    Support::AutoVector<ETBooleanExpr> materialized;
    // The list is already in evaluation order, and the loop must keep it: a conjunct that may
    // raise an error stands behind those that can filter the row out first.
    for (AEBooleanExpr* conjunct : AEUtils::ConjunctsInEvaluationOrder(node))
    {
        materialized.push_back(ETBooleanExprMaterializer(this).Materialize(conjunct).Detach());
    }
    // The chain is folded from the back. For conjuncts a, b, c it starts as c, becomes AND(b, c)
    // and ends as AND(a, AND(b, c)), so a is evaluated first. At least one conjunct is needed,
    // since back() is undefined on an empty vector.
    AutoPtr<ETBooleanExpr> chain(materialized.back());
    materialized.pop_back();
    while (!materialized.empty())
    {
        AutoPtr<ETBooleanExpr> left(materialized.back());
        materialized.pop_back();
        chain = AutoPtr<ETBooleanExpr>(new ETAnd(std::move(left), std::move(chain), isFilter));
    }
    return chain;
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeOr(AEOr* node)
{
    // Unlike the conjuncts of an AND, the operands are neither flattened nor reordered: the
    // execution tree keeps the shape and the written order of the OR. No filter flag is passed
    // either.
    AutoPtr<ETBooleanExpr> left = ETBooleanExprMaterializer(this).Materialize(node->GetLeftOperand());
    AutoPtr<ETBooleanExpr> right = ETBooleanExprMaterializer(this).Materialize(node->GetRightOperand());
    return AutoPtr<ETBooleanExpr>(new ETOr(std::move(left), std::move(right)));
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeNot(AENot* node)
{
    AutoPtr<ETBooleanExpr> operand = ETBooleanExprMaterializer(this).Materialize(node->GetOperand());
    return AutoPtr<ETBooleanExpr>(new ETNot(std::move(operand)));
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeBooleanTrue(AEBooleanTrue*)
{
    // The node carries nothing to read, so the argument is left unnamed.
    return AutoPtr<ETBooleanExpr>(new ETBooleanTrue());
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeComparison(AEComparison* node)
{
    return ETComparisonMaterializer(this).MaterializeComparison(node);
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeInPredicate(AEInPredicate* node)
{
    return ETComparisonMaterializer(this).MaterializeInPredicate(node);
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeQuantifiedComparison(AEQuantifiedComparison* node)
{
    return ETComparisonMaterializer(this).MaterializeQuantifiedComparison(node);
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeExistsPredicate(AEExistsPredicate* node)
{
    // The subquery is built on this same materializer, whereas MaterializeValueSubQuery asks the
    // executor for a separate one.
    AutoPtr<ETRelationalExpr> subQuery =
        ETRelationalExprMaterializer(this, nullptr).Materialize(node->GetOperand());
    return AutoPtr<ETBooleanExpr>(new ETExistsPredicate(std::move(subQuery)));
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeLikePredicate(AELikePredicate* node)
{
    // Value, pattern and escape character are all coerced against this one type, so that the match
    // compares characters of the same kind.
    SqlTypeMetadata* comparisonType = node->GetMetadata();
    AEValueExpr* valueNode = node->GetLeftOperand();
    AEValueExpr* patternNode = node->GetRightOperand();
    SharedPtr<ETValueExpr> value = ETValueExprMaterializer(this).Materialize(valueNode);
    SharedPtr<ETValueExpr> pattern = ETValueExprMaterializer(this).Materialize(patternNode);
    value = CoerceOperand(valueNode, value, comparisonType);
    pattern = CoerceOperand(patternNode, pattern, comparisonType);
    // Stays null when the predicate has no ESCAPE clause, and the LIKE node receives it that way.
    SharedPtr<ETValueExpr> escape;
    if (AEValueExpr* escapeNode = node->GetEscapeCharacter())
    {
        escape =
            CoerceOperand(escapeNode, ETValueExprMaterializer(this).Materialize(escapeNode), comparisonType);
    }
    return AutoPtr<ETBooleanExpr>(new ETLikePredicate(node, IsTreatNullAsEmpty(), value, pattern, escape));
}

AutoPtr<ETBooleanExpr> ETOrvelMaterializer::MaterializeNullPredicate(AENullPredicate* node)
{
    AEValueList* operands = node->GetOperand();
    // The operand arrives as a list, but only a single value is accepted: a row value such as (a,
    // b) IS NULL is refused as an invalid tree.
    if ((nullptr == operands) || (1 != operands->GetNumChildren()))
    {
        throw AEInvalidAetException(SourcePosition(__LINE__));
    }
    AEValueExpr* operandNode = operands->GetChild(0)->GetAsValueExpr();
    // No coercion follows, because the predicate asks only whether there is a value, not what it
    // is in another type.
    SharedPtr<ETValueExpr> operand = MaterializeValueExpr(operandNode);
    return AutoPtr<ETBooleanExpr>(new ETNullPredicate(node->GetMetadata(), operand, IsTreatNullAsEmpty()));
}

// Relational operators: the table, aggregation and the joins here, the
// others in ETOrvelMaterializerRelational.cpp.

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeTable(AETable* node, IPushDownContainer* container)
{
    // The container is passed on untouched here and in the aggregate and join entries below; none
    // of them looks into it.
    return ETTableMaterializer(this).Materialize(node, container);
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeAggregate(AEAggregate* node,
                                                                    IPushDownContainer* container)
{
    return ETAggregateMaterializer(this, container).Materialize(node);
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeCrossJoin(AECrossJoin* node,
                                                                    IPushDownContainer* container)
{
    return ETJoinMaterializer(this).MaterializeCrossJoin(node, container);
}

AutoPtr<ETRelationalExpr> ETOrvelMaterializer::MaterializeJoin(AEJoin* node, IPushDownContainer* container)
{
    return ETJoinMaterializer(this).MaterializeJoin(node, container);
}

SharedPtr<ETSetClause> ETOrvelMaterializer::MaterializeSetClause(AESetClause* node)
{
    return ETDmlMaterializer(this).MaterializeSetClause(node);
}

// Values.

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeAdd(AEAdd* node)
{
    // The number selects the operator in the shared binary path: 0 adds, 1 subtracts, 2 multiplies
    // and 3 divides. It has to stay in step with what ETArithmeticExprMaterializer expects, as the
    // compiler cannot notice two swapped values.
    return ETArithmeticExprMaterializer(this).MaterializeBinary(node, 0);
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeSubtract(AESubtract* node)
{
    return ETArithmeticExprMaterializer(this).MaterializeBinary(node, 1);
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeMultiply(AEMultiply* node)
{
    return ETArithmeticExprMaterializer(this).MaterializeBinary(node, 2);
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeDivide(AEDivide* node)
{
    return ETArithmeticExprMaterializer(this).MaterializeBinary(node, 3);
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeNegate(AENegate* node)
{
    return ETArithmeticExprMaterializer(this).MaterializeNegate(node);
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeColumn(AEColumn* node)
{
    uint16_t columnNumber = node->GetColumnNum();
    // The relation is looked up and not built here. Failing to find one is reported as an internal
    // logic error, since the reference would have nothing to read from.
    ETRelationalExpr* relation = ETMaterializerUtils::ResolveColumnSource(node, columnNumber);
    if (nullptr == relation)
    {
        throw SELogicErrorException(SourcePosition(__LINE__));
    }
    return SharedPtr<ETValueExpr>(new ETColumnRef(relation, columnNumber));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeProxyColumn(AEProxyColumn* node)
{
    AERelationalExpr* source = node->GetRelationalExpr();
    // The relational node remembers the execution node made for it. It is null until that relation
    // has been materialized, so an expression built too early ends in the logic error below.
    ETRelationalExpr* relation = (nullptr == source) ? nullptr : source->GetExecutionNode();
    if (nullptr == relation)
    {
        throw SELogicErrorException(SourcePosition(__LINE__));
    }
    return SharedPtr<ETValueExpr>(new ETColumnRef(relation, node->GetColumnNum()));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeLiteral(AELiteral* node)
{
    SqlTypeMetadata* type = node->GetMetadata();
    AutoPtr<ETLiteral> literal = MakeLiteralNode(node->GetLiteralValue(), *type);
    if (literal.IsNull())
    {
        // No literal node holds a bit value, nor a binary one other than a
        // binary literal's (a number retyped to its operand's type): refused
        // here rather than read later as NULL.
        RaiseNotSupported((SQL_BIT == type->GetSqlType()) ? "A BIT literal" : "A binary literal");
    }
    // Detach gives up the AutoPtr's ownership; without it both pointers would delete the same
    // literal.
    return SharedPtr<ETValueExpr>(literal.Detach());
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeIntervalLiteral(AEIntervalLiteral* node)
{
    // An interval literal goes through the same factory call as other literals, with its text and
    // its interval type. A null result means that no node can hold it, and it is refused rather
    // than passed on.
    AutoPtr<ETLiteral> literal = MakeLiteralNode(node->GetText(), *node->GetMetadata());
    if (literal.IsNull())
    {
        RaiseNotSupported("An interval literal");
    }
    return SharedPtr<ETValueExpr>(literal.Detach());
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeNull(AENull*)
{
    // The bare ETNull must be returned without a wrapper, because MaterializeSimpleWhenClause
    // recognises WHEN NULL by the class of the node.
    return SharedPtr<ETValueExpr>(new ETNull());
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeDefault(AEDefault*)
{
    // The same marker node is used for a parameter that stands for DEFAULT, so consumers meet a
    // single form of it.
    return SharedPtr<ETValueExpr>(new ETDefault());
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeParameter(AEParameter* node)
{
    // Tested before the statement is looked up: a DEFAULT position reads no bound data and
    // therefore needs no current statement.
    if (DEFAULT_PARAMETER_NUMBER == node->GetParameterNumber())
    {
        return SharedPtr<ETValueExpr>(new ETDefault());
    }
    AEStatement* statement = m_context->GetCurrentStatement();
    if (nullptr == statement)
    {
        throw SELogicErrorException(SourcePosition(__LINE__));
    }
    // A value the execution read and warned of is not warned of again.
    const bool isWarned = m_context->AreInputValuesWarned() && IsReadAtExecution(node);
    // Both conditions are needed to silence the listener. The context's flag speaks for the
    // execution as a whole, and IsReadAtExecution tells whether this parameter was among the
    // values read. Dropping the second would lose warnings of parameters that were not.
    return ReadParameterValue(node,
                              SharedPtr<ETValueExpr>(new ETParameter(statement->GetParameterData(node))),
                              isWarned ? nullptr : GetWarningListener());
}

bool ETOrvelMaterializer::IsReadAtExecution(AEParameter* node)
{
    // A parameter bound in its own type, or one that takes its default, has no value converted
    // ahead of the rows.
    if (!node->IsReadFromOtherType() || node->IsDefaultValue())
    {
        return false;
    }
    const SqlTypeMetadata* own = node->GetMetadata();
    // Character and binary parameters do not count, so their warnings still come from the
    // conversion nodes. A numeric parameter bound as text does count.
    return !own->IsCharacterOrWide() && !own->m_isBinary;
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::ReadParameterValue(AEParameter* node,
                                                               SharedPtr<ETValueExpr> parameter,
                                                               Support::IWarningListener* listener)
{
    // Bound in the type it was described with, the parameter needs no extra node.
    if (!node->IsReadFromOtherType())
    {
        return parameter;
    }
    SqlTypeMetadata* own = node->GetMetadata();
    // Two cases skip the intermediate step in the parameter's own type: a number whose precision
    // comes with each value and whose scale is 0, and an integer argument of a function.
    if ((own->m_isPrecisionOfValue && (0 == own->m_scale)) || node->IsFunctionInteger())
    {
        // An integer of any length (a varint) takes the bound text as it
        // takes text bound as described, and a function's integer argument
        // as a function converts its argument: a fraction cut with 01S07.
        return CreateConvertNode(node->GetValueMetadata(), parameter, listener);
    }
    // The bound text becomes the parameter's number as a cast would make it.
    SharedPtr<ETValueExpr> read(new ETConvert(node->GetValueMetadata(), parameter, listener, own));
    // Two steps follow one another. For a DECIMAL(5,2) parameter bound as text, the inner node
    // makes a DECIMAL(5,2) value, and the outer one, told that this is now the type, offers it to
    // the consumer. Reading the text directly would bypass the declared precision and scale.
    return CreateConvertNode(own, read, listener);
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeRename(AERename* node)
{
    // A new name changes nothing at execution, so the operand's own node stands in and no node is
    // made for the rename.
    return ETValueExprMaterializer(this).Materialize(node->GetOperand());
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeScalarFn(AEScalarFn* node)
{
    const ScalarFnId id = node->GetScalarFnId();
    if ((SCALAR_FN_CONVERT != id) && (SCALAR_FN_CAST != id))
    {
        // Stays null for a function without an argument list; the factory then receives a null
        // list rather than an empty one.
        AutoPtr<ETValueList> list;
        if (nullptr != node->GetArguments())
        {
            // The arguments are built against the types the node lists for them, which need not be
            // the types they have themselves.
            list = ETMaterializerUtils::MaterializeArgumentList(this, node->GetArguments(),
                                                                node->GetArgumentMetadata());
        }
        return SharedPtr<ETValueExpr>(
            ETScalarFnFactory::MakeNewScalarFn(node, GetDataEngineContext(), std::move(list)));
    }
    AEValueList* arguments = node->GetArguments();
    if ((nullptr == arguments) || (0 == arguments->GetNumChildren()) || node->GetArgumentMetadata().empty())
    {
        throw AEInvalidAetException(SourcePosition(__LINE__));
    }
    // The first child is the value to convert. The target type is not taken from the other
    // children but from the metadata of the function node.
    AEValueExpr* argumentNode = arguments->GetChild(0)->GetAsValueExpr();
    SharedPtr<ETValueExpr> argument = ETValueExprMaterializer(this).Materialize(argumentNode);
    SqlTypeMetadata* own = argumentNode->GetMetadata();
    SqlTypeMetadata* target = node->GetMetadata();
    // When the cast would change nothing it disappears: the consumer reads the argument directly,
    // and no row pays for a conversion.
    if (CastKeepsValue(*own, *target))
    {
        return argument;
    }
    // The value becomes one of the target type (with its length, precision
    // and scale), then reaches each consumer in the type it reads.
    ETConvert* convert = new ETConvert(own, argument, GetWarningListener(), target);
    // The shared pointer owns the node from here on. The raw pointer is kept only to reach the
    // setters that follow, and must not be deleted or wrapped a second time.
    SharedPtr<ETValueExpr> cast(convert);
    convert->SetWrittenFunction(Support::orvel_wstring((SCALAR_FN_CAST == id) ? u"CAST" : u"CONVERT"));
    // After the value and the type's name come the parameters declared with it.
    if (arguments->GetNumChildren() > 2)
    {
        // CAST(x AS VARCHAR(10)) has three children, the value, the type name and the 10, so the
        // length counts as declared. CAST(x AS VARCHAR) has two and leaves the mark unset.
        convert->SetLengthDeclared();
    }
    // The inner convert has already produced the target type, so the outer node is given the
    // target as its source type, not the argument's.
    return CreateConvertNode(target, cast, GetWarningListener());
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeCustomScalarFn(AECustomScalarFn* node)
{
    DSIExtCustomScalarFn* function = node->GetFunction();
    if (nullptr == function)
    {
        throw AEInvalidAetException(SourcePosition(__LINE__));
    }
    // Each argument is read in the type the function declares for it.
    AutoPtr<ETValueList> list(new ETValueList());
    AEValueList* arguments = node->GetArguments();
    const std::vector<SqlTypeMetadata*>& inputTypes = function->GetInputMetadata();
    // A missing argument list counts as zero arguments, and the function still receives an empty
    // list, not a null one.
    const uint64_t count = (nullptr == arguments) ? 0 : arguments->GetNumChildren();
    for (uint64_t i = 0; i < count; ++i)
    {
        AEValueExpr* item = arguments->GetChild(i)->GetAsValueExpr();
        SharedPtr<ETValueExpr> value = ETValueExprMaterializer(this).Materialize(item);
        // Arguments beyond the declared types are passed on in their own type: with three
        // arguments and two declared types, the third is added uncoerced.
        if (i < inputTypes.size())
        {
            value = CoerceOperand(item, value, inputTypes[static_cast<size_t>(i)]);
        }
        list->AddElement(value);
    }
    return SharedPtr<ETValueExpr>(new ETCustomFn(SharedPtr<DSIExtCustomScalarFn>(function), std::move(list)));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeAggrFunction(AEAggrFunction* node)
{
    // The operand is built before the function node, which takes it over together with the cancel
    // flag, so that a long aggregation can notice a cancellation while it runs.
    SharedPtr<ETValueExpr> operand = ETValueExprMaterializer(this).Materialize(node->GetOperand());
    return SharedPtr<ETValueExpr>(ETAggrFnFactory::MakeNewAggrFn(
        node, std::move(operand), m_context->GetCancelFlag(), GetDataEngineContext()));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeCountStarAggrFunction(AECountStarAggrFunction*)
{
    // COUNT(*) counts rows and evaluates no operand, so nothing is read from the node.
    return SharedPtr<ETValueExpr>(new ETCountStarAggrFn());
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeCustomAggregateFn(AECustomAggregateFn* node)
{
    // No path returns a value. The metadata is updated first, so an error raised there is reported
    // ahead of the refusal that follows.
    node->UpdateMetadata(GetDataEngineContext());
    throw SESqlErrorException(SEUtils::MakeErrorInfo(CustomSetFnNotSupported), {node->GetFunctionName()});
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeSearchedCase(AESearchedCase* node)
{
    // Each WHEN clause becomes one element of this list, and its result has already been coerced
    // to the type of the CASE by the clause's own entry.
    AutoPtr<ETValueList> clauses = MaterializeValueList(node->GetWhenList());
    // The ELSE is the child after the WHEN list, when there is one.
    SharedPtr<ETValueExpr> elseValue;
    // One child is the WHEN list alone and two mean that an ELSE follows. Without it elseValue
    // stays null, which stands for the NULL that SQL gives when no condition holds.
    if (1 < node->GetNumChildren())
    {
        AEValueExpr* elseNode = node->GetElseClause();
        elseValue =
            CoerceOperand(elseNode, ETValueExprMaterializer(this).Materialize(elseNode), node->GetMetadata());
    }
    return SharedPtr<ETValueExpr>(new ETSearchedCase(std::move(clauses), elseValue));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeSearchedWhenClause(AESearchedWhenClause* node)
{
    AutoPtr<ETBooleanExpr> condition = ETBooleanExprMaterializer(this).Materialize(node->GetLeftOperand());
    AEValueExpr* resultNode = node->GetRightOperand();
    // The CASE type is found through the parent links, so the clause must still be attached to its
    // WHEN list and CASE when it is materialized.
    SharedPtr<ETValueExpr> result = CoerceOperand(
        resultNode, ETValueExprMaterializer(this).Materialize(resultNode), GetEnclosingCaseMetadata(node));
    return SharedPtr<ETValueExpr>(new ETSearchedWhenClause(std::move(condition), result));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeSimpleCase(AESimpleCase* node)
{
    AutoPtr<ETValueList> clauses = MaterializeValueList(node->GetWhenList());
    AEValueExpr* operandNode = node->GetCaseOperand();
    // The operand is not coerced here, because each WHEN may be compared in a type of its own. The
    // CASE node gets the operand's type and the list of comparison types instead.
    SharedPtr<ETValueExpr> operand = ETValueExprMaterializer(this).Materialize(operandNode);
    // The ELSE is the child after the operand and the WHEN list.
    SharedPtr<ETValueExpr> elseValue;
    // The operand and the WHEN list make two children, so a third one is the ELSE.
    if (2 < node->GetNumChildren())
    {
        AEValueExpr* elseNode = node->GetElseClause();
        elseValue =
            CoerceOperand(elseNode, ETValueExprMaterializer(this).Materialize(elseNode), node->GetMetadata());
    }
    // These three vectors run parallel to the WHEN list: entry i of each describes clause i. The
    // loop below adds exactly one entry to each of them per clause, and skipping one would shift
    // those that follow onto the wrong clause.
    std::vector<SqlTypeMetadata*> comparisonTypes;
    std::vector<SqlTypeMetadata*> whenTypes;
    std::vector<SharedPtr<DSI::ICollation>> collations;
    AEValueList* whenList = node->GetWhenList();
    const Support::AutoVector<DSI::DSIColumnMetadata>& columns = node->GetWhenComparisonColumns();
    for (uint64_t i = 0; i < whenList->GetNumChildren(); ++i)
    {
        AESimpleWhenClause* clause = whenList->GetChild(i)->GetAsValueExpr()->GetAsSimpleWhenClause();
        comparisonTypes.push_back(clause->GetComparisonMetadata());
        whenTypes.push_back(clause->GetLeftOperand()->GetMetadata());
        // A clause without column metadata still adds an entry, a null collation, to keep the
        // positions aligned.
        collations.push_back((i < columns.size()) && (nullptr != columns[i]) ? columns[i]->GetCollation()
                                                                             : SharedPtr<DSI::ICollation>());
    }
    return SharedPtr<ETValueExpr>(new ETSimpleCase(
        operand, std::move(clauses), elseValue, GetWarningListener(), m_functorFactory, IsTreatNullAsEmpty(),
        operandNode->GetMetadata(), comparisonTypes, std::move(collations), whenTypes));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeSimpleWhenClause(AESimpleWhenClause* node)
{
    AEValueExpr* whenNode = node->GetLeftOperand();
    AEValueExpr* resultNode = node->GetRightOperand();
    SharedPtr<ETValueExpr> whenValue = ETValueExprMaterializer(this).Materialize(whenNode);
    SharedPtr<ETValueExpr> result = ETValueExprMaterializer(this).Materialize(resultNode);
    // Only the result follows the type of the CASE. The WHEN value follows the comparison with the
    // operand, which can have an unrelated type: CASE n WHEN 1 THEN 'one' END compares numbers and
    // returns text.
    result = CoerceOperand(resultNode, result, GetEnclosingCaseMetadata(node));
    // WHEN NULL is tested as IS NULL, so its value needs no conversion.
    if (nullptr == dynamic_cast<ETNull*>(whenValue.Get()))
    {
        // A null result means that there is no separate exact type, and the comparison type is
        // used instead. The object is freed at the end of this block, which is early enough
        // because CoerceOperand only compares against its target and does not hand it to the
        // convert node.
        AutoPtr<SqlTypeMetadata> exact =
            ETComparisonFactory::MakeExactOperandType(*whenNode->GetMetadata(), *node->GetComparisonMetadata());
        whenValue = CoerceOperand(whenNode, whenValue, exact.IsNull() ? node->GetComparisonMetadata() : exact.Get());
    }
    return SharedPtr<ETValueExpr>(new ETSimpleWhenClause(whenValue, result));
}

SharedPtr<ETValueExpr> ETOrvelMaterializer::MaterializeValueSubQuery(AEValueSubQuery* node)
{
    // This materializer is destroyed when the method returns, while the tree it built lives on, so
    // nodes of the subquery must not keep a pointer to it.
    AutoPtr<ETOrvelMaterializer> materializer = CreateSubQueryMaterializer();
    AutoPtr<ETRelationalExpr> subQuery =
        ETRelationalExprMaterializer(materializer.Get(), nullptr).Materialize(node->GetOperand());
    // A correlated subquery depends on the current outer row, so one result cannot serve for all
    // rows; the node is told which kind it holds.
    return SharedPtr<ETValueExpr>(
        new ETValueSubQuery(std::move(subQuery), node->GetMetadata(), node->IsCorrelated()));
}

// The pending entries.

void ETOrvelMaterializer::MaterializeScalarFunction(const char* construct)
{
    // Builds nothing in spite of its name: it ends in the not-supported error, with the given
    // construct as the parameter of the message.
    RaiseNotSupported(construct);
}

} // namespace SQLEngine
} // namespace Orvel
