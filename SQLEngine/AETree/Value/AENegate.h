/*
 * Models unary minus over a single operand held through a shared pointer; a visitor handles it
 * through Accept.
 */
#pragma once

#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Orvel {
namespace SQLEngine {

// -a.
class AENegate : public AEUnaryValueExpr
{
public:
    explicit AENegate(Support::SharedPtr<AEValueExpr> operand);

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_NEGATE; }
    Support::orvel_wstring GetLogString() const override;

private:
    // Private, so outside code copies a node through Clone.
    AENegate(const AENegate& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
