/*
 * Walks a value expression and replaces the parts that equal grouping expressions, leaving the
 * choice of scope and the handling of columns and aggregates to the derived passes. Process starts
 * a visit, which leaves either the node itself or a proxy in m_replacement. Composite nodes are
 * tested whole first, and only on a miss are their operands taken out, passed through the derived
 * class's hooks and set back. The nodes are changed in place, so a caller must store the returned
 * pointer and can't count on the old tree being unchanged.
 */
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprRewriter.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprRewriter.cpp";

} // namespace

// The node must not be null. The answer is null if the visit neither kept nor replaced anything,
// so each visit that returns normally has to set m_replacement.
SharedPtr<AEValueExpr> AEValueExprRewriter::Process(AEValueExpr* node)
{
    m_replacement = SharedPtr<AEValueExpr>();
    node->Accept(this);
    SharedPtr<AEValueExpr> replacement(std::move(m_replacement));
    // The member is cleared explicitly so that the visitor holds no reference to the answer once
    // it is handed over.
    m_replacement = SharedPtr<AEValueExpr>();
    return replacement;
}

void AEValueExprRewriter::Keep(AEValueExpr* node)
{
    m_replacement = SharedPtr<AEValueExpr>(node);
}

// On false m_replacement is untouched, and the caller must go on to rewrite the node or raise an
// error.
bool AEValueExprRewriter::ReplaceGroupedExpr(AEValueExpr* expression)
{
    AEQueryScope* scope = AESemantics::GetSingleReferencedRelationalExpr(expression, false);
    // A null scope means that no single scope could be named for the expression, so there are no
    // grouping expressions to compare it with. Its operands may still match one by one.
    if ((nullptr == scope) || !IsGroupingScope(scope))
    {
        return false;
    }
    SharedPtr<AEProxyColumn> proxy = scope->FindGroupingExpr(expression);
    if (proxy.IsNull())
    {
        return false;
    }
    m_replacement = SharedPtr<AEValueExpr>(proxy);
    return true;
}

void AEValueExprRewriter::RaiseNonGroupingColumn(AEValueExpr* column)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(NonGroupingColInSelList),
                              {AEUtils::GetQualifiedColumnName(column)});
}

void AEValueExprRewriter::RaiseNotGrouped(AENode* node)
{
    if (node->IsValueExpr())
    {
        orvel_wstring name;
        node->GetAsValueExpr()->GetName(name);
        // Only a node with a name can be reported to the user as a column; an unnamed one falls
        // through to the internal error.
        if (!name.IsEmpty())
        {
            RaiseNonGroupingColumn(node->GetAsValueExpr());
        }
    }
    AENode::RaiseInvalidOperation("RaiseNotGrouped", SOURCE_UNIT, __LINE__);
}

void AEValueExprRewriter::DefaultVisit(AENode* node)
{
    RaiseNotGrouped(node);
}

// With GROUP BY a + b, the expression (a + b) * 2 fails the test as a whole, then its left operand
// a + b becomes the proxy and the literal 2 is kept.
void AEValueExprRewriter::RewriteBinary(AEBinaryValueExpr* node)
{
    if (ReplaceGroupedExpr(node))
    {
        return;
    }
    node->SetLeftOperand(RewriteOperand(node->TakeLeftOperand()));
    node->SetRightOperand(RewriteOperand(node->TakeRightOperand()));
    Keep(node);
}

// No grouped test is made here, so a caller that wants one must make it first, as VisitNegate
// does.
void AEValueExprRewriter::RewriteUnary(AEUnaryValueExpr* node)
{
    node->SetOperand(RewriteOperand(node->TakeOperand()));
    Keep(node);
}

void AEValueExprRewriter::RewriteArguments(AEValueExpr* node, AEValueList* arguments)
{
    if (ReplaceGroupedExpr(node))
    {
        return;
    }
    // The list is checked first because RewriteList in both passes throws on an empty list, and a
    // function may be called without arguments.
    if ((nullptr != arguments) && (arguments->GetNumChildren() > 0))
    {
        RewriteList(arguments);
    }
    Keep(node);
}

void AEValueExprRewriter::VisitAdd(AEAdd* node)
{
    RewriteBinary(node);
}

void AEValueExprRewriter::VisitSubtract(AESubtract* node)
{
    RewriteBinary(node);
}

void AEValueExprRewriter::VisitMultiply(AEMultiply* node)
{
    RewriteBinary(node);
}

void AEValueExprRewriter::VisitDivide(AEDivide* node)
{
    RewriteBinary(node);
}

void AEValueExprRewriter::VisitNegate(AENegate* node)
{
    if (!ReplaceGroupedExpr(node))
    {
        RewriteUnary(node);
    }
}

// The grouped test is skipped on purpose for the node itself: the rename stays in the tree and
// only the expression under it can become a proxy.
void AEValueExprRewriter::VisitRename(AERename* node)
{
    RewriteUnary(node);
}

void AEValueExprRewriter::VisitScalarFn(AEScalarFn* node)
{
    RewriteArguments(node, node->GetArguments());
}

void AEValueExprRewriter::VisitCustomScalarFn(AECustomScalarFn* node)
{
    RewriteArguments(node, node->GetArguments());
}

void AEValueExprRewriter::VisitSearchedCase(AESearchedCase* node)
{
    if (ReplaceGroupedExpr(node))
    {
        return;
    }
    // Each element of the list is a WHEN clause node, so this leads to VisitSearchedWhenClause
    // through a new visitor.
    RewriteList(node->GetWhenList());
    // A CASE without ELSE has no child after the WHEN list.
    if (1 < node->GetNumChildren())
    {
        node->SetElseClause(RewriteOperand(node->TakeElseClause()));
    }
    Keep(node);
}

void AEValueExprRewriter::VisitSearchedWhenClause(AESearchedWhenClause* node)
{
    if (ReplaceGroupedExpr(node))
    {
        return;
    }
    // The condition is a boolean tree and is walked where it stands, with no replacement to store,
    // whereas the THEN value may come back as a proxy.
    WalkCondition(node->GetLeftOperand());
    node->SetRightOperand(RewriteOperand(node->TakeRightOperand()));
    Keep(node);
}

// Here the operand and the list come before ELSE, so a CASE with ELSE has three children, against
// two in the searched form.
void AEValueExprRewriter::VisitSimpleCase(AESimpleCase* node)
{
    if (ReplaceGroupedExpr(node))
    {
        return;
    }
    node->SetCaseOperand(RewriteOperand(node->TakeCaseOperand()));
    RewriteList(node->GetWhenList());
    // A CASE without ELSE has no child after the operand and WHEN list.
    if (2 < node->GetNumChildren())
    {
        node->SetElseClause(RewriteOperand(node->TakeElseClause()));
    }
    Keep(node);
}

void AEValueExprRewriter::VisitSimpleWhenClause(AESimpleWhenClause* node)
{
    if (ReplaceGroupedExpr(node))
    {
        return;
    }
    // Both sides are value expressions, so either may become a proxy, unlike the condition of a
    // searched clause.
    node->SetLeftOperand(RewriteOperand(node->TakeLeftOperand()));
    node->SetRightOperand(RewriteOperand(node->TakeRightOperand()));
    Keep(node);
}

void AEValueExprRewriter::VisitLiteral(AELiteral* node)
{
    Keep(node);
}

void AEValueExprRewriter::VisitIntervalLiteral(AEIntervalLiteral* node)
{
    Keep(node);
}

void AEValueExprRewriter::VisitNull(AENull* node)
{
    Keep(node);
}

void AEValueExprRewriter::VisitParameter(AEParameter* node)
{
    Keep(node);
}

void AEValueExprRewriter::VisitValueSubQuery(AEValueSubQuery* node)
{
    Keep(node);
}

} // namespace SQLEngine
} // namespace Orvel
