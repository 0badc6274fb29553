#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// NOT over a condition; IS NOT NULL, NOT LIKE and NOT IN are built as one.
class AENot : public AEUnaryExprT<AEBooleanExpr, AEBooleanExpr, Support::AutoPtr<AEBooleanExpr>>
{
public:
    explicit AENot(Support::AutoPtr<AEBooleanExpr> operand) : AEUnaryExprT(std::move(operand)) {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_NOT; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AENot, GetAsNot)

private:
    AENot(const AENot& other) = default;
};

} // namespace SQLEngine
} // namespace Orvel
