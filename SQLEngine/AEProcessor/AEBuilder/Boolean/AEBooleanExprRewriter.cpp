/*
 * Walks a condition tree depth first, left operand before right, and hands the value operands of
 * each predicate to the two hooks a derived pass supplies. Connectives only pass the visitor on,
 * so nothing is rewritten until a predicate is reached. The tree keeps its shape: lists change in
 * place and single operands are swapped inside their predicate.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Boolean/AEBooleanExprRewriter.h"

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

void AEBooleanExprRewriter::VisitAnd(AEAnd* node)
{
    node->GetLeftOperand()->Accept(this);
    node->GetRightOperand()->Accept(this);
}

void AEBooleanExprRewriter::VisitOr(AEOr* node)
{
    node->GetLeftOperand()->Accept(this);
    node->GetRightOperand()->Accept(this);
}

void AEBooleanExprRewriter::VisitNot(AENot* node)
{
    node->GetOperand()->Accept(this);
}

void AEBooleanExprRewriter::VisitComparison(AEComparison* node)
{
    RewriteList(node->GetLeftOperand());
    RewriteList(node->GetRightOperand());
}

void AEBooleanExprRewriter::VisitInPredicate(AEInPredicate* node)
{
    RewriteList(node->GetLeftOperand());
    AENode* right = node->GetRightOperand();
    // The right side can also be a sub-query or an AELiteralList; both are left as they are, the
    // latter because it holds only literals.
    if (AE_NT_VALUE_LIST == right->GetNodeType())
    {
        RewriteList(right->GetAsValueList());
    }
}

void AEBooleanExprRewriter::VisitLikePredicate(AELikePredicate* node)
{
    // Each operand is taken out, rewritten and set back, since the hook may answer with another
    // expression.
    node->SetLeftOperand(RewriteOperand(node->TakeLeftOperand()));
    node->SetRightOperand(RewriteOperand(node->TakeRightOperand()));
    // The escape character is null when the predicate has no ESCAPE, and the hook is then not
    // called.
    if (nullptr != node->GetEscapeCharacter())
    {
        node->SetEscapeCharacter(RewriteOperand(node->TakeEscapeCharacter()));
    }
}

void AEBooleanExprRewriter::VisitNullPredicate(AENullPredicate* node)
{
    RewriteList(node->GetOperand());
}

void AEBooleanExprRewriter::VisitQuantifiedComparison(AEQuantifiedComparison* node)
{
    RewriteList(node->GetLeftOperand());
}

void AEBooleanExprRewriter::VisitExistsPredicate(AEExistsPredicate*) {}

} // namespace SQLEngine
} // namespace Orvel
