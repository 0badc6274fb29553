#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// a + b, also the concatenation a || b.
class AEAdd : public AEBinaryValueExpr
{
public:
    AEAdd(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_ADD; }
    Support::orvel_wstring GetLogString() const override;
    // Either order of the operands.
    bool IsEqual(const AENode* other) const override { return IsCommutativelyEqual(other); }

private:
    AEAdd(const AEAdd& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
