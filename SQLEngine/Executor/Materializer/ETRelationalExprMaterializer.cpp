/*
 * Turns one relational node into its execution node by double dispatch. Materialize calls Accept
 * on the node, which calls back the Visit method for its kind; that method forwards to the
 * matching operation of the shared ETMaterializer and leaves the outcome in m_result, from where
 * Materialize moves it to the caller. The container given at construction is passed on as it is,
 * so one instance serves one push-down scope.
 */
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/Materializer/ETMaterializer.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.cpp";
}

ETRelationalExprMaterializer::ETRelationalExprMaterializer(ETMaterializer* materializer,
                                                           IPushDownContainer* container)
    : m_materializer(materializer), m_container(container)
{
    // Checked here once because the Visit methods use the materializer without a test of their
    // own. The container is merely forwarded, so null is accepted.
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETRelationalExprMaterializer", SOURCE_UNIT, __LINE__);
    }
}

Support::AutoPtr<ETRelationalExpr> ETRelationalExprMaterializer::Materialize(AERelationalExpr* node)
{
    if (nullptr == node)
    {
        ETNode::RaiseInvalidArgument("Materialize", SOURCE_UNIT, __LINE__);
    }
    // Accept returns no value, so the execution node comes back through m_result. If the operation
    // throws, the return below is not reached.
    node->Accept(this);
    // The explicit move is needed because a returned member, unlike a local variable, is not moved
    // implicitly.
    return std::move(m_result);
}

void ETRelationalExprMaterializer::VisitAggregate(AEAggregate* node)
{
    m_result = m_materializer->MaterializeAggregate(node, m_container);
}

void ETRelationalExprMaterializer::VisitCrossJoin(AECrossJoin* node)
{
    m_result = m_materializer->MaterializeCrossJoin(node, m_container);
}

void ETRelationalExprMaterializer::VisitDistinct(AEDistinct* node)
{
    m_result = m_materializer->MaterializeDistinct(node, m_container);
}

void ETRelationalExprMaterializer::VisitDummyTable(AEDummyTable* node)
{
    m_result = m_materializer->MaterializeDummyTable(node, m_container);
}

void ETRelationalExprMaterializer::VisitExcept(AEExcept* node)
{
    m_result = m_materializer->MaterializeExcept(node, m_container);
}

void ETRelationalExprMaterializer::VisitIntersect(AEIntersect* node)
{
    m_result = m_materializer->MaterializeIntersect(node, m_container);
}

void ETRelationalExprMaterializer::VisitJoin(AEJoin* node)
{
    m_result = m_materializer->MaterializeJoin(node, m_container);
}

void ETRelationalExprMaterializer::VisitProject(AEProject* node)
{
    m_result = m_materializer->MaterializeProject(node, m_container);
}

void ETRelationalExprMaterializer::VisitSelect(AESelect* node)
{
    m_result = m_materializer->MaterializeSelect(node, m_container);
}

void ETRelationalExprMaterializer::VisitSubQuery(AESubQuery* node)
{
    m_result = m_materializer->MaterializeSubQuery(node, m_container);
}

void ETRelationalExprMaterializer::VisitTable(AETable* node)
{
    m_result = m_materializer->MaterializeTable(node, m_container);
}

void ETRelationalExprMaterializer::VisitTableConstructor(AETableConstructor* node)
{
    m_result = m_materializer->MaterializeTableConstructor(node, m_container);
}

void ETRelationalExprMaterializer::VisitTop(AETop* node)
{
    m_result = m_materializer->MaterializeTop(node, m_container);
}

void ETRelationalExprMaterializer::VisitTopNSort(AETopNSort* node)
{
    m_result = m_materializer->MaterializeTopNSort(node, m_container);
}

void ETRelationalExprMaterializer::VisitUnion(AEUnion* node)
{
    m_result = m_materializer->MaterializeUnion(node, m_container);
}

void ETRelationalExprMaterializer::VisitSort(AESort* node)
{
    m_result = m_materializer->MaterializeSort(node, m_container);
}

void ETRelationalExprMaterializer::VisitInsertionTable(AEInsertionTable* node)
{
    m_result = m_materializer->MaterializeInsertionTable(node, m_container);
}

void ETRelationalExprMaterializer::VisitProcedure(AEProcedure* node)
{
    // No container goes along, so this call cannot mark a filter as passed down, and the conjuncts
    // stay with the operator that owns them.
    m_result = m_materializer->MaterializeProcedure(node);
}

} // namespace SQLEngine
} // namespace Orvel
