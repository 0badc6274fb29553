/*
 * Turns an aggregate node of the algebra tree into an executable ETAggregation. Without grouping
 * keys the operand is materialized directly as its input. With keys, the operand is first wrapped
 * in a projection, and the rows then pass through optional hash groups, a sort and an
 * ETDistinctMove before reaching the aggregation. The input is built before the aggregation list
 * is materialized, because the list's proxies read through the execution node set on that
 * projection. Listeners are connected last, since they come from the finished aggregation.
 */
#include "SQLEngine/Executor/Materializer/ETAggregateMaterializer.h"

#include <memory>
#include <vector>

#include "DSI/Client/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETAggregation.h"
#include "SQLEngine/Executor/ETree/Relational/ETSort.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/ETNull.h"
#include "SQLEngine/Executor/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/Executor/Materializer/ETOrvelMaterializer.h"
#include "SQLEngine/Executor/Materializer/ETPushDownContainer.h"
#include "SQLEngine/Executor/Materializer/ETRelationalExprMaterializer.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/Materializer/ETAggregateMaterializer.cpp";

// The grouping projection an earlier run put under the aggregate, or null:
// after the rewrite the first entry of the aggregation list (a grouping
// expression) is a proxy of the operand, which is the projection.
AEProject* FindGroupingProjection(AEAggregate* node)
{
    AERelationalExpr* operand = node->GetOperand();
    AEValueList* list = node->GetAggregationList();
    // The count is tested before child 0 is touched, so an empty list is not indexed.
    if ((AE_NT_PROJECT != operand->GetNodeType()) || (0 == list->GetNumChildren()) ||
        (AE_NT_PROXY_COLUMN != list->GetChild(0)->GetNodeType()))
    {
        return nullptr;
    }
    AEProxyColumn* first = list->GetChild(0)->GetAsValueExpr()->GetAsProxyColumn();
    // A projection that was already in the query does not qualify by its type alone: the first
    // proxy must refer to this very operand.
    return (first->GetRelationalExpr() == operand) ? operand->GetAsProject() : nullptr;
}

// Gives the hash groups the aggregates of the list when every element is a
// grouping key (a proxy of a key column of the projection) or an aggregate
// whose state can be kept apart; false otherwise.
bool HoldGroups(ETHashGroups* hashGroups, AEValueList* aeList, ETValueList* values, uint16_t keyCount,
                ETRowListener* listener)
{
    std::vector<ETValueExpr*> aggregates;
    std::vector<ETAggregateState*> states;
    // Child i of the algebra list and element i of the value list describe the same expression, so
    // the two are walked with one index.
    for (uint64_t i = 0; i < aeList->GetNumChildren(); ++i)
    {
        AENode* element = aeList->GetChild(i);
        ETValueExpr* value = values->GetElement(i);
        ETAggregateState* state = nullptr;
        if (ET_NT_AGGREGATE_FN == value->GetNodeType())
        {
            state = static_cast<ETAggregateFn*>(value);
        }
        else if (ET_NT_COUNT_STAR_AGGR_FN == value->GetNodeType())
        {
            state = static_cast<ETCountStarAggrFn*>(value);
        }
        // An aggregate with a state size of 0 is not collected; it falls through to the key test
        // below.
        if ((nullptr != state) && (0 < state->GetStateSize()))
        {
            aggregates.push_back(value);
            // Both vectors grow together, so entry i of each is the same aggregate seen through
            // two types.
            states.push_back(state);
            continue;
        }
        // With two keys, proxies of columns 0 and 1 pass, while a proxy of column 2 or any other
        // expression makes the whole list unfit.
        if ((AE_NT_PROXY_COLUMN != element->GetNodeType()) ||
            (element->GetAsValueExpr()->GetAsProxyColumn()->GetColumnNum() >= keyCount))
        {
            return false;
        }
    }
    // Reached only when every element has passed, so a false return leaves the hash groups
    // unchanged.
    hashGroups->HoldGroups(aggregates, states, listener);
    return true;
}

} // namespace

ETAggregateMaterializer::ETAggregateMaterializer(ETOrvelMaterializer* materializer,
                                                 IPushDownContainer* container)
    : m_materializer(materializer), m_container(container)
{
    if (nullptr == materializer)
    {
        ETNode::RaiseInvalidArgument("ETAggregateMaterializer", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<ETRelationalExpr> ETAggregateMaterializer::Materialize(AEAggregate* node)
{
    AEValueList* groupingList = node->GetGroupingList();
    // A missing grouping list and an empty one both mean an ungrouped aggregate.
    const bool isGrouped = (nullptr != groupingList) && (0 < groupingList->GetNumChildren());
    AutoPtr<ETRelationalExpr> input;
    ETDistinctMove* groups = nullptr;
    ETHashGroups* hashGroups = nullptr;
    if (isGrouped)
    {
        AutoPtr<ETDistinctMove> grouped = BuildGroupedInput(node, hashGroups);
        // The plain pointer is kept for the wiring below; ownership moves on to the input and then
        // to the aggregation.
        groups = grouped.Get();
        input = AutoPtr<ETRelationalExpr>(grouped.Detach());
    }
    else
    {
        input = MaterializeOperand(node->GetOperand());
    }
    AutoPtr<ETValueList> values = m_materializer->MaterializeValueList(node->GetAggregationList());
    AutoPtr<ETAggregation> aggregation(new ETAggregation(std::move(input), std::move(values),
                                                         node->GetAggregationList(),
                                                         m_materializer->GetCancelFlag(), isGrouped));
    if (nullptr != groups)
    {
        groups->SetRowListener(aggregation->GetRowListener());
    }
    // If the list is unfit, the hash groups stay in the input chain, but the aggregation is not
    // told of them and the listener set above remains in force.
    if ((nullptr != hashGroups) &&
        HoldGroups(hashGroups, node->GetAggregationList(), aggregation->GetRightOperand(),
                   static_cast<uint16_t>(groupingList->GetNumChildren()), aggregation->GetRowListener()))
    {
        aggregation->SetHashGroups(hashGroups);
        if (hashGroups->CanCombineStates())
        {
            // The rows the groups have no room for go to the sort as their
            // keys and partial aggregates, so that the rows of a group that
            // meet in a run are written once.
            const uint16_t stateColumn = static_cast<uint16_t>(groupingList->GetNumChildren());
            std::vector<uint16_t> keyColumns;
            for (uint16_t i = 0; i < stateColumn; ++i)
            {
                keyColumns.push_back(i);
            }
            // The operand is certain to be a projection here, because BuildGroupedInput either
            // found one or put one there.
            AutoPtr<DSI::DSIResultSetColumns> columns =
                node->GetOperand()->GetAsProject()->CreateColumnsSubset(keyColumns);
            // The state column is appended after the keys, which gives it the index stateColumn:
            // with two keys, columns 0 and 1 are the keys and column 2 is the state.
            columns->AddColumn(hashGroups->MakeStateColumn());
            // The cast relies on BuildGroupedInput placing an ETSort directly under the
            // ETDistinctMove; a node put between them would break it.
            static_cast<ETSort*>(groups->GetOperand())
                ->CombineEqualRows(std::unique_ptr<DSI::IColumns>(columns.Detach()), hashGroups->GetStateCombiner(),
                                   m_materializer->GetDataEngineContext());
            hashGroups->CarryStates(stateColumn);
            // This replaces the aggregation's own listener, because the sorted rows now carry
            // partial states instead of the projection's columns.
            groups->SetRowListener(hashGroups->GetSortedStateListener());
        }
    }
    node->SetExecutionNode(aggregation.Get());
    return AutoPtr<ETRelationalExpr>(aggregation.Detach());
}

AutoPtr<ETRelationalExpr> ETAggregateMaterializer::MaterializeOperand(AERelationalExpr* operand)
{
    // The operand gets a container of its own, built on the one given to this materializer and
    // living only for this call.
    ETPushDownContainer container(m_container);
    return ETRelationalExprMaterializer(m_materializer, &container).Materialize(operand);
}

AutoPtr<ETDistinctMove> ETAggregateMaterializer::BuildGroupedInput(AEAggregate* node, ETHashGroups*& hashGroups)
{
    hashGroups = nullptr;
    AEValueList* aggregationList = node->GetAggregationList();
    AEProject* project = FindGroupingProjection(node);
    if (nullptr == project)
    {
        // The rewrite happens once per node: a later run finds the projection and must not wrap it
        // again.
        AutoPtr<AEValueList> projection = BuildGroupingProjection(aggregationList, node->GetQueryScope());
        project = new AEProject(node->TakeOperand(), std::move(projection));
        node->SetOperand(AutoPtr<AERelationalExpr>(project));
        // The list's proxies can be tied to the projection only now that it exists; the pointer
        // stays valid because the node owns it.
        ETMaterializerUtils::SetProxyColumnsRelation(aggregationList, project);
    }
    AutoPtr<ETRelationalExpr> rows = MaterializeOperand(project);

    const uint16_t count = static_cast<uint16_t>(node->GetGroupingList()->GetNumChildren());
    std::vector<uint16_t> keyColumns;
    std::vector<ETSortColumn> keys;
    // The first count columns of the projection are the grouping keys, so two grouping expressions
    // give the key columns 0 and 1.
    for (uint16_t i = 0; i < count; ++i)
    {
        keyColumns.push_back(i);
        keys.push_back(ETSortColumn{i, true});
    }
    std::unique_ptr<DSI::IColumns> keyDescriptions(project->CreateColumnsSubset(keyColumns).Detach());
    DSIExtDataEngineContext* context = m_materializer->GetDataEngineContext();
    // This is decided before rows is moved; when the keys cannot be held, the rows go to the sort
    // directly.
    if (ETHashGroups::CanHold(keyDescriptions.get(), context))
    {
        AutoPtr<ETHashGroups> hashed(
            new ETHashGroups(std::move(rows), std::move(keyDescriptions), m_materializer->GetCancelFlag(), context));
        hashGroups = hashed.Get();
        rows = AutoPtr<ETRelationalExpr>(hashed.Detach());
    }
    // Sorting on the keys brings the rows of a group next to each other for the ETDistinctMove
    // above.
    AutoPtr<ETRelationalExpr> sort(
        new ETSort(std::move(rows), std::unique_ptr<DSI::IColumns>(project->CreateColumns().Detach()), keys,
                   m_materializer->GetCancelFlag(), m_materializer->GetDataEngineContext()));
    // The key columns are described a second time because the first description may have gone to
    // the hash groups.
    AutoPtr<ETDistinctMove> groups(new ETDistinctMove(
        std::move(sort), std::unique_ptr<DSI::IColumns>(project->CreateColumnsSubset(keyColumns).Detach()),
        keyColumns, m_materializer->GetDataEngineContext()));
    // The proxies of the aggregation list read the current row of the groups
    // (through the hash groups, which also read the rows they fold).
    if (nullptr != hashGroups)
    {
        // The hash groups sit below the sort yet refer to the node above it, so this link can be
        // made only after both exist, and it passes no ownership.
        hashGroups->SetSortedGroups(groups.Get());
        project->SetExecutionNode(hashGroups);
    }
    else
    {
        project->SetExecutionNode(groups.Get());
    }
    return groups;
}

} // namespace SQLEngine
} // namespace Orvel
