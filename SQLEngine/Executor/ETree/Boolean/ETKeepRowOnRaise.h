#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETNot.h"

namespace Orvel {
namespace SQLEngine {

// A copy of a condition evaluated below the join or conjunct that guards the
// condition: TRUE where its operand raises a data exception (class 22),
// which the condition itself raises above the guard if the row gets there;
// any other failure passes. Visitors see the operand.
class ETKeepRowOnRaise : public ETUnaryBooleanExpr
{
public:
    explicit ETKeepRowOnRaise(Support::AutoPtr<ETBooleanExpr> operand) : ETUnaryBooleanExpr(std::move(operand)) {}

    void Accept(ETNodeVisitor* visitor) override { GetOperand()->Accept(visitor); }
    ETNodeType GetNodeType() const override { return ET_NT_KEEP_ROW_ON_RAISE; }
    Support::orvel_wstring GetLogString() const override;
    ETBoolean Evaluate() override;
};

} // namespace SQLEngine
} // namespace Orvel
