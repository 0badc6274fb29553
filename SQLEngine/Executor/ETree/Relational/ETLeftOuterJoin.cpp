/*
 * Runs left and right outer joins as one nested loop that hands out a joined row per move.
 * m_needNextLeft and m_leftMatched keep the loop's place between calls, so a call either continues
 * the current inner scan or takes a new outer row. The right join reuses the loop with its
 * operands swapped.
 */
#include "SQLEngine/Executor/ETree/Relational/ETLeftOuterJoin.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETLeftOuterJoin::ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                                 Support::AutoPtr<ETBooleanExpr> condition)
    : ETLeftOuterJoin(std::move(left), std::move(right), std::move(condition), false, u"ETLeftOuterJoin")
{}

ETLeftOuterJoin::ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> outer, Support::AutoPtr<ETRelationalExpr> inner,
                                 Support::AutoPtr<ETBooleanExpr> condition, bool isExchanged,
                                 const char16_t* logName)
    : ETJoin(std::move(outer), std::move(inner), std::move(condition), true, isExchanged, logName)
{}

void ETLeftOuterJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitLeftOuterJoin(this);
}

// With outer rows 1 and 2, inner rows 2 and 2 and an equality condition, successive calls give (1,
// NULL), (2, 2), (2, 2), then false.
bool ETLeftOuterJoin::DoMove(const ETMoveRequest& request)
{
    SetNullSide(nullptr);
    for (;;)
    {
        if (m_needNextLeft)
        {
            if (!GetOuter()->Move(request))
            {
                return false;
            }
            GetInner()->Reset();
            m_needNextLeft = false;
            m_leftMatched = false;
        }
        while (GetInner()->Move(request))
        {
            if (IsConditionTrue())
            {
                m_leftMatched = true;
                return true;
            }
        }
        // Set before the NULL-extended return too, so that the next call starts on a new outer
        // row.
        m_needNextLeft = true;
        if (!m_leftMatched)
        {
            SetNullSide(GetInner());
            return true;
        }
    }
}

ETRightOuterJoin::ETRightOuterJoin(Support::AutoPtr<ETRelationalExpr> left,
                                   Support::AutoPtr<ETRelationalExpr> right,
                                   Support::AutoPtr<ETBooleanExpr> condition)
    : ETLeftOuterJoin(std::move(right), std::move(left), std::move(condition), true, u"ETRightOuterJoin")
{}

void ETRightOuterJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitRightOuterJoin(this);
}

} // namespace SQLEngine
} // namespace Orvel
