/*
 * Declares the EXCEPT node, which leaves its operands and ALL flag to the set operation base and
 * adds type identity, visiting, cloning and column access.
 */
#pragma once

#include "SQLEngine/AETree/Relational/AESetOperation.h"

namespace Orvel {
namespace SQLEngine {

// EXCEPT [ALL]: the left operand's columns.
class AEExcept : public AESetOperation
{
public:
    AEExcept(Support::AutoPtr<AERelationalExpr> left, Support::AutoPtr<AERelationalExpr> right, bool isAll)
        : AESetOperation(std::move(left), std::move(right), isAll)
    {}

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_EXCEPT; }
    Support::orvel_wstring GetLogString() const override;
    AE_ANSWER_DOWNCAST(AEExcept, GetAsExcept)

    uint16_t GetColumnCount() const override;
    DSI::IColumn* GetColumn(uint16_t columnNumber) override;

protected:
    // Protected, so code outside the class hierarchy duplicates a node through Clone.
    AEExcept(const AEExcept& other) : AESetOperation(other) {}
};

} // namespace SQLEngine
} // namespace Orvel
