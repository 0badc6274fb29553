/*
 * Replaces relational operators that the data store can run with tables over its result sets,
 * working from the leaves up. Passdown dispatches through Accept to a Visit method, which passes
 * operands down with fresh handlers, asks the factory for a handler of the node's kind and leaves
 * the outcome in m_replacement for the caller to install. When that stays null the node remains
 * for the engine, though its operands may already have been replaced. The shared AEPassdownState
 * remembers which results are closed, and that decides whether later operators may be offered over
 * them.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AERelationalExprHandler.h"

#include <set>
#include <vector>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEOptimizerUtils.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownJoin.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownState.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownSubQuery.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownUnion.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AEQueryOpHandler.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/DSIExt/DSIExtOperationHandlerFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Runs a handler of its own on the operand of a one-operand node and puts
// the replacement in its place. True when the operand is (or has become) a
// table or the dummy table.
template <typename Node> bool PassdownOperandOf(AEPassdownState* state, Node* node)
{
    const AENodeType type = node->GetOperand()->GetNodeType();
    if ((AE_NT_TABLE == type) || (AE_NT_DUMMY_TABLE == type))
    {
        return true;
    }
    // m_replacement holds one outcome, so the operand needs a separate handler to keep its result
    // apart from that of the enclosing node.
    AERelationalExprHandler handler(state);
    AutoPtr<AERelationalExpr> replacement = handler.Passdown(node->GetOperand());
    if (replacement.IsNull())
    {
        return false;
    }
    // The old operand is let go before the new one is set. The replacement does not hang below it
    // any more: VisitSelect, for one, takes the table out of the selection first.
    node->TakeOperand();
    node->SetOperand(std::move(replacement));
    // A replacement need not be a table, since a projection handler may return another relational
    // node. It is installed all the same, but the enclosing node is then not offered.
    return AE_NT_TABLE == node->GetOperand()->GetNodeType();
}

} // namespace

AutoPtr<AERelationalExpr> AERelationalExprHandler::Passdown(AERelationalExpr* node)
{
    node->Accept(this);
    return std::move(m_replacement);
}

bool AERelationalExprHandler::PassdownOperand(AEUnaryRelationalExpr* node)
{
    return PassdownOperandOf(m_state, node);
}

bool AERelationalExprHandler::PassdownSubQueryOperand(AESubQuery* node)
{
    // The shared helper also accepts the dummy table, which is ruled out here because
    // VisitSubQuery needs a real table to carry the sub-query's names.
    return PassdownOperandOf(m_state, node) && (AE_NT_TABLE == node->GetOperand()->GetNodeType());
}

bool AERelationalExprHandler::PassdownOperands(AEBinaryRelationalExpr* node)
{
    if (AE_NT_TABLE != node->GetLeftOperand()->GetNodeType())
    {
        AERelationalExprHandler handler(m_state);
        AutoPtr<AERelationalExpr> replacement = handler.Passdown(node->GetLeftOperand());
        if (!replacement.IsNull())
        {
            node->TakeLeftOperand();
            node->SetLeftOperand(std::move(replacement));
        }
    }
    // The right side is tried even when the left did not become a table: each side can gain from
    // the data store alone.
    if (AE_NT_TABLE != node->GetRightOperand()->GetNodeType())
    {
        AERelationalExprHandler handler(m_state);
        AutoPtr<AERelationalExpr> replacement = handler.Passdown(node->GetRightOperand());
        if (!replacement.IsNull())
        {
            node->TakeRightOperand();
            node->SetRightOperand(std::move(replacement));
        }
    }
    return (AE_NT_TABLE == node->GetLeftOperand()->GetNodeType()) &&
           (AE_NT_TABLE == node->GetRightOperand()->GetNodeType());
}

AETable* AERelationalExprHandler::OperandTable(AEUnaryRelationalExpr* node)
{
    AERelationalExpr* operand = node->GetOperand();
    return (AE_NT_TABLE == operand->GetNodeType()) ? AEOptimizerUtils::GetTableNode(operand) : nullptr;
}

AETable* AERelationalExprHandler::PassdownToTable(AEUnaryRelationalExpr* node, bool mustBeOpen)
{
    if (!PassdownOperand(node))
    {
        return nullptr;
    }
    AETable* table = OperandTable(node);
    // A closed result stops only the enclosing node. The operand that was just passed down stays
    // replaced.
    return ((nullptr != table) && mustBeOpen && !IsOpen(table)) ? nullptr : table;
}

void AERelationalExprHandler::SetReplacement(AETable* operand, AutoPtr<AETable> replacement)
{
    if (replacement.IsNull())
    {
        return;
    }
    // The new table has the operand's columns in the same order: the column
    // references to the operand, which goes with the replaced node, follow.
    while (!operand->GetColumnReferences().empty())
    {
        // Repointing takes the reference off the operand's list, so the loop reads the front until
        // the list is empty instead of iterating over a list that changes.
        operand->GetColumnReferences().front()->Repoint(replacement.Get());
    }
    m_replacement = std::move(replacement);
}

bool AERelationalExprHandler::IsOpen(AETable* table) const
{
    // Aggregation, DISTINCT, sort and TOP results are registered as closed in this class. The
    // order of operators matters here: a filter applied before a limit of 10 rows can yield other
    // rows than one applied after it.
    return !m_state->IsClosedResult(table->GetTable().Get());
}

void AERelationalExprHandler::VisitAggregate(AEAggregate* node)
{
    AETable* table = PassdownToTable(node, true);
    if (nullptr == table)
    {
        return;
    }
    AutoPtr<IAggregationHandler> handler = m_state->GetFactory()->CreateAggregationHandler(table->GetTable());
    if (handler.IsNull())
    {
        return;
    }
    SharedPtr<DSIExtResultSet> result = handler->Passdown(node);
    if (result.IsNull())
    {
        return;
    }
    m_state->AddClosedResult(result);
    // The table is built from the result alone because its columns are those of the aggregation,
    // not of the operand. For the same reason SetReplacement, which relies on equal columns, is
    // not used here.
    AutoPtr<AETable> aggregated(new AETable(result));
    // The proxy columns of the enclosing query that stand for the
    // aggregation's columns now read the new table's columns.
    std::vector<AEProxyColumn*> proxies;
    std::set<AEProxyColumn*> seen;
    // The search covers the enclosing scope. Without a parent it starts at the aggregation itself,
    // which is skipped at once, so no proxy is collected.
    AETreeWalker walker((nullptr == node->GetParent()) ? node
                                                       : AEOptimizerUtils::FindScopeRoot(node->GetParent()));
    while (walker.HasMore())
    {
        AENode* found = walker.GetNext();
        if (found == node)
        {
            walker.SkipCurSubTree();
        }
        else if (AE_NT_PROXY_COLUMN == found->GetNodeType())
        {
            AEProxyColumn* proxy = found->GetAsValueExpr()->GetAsProxyColumn();
            // Proxies of other relations are left alone, and the set keeps a proxy that is met
            // twice from being replaced twice.
            if ((proxy->GetRelationalExpr() == node) && seen.insert(proxy).second)
            {
                proxies.push_back(proxy);
            }
        }
    }
    // The replacement waits until the walk is over, as it changes the tree the walker is moving
    // through. A proxy for column 2 becomes a reference to column 2 of the new table.
    for (AEProxyColumn* proxy : proxies)
    {
        AETreeManipulator::ReplaceValueExpr(
            proxy, SharedPtr<AEValueExpr>(new AEColumn(aggregated.Get(), proxy->GetColumnNum())));
    }
    // Every column is marked as needed, whether or not a proxy reads it.
    for (uint16_t column = 0; column < aggregated->GetColumnCount(); ++column)
    {
        aggregated->SetDataNeeded(column, true);
    }
    m_replacement = std::move(aggregated);
}

void AERelationalExprHandler::VisitCrossJoin(AECrossJoin* node)
{
    // The outcome is ignored because a cross join is not offered itself; only its operands can be
    // replaced.
    PassdownOperands(node);
}

void AERelationalExprHandler::VisitDistinct(AEDistinct* node)
{
    // A closed operand is accepted: DISTINCT over a limited result removes duplicates from the
    // rows that are already limited.
    AETable* table = PassdownToTable(node, false);
    if (nullptr == table)
    {
        return;
    }
    AutoPtr<IDistinctHandler> handler = m_state->GetFactory()->CreateDistinctHandler(table->GetTable());
    if (handler.IsNull())
    {
        return;
    }
    SharedPtr<DSIExtResultSet> result = handler->Passdown(node);
    if (result.IsNull())
    {
        return;
    }
    m_state->AddClosedResult(result);
    SetReplacement(table, AutoPtr<AETable>(new AETable(result, table, -1, std::vector<uint16_t>())));
}

// For EXCEPT and INTERSECT nothing is passed down, not even their operands.
void AERelationalExprHandler::VisitExcept(AEExcept*) {}

void AERelationalExprHandler::VisitIntersect(AEIntersect*) {}

void AERelationalExprHandler::VisitTable(AETable*) {}

void AERelationalExprHandler::VisitTableConstructor(AETableConstructor*) {}

void AERelationalExprHandler::VisitJoin(AEJoin* node)
{
    if (nullptr != node->GetJoinCond())
    {
        // Sub-queries in the condition are passed down whether or not the operands become tables
        // later, so they profit even when the join stays.
        AEPassdownSubQuery(m_state).PassdownConditionSubQueries(node->GetJoinCond());
    }
    if (!PassdownOperands(node))
    {
        return;
    }
    AEPassdownJoin join(m_state);
    m_replacement = join.Passdown(node);
}

void AERelationalExprHandler::VisitProject(AEProject* node)
{
    AEPassdownSubQuery(m_state).PassdownProjectionSubQueries(node->GetProjectionList());
    if (!PassdownOperand(node))
    {
        return;
    }
    AETable* table = OperandTable(node);
    // A projection over the dummy table has no result set to build on, so the factory receives a
    // null one.
    AutoPtr<IProjectionHandler> handler = m_state->GetFactory()->CreateProjectionHandler(
        (nullptr == table) ? SharedPtr<DSIExtResultSet>() : table->GetTable());
    if (handler.IsNull())
    {
        return;
    }
    AutoPtr<AERelationalExpr> replacement = handler->Passdown(node);
    if (replacement.IsNull())
    {
        return;
    }
    // A projection of a closed result is as closed.
    if ((nullptr != table) && !IsOpen(table) && (AE_NT_TABLE == replacement->GetNodeType()))
    {
        m_state->AddClosedResult(replacement->GetAsTable()->GetTable());
    }
    m_replacement = std::move(replacement);
}

void AERelationalExprHandler::VisitSelect(AESelect* node)
{
    AEPassdownSubQuery(m_state).PassdownConditionSubQueries(node->GetSelectCond());
    AETable* table = PassdownToTable(node, true);
    if (nullptr == table)
    {
        return;
    }
    AutoPtr<IBooleanExprHandler> handler = m_state->GetFactory()->CreateFilterHandler(table->GetTable());
    if (handler.IsNull())
    {
        return;
    }
    // The selection is without a condition from here on. Each way out must put back what is left,
    // unless nothing is left and the selection itself is replaced.
    AutoPtr<AEBooleanExpr> condition = node->TakeSelectCond();
    SharedPtr<DSIExtResultSet> result;
    try
    {
        result = AEQueryOpHandler::PassdownBooleanExpr(handler.Get(), &condition);
    }
    catch (...)
    {
        // The selection keeps what is left of its condition.
        if (!condition.IsNull())
        {
            node->SetSelectCond(std::move(condition));
        }
        throw;
    }
    if (!result.IsNull())
    {
        // The table node stays and only its result set changes, so column references to the table
        // remain valid without repointing.
        table->ReplaceTable(result);
    }
    // The engine still filters by what the store did not take. If only the first clause of A = 1
    // AND B = 2 was accepted, the selection stays with B = 2 over the narrowed table.
    if (!condition.IsNull())
    {
        node->SetSelectCond(std::move(condition));
        return;
    }
    // The store applies the whole condition, so the operand stands in for the selection. It is
    // taken out first because the caller deletes the node.
    m_replacement = node->TakeOperand();
}

void AERelationalExprHandler::VisitSubQuery(AESubQuery* node)
{
    // The cheap tests come first, and the operand of a correlated sub-query is not passed down
    // here at all.
    if (!node->IsDerivedTable() || node->IsCorrelated() || !PassdownSubQueryOperand(node))
    {
        return;
    }
    AETable* table = AEOptimizerUtils::GetTableNode(node->GetOperand());
    table->ApplyNamesFrom(node);
    AENode* scope =
        (nullptr == node->GetParent()) ? node : AEOptimizerUtils::FindScopeRoot(node->GetParent());
    // Columns of the enclosing query that read the derived table must turn to the inner table,
    // since the derived table goes away with the node.
    for (AEColumn* column : AEOptimizerUtils::CollectColumnReferences(scope, node, node))
    {
        column->Repoint(table);
    }
    m_replacement = node->TakeOperand();
}

// Whether the table is open is left to the caller. VisitTop insists on it, while VisitTopNSort
// offers the limit over a sorted result that has just been registered as closed.
AutoPtr<AETable> AERelationalExprHandler::OfferTop(AETop* node, AETable* table)
{
    AutoPtr<ITopHandler> handler = m_state->GetFactory()->CreateTopHandler(table->GetTable());
    if (handler.IsNull())
    {
        return AutoPtr<AETable>();
    }
    SharedPtr<DSIExtResultSet> result = handler->Passdown(node);
    if (result.IsNull())
    {
        return AutoPtr<AETable>();
    }
    m_state->AddClosedResult(result);
    return AutoPtr<AETable>(new AETable(result, table, -1, std::vector<uint16_t>()));
}

AutoPtr<AETable> AERelationalExprHandler::OfferSort(AESort* node, AETable* table)
{
    AutoPtr<ISortHandler> handler = m_state->GetFactory()->CreateSortHandler(table->GetTable());
    if (handler.IsNull())
    {
        return AutoPtr<AETable>();
    }
    int32_t sortCode = -1;
    const uint16_t accepted = handler->Passdown(node, sortCode);
    // Every key or none: a store that sorts by the leading keys only does
    // not deliver the order asked for.
    if ((accepted != node->GetSortSpecs().size()) || (1 == sortCode))
    {
        return AutoPtr<AETable>();
    }
    SharedPtr<DSIExtResultSet> result = handler->CreateResult();
    if (result.IsNull())
    {
        return AutoPtr<AETable>();
    }
    m_state->AddClosedResult(result);
    // The new table learns its order from the key columns, in key order: sorting by column 2 and
    // then column 0 gives 2, 0.
    std::vector<uint16_t> sortColumns;
    for (const AESortSpec& sortKey : node->GetSortSpecs())
    {
        sortColumns.push_back(sortKey.m_column);
    }
    return AutoPtr<AETable>(new AETable(result, table, sortCode, sortColumns));
}

void AERelationalExprHandler::VisitTop(AETop* node)
{
    AETable* table = PassdownToTable(node, true);
    if (nullptr == table)
    {
        return;
    }
    SetReplacement(table, OfferTop(node, table));
}

void AERelationalExprHandler::VisitSort(AESort* node)
{
    // Sorting changes the order of the rows but not which rows there are, so a closed operand
    // result will do.
    AETable* table = PassdownToTable(node, false);
    if (nullptr == table)
    {
        return;
    }
    SetReplacement(table, OfferSort(node, table));
}

void AERelationalExprHandler::VisitTopNSort(AETopNSort* node)
{
    // Its TOP comes last: over a closed result it would not be offered.
    AETable* table = PassdownToTable(node, true);
    if (nullptr == table)
    {
        return;
    }
    // No column reference has been moved yet, so giving up after this step leaves the node and its
    // operand as they were.
    AutoPtr<AETable> sorted = OfferSort(node, table);
    if (sorted.IsNull())
    {
        return;
    }
    // The limit is offered over the sorted result: that is the order of the
    // two in this node. When it is refused, the sorted result goes with the
    // temporary TOP and the node stays whole.
    AutoPtr<AETable> limited;
    {
        // The raw pointer is fetched before Detach hands the sorted table over to the temporary
        // TOP.
        AETable* sortedTable = sorted.Get();
        AETop top(AutoPtr<AERelationalExpr>(sorted.Detach()), node->GetTopValue(), node->IsPercent());
        try
        {
            limited = OfferTop(&top, sortedTable);
        }
        catch (...)
        {
            // The temporary TOP is destroyed as the block is left, so the row count must not keep
            // it as its parent on this path either.
            node->GetTopValue()->SetParent(node);
            throw;
        }
        // The shared row count answers to the node again.
        node->GetTopValue()->SetParent(node);
    }
    // The references still point to the original operand, so that table is passed and not the
    // sorted one, which went with the temporary TOP. A null result changes nothing.
    SetReplacement(table, std::move(limited));
}

void AERelationalExprHandler::VisitUnion(AEUnion* node)
{
    // As with a join, one operand that is no table keeps the union in the engine, while the other
    // may still have been replaced.
    if (!PassdownOperands(node))
    {
        return;
    }
    AEPassdownUnion passdownUnion(m_state);
    m_replacement = passdownUnion.Passdown(node);
}

} // namespace SQLEngine
} // namespace Orvel
