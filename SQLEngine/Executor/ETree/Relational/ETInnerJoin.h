#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"

namespace Orvel {
namespace SQLEngine {

// INNER JOIN: for each outer row, the inner rows for which the condition is
// TRUE, in the inner side's order.
class ETInnerJoin : public ETJoin
{
public:
    // "InvalidArgument" for an absent operand or condition.
    ETInnerJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                Support::AutoPtr<ETBooleanExpr> condition);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_INNER_JOIN; }

protected:
    ETInnerJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                Support::AutoPtr<ETBooleanExpr> condition, const char16_t* logName);

    bool DoMove(const ETMoveRequest& request) override;
    void ResetLoopState() override { m_needNextLeft = true; }

    bool m_needNextLeft = true;
};

} // namespace SQLEngine
} // namespace Orvel
