#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBooleanExpr;
class ETMaterializer;

// Dispatches one boolean node to its materializer operation and links the
// node to the result; other kinds reach DefaultVisit ("InvalidOperation").
class ETBooleanExprMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETBooleanExprMaterializer(ETMaterializer* materializer);

    // A null node, or an operation that built nothing, raises
    // "InvalidArgument".
    Support::AutoPtr<ETBooleanExpr> Materialize(AEBooleanExpr* node);

    void VisitAnd(AEAnd* node) override;
    void VisitBooleanTrue(AEBooleanTrue* node) override;
    void VisitComparison(AEComparison* node) override;
    void VisitExistsPredicate(AEExistsPredicate* node) override;
    void VisitInPredicate(AEInPredicate* node) override;
    void VisitLikePredicate(AELikePredicate* node) override;
    void VisitNot(AENot* node) override;
    void VisitNullPredicate(AENullPredicate* node) override;
    void VisitOr(AEOr* node) override;
    void VisitQuantifiedComparison(AEQuantifiedComparison* node) override;

private:
    ETMaterializer* m_materializer;
    Support::AutoPtr<ETBooleanExpr> m_result;
};

} // namespace SQLEngine
} // namespace Orvel
