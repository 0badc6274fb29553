#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A node over one owned condition; the expression operations are forwarded.
class ETUnaryBooleanExpr : public ETUnaryExprT<ETBooleanExpr, ETBooleanExpr, Support::AutoPtr<ETBooleanExpr>>
{
public:
    void Open() override { GetOperand()->Open(); }
    void Close() override { GetOperand()->Close(); }
    void Reset() override { GetOperand()->Reset(); }
    bool IsOpen() const override { return GetOperand()->IsOpen(); }

protected:
    explicit ETUnaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> operand) : ETUnaryExprT(std::move(operand)) {}
};

// NOT: TRUE and FALSE swap, UNKNOWN stays.
class ETNot : public ETUnaryBooleanExpr
{
public:
    explicit ETNot(Support::AutoPtr<ETBooleanExpr> operand) : ETUnaryBooleanExpr(std::move(operand)) {}

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_NOT; }
    Support::orvel_wstring GetLogString() const override;
    ETBoolean Evaluate() override { return !GetOperand()->Evaluate(); }
};

} // namespace SQLEngine
} // namespace Orvel
