#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEQueryScope;

// The walk shared by the boolean companions of the composition and the
// outer-reference pass: AND, OR and NOT are walked, and the value operands
// of each predicate are rewritten in place. Sub-query operands (IN,
// quantified comparison, EXISTS) are not entered.
class AEBooleanExprRewriter : public AENodeVisitor
{
public:
    void VisitAnd(AEAnd* node) override;
    void VisitOr(AEOr* node) override;
    void VisitNot(AENot* node) override;
    void VisitComparison(AEComparison* node) override;
    void VisitInPredicate(AEInPredicate* node) override;
    void VisitLikePredicate(AELikePredicate* node) override;
    void VisitNullPredicate(AENullPredicate* node) override;
    void VisitQuantifiedComparison(AEQuantifiedComparison* node) override;
    void VisitExistsPredicate(AEExistsPredicate* node) override;

protected:
    explicit AEBooleanExprRewriter(AEQueryScope* scope) : m_scope(scope) {}

    virtual void RewriteList(AEValueList* list) = 0;
    virtual Support::SharedPtr<AEValueExpr> RewriteOperand(Support::SharedPtr<AEValueExpr> operand) = 0;

    AEQueryScope* m_scope;
};

} // namespace SQLEngine
} // namespace Orvel
