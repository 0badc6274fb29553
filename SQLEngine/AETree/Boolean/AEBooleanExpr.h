#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AENode.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class ETBooleanExpr;
class AEBinaryBooleanExpr;
class AEAnd;
class AEBooleanTrue;
class AEComparison;
class AEExistsPredicate;
class AEInPredicate;
class AELikePredicate;
class AENot;
class AENullPredicate;
class AEOr;
class AEQuantifiedComparison;

// The base of every boolean (search-condition) node. Predicates keep the type
// and column metadata under which they compare their operands; a boolean
// expression is never shared (its owner holds it through an AutoPtr).
class AEBooleanExpr : public AENode
{
public:
    ~AEBooleanExpr() override;

    bool IsBooleanExpr() const override { return true; }
    AE_ANSWER_DOWNCAST(AEBooleanExpr, GetAsBooleanExpr)

    virtual bool IsBinaryBooleanExpr() const;
    AE_DECLARE_DOWNCAST(AEBinaryBooleanExpr, GetAsBinaryBooleanExpr)
    virtual bool IsPredicate() const;
    // Takes the record over; the record already held is kept, any other
    // previous record deleted. Null clears.
    virtual void SetMetadata(Support::SqlTypeMetadata* metadata);
    virtual Support::SqlTypeMetadata* GetMetadata();
    virtual void SetColumnMetadata(DSI::DSIColumnMetadata* metadata);
    virtual const DSI::DSIColumnMetadata* GetColumnMetadata() const;
    virtual DSI::DSIColumnMetadata* GetColumnMetadata();
    virtual void SetIsPushedDown(bool isPushedDown);
    // Marks the condition passed down to the data store: through AND, OR
    // and NOT every node of the tree, the connectives included.
    void MarkPushedDown();
    virtual bool IsPushedDown() const;
    // A copy of a condition evaluated below the join or conjunct that guards
    // the condition itself: a row on which it raises a data exception is
    // kept (the condition decides above the guard), the others it filters.
    void SetKeepsRowsItRaisesOn(bool isKeeping) noexcept { m_keepsRowsItRaisesOn = isKeeping; }
    bool KeepsRowsItRaisesOn() const noexcept { return m_keepsRowsItRaisesOn; }
    // Also the flag above.
    bool IsEqual(const AENode* other) const override;
    AE_DECLARE_DOWNCAST(AEAnd, GetAsAnd)
    AE_DECLARE_DOWNCAST(AEBooleanTrue, GetAsBooleanTrue)
    AE_DECLARE_DOWNCAST(AEComparison, GetAsComparison)
    AE_DECLARE_DOWNCAST(AEExistsPredicate, GetAsExistsPredicate)
    AE_DECLARE_DOWNCAST(AEInPredicate, GetAsInPredicate)
    AE_DECLARE_DOWNCAST(AELikePredicate, GetAsLikePredicate)
    AE_DECLARE_DOWNCAST(AENot, GetAsNot)
    AE_DECLARE_DOWNCAST(AENullPredicate, GetAsNullPredicate)
    AE_DECLARE_DOWNCAST(AEOr, GetAsOr)
    AE_DECLARE_DOWNCAST(AEQuantifiedComparison, GetAsQuantifiedComparison)

    ETBooleanExpr* GetExecutionNode() const noexcept { return m_executionNode; }
    void SetExecutionNode(ETBooleanExpr* node) noexcept { m_executionNode = node; }

protected:
    AEBooleanExpr() = default;
    // Own copies of both records, the pushed-down and kept-rows flags; no
    // execution node.
    AEBooleanExpr(const AEBooleanExpr& other);

private:
    Support::SqlTypeMetadata* m_metadata = nullptr;
    DSI::DSIColumnMetadata* m_columnMetadata = nullptr;
    bool m_isPushedDown = false;
    bool m_keepsRowsItRaisesOn = false;
    ETBooleanExpr* m_executionNode = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
