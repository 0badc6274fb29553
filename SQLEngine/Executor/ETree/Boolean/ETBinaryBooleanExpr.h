#pragma once

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETBinaryExprT.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// A connective of two owned conditions: opened, closed and reset left then
// right; open when both are.
class ETBinaryBooleanExpr
    : public ETBinaryExprT<ETBooleanExpr, ETBooleanExpr, ETBooleanExpr, Support::AutoPtr<ETBooleanExpr>,
                           Support::AutoPtr<ETBooleanExpr>>
{
public:
    void Open() override;
    void Close() override;
    void Reset() override;
    bool IsOpen() const override;

protected:
    ETBinaryBooleanExpr(Support::AutoPtr<ETBooleanExpr> left, Support::AutoPtr<ETBooleanExpr> right);
};

// Three-valued AND: FALSE decides; the right side is evaluated only when the
// left one does not.
class ETAnd : public ETBinaryBooleanExpr
{
public:
    ETAnd(Support::AutoPtr<ETBooleanExpr> left, Support::AutoPtr<ETBooleanExpr> right);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_AND; }
    Support::orvel_wstring GetLogString() const override;
    ETBoolean Evaluate() override;
};

// Three-valued OR: TRUE decides.
class ETOr : public ETBinaryBooleanExpr
{
public:
    ETOr(Support::AutoPtr<ETBooleanExpr> left, Support::AutoPtr<ETBooleanExpr> right);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_OR; }
    Support::orvel_wstring GetLogString() const override;
    ETBoolean Evaluate() override;
};

} // namespace SQLEngine
} // namespace Orvel
