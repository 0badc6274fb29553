/*
 * Lets code handle AE nodes by their concrete class without casts or a switch on the node type.
 * Each operation takes the pointer type of one node class, and a catch-all takes any AENode.
 * Control passes from a node to the operation for its class and, where that is not overridden, on
 * to the catch-all. The class has no data members, so results and the state of a traversal belong
 * to the deriving visitor.
 */
#pragma once

namespace Orvel {
namespace SQLEngine {

// Declarations are enough because the operations take only pointers, so a visitor's header need
// not pull in the whole tree. A new node kind needs a line here, an operation below and a
// forwarder in the .cpp.
class AENode;
class AEAdd;
class AEAggrFunction;
class AEAggregate;
class AEAlterTable;
class AEAnd;
class AEBooleanTrue;
class AEColumn;
class AEComparison;
class AECountStarAggrFunction;
class AECreateIndex;
class AECreateTable;
class AECreateView;
class AECrossJoin;
class AECustomAggregateFn;
class AECustomScalarFn;
class AEDefault;
class AEDistinct;
class AEDivide;
class AEDropIndex;
class AEDropTable;
class AEDropView;
class AEDummyTable;
class AEExcept;
class AEExistsPredicate;
class AEGrant;
class AEInPredicate;
class AEInsert;
class AEInsertDefaults;
class AEInsertionTable;
class AEIntersect;
class AEIntervalLiteral;
class AEJoin;
class AELikePredicate;
class AELiteral;
class AELiteralList;
class AEMultiply;
class AENegate;
class AENot;
class AENull;
class AENullPredicate;
class AEOr;
class AEParameter;
class AEProcedure;
class AEProcedureCall;
class AEProject;
class AEProxyColumn;
class AEQuantifiedComparison;
class AEQuery;
class AERename;
class AERevoke;
class AEScalarFn;
class AESearchedCase;
class AESearchedDelete;
class AESearchedUpdate;
class AESearchedWhenClause;
class AESelect;
class AESetCatalog;
class AESetClause;
class AESetClauseList;
class AESetSchema;
class AESimpleCase;
class AESimpleWhenClause;
class AESort;
class AESubQuery;
class AESubtract;
class AETable;
class AETableConstructor;
class AETop;
class AETopNSort;
class AEUnion;
class AEValueList;
class AEValueSubQuery;

// The double dispatch of the AE tree: a node's Accept calls the operation of
// its own class. Every operation forwards to DefaultVisit, which raises
// "InvalidOperation" ("DefaultVisit"); a visitor overrides what it handles
// and lets the rest fail, or catches everything in its own DefaultVisit.
//
// Intersect, AlterTable, CreateView, DropView, Grant, Revoke, SetCatalog and
// SetSchema stand for kinds no node class of this engine represents: no
// Accept calls them.
class AENodeVisitor
{
public:
    // Virtual, so that deleting a visitor through an AENodeVisitor pointer runs the derived
    // destructor.
    virtual ~AENodeVisitor() = default;

    // An overriding operation has to match the signature exactly. With another parameter type or
    // an added const it would be a new function, and the node would still go to DefaultVisit; the
    // word override makes the compiler report this.
    virtual void VisitAnd(AEAnd* node);
    virtual void VisitBooleanTrue(AEBooleanTrue* node);
    virtual void VisitComparison(AEComparison* node);
    virtual void VisitExistsPredicate(AEExistsPredicate* node);
    virtual void VisitInPredicate(AEInPredicate* node);
    virtual void VisitLikePredicate(AELikePredicate* node);
    virtual void VisitNot(AENot* node);
    virtual void VisitNullPredicate(AENullPredicate* node);
    virtual void VisitOr(AEOr* node);
    virtual void VisitQuantifiedComparison(AEQuantifiedComparison* node);
    virtual void VisitAggregate(AEAggregate* node);
    virtual void VisitCrossJoin(AECrossJoin* node);
    virtual void VisitDistinct(AEDistinct* node);
    virtual void VisitDummyTable(AEDummyTable* node);
    virtual void VisitExcept(AEExcept* node);
    // Can be declared and overridden although the class is never defined here, since a pointer to
    // an incomplete type is a valid parameter.
    virtual void VisitIntersect(AEIntersect* node);
    virtual void VisitJoin(AEJoin* node);
    virtual void VisitProject(AEProject* node);
    virtual void VisitSelect(AESelect* node);
    virtual void VisitSubQuery(AESubQuery* node);
    virtual void VisitTable(AETable* node);
    virtual void VisitTableConstructor(AETableConstructor* node);
    virtual void VisitTop(AETop* node);
    virtual void VisitTopNSort(AETopNSort* node);
    virtual void VisitUnion(AEUnion* node);
    virtual void VisitAlterTable(AEAlterTable* node);
    virtual void VisitCreateIndex(AECreateIndex* node);
    virtual void VisitCreateTable(AECreateTable* node);
    virtual void VisitCreateView(AECreateView* node);
    virtual void VisitDropIndex(AEDropIndex* node);
    virtual void VisitDropTable(AEDropTable* node);
    virtual void VisitDropView(AEDropView* node);
    virtual void VisitGrant(AEGrant* node);
    virtual void VisitInsert(AEInsert* node);
    virtual void VisitInsertDefaults(AEInsertDefaults* node);
    virtual void VisitProcedure(AEProcedure* node);
    virtual void VisitQuery(AEQuery* node);
    virtual void VisitRevoke(AERevoke* node);
    virtual void VisitSearchedDelete(AESearchedDelete* node);
    virtual void VisitSearchedUpdate(AESearchedUpdate* node);
    virtual void VisitSetClause(AESetClause* node);
    virtual void VisitSetClauseList(AESetClauseList* node);
    virtual void VisitSetCatalog(AESetCatalog* node);
    virtual void VisitSetSchema(AESetSchema* node);
    // Most operations from here on take value nodes. The order of the declarations has no effect
    // on dispatch, but adding or moving a virtual function changes the table layout, so all units
    // that use this class must be rebuilt together.
    virtual void VisitAdd(AEAdd* node);
    virtual void VisitAggrFunction(AEAggrFunction* node);
    virtual void VisitColumn(AEColumn* node);
    virtual void VisitCountStarAggrFunction(AECountStarAggrFunction* node);
    virtual void VisitCustomAggregateFn(AECustomAggregateFn* node);
    virtual void VisitCustomScalarFn(AECustomScalarFn* node);
    // For AEDefault nodes only; the similar name DefaultVisit below is the fallback for all kinds.
    virtual void VisitDefault(AEDefault* node);
    virtual void VisitDivide(AEDivide* node);
    virtual void VisitLiteral(AELiteral* node);
    virtual void VisitLiteralList(AELiteralList* node);
    virtual void VisitIntervalLiteral(AEIntervalLiteral* node);
    virtual void VisitMultiply(AEMultiply* node);
    virtual void VisitNegate(AENegate* node);
    virtual void VisitNull(AENull* node);
    virtual void VisitParameter(AEParameter* node);
    virtual void VisitProcedureCall(AEProcedureCall* node);
    virtual void VisitProxyColumn(AEProxyColumn* node);
    virtual void VisitRename(AERename* node);
    virtual void VisitScalarFn(AEScalarFn* node);
    virtual void VisitSearchedCase(AESearchedCase* node);
    virtual void VisitSearchedWhenClause(AESearchedWhenClause* node);
    virtual void VisitSimpleCase(AESimpleCase* node);
    virtual void VisitSimpleWhenClause(AESimpleWhenClause* node);
    virtual void VisitSubtract(AESubtract* node);
    virtual void VisitValueSubQuery(AEValueSubQuery* node);
    virtual void VisitValueList(AEValueList* node);
    virtual void VisitSort(AESort* node);
    virtual void VisitInsertionTable(AEInsertionTable* node);

    // Being virtual, it is the single hook for the kinds a visitor does not override. An override
    // must not call Accept on the same node: that would lead to the same forwarder and back here
    // without end.
    virtual void DefaultVisit(AENode* node);

protected:
    // The node part of a node class a unit need not see completely: every
    // node class lists its node base first (see AENode), so it starts at the
    // node's own address.
    template <typename T> static AENode* AsNode(T* node) { return reinterpret_cast<AENode*>(node); }
};

} // namespace SQLEngine
} // namespace Orvel
