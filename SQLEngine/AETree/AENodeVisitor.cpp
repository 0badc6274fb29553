/*
 * Supplies the base behaviour of the visit operations: each takes its typed node, turns it into an
 * AENode pointer and passes it to DefaultVisit, which raises. That inner call is virtual, so a
 * subclass that overrides DefaultVisit receives every kind it has not handled itself. No forwarder
 * reads the node or goes down into its children; descending is left to the overriding visitor.
 * Nothing is stored between calls. Most conversions are implicit and need the full class from the
 * headers below, while a few go through AsNode.
 */
#include "SQLEngine/AETree/AENodeVisitor.h"

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpdate.h"
#include "SQLEngine/AETree/Statement/AESetClause.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AELiteralList.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Value/AESearchedWhenClause.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/AENodeVisitor.cpp";

} // namespace

// The parameter has no name because the node plays no part: whatever the kind, the call ends in
// the same raise.
void AENodeVisitor::DefaultVisit(AENode*)
{
    // The error carries this one method name and line for all kinds, so it does not tell which
    // node arrived; the call stack does, through the forwarder that led here.
    AENode::RaiseInvalidOperation("DefaultVisit", SOURCE_UNIT, __LINE__);
}

// No header in the list above is named after AEAnd or AEOr. The implicit conversion to AENode*
// compiles only as long as one of the included headers defines them as classes derived from
// AENode.
void AENodeVisitor::VisitAnd(AEAnd* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitBooleanTrue(AEBooleanTrue* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitComparison(AEComparison* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitExistsPredicate(AEExistsPredicate* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitInPredicate(AEInPredicate* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitLikePredicate(AELikePredicate* node)
{
    DefaultVisit(node);
}

// Serves the boolean AENot only. AENegate is a value node with its own operation, so overriding
// one does not catch the other.
void AENodeVisitor::VisitNot(AENot* node)
{
    DefaultVisit(node);
}

// Takes the predicate node; the value node AENull goes to VisitNull.
void AENodeVisitor::VisitNullPredicate(AENullPredicate* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitOr(AEOr* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitQuantifiedComparison(AEQuantifiedComparison* node)
{
    DefaultVisit(node);
}

// Takes the relational AEAggregate. The aggregate functions are value nodes and arrive at
// operations of their own.
void AENodeVisitor::VisitAggregate(AEAggregate* node)
{
    DefaultVisit(node);
}

// Goes straight to DefaultVisit and not through VisitJoin, so a visitor that handles joins of both
// kinds has to override both operations.
void AENodeVisitor::VisitCrossJoin(AECrossJoin* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitDistinct(AEDistinct* node)
{
    DefaultVisit(node);
}

// Independent of VisitTable in the same way: an override there does not receive AEDummyTable
// nodes.
void AENodeVisitor::VisitDummyTable(AEDummyTable* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitExcept(AEExcept* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitIntersect(AEIntersect* node)
{
    // AsNode is needed where a class is only forward declared: the compiler then knows no base
    // class for it and refuses the implicit conversion. The cast keeps the address as it is, which
    // is right only while the node base comes first in the class.
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitJoin(AEJoin* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitProject(AEProject* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSelect(AESelect* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSubQuery(AESubQuery* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitTable(AETable* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitTableConstructor(AETableConstructor* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitTop(AETop* node)
{
    DefaultVisit(node);
}

// AETopNSort is a kind apart from AETop and AESort. A visitor that overrides VisitTop and
// VisitSort still gets this one in DefaultVisit.
void AENodeVisitor::VisitTopNSort(AETopNSort* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitUnion(AEUnion* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitAlterTable(AEAlterTable* node)
{
    // Cast for the same reason as in VisitIntersect. Should such a class get a definition and a
    // header included here, the plain conversion would let the compiler check the base.
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitCreateIndex(AECreateIndex* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitCreateTable(AECreateTable* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitCreateView(AECreateView* node)
{
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitDropIndex(AEDropIndex* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitDropTable(AEDropTable* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitDropView(AEDropView* node)
{
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitGrant(AEGrant* node)
{
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitInsert(AEInsert* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitInsertDefaults(AEInsertDefaults* node)
{
    DefaultVisit(node);
}

// AEProcedure comes from the relational headers, while AEProcedureCall comes from the statement
// headers and has its own operation, VisitProcedureCall.
void AENodeVisitor::VisitProcedure(AEProcedure* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitQuery(AEQuery* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitRevoke(AERevoke* node)
{
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitSearchedDelete(AESearchedDelete* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSearchedUpdate(AESearchedUpdate* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSetClause(AESetClause* node)
{
    DefaultVisit(node);
}

// Receives the list node as a whole. The single AESetClause children reach VisitSetClause only if
// an override passes the visitor on to them.
void AENodeVisitor::VisitSetClauseList(AESetClauseList* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSetCatalog(AESetCatalog* node)
{
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitSetSchema(AESetSchema* node)
{
    DefaultVisit(AsNode(node));
}

void AENodeVisitor::VisitAdd(AEAdd* node)
{
    DefaultVisit(node);
}

// One of three separate operations for aggregate functions, with VisitCountStarAggrFunction and
// VisitCustomAggregateFn. Code that must see all aggregates has to override all three.
void AENodeVisitor::VisitAggrFunction(AEAggrFunction* node)
{
    DefaultVisit(node);
}

// AEProxyColumn nodes do not come here but to VisitProxyColumn, so a search for column references
// needs both.
void AENodeVisitor::VisitColumn(AEColumn* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitCountStarAggrFunction(AECountStarAggrFunction* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitCustomAggregateFn(AECustomAggregateFn* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitCustomScalarFn(AECustomScalarFn* node)
{
    DefaultVisit(node);
}

// Handles an AEDefault node, not to be confused with DefaultVisit, the fallback. Overriding this
// one changes nothing for other kinds.
void AENodeVisitor::VisitDefault(AEDefault* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitDivide(AEDivide* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitLiteral(AELiteral* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitIntervalLiteral(AEIntervalLiteral* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitMultiply(AEMultiply* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitNegate(AENegate* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitLiteralList(AELiteralList* node)
{
    DefaultVisit(node);
}

// Called for an AENull node, which is a real object; it has nothing to do with a null pointer.
void AENodeVisitor::VisitNull(AENull* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitParameter(AEParameter* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitProcedureCall(AEProcedureCall* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitProxyColumn(AEProxyColumn* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitRename(AERename* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitScalarFn(AEScalarFn* node)
{
    DefaultVisit(node);
}

// The case node and its when clauses are distinct kinds, and the searched and simple forms are
// distinct too, which makes four operations for case expressions.
void AENodeVisitor::VisitSearchedCase(AESearchedCase* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSearchedWhenClause(AESearchedWhenClause* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSimpleCase(AESimpleCase* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSimpleWhenClause(AESimpleWhenClause* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSubtract(AESubtract* node)
{
    DefaultVisit(node);
}

// Takes the value node that wraps a query; the relational AESubQuery goes to VisitSubQuery.
void AENodeVisitor::VisitValueSubQuery(AEValueSubQuery* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitValueList(AEValueList* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitSort(AESort* node)
{
    DefaultVisit(node);
}

void AENodeVisitor::VisitInsertionTable(AEInsertionTable* node)
{
    DefaultVisit(node);
}

} // namespace SQLEngine
} // namespace Orvel
