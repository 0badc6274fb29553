#pragma once

#include "SQLEngine/Executor/ETree/Relational/ETJoin.h"

namespace Orvel {
namespace SQLEngine {

// LEFT OUTER JOIN: for each outer row its matches in inner order, or the
// row once with NULL inner columns when nothing matches.
class ETLeftOuterJoin : public ETJoin
{
public:
    // "InvalidArgument" for an absent operand or condition.
    ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                    Support::AutoPtr<ETBooleanExpr> condition);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_LEFT_OUTER_JOIN; }

protected:
    // With isExchanged the outer operand is the written right one.
    ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> outer, Support::AutoPtr<ETRelationalExpr> inner,
                    Support::AutoPtr<ETBooleanExpr> condition, bool isExchanged, const char16_t* logName);

    bool DoMove(const ETMoveRequest& request) override;
    void ResetLoopState() override
    {
        m_needNextLeft = true;
        m_leftMatched = false;
    }

    bool m_needNextLeft = true;
    // The current outer row has produced a joined row.
    bool m_leftMatched = false;
};

// RIGHT OUTER JOIN: the written right operand is the outer loop and keeps
// every row; columns stay in written order, the left operand's first.
class ETRightOuterJoin : public ETLeftOuterJoin
{
public:
    // "InvalidArgument" for an absent operand or condition.
    ETRightOuterJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                     Support::AutoPtr<ETBooleanExpr> condition);

    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_RIGHT_OUTER_JOIN; }
};

} // namespace SQLEngine
} // namespace Orvel
