/*
 * Turns one boolean node of the algebraic tree into its execution node by double dispatch.
 * Materialize has the node accept this visitor, the matching Visit method passes the node to the
 * materializer's operation for that kind, and the result travels back through m_result, since the
 * visits return nothing. Materialize then links the node to the result and hands ownership to the
 * caller.
 */
#include "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.h"

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/Executor/ETree/Boolean/ETKeepRowOnRaise.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/Materializer/ETMaterializer.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETBooleanExprMaterializer.cpp";
}

ETBooleanExprMaterializer::ETBooleanExprMaterializer(ETMaterializer* materializer)
    : m_materializer(materializer)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETBooleanExprMaterializer", SOURCE_UNIT, __LINE__);
    }
}

Support::AutoPtr<ETBooleanExpr> ETBooleanExprMaterializer::Materialize(AEBooleanExpr* node)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    // Calls back into one of the Visit methods below, which must leave its result in m_result
    // before control returns here.
    node->Accept(this);
    if (m_result.IsNull())
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    // The node gets a plain pointer while m_result stays the owner. The link is made before any
    // wrapping, so it names the predicate itself and not the wrapper around it.
    node->SetExecutionNode(m_result.Get());
    if (node->KeepsRowsItRaisesOn())
    {
        // The node keeps its own execution node; the wrapper owns it.
        m_result = Support::AutoPtr<ETBooleanExpr>(new ETKeepRowOnRaise(std::move(m_result)));
    }
    // The move hands the tree to the caller, so the visitor does not keep it as a member.
    return std::move(m_result);
}

void ETBooleanExprMaterializer::VisitAnd(AEAnd* node)
{
    m_result = m_materializer->MaterializeAnd(node);
}

void ETBooleanExprMaterializer::VisitBooleanTrue(AEBooleanTrue* node)
{
    m_result = m_materializer->MaterializeBooleanTrue(node);
}

void ETBooleanExprMaterializer::VisitComparison(AEComparison* node)
{
    m_result = m_materializer->MaterializeComparison(node);
}

void ETBooleanExprMaterializer::VisitExistsPredicate(AEExistsPredicate* node)
{
    m_result = m_materializer->MaterializeExistsPredicate(node);
}

void ETBooleanExprMaterializer::VisitInPredicate(AEInPredicate* node)
{
    m_result = m_materializer->MaterializeInPredicate(node);
}

void ETBooleanExprMaterializer::VisitLikePredicate(AELikePredicate* node)
{
    m_result = m_materializer->MaterializeLikePredicate(node);
}

void ETBooleanExprMaterializer::VisitNot(AENot* node)
{
    m_result = m_materializer->MaterializeNot(node);
}

void ETBooleanExprMaterializer::VisitNullPredicate(AENullPredicate* node)
{
    m_result = m_materializer->MaterializeNullPredicate(node);
}

void ETBooleanExprMaterializer::VisitOr(AEOr* node)
{
    m_result = m_materializer->MaterializeOr(node);
}

void ETBooleanExprMaterializer::VisitQuantifiedComparison(AEQuantifiedComparison* node)
{
    m_result = m_materializer->MaterializeQuantifiedComparison(node);
}

} // namespace SQLEngine
} // namespace Orvel
