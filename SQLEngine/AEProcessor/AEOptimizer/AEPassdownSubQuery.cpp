/*
 * Lets the data store work on sub-query bodies found inside a condition or a projection list. Both
 * entry points share one search, which lists the outermost sub-queries and then passes each down
 * by its kind. Correlated ones are skipped; the others go through a relational handler built on
 * the stage's shared state, so results closed in one body are known to the rest. A null
 * replacement leaves the body as it was.
 */
#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownSubQuery.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEProcessor/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AEPassdownSubQuery::PassdownConditionSubQueries(AEBooleanExpr* condition)
{
    PassdownNested(condition, true);
}

void AEPassdownSubQuery::PassdownProjectionSubQueries(AEValueList* projectionList)
{
    PassdownNested(projectionList, false);
}

void AEPassdownSubQuery::PassdownNested(AENode* root, bool withPredicateSubQueries)
{
    // Found first and passed down after the walk, which rewriting would
    // disturb.
    std::vector<AENode*> subQueries;
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        const AENodeType type = node->GetNodeType();
        if ((AE_NT_VALUE_SUBQUERY == type) || (withPredicateSubQueries && (AE_NT_SUBQUERY == type)))
        {
            // Sub-queries nested in this one are not listed, so rewriting one entry cannot remove
            // a node that a later entry points to.
            walker.SkipCurSubTree();
            subQueries.push_back(node);
        }
    }
    for (AENode* node : subQueries)
    {
        if (AE_NT_VALUE_SUBQUERY == node->GetNodeType())
        {
            // The cast relies on the node type tested just above.
            PassdownValueSubQuery(static_cast<AEValueSubQuery*>(node->GetAsValueExpr()));
        }
        else
        {
            PassdownSubQuery(node->GetAsRelationalExpr()->GetAsSubQuery());
        }
    }
}

void AEPassdownSubQuery::PassdownValueSubQuery(AEValueSubQuery* subQuery)
{
    if (subQuery->IsCorrelated())
    {
        return;
    }
    AERelationalExprHandler handler(m_state);
    AutoPtr<AERelationalExpr> replacement = handler.Passdown(subQuery->GetOperand());
    if (!replacement.IsNull())
    {
        // The value sub-query node stays in its expression; only the body under it is exchanged.
        subQuery->TakeOperand();
        subQuery->SetOperand(std::move(replacement));
    }
}

void AEPassdownSubQuery::PassdownSubQuery(AESubQuery* subQuery)
{
    if (subQuery->IsCorrelated())
    {
        return;
    }
    AERelationalExprHandler handler(m_state);
    AutoPtr<AERelationalExpr> replacement = handler.Passdown(subQuery->GetOperand());
    // Here the sub-query node itself gives way to the replacement, so subQuery must not be used
    // after this step.
    if (!replacement.IsNull())
    {
        // The sub-query node handed back goes here.
        AETreeManipulator::ReplaceSubQueryNode(subQuery, std::move(replacement));
    }
}

} // namespace SQLEngine
} // namespace Orvel
