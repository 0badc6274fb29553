/*
 * Declares the product node, whose equality accepts swapped operands, so a * b matches b * a. The
 * copy constructor is private, which leaves Clone as the way for outside code to duplicate a node.
 */
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// a * b.
class AEMultiply : public AEBinaryValueExpr
{
public:
    AEMultiply(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_MULTIPLY; }
    Support::orvel_wstring GetLogString() const override;
    // Either order of the operands.
    bool IsEqual(const AENode* other) const override { return IsCommutativelyEqual(other); }

private:
    AEMultiply(const AEMultiply& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
