/*
 * Declares the interface between the algebraic tree and the execution tree, in two layers. The
 * pure virtual operations build the execution node for one node kind and are supplied by a derived
 * class; the non-virtual entry operations accept a node of a whole family and let a visitor choose
 * among them. Control therefore alternates: an entry operation dispatches to a virtual one, which
 * comes back to an entry or a visitor for its children. Filters and sorts travel down through the
 * push-down container, and built nodes travel up as return values.
 */
#pragma once

#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// Declarations are enough here because the interface names these types just as pointers and as
// smart-pointer arguments. Code that uses the nodes includes their own headers, as
// ETMaterializer.cpp does for the lists and the query it builds.
class AEAdd;
class AEAggrFunction;
class AEAggregate;
class AEAnd;
class AEBooleanExpr;
class AEBooleanTrue;
class AEColumn;
class AEComparison;
class AECountStarAggrFunction;
class AECrossJoin;
class AECustomAggregateFn;
class AECustomScalarFn;
class AEDefault;
class AEDistinct;
class AEDivide;
class AEDummyTable;
class AEExcept;
class AEExistsPredicate;
class AEInPredicate;
class AEInsertionTable;
class AEIntersect;
class AEIntervalLiteral;
class AEJoin;
class AELikePredicate;
class AELiteral;
class AEMultiply;
class AENegate;
class AENot;
class AENull;
class AENullPredicate;
class AEOr;
class AEParameter;
class AEProcedure;
class AEProject;
class AEProxyColumn;
class AEQuantifiedComparison;
class AEQuery;
class AERelationalExpr;
class AERename;
class AEScalarFn;
class AESearchedCase;
class AESearchedWhenClause;
class AESelect;
class AESetClause;
class AESetClauseList;
class AESimpleCase;
class AESimpleWhenClause;
class AESort;
class AEStatement;
class AESubQuery;
class AESubtract;
class AETable;
class AETableConstructor;
class AETop;
class AETopNSort;
class AEUnion;
class AEValueExpr;
class AEValueList;
class AEValueSubQuery;
class DSIExtExecutorContext;
class ETBooleanExpr;
class ETNode;
class ETQuery;
class ETRelationalExpr;
class ETSetClause;
class ETSetClauseList;
class ETStatement;
class ETValueExpr;
class ETValueList;
class IPushDownContainer;

// Turns the nodes of an optimized algebraic tree into execution-tree nodes:
// one operation per node kind that executes. Every operation returns a new
// node whose ownership passes to the caller: boolean, relational and
// statement nodes have one owner, value nodes are shared. The relational
// operations also get the caller's push-down container (may be null).
//
// Children are always materialized through a fresh dispatch visitor of
// their family, so a node of the wrong family in a position is refused; the
// entry operations here do that for callers.
class ETMaterializer
{
public:
    // Virtual, so that a derived materializer can be destroyed through a pointer to this
    // interface.
    virtual ~ETMaterializer() = default;

    // The executor context of the run (not owned).
    virtual DSIExtExecutorContext* GetExecutorContext() const = 0;

    // The boolean operations take no container. The conjuncts of a condition are offered downwards
    // by the relational side, before the condition itself is turned into a node.
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeAnd(AEAnd* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeBooleanTrue(AEBooleanTrue* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeComparison(AEComparison* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeExistsPredicate(AEExistsPredicate* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeInPredicate(AEInPredicate* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeLikePredicate(AELikePredicate* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeNot(AENot* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeNullPredicate(AENullPredicate* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeOr(AEOr* node) = 0;
    virtual Support::AutoPtr<ETBooleanExpr> MaterializeQuantifiedComparison(AEQuantifiedComparison* node) = 0;

    // An implementation must be ready for a null container: MaterializeQuery passes null for the
    // top of the tree. A filter in the container is an offer. Marking it with SetPassedDown
    // promises that the rows returned already satisfy it, because BuildResidualCondition then
    // drops that conjunct from the condition above; a filter left unmarked is still tested there.
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeAggregate(AEAggregate* node,
                                                                    IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeCrossJoin(AECrossJoin* node,
                                                                    IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeDistinct(AEDistinct* node,
                                                                   IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeDummyTable(AEDummyTable* node,
                                                                     IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeExcept(AEExcept* node,
                                                                 IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeIntersect(AEIntersect* node,
                                                                    IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeJoin(AEJoin* node,
                                                               IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeProject(AEProject* node,
                                                                  IPushDownContainer* container) = 0;
    // ETMaterializerUtils has the steps for a condition whose conjuncts may be decided below:
    // AddConjunctFilters makes the filters, and MaterializeResidualCondition builds what is left.
    // The operand has to be materialized between the two, since the marks that the second step
    // reads are set during that time.
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeSelect(AESelect* node,
                                                                 IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeSort(AESort* node,
                                                               IPushDownContainer* container) = 0;
    // A filter from above names the columns of the sub-query, which mean nothing inside it.
    // ETMaterializerUtils::PushDownThroughSubquery rewrites such filters in terms of the
    // projection's items before they are offered further down.
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeSubQuery(AESubQuery* node,
                                                                   IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeTable(AETable* node,
                                                                IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeTableConstructor(AETableConstructor* node,
                                                                           IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeTop(AETop* node, IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeTopNSort(AETopNSort* node,
                                                                   IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeUnion(AEUnion* node,
                                                                IPushDownContainer* container) = 0;
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeInsertionTable(AEInsertionTable* node,
                                                                         IPushDownContainer* container) = 0;

    // Value nodes are shared because one node can serve several parents: for an IN list built as
    // equalities, the left value belongs to each equality and to the predicate as well.
    virtual Support::SharedPtr<ETValueExpr> MaterializeAdd(AEAdd* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeAggrFunction(AEAggrFunction* node) = 0;
    // ETMaterializerUtils::ResolveColumnSource tells which execution node a column reads and at
    // which position. It relies on the execution node linked to the column's relation, or on the
    // column's resolution context, so one of them has to be set before the column is resolved.
    virtual Support::SharedPtr<ETValueExpr> MaterializeColumn(AEColumn* node) = 0;
    virtual Support::SharedPtr<ETValueExpr>
    MaterializeCountStarAggrFunction(AECountStarAggrFunction* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeCustomAggregateFn(AECustomAggregateFn* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeCustomScalarFn(AECustomScalarFn* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeDefault(AEDefault* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeDivide(AEDivide* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeLiteral(AELiteral* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeIntervalLiteral(AEIntervalLiteral* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeMultiply(AEMultiply* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeNegate(AENegate* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeNull(AENull* node) = 0;
    // ETMaterializerUtils::IsRowIndependent counts a parameter as independent of the row, so a
    // comparison may hold its value from one row to the next.
    virtual Support::SharedPtr<ETValueExpr> MaterializeParameter(AEParameter* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeProxyColumn(AEProxyColumn* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeRename(AERename* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeScalarFn(AEScalarFn* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeSearchedCase(AESearchedCase* node) = 0;
    // A WHEN clause is materialized as a value node of its own, here and for the simple CASE,
    // although it is a part of a CASE expression.
    virtual Support::SharedPtr<ETValueExpr> MaterializeSearchedWhenClause(AESearchedWhenClause* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeSimpleCase(AESimpleCase* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeSimpleWhenClause(AESimpleWhenClause* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeSubtract(AESubtract* node) = 0;
    virtual Support::SharedPtr<ETValueExpr> MaterializeValueSubQuery(AEValueSubQuery* node) = 0;

    // Returns a relational node but takes no container, unlike the relational operations above, so
    // filters and a sort from an enclosing node cannot be handed over through this call.
    virtual Support::AutoPtr<ETRelationalExpr> MaterializeProcedure(AEProcedure* node) = 0;
    // A set clause of a searched UPDATE, as the data-modification statement
    // holds it.
    virtual Support::SharedPtr<ETSetClause> MaterializeSetClause(AESetClause* node) = 0;

    // The entry operations: each runs a fresh dispatch visitor. A null node
    // raises "InvalidArgument"; a node of another family "InvalidOperation"
    // ("DefaultVisit").
    Support::AutoPtr<ETStatement> MaterializeStatement(AEStatement* statement);
    // Use this for a child that must be boolean, instead of calling one of the operations above
    // directly: the node's kind need not be known, and the family is checked.
    Support::AutoPtr<ETBooleanExpr> MaterializeBooleanExpr(AEBooleanExpr* expression);
    // The container is passed on as it is and stays the caller's. After the call, the caller can
    // read from its filters which ones were taken.
    Support::AutoPtr<ETRelationalExpr> MaterializeRelationalExpr(AERelationalExpr* expression,
                                                                 IPushDownContainer* container);
    // The result is shared, so the caller may put it under more than one parent without
    // materializing the expression again.
    Support::SharedPtr<ETValueExpr> MaterializeValueExpr(AEValueExpr* expression);
    // Each item through a fresh value visitor, in order; an empty list gives
    // an empty list.
    Support::AutoPtr<ETValueList> MaterializeValueList(AEValueList* list);
    // Each clause through MaterializeSetClause, in order.
    Support::AutoPtr<ETSetClauseList> MaterializeSetClauseList(AESetClauseList* list);
    // The query's operand, which must be relational ("InvalidArgument"
    // otherwise, before anything is built), without a container.
    Support::AutoPtr<ETQuery> MaterializeQuery(AEQuery* query);
};

} // namespace SQLEngine
} // namespace Orvel
