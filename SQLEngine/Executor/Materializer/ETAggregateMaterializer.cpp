#include "SQLEngine/Executor/Materializer/ETAggregateMaterializer.h"

#include <memory>
#include <utility>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::AutoPtr;

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETAggregateMaterializer.cpp";

// Points every proxy column below the node (the node included) at the
// relational expression.
void PointProxies(AENode* node, AERelationalExpr* relation)
{
    if (AE_NT_PROXY_COLUMN == node->GetNodeType())
    {
        node->GetAsValueExpr()->GetAsProxyColumn()->SetRelationalExpr(relation);
    }
    for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
    {
        AENode* child = node->GetChild(i);
        if (nullptr != child)
        {
            PointProxies(child, relation);
        }
    }
}

} // namespace

ETAggregateMaterializer::ETAggregateMaterializer(ETOrvelMaterializer* materializer,
                                                 IPushDownContainer* container)
    : m_materializer(materializer), m_container(container)
{
    if (nullptr == materializer)
    {
        throw SEInvalidArgumentException("ETAggregateMaterializer", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<ETRelationalExpr> ETAggregateMaterializer::Materialize(AEAggregate* node)
{
    if (nullptr == node)
    {
        throw SEInvalidArgumentException("Materialize", SOURCE_UNIT, __LINE__);
    }
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    AEValueList* grouping = node->GetGroupingList();
    const bool isGrouped = (nullptr != grouping) && (0 < grouping->GetNumChildren());
    AutoPtr<ETRelationalExpr> input;
    ETDistinctMove* groups = nullptr;
    if (isGrouped)
    {
        AutoPtr<ETDistinctMove> grouped = BuildGroupedInput(node);
        groups = grouped.Get();
        input.Reset(grouped.Detach());
    }
    else
    {
        input = MaterializeOperand(node->GetOperand());
    }
    AutoPtr<ETValueList> values = m_materializer->MaterializeValueList(node->GetAggregationList());
    AutoPtr<ETAggregation> aggregation(new ETAggregation(std::move(input), std::move(values),
                                                         node->GetAggregationList(), context->GetCancelFlag(),
                                                         isGrouped));
    if (nullptr != groups)
    {
        groups->SetRowListener(aggregation->GetRowListener());
    }
    node->SetExecutionNode(aggregation.Get());
    return AutoPtr<ETRelationalExpr>(aggregation.Detach());
}

AutoPtr<ETRelationalExpr> ETAggregateMaterializer::MaterializeOperand(AERelationalExpr* expression)
{
    ETPushDownContainer container(m_container);
    return m_materializer->MaterializeRelationalExpr(expression, &container);
}

AutoPtr<ETDistinctMove> ETAggregateMaterializer::BuildGroupedInput(AEAggregate* node)
{
    DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
    AEValueList* aggregationList = node->GetAggregationList();

    // The rewrite, whole before any execution node is built: the grouping
    // expressions lead the aggregation list, so they take columns 0 to n-1.
    AutoPtr<AEValueList> projection = BuildGroupingProjection(aggregationList, node->GetQueryScope());
    AutoPtr<AEProject> newProject(new AEProject(node->TakeOperand(), std::move(projection)));
    AEProject* project = newProject.Get();
    node->SetOperand(AutoPtr<AERelationalExpr>(newProject.Detach()));
    PointProxies(aggregationList, project);

    AutoPtr<ETRelationalExpr> projected = MaterializeOperand(project);
    const uint16_t count = static_cast<uint16_t>(node->GetGroupingList()->GetNumChildren());
    std::vector<uint16_t> keys;
    std::vector<ETSortColumn> order;
    for (uint16_t i = 0; i < count; ++i)
    {
        keys.push_back(i);
        order.push_back({i, true});
    }
    AutoPtr<ETRelationalExpr> sorted(
        new ETSort(std::move(projected), std::unique_ptr<DSI::IColumns>(project->CreateColumns().Detach()),
                   order, context->GetCancelFlag(), context->GetDataEngineContext()));
    AutoPtr<ETDistinctMove> groups(new ETDistinctMove(
        std::move(sorted), std::unique_ptr<DSI::IColumns>(project->CreateColumnsSubset(keys).Detach()), keys,
        context->GetDataEngineContext()));
    // The proxies read the project's columns through the project's link:
    // from here on it names the detector, which stands on the current row
    // of the sorted projection.
    project->SetExecutionNode(groups.Get());
    return groups;
}

} // namespace SQLEngine
} // namespace Orvel
