/*
 * Declares division as a binary value node whose typing comes entirely from the base class.
 * Operand order matters, so it does not use the base's commutative comparison.
 */
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// a / b.
class AEDivide : public AEBinaryValueExpr
{
public:
    AEDivide(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_DIVIDE; }
    Support::orvel_wstring GetLogString() const override;

private:
    AEDivide(const AEDivide& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
