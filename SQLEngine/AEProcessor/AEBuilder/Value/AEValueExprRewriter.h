#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBinaryValueExpr;
class AEBooleanExpr;
class AEParameter;
class AEQueryScope;
class AEUnaryValueExpr;

// The walk shared by the composition and the outer-reference pass over a
// finished value expression: a composite node is first offered whole to the
// grouped test (so the largest subexpression equal to a grouping expression
// becomes its proxy); otherwise its operands are rewritten in place and the
// node stays. Leaves and the aggregate rules are the passes' own.
//
// A visit leaves its answer in the replacement; nested operands are
// rewritten by fresh visitors, so the replacement of an outer visit is
// never overwritten.
class AEValueExprRewriter : public AENodeVisitor
{
public:
    // Clears the replacement, lets the node accept the visitor and answers
    // the replacement.
    Support::SharedPtr<AEValueExpr> Process(AEValueExpr* node);

    void VisitAdd(AEAdd* node) override;
    void VisitSubtract(AESubtract* node) override;
    void VisitMultiply(AEMultiply* node) override;
    void VisitDivide(AEDivide* node) override;
    void VisitNegate(AENegate* node) override;
    void VisitScalarFn(AEScalarFn* node) override;
    void VisitCustomScalarFn(AECustomScalarFn* node) override;
    void VisitSearchedCase(AESearchedCase* node) override;
    void VisitSearchedWhenClause(AESearchedWhenClause* node) override;
    void VisitSimpleCase(AESimpleCase* node) override;
    void VisitSimpleWhenClause(AESimpleWhenClause* node) override;
    void VisitRename(AERename* node) override;
    void VisitLiteral(AELiteral* node) override;
    void VisitIntervalLiteral(AEIntervalLiteral* node) override;
    void VisitNull(AENull* node) override;
    // A parameter is a value like a literal, grouped or not.
    void VisitParameter(AEParameter* node) override;
    // A sub-query is not entered.
    void VisitValueSubQuery(AEValueSubQuery* node) override;

    // RaiseNotGrouped.
    void DefaultVisit(AENode* node) override;

    // A node neither grouped nor aggregated: "NonGroupingColInSelList" with
    // the name of a named value expression; any other node reaching a pass
    // that does not know it is an internal error (applications never read
    // class names).
    [[noreturn]] static void RaiseNotGrouped(AENode* node);

protected:
    explicit AEValueExprRewriter(AEQueryScope* scope) : m_scope(scope) {}

    // Whether a grouping expression of this scope may replace an expression
    // reading only its columns.
    virtual bool IsGroupingScope(AEQueryScope* scope) const = 0;
    // An operand, list or condition rewritten by a fresh pass of the same kind.
    virtual Support::SharedPtr<AEValueExpr> RewriteOperand(Support::SharedPtr<AEValueExpr> operand) = 0;
    virtual void RewriteList(AEValueList* list) = 0;
    virtual void WalkCondition(AEBooleanExpr* condition) = 0;

    // The grouped test: true, with the proxy as the replacement, when the
    // expression reads the columns of one grouping scope only and equals one
    // of its grouping expressions.
    bool ReplaceGroupedExpr(AEValueExpr* expression);
    void Keep(AEValueExpr* node);
    // "NonGroupingColInSelList" with the column's qualified name.
    [[noreturn]] static void RaiseNonGroupingColumn(AEValueExpr* column);

    AEQueryScope* m_scope;
    Support::SharedPtr<AEValueExpr> m_replacement;

private:
    void RewriteBinary(AEBinaryValueExpr* node);
    void RewriteUnary(AEUnaryValueExpr* node);
    void RewriteArguments(AEValueExpr* node, AEValueList* arguments);
};

} // namespace SQLEngine
} // namespace Orvel
