/*
 * Declares the relational node for DISTINCT, which adds no columns or state of its own to what its
 * unary base holds.
 */
#pragma once

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

// The operand's rows without duplicates.
class AEDistinct : public AEUnaryRelationalExpr
{
public:
    explicit AEDistinct(Support::AutoPtr<AERelationalExpr> operand);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_DISTINCT; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEDistinct, GetAsDistinct)

    // The operand's; "InvalidAET" without one.
    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;

protected:
    // Protected, so outside code copies the node through Clone and not by value.
    AEDistinct(const AEDistinct& other) : AEUnaryRelationalExpr(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
