#include "SQLEngine/AEProcessor/AEOptimizer/AEPassdownSubQuery.h"

#include <vector>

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

namespace {

// ---- Tree manipulation built apart from the pass-down ---------------------
// Puts a passed-down sub-query body in the sub-query's place in its
// predicate. Until the tree manipulator's ReplaceSubQueryNode is part of the
// engine, the body takes the place of the sub-query's operand instead (the
// same rows; the sub-query node stays). Wiring it is one line:
//   AETreeManipulator::ReplaceSubQueryNode(subQuery, std::move(replacement));
// (the node handed back is deleted as it goes out of scope).
void ReplaceSubQueryNode(AESubQuery* subQuery, AutoPtr<AERelationalExpr> replacement)
{
    subQuery->TakeOperand();
    subQuery->SetOperand(std::move(replacement));
}
// -------------------------------------------------------------------------

} // namespace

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
            walker.SkipCurSubTree();
            subQueries.push_back(node);
        }
    }
    for (AENode* node : subQueries)
    {
        if (AE_NT_VALUE_SUBQUERY == node->GetNodeType())
        {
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
    if (!replacement.IsNull())
    {
        ReplaceSubQueryNode(subQuery, std::move(replacement));
    }
}

} // namespace SQLEngine
} // namespace Orvel
