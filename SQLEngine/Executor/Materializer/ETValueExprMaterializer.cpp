/*
 * Turns one AEValueExpr node into an ETValueExpr by double dispatch. Materialize passes this
 * object to the node's Accept, and the Visit method that is called back forwards the node to the
 * matching ETMaterializer operation. Visit methods return nothing, so the result travels through
 * m_result, which Materialize links to the node, hands to the caller and clears. Between calls
 * m_result is therefore empty, and the object can be used for one node after another.
 */
#include "SQLEngine/Executor/Materializer/ETValueExprMaterializer.h"

#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/Materializer/ETMaterializer.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETValueExprMaterializer.cpp";
}

ETValueExprMaterializer::ETValueExprMaterializer(ETMaterializer* materializer) : m_materializer(materializer)
{
    // The Visit methods dereference the stored pointer without a test, so null has to be stopped
    // here.
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETValueExprMaterializer", SOURCE_UNIT, __LINE__);
    }
}

Support::SharedPtr<ETValueExpr> ETValueExprMaterializer::Materialize(AEValueExpr* node)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    // The callback chosen by the node's type fills m_result. If the operation throws, the
    // assignment is skipped and the node is not linked.
    node->Accept(this);
    // The link is made from the raw pointer while m_result still holds the object.
    node->SetExecutionNode(m_result.Get());
    // The local reference keeps the object alive when m_result is cleared. Without the clearing,
    // this visitor would go on sharing ownership, and a later visit that assigns nothing would
    // hand out this result again.
    Support::SharedPtr<ETValueExpr> result = m_result;
    m_result = nullptr;
    return result;
}

void ETValueExprMaterializer::VisitAdd(AEAdd* node)
{
    // The operation finishes before m_result is assigned, so a nested Materialize call on this
    // same object, which leaves m_result null, cannot disturb the outer result. The other Visit
    // methods keep the same order.
    m_result = m_materializer->MaterializeAdd(node);
}

void ETValueExprMaterializer::VisitAggrFunction(AEAggrFunction* node)
{
    m_result = m_materializer->MaterializeAggrFunction(node);
}

void ETValueExprMaterializer::VisitColumn(AEColumn* node)
{
    m_result = m_materializer->MaterializeColumn(node);
}

void ETValueExprMaterializer::VisitCountStarAggrFunction(AECountStarAggrFunction* node)
{
    m_result = m_materializer->MaterializeCountStarAggrFunction(node);
}

void ETValueExprMaterializer::VisitCustomAggregateFn(AECustomAggregateFn* node)
{
    m_result = m_materializer->MaterializeCustomAggregateFn(node);
}

void ETValueExprMaterializer::VisitCustomScalarFn(AECustomScalarFn* node)
{
    m_result = m_materializer->MaterializeCustomScalarFn(node);
}

void ETValueExprMaterializer::VisitDefault(AEDefault* node)
{
    m_result = m_materializer->MaterializeDefault(node);
}

void ETValueExprMaterializer::VisitDivide(AEDivide* node)
{
    m_result = m_materializer->MaterializeDivide(node);
}

void ETValueExprMaterializer::VisitLiteral(AELiteral* node)
{
    m_result = m_materializer->MaterializeLiteral(node);
}

void ETValueExprMaterializer::VisitIntervalLiteral(AEIntervalLiteral* node)
{
    m_result = m_materializer->MaterializeIntervalLiteral(node);
}

void ETValueExprMaterializer::VisitMultiply(AEMultiply* node)
{
    m_result = m_materializer->MaterializeMultiply(node);
}

void ETValueExprMaterializer::VisitNegate(AENegate* node)
{
    m_result = m_materializer->MaterializeNegate(node);
}

void ETValueExprMaterializer::VisitNull(AENull* node)
{
    m_result = m_materializer->MaterializeNull(node);
}

void ETValueExprMaterializer::VisitParameter(AEParameter* node)
{
    m_result = m_materializer->MaterializeParameter(node);
}

void ETValueExprMaterializer::VisitProxyColumn(AEProxyColumn* node)
{
    m_result = m_materializer->MaterializeProxyColumn(node);
}

void ETValueExprMaterializer::VisitRename(AERename* node)
{
    m_result = m_materializer->MaterializeRename(node);
}

void ETValueExprMaterializer::VisitScalarFn(AEScalarFn* node)
{
    m_result = m_materializer->MaterializeScalarFn(node);
}

void ETValueExprMaterializer::VisitSearchedCase(AESearchedCase* node)
{
    m_result = m_materializer->MaterializeSearchedCase(node);
}

void ETValueExprMaterializer::VisitSearchedWhenClause(AESearchedWhenClause* node)
{
    // A WHEN clause is dispatched as a value in its own right, so its result takes the same way
    // through m_result.
    m_result = m_materializer->MaterializeSearchedWhenClause(node);
}

void ETValueExprMaterializer::VisitSimpleCase(AESimpleCase* node)
{
    m_result = m_materializer->MaterializeSimpleCase(node);
}

void ETValueExprMaterializer::VisitSimpleWhenClause(AESimpleWhenClause* node)
{
    m_result = m_materializer->MaterializeSimpleWhenClause(node);
}

void ETValueExprMaterializer::VisitSubtract(AESubtract* node)
{
    m_result = m_materializer->MaterializeSubtract(node);
}

void ETValueExprMaterializer::VisitValueSubQuery(AEValueSubQuery* node)
{
    m_result = m_materializer->MaterializeValueSubQuery(node);
}

} // namespace SQLEngine
} // namespace Orvel
