/*
 * A binary value node for subtraction that adds only its identity, visitor dispatch and cloning;
 * operands, handler and metadata are left to the base.
 */
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// a - b.
class AESubtract : public AEBinaryValueExpr
{
public:
    AESubtract(ICoercionHandler* handler, Support::SharedPtr<AEValueExpr> left, Support::SharedPtr<AEValueExpr> right);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_SUBTRACT; }
    Support::orvel_wstring GetLogString() const override;

private:
    // Private, so outside code copies a node through Clone.
    AESubtract(const AESubtract& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
