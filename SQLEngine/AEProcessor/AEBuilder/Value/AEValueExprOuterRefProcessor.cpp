/*
 * Resolves what a sub-query's value expression takes from enclosing queries. Columns and
 * aggregates are sorted by the scope they belong to: those of the current scope stay, while those
 * of another scope may be replaced by that scope's proxies. The pass also writes to the enclosing
 * scope, adding aggregates to its list or noting non-grouped columns. Its answers depend on the
 * clause the enclosing scope is building and on the aggregates recorded so far, so it must run
 * while that clause is still current.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprOuterRefProcessor.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprOuterRefProcessor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprOuterRefProcessor.cpp";

} // namespace

AEValueExprOuterRefProcessor::AEValueExprOuterRefProcessor(AEQueryScope* scope) : AEValueExprRewriter(scope) {}

void AEValueExprOuterRefProcessor::ProcessValueList(AEValueList* list, AEQueryScope* scope)
{
    if ((nullptr == list) || (0 == list->GetNumChildren()))
    {
        throw SEInvalidArgumentException("ProcessValueList", SOURCE_UNIT, __LINE__);
    }
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        AEValueExprOuterRefProcessor processor(scope);
        list->ReplaceNode(i, processor.Process(list->GetChild(i)->GetAsValueExpr()));
    }
}

SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::ProcessValueExpr(SharedPtr<AEValueExpr> expression,
                                                                      AEQueryScope* scope)
{
    AEValueExprOuterRefProcessor processor(scope);
    return processor.Process(expression.Get());
}

// The answer can change during one clause. In SELECT SUM(x), (sub-query) the SUM may already be
// recorded when the sub-query is processed, which gives true; with the two items swapped the list
// can still be empty, which gives false.
bool AEValueExprOuterRefProcessor::IsGroupedForReference(AEQueryScope* scope)
{
    const AEClause clause = scope->GetCurrentClause();
    if (AE_CLAUSE_HAVING == clause)
    {
        return true;
    }
    // Outside HAVING, the select list and ORDER BY, a reference is never treated as grouped, so a
    // column used in such a clause stays as it is.
    if ((AE_CLAUSE_SELECT_LIST != clause) && (AE_CLAUSE_ORDER_BY != clause))
    {
        return false;
    }
    AEValueList* aggregates = scope->GetQueryBlockInfo().GetAggrList();
    return (nullptr != aggregates) && (aggregates->GetNumChildren() > 0);
}

bool AEValueExprOuterRefProcessor::IsGroupingScope(AEQueryScope* scope) const
{
    // The current scope is excluded because its own grouping is left to the composer.
    return (scope != m_scope) && IsGroupedForReference(scope);
}

SharedPtr<AEValueExpr> AEValueExprOuterRefProcessor::RewriteOperand(SharedPtr<AEValueExpr> operand)
{
    return ProcessValueExpr(operand, m_scope);
}

void AEValueExprOuterRefProcessor::RewriteList(AEValueList* list)
{
    ProcessValueList(list, m_scope);
}

void AEValueExprOuterRefProcessor::WalkCondition(AEBooleanExpr* condition)
{
    AEBooleanExprOuterRefProcessor processor(m_scope);
    condition->Accept(&processor);
}

void AEValueExprOuterRefProcessor::VisitColumn(AEColumn* node)
{
    // The column is the default answer; the early return and the non-grouped path below both rely
    // on it being set here.
    Keep(node);
    AEQueryScope* scope = node->GetQueryScope();
    if ((nullptr == scope) || (scope == m_scope))
    {
        return;
    }
    if (IsGroupedForReference(scope))
    {
        // In a grouping scope the column must match a grouping expression by itself. Larger
        // expressions such as a + b were already offered whole by the base class before their
        // columns are visited.
        SharedPtr<AEProxyColumn> proxy = scope->FindGroupingExpr(node);
        if (proxy.IsNull())
        {
            RaiseNonGroupingColumn(node);
        }
        m_replacement = SharedPtr<AEValueExpr>(proxy);
        return;
    }
    const AEClause clause = scope->GetCurrentClause();
    // The column can't be refused yet, since an aggregate may still follow in the enclosing query,
    // so it is only recorded.
    if ((AE_CLAUSE_SELECT_LIST == clause) || (AE_CLAUSE_ORDER_BY == clause))
    {
        scope->AddNonGroupedColumn(node);
    }
}

// In a sub-query, SUM(o.x) with o from the enclosing query is added to that query's list and
// replaced by the proxy AddAggregate returns. An aggregate whose operand yields no single scope,
// or the current one, stays in the sub-query.
void AEValueExprOuterRefProcessor::ProcessAggregate(AEValueExpr* aggregate, AENode* operand)
{
    Keep(aggregate);
    AEQueryScope* scope = AESemantics::GetSingleReferencedRelationalExpr(operand, true);
    if ((nullptr != scope) && (scope != m_scope))
    {
        // The enclosing query computes it; this query reads its proxy.
        m_replacement = SharedPtr<AEValueExpr>(scope->AddAggregate(SharedPtr<AEValueExpr>(aggregate)));
    }
}

void AEValueExprOuterRefProcessor::VisitAggrFunction(AEAggrFunction* node)
{
    ProcessAggregate(node, node->GetOperand());
}

void AEValueExprOuterRefProcessor::VisitCustomAggregateFn(AECustomAggregateFn* node)
{
    ProcessAggregate(node, node->GetOperand());
}

// There is no operand whose columns could tie the count to an enclosing query, so it stays with
// the current one.
void AEValueExprOuterRefProcessor::VisitCountStarAggrFunction(AECountStarAggrFunction* node)
{
    Keep(node);
}

} // namespace SQLEngine
} // namespace Orvel
