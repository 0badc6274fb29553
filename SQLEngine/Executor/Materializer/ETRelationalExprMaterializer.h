#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AERelationalExpr;
class ETMaterializer;
class IPushDownContainer;

// Dispatches one relational node to its materializer operation with the
// container given (none for a procedure); other kinds reach DefaultVisit
// ("InvalidOperation"). The operations link their nodes themselves.
class ETRelationalExprMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises "InvalidArgument"; the container may be
    // null.
    ETRelationalExprMaterializer(ETMaterializer* materializer, IPushDownContainer* container);

    // A null node raises "InvalidArgument".
    Support::AutoPtr<ETRelationalExpr> Materialize(AERelationalExpr* node);

    void VisitAggregate(AEAggregate* node) override;
    void VisitCrossJoin(AECrossJoin* node) override;
    void VisitDistinct(AEDistinct* node) override;
    void VisitDummyTable(AEDummyTable* node) override;
    void VisitExcept(AEExcept* node) override;
    void VisitIntersect(AEIntersect* node) override;
    void VisitJoin(AEJoin* node) override;
    void VisitProject(AEProject* node) override;
    void VisitSelect(AESelect* node) override;
    void VisitSubQuery(AESubQuery* node) override;
    void VisitTable(AETable* node) override;
    void VisitTableConstructor(AETableConstructor* node) override;
    void VisitTop(AETop* node) override;
    void VisitTopNSort(AETopNSort* node) override;
    void VisitUnion(AEUnion* node) override;
    void VisitProcedure(AEProcedure* node) override;
    void VisitSort(AESort* node) override;
    void VisitInsertionTable(AEInsertionTable* node) override;

private:
    ETMaterializer* m_materializer;
    IPushDownContainer* m_container;
    Support::AutoPtr<ETRelationalExpr> m_result;
};

} // namespace SQLEngine
} // namespace Orvel
