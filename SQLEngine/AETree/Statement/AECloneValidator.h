#pragma once

#include <map>

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

class AERelationalExpr;

// Run over a freshly cloned statement: records, for every copied relational
// node that columns may name, the node it was copied from, and moves every
// copied column reference from the source tree's expression to the copy's.
// Registration comes before the columns that name a node are reached.
// Statements with EXCEPT or INTERSECT cannot be cloned.
class AECloneValidator : public AENodeVisitor
{
public:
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
    void VisitInsert(AEInsert* node) override;
    void VisitProcedure(AEProcedure* node) override;
    void VisitQuery(AEQuery* node) override;
    void VisitSearchedDelete(AESearchedDelete* node) override;
    void VisitSearchedUpdate(AESearchedUpdate* node) override;
    void VisitSetClause(AESetClause* node) override;
    void VisitSetClauseList(AESetClauseList* node) override;
    void VisitAdd(AEAdd* node) override;
    void VisitAggrFunction(AEAggrFunction* node) override;
    void VisitColumn(AEColumn* node) override;
    void VisitProxyColumn(AEProxyColumn* node) override;
    void VisitCountStarAggrFunction(AECountStarAggrFunction* node) override;
    void VisitCustomAggregateFn(AECustomAggregateFn* node) override;
    void VisitCustomScalarFn(AECustomScalarFn* node) override;
    void VisitDefault(AEDefault* node) override;
    void VisitDivide(AEDivide* node) override;
    void VisitLiteral(AELiteral* node) override;
    void VisitLiteralList(AELiteralList* node) override;
    void VisitIntervalLiteral(AEIntervalLiteral* node) override;
    void VisitMultiply(AEMultiply* node) override;
    void VisitNegate(AENegate* node) override;
    void VisitNull(AENull* node) override;
    void VisitParameter(AEParameter* node) override;
    void VisitProcedureCall(AEProcedureCall* node) override;
    void VisitRename(AERename* node) override;
    void VisitScalarFn(AEScalarFn* node) override;
    void VisitSearchedCase(AESearchedCase* node) override;
    void VisitSearchedWhenClause(AESearchedWhenClause* node) override;
    void VisitSimpleCase(AESimpleCase* node) override;
    void VisitSimpleWhenClause(AESimpleWhenClause* node) override;
    void VisitSubtract(AESubtract* node) override;
    void VisitValueSubQuery(AEValueSubQuery* node) override;
    void VisitValueList(AEValueList* node) override;
    void VisitSort(AESort* node) override;
    void VisitInsertionTable(AEInsertionTable* node) override;

private:
    // Every child in child order (emptied slots passed over).
    void VisitChildren(AENode* node);
    // "InvalidArgument" for a node that was not made by copying.
    void RegisterClone(AENode* node);

    std::map<const AERelationalExpr*, AERelationalExpr*> m_clones;
};

} // namespace SQLEngine
} // namespace Orvel
