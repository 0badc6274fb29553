#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"

namespace Orvel {
namespace SQLEngine {

// FULL OUTER JOIN: the left outer join's rows, then the inner rows that
// matched no outer row, with NULL outer columns. Inner rows are told apart
// by their position, so the inner side must give its rows in the same order
// on every pass.
class ETFullOuterJoin : public ETJoin
{
public:
    // "InvalidArgument" for an absent operand or condition.
    ETFullOuterJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                    Support::AutoPtr<ETBooleanExpr> condition);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_FULL_OUTER_JOIN; }

protected:
    bool DoMove(const ETMoveRequest& request) override;
    void ResetLoopState() override;
    // One clear flag per inner row (1000 when the count is unknown).
    void OnOpened() override;

private:
    // Covers inner positions 0 to count - 1; new flags are clear.
    void CoverInnerRows(int64_t count);
    bool MoveToUnmatchedInnerRow(const ETMoveRequest& request);

    // The current inner row's position in the inner order; -1 before the
    // first.
    int64_t m_rightIndex = -1;
    // One flag per inner position: that row joined some outer row.
    std::vector<uint8_t> m_matched;
    bool m_leftMatched = false;
    bool m_needNextLeft = true;
    // The outer side is finished; unmatched inner rows follow.
    bool m_leftExhausted = false;
};

} // namespace SQLEngine
} // namespace Orvel
