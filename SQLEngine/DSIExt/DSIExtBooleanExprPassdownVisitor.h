#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtAbstractBooleanExprHandler;

// Sends a boolean node to the filter handler's operation of its kind and
// keeps the answer. Other node kinds take the default visit's error.
class DSIExtBooleanExprPassdownVisitor : public AENodeVisitor
{
public:
    // The handler is not owned.
    explicit DSIExtBooleanExprPassdownVisitor(DSIExtAbstractBooleanExprHandler* handler) : m_handler(handler)
    {}

    bool GetAnswer() const noexcept { return m_answer; }

    void VisitAnd(AEAnd* node) override;
    void VisitComparison(AEComparison* node) override;
    void VisitExistsPredicate(AEExistsPredicate* node) override;
    void VisitInPredicate(AEInPredicate* node) override;
    void VisitLikePredicate(AELikePredicate* node) override;
    void VisitNot(AENot* node) override;
    void VisitNullPredicate(AENullPredicate* node) override;
    void VisitOr(AEOr* node) override;
    void VisitQuantifiedComparison(AEQuantifiedComparison* node) override;

private:
    DSIExtAbstractBooleanExprHandler* m_handler;
    bool m_answer = false;
};

} // namespace SQLEngine
} // namespace Orvel
