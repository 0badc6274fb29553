/*
 * Rewrites the value expressions of a grouped query so that they read grouping and aggregate
 * proxies of the query's own scope. The static entry points run a new composer on each expression,
 * and the base class walks operators, functions and CASE forms down to the columns and aggregates
 * handled here. The hooks RewriteOperand and RewriteList lead back to those entry points with the
 * same scope, so nested operands get the same treatment. The outer-reference pass has to run
 * first, because an aggregate that belongs to another scope is a logic error here.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprComposer.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprProcessor.h"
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

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprComposer.cpp";

} // namespace

AEValueExprComposer::AEValueExprComposer(AEQueryScope* scope) : AEValueExprRewriter(scope) {}

void AEValueExprComposer::ComposeValueList(AEValueList* list, AEQueryScope* scope)
{
    if ((nullptr == list) || (0 == list->GetNumChildren()))
    {
        throw SEInvalidArgumentException("ComposeValueList", SOURCE_UNIT, __LINE__);
    }
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        AEValueExprComposer composer(scope);
        // Process may answer a proxy instead of the element it was given, so the result has to be
        // stored back at the same index.
        list->ReplaceNode(i, composer.Process(list->GetChild(i)->GetAsValueExpr()));
    }
}

SharedPtr<AEValueExpr> AEValueExprComposer::ComposeValueExpr(SharedPtr<AEValueExpr> expression,
                                                             AEQueryScope* scope)
{
    AEValueExprComposer composer(scope);
    return composer.Process(expression.Get());
}

bool AEValueExprComposer::IsGroupingScope(AEQueryScope* scope) const
{
    return scope == m_scope;
}

SharedPtr<AEValueExpr> AEValueExprComposer::RewriteOperand(SharedPtr<AEValueExpr> operand)
{
    return ComposeValueExpr(operand, m_scope);
}

void AEValueExprComposer::RewriteList(AEValueList* list)
{
    ComposeValueList(list, m_scope);
}

void AEValueExprComposer::WalkCondition(AEBooleanExpr* condition)
{
    AEBooleanExprProcessor processor(m_scope);
    condition->Accept(&processor);
}

void AEValueExprComposer::VisitColumn(AEColumn* node)
{
    // An outer reference is tested before grouping, so it can't be refused as a non-grouped column
    // of this query.
    if (node->IsOuterReference())
    {
        // The enclosing query's own outer-reference pass deals with it.
        Keep(node);
        return;
    }
    // With GROUP BY a, the select list a, b turns a into its proxy and raises the error for b.
    if (!ReplaceGroupedExpr(node))
    {
        RaiseNonGroupingColumn(node);
    }
}

// The operand of the aggregate is not walked, which is why SUM(b) is accepted where a bare b would
// be refused.
void AEValueExprComposer::ComposeAggregate(AEValueExpr* aggregate)
{
    AEQueryScope* scope = AESemantics::GetSingleReferencedRelationalExpr(aggregate, true);
    // A null scope passes this check, and the aggregate is then entered in this query's list.
    if ((nullptr != scope) && (scope != m_scope))
    {
        // The outer-reference pass moves such aggregates first.
        throw SELogicErrorException(MakeBuilderSourcePosition(SOURCE_UNIT, __LINE__));
    }
    m_replacement = SharedPtr<AEValueExpr>(m_scope->AddAggregate(SharedPtr<AEValueExpr>(aggregate)));
}

void AEValueExprComposer::VisitAggrFunction(AEAggrFunction* node)
{
    ComposeAggregate(node);
}

void AEValueExprComposer::VisitCustomAggregateFn(AECustomAggregateFn* node)
{
    ComposeAggregate(node);
}

void AEValueExprComposer::VisitCountStarAggrFunction(AECountStarAggrFunction* node)
{
    ComposeAggregate(node);
}

// The proxy may come from an earlier pass over the same expression, so it is kept as it stands.
void AEValueExprComposer::VisitProxyColumn(AEProxyColumn* node)
{
    Keep(node);
}

} // namespace SQLEngine
} // namespace Orvel
