#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;
class ETMaterializer;

// Dispatches one value node to its materializer operation and links the
// node to the result. Value lists and procedure calls are not values here:
// they reach DefaultVisit ("InvalidOperation").
class ETValueExprMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises "InvalidArgument".
    explicit ETValueExprMaterializer(ETMaterializer* materializer);

    // A null node raises "InvalidArgument". The result may be shared by the
    // caller; the node's link names it (also when it is null).
    Support::SharedPtr<ETValueExpr> Materialize(AEValueExpr* node);

    void VisitAdd(AEAdd* node) override;
    void VisitAggrFunction(AEAggrFunction* node) override;
    void VisitColumn(AEColumn* node) override;
    void VisitCountStarAggrFunction(AECountStarAggrFunction* node) override;
    void VisitCustomAggregateFn(AECustomAggregateFn* node) override;
    void VisitCustomScalarFn(AECustomScalarFn* node) override;
    void VisitDefault(AEDefault* node) override;
    void VisitDivide(AEDivide* node) override;
    void VisitLiteral(AELiteral* node) override;
    void VisitIntervalLiteral(AEIntervalLiteral* node) override;
    void VisitMultiply(AEMultiply* node) override;
    void VisitNegate(AENegate* node) override;
    void VisitNull(AENull* node) override;
    void VisitParameter(AEParameter* node) override;
    void VisitProxyColumn(AEProxyColumn* node) override;
    void VisitRename(AERename* node) override;
    void VisitScalarFn(AEScalarFn* node) override;
    void VisitSearchedCase(AESearchedCase* node) override;
    void VisitSearchedWhenClause(AESearchedWhenClause* node) override;
    void VisitSimpleCase(AESimpleCase* node) override;
    void VisitSimpleWhenClause(AESimpleWhenClause* node) override;
    void VisitSubtract(AESubtract* node) override;
    void VisitValueSubQuery(AEValueSubQuery* node) override;

private:
    ETMaterializer* m_materializer;
    Support::SharedPtr<ETValueExpr> m_result;
};

} // namespace SQLEngine
} // namespace Orvel
