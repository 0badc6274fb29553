#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

namespace Orvel {
namespace SQLEngine {

// The condition TRUE: what remains where a condition leaves a tree.
class AEBooleanTrue : public AETerminalExprT<AEBooleanExpr>
{
public:
    AEBooleanTrue() = default;

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_BOOLEAN_TRUE; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEBooleanTrue, GetAsBooleanTrue)

private:
    AEBooleanTrue(const AEBooleanTrue& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
