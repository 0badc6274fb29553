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

    // The left operand's value, or, where it raises a data exception (class
    // 22), the right operand's when that one decides the connective alone
    // (a row a guard written after the failing operand settles never
    // raises); otherwise the left one's failure passes.
    template <typename Decides>
    ETBoolean EvaluateLeft(bool& isDecided, Decides decides);
};

// Three-valued AND: FALSE decides; the right side is evaluated only when the
// left one does not, or when the left one raises a data exception.
class ETAnd : public ETBinaryBooleanExpr
{
public:
    // A filter's conjunction (one no NOT or OR reads) rejects a row on
    // UNKNOWN as on FALSE: it then leaves the right operand unevaluated,
    // which may raise on the rows the left one rejects.
    ETAnd(Support::AutoPtr<ETBooleanExpr> left, Support::AutoPtr<ETBooleanExpr> right, bool isFilter = false);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_AND; }
    Support::orvel_wstring GetLogString() const override;
    ETBoolean Evaluate() override;

private:
    bool m_isFilter;
};

// Three-valued OR: TRUE decides; the right side is evaluated only when the
// left one does not, or when the left one raises a data exception.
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
