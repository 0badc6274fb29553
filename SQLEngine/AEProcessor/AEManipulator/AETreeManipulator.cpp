#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.cpp";

[[noreturn]] void RaiseCannotReplace(int32_t line)
{
    throw SEInvalidOperationException("ReplaceValueExpr", SOURCE_UNIT, line);
}

// Takes the slot's operand and sets the new one; the old one is returned.
template <typename Node, typename Take, typename Set>
SharedPtr<AEValueExpr> Swap(Node* node, Take take, Set set, SharedPtr<AEValueExpr> newExpression)
{
    SharedPtr<AEValueExpr> old = (node->*take)();
    (node->*set)(newExpression);
    return old;
}

template <typename Node>
SharedPtr<AEValueExpr> SwapLeftOrRight(Node* node, AEValueExpr* oldExpression,
                                       SharedPtr<AEValueExpr> newExpression)
{
    if (node->GetLeftOperand() == oldExpression)
    {
        return Swap(node, &Node::TakeLeftOperand, &Node::SetLeftOperand, newExpression);
    }
    return Swap(node, &Node::TakeRightOperand, &Node::SetRightOperand, newExpression);
}

SharedPtr<AEValueExpr> ReplaceInValue(AEValueExpr* parent, AEValueExpr* oldExpression,
                                      SharedPtr<AEValueExpr> newExpression)
{
    if (parent->IsBinaryValueExpr())
    {
        return SwapLeftOrRight(static_cast<AEBinaryValueExpr*>(parent->GetAsBinaryValueExpr()), oldExpression,
                               newExpression);
    }
    if (parent->IsUnaryValueExpr())
    {
        AEUnaryValueExpr* unary = parent->GetAsUnaryValueExpr();
        return Swap(unary, &AEUnaryValueExpr::TakeOperand, &AEUnaryValueExpr::SetOperand, newExpression);
    }
    switch (parent->GetNodeType())
    {
    case AE_NT_SEARCHED_CASE:
    {
        AESearchedCase* searched = parent->GetAsSearchedCase();
        return Swap(searched, &AESearchedCase::TakeElseClause, &AESearchedCase::SetElseClause, newExpression);
    }
    case AE_NT_SEARCHED_WHEN_CLAUSE:
    {
        AESearchedWhenClause* when = parent->GetAsSearchedWhenClause();
        return Swap(when, &AESearchedWhenClause::TakeRightOperand, &AESearchedWhenClause::SetRightOperand,
                    newExpression);
    }
    case AE_NT_SIMPLE_CASE:
    {
        AESimpleCase* simple = parent->GetAsSimpleCase();
        if (simple->GetCaseOperand() == oldExpression)
        {
            return Swap(simple, &AESimpleCase::TakeCaseOperand, &AESimpleCase::SetCaseOperand, newExpression);
        }
        return Swap(simple, &AESimpleCase::TakeElseClause, &AESimpleCase::SetElseClause, newExpression);
    }
    case AE_NT_SIMPLE_WHEN_CLAUSE:
        return SwapLeftOrRight(parent->GetAsSimpleWhenClause(), oldExpression, newExpression);
    default:
        RaiseCannotReplace(__LINE__);
    }
}

} // namespace

SharedPtr<AEValueExpr> AETreeManipulator::ReplaceValueExpr(AEValueExpr* oldExpression,
                                                           SharedPtr<AEValueExpr> newExpression)
{
    if ((nullptr == oldExpression) || newExpression.IsNull())
    {
        throw SEInvalidArgumentException("ReplaceValueExpr", SOURCE_UNIT, __LINE__);
    }
    AENode* parent = oldExpression->GetParent();
    if (nullptr == parent)
    {
        RaiseCannotReplace(__LINE__);
    }
    if (AE_NT_VALUE_LIST == parent->GetNodeType())
    {
        AEValueList* list = parent->GetAsValueList();
        for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
        {
            if (oldExpression->IsEqual(list->GetChild(i)))
            {
                return list->ReplaceNode(i, newExpression);
            }
        }
        RaiseCannotReplace(__LINE__);
    }
    if (parent->IsValueExpr())
    {
        return ReplaceInValue(parent->GetAsValueExpr(), oldExpression, newExpression);
    }
    switch (parent->GetNodeType())
    {
    case AE_NT_LIKE_PREDICATE:
    {
        AELikePredicate* like = parent->GetAsBooleanExpr()->GetAsLikePredicate();
        if ((like->GetLeftOperand() == oldExpression) || (like->GetRightOperand() == oldExpression))
        {
            return SwapLeftOrRight(like, oldExpression, newExpression);
        }
        return Swap(like, &AELikePredicate::TakeEscapeCharacter, &AELikePredicate::SetEscapeCharacter,
                    newExpression);
    }
    case AE_NT_TOP:
        return parent->GetAsRelationalExpr()->GetAsTop()->ReplaceRowLimit(newExpression);
    case AE_NT_SET_CLAUSE:
    {
        AESetClause* clause = parent->GetAsSetClause();
        return Swap(clause, &AESetClause::TakeRightOperand, &AESetClause::SetRightOperand, newExpression);
    }
    default:
        RaiseCannotReplace(__LINE__);
    }
}

bool ReferencesRelation(AERelationalExpr* relation, AENode* root)
{
    AETreeWalker walker(root);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        const AENodeType type = node->GetNodeType();
        if ((AE_NT_COLUMN == type) &&
            (static_cast<AERelationalExpr*>(
                 node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr()) == relation))
        {
            return true;
        }
        if ((AE_NT_PROXY_COLUMN == type) &&
            (node->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr() == relation))
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
