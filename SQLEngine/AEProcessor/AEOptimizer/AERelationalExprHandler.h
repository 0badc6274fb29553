#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEBinaryRelationalExpr;
class AEPassdownState;
class AERelationalExpr;
class AETable;
class AEUnaryRelationalExpr;

// Passes one relational node down, bottom-up: its operands first (each
// through a handler of its own), then, when they have become tables, the
// node itself is offered to the data store's handler of its kind. What the
// store takes is replaced by a table over its result. Node kinds outside
// the relational operators meet the default visit ("InvalidOperation").
class AERelationalExprHandler : public AENodeVisitor
{
public:
    explicit AERelationalExprHandler(AEPassdownState* state) : m_state(state) {}

    // The node's replacement, which the caller puts in the node's place
    // (deleting the node), or null when the node stays.
    Support::AutoPtr<AERelationalExpr> Passdown(AERelationalExpr* node);

    // True when the operand is (or has become) a table or the dummy table.
    bool PassdownOperand(AEUnaryRelationalExpr* node);
    // True when both operands are (or have become) tables.
    bool PassdownOperands(AEBinaryRelationalExpr* node);
    // True when the sub-query's operand is (or has become) a table.
    bool PassdownSubQueryOperand(AESubQuery* node);

    void VisitAggregate(AEAggregate* node) override;
    void VisitCrossJoin(AECrossJoin* node) override;
    void VisitDistinct(AEDistinct* node) override;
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
    void VisitSort(AESort* node) override;

private:
    // The operand's table when it is one; null for the dummy table.
    static AETable* OperandTable(AEUnaryRelationalExpr* node);
    // Whether filters, aggregations and TOPs may be offered over the table.
    bool IsOpen(AETable* table) const;
    // The operand's table once the operand is passed down; null when it is
    // no table, or (mustBeOpen) when its result is closed.
    AETable* PassdownToTable(AEUnaryRelationalExpr* node, bool mustBeOpen);
    // A new table over a result with the operand's columns takes the node's
    // place; nothing when it is null.
    void SetReplacement(AETable* operand, Support::AutoPtr<AETable> replacement);
    // The table of the data store's sorted result, or null.
    Support::AutoPtr<AETable> OfferSort(AESort* node, AETable* table);
    // The table of the data store's limited result, or null.
    Support::AutoPtr<AETable> OfferTop(AETop* node, AETable* table);

    AEPassdownState* m_state;
    Support::AutoPtr<AERelationalExpr> m_replacement;
};

} // namespace SQLEngine
} // namespace Orvel
