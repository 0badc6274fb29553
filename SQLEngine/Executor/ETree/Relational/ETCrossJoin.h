#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"

namespace Orvel {
namespace SQLEngine {

// CROSS JOIN: every pair, outer-major.
class ETCrossJoin : public ETJoin
{
public:
    // "InvalidArgument" for an absent operand.
    ETCrossJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_CROSS_JOIN; }
    // The product of the operands' counts; -1 when either is unknown or the
    // product does not fit.
    int64_t GetRowCount() override;

protected:
    bool DoMove(const ETMoveRequest& request) override;
    void ResetLoopState() override { m_needNextLeft = true; }

private:
    bool m_needNextLeft = true;
};

} // namespace SQLEngine
} // namespace Orvel
