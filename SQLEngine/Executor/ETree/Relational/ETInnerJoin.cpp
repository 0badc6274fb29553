/*
 * Runs an inner join as a nested loop: the outer side advances one row at a time and the inner
 * side is replayed for each. Outer rows A, B and inner rows 1, 2 are tried as A1, A2, B1, B2, and
 * pairs failing the condition are skipped.
 */
#include "SQLEngine/Executor/ETree/Relational/ETInnerJoin.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETInnerJoin::ETInnerJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                         Support::AutoPtr<ETBooleanExpr> condition)
    : ETInnerJoin(std::move(left), std::move(right), std::move(condition), u"ETInnerJoin")
{}

ETInnerJoin::ETInnerJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                         Support::AutoPtr<ETBooleanExpr> condition, const char16_t* logName)
    : ETJoin(std::move(left), std::move(right), std::move(condition), true, false, logName)
{}

void ETInnerJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitInnerJoin(this);
}

bool ETInnerJoin::DoMove(const ETMoveRequest& request)
{
    for (;;)
    {
        // The flag outlives the call: after a match it stays false, so the next move goes on with
        // the inner rows of the same outer row.
        if (m_needNextLeft)
        {
            if (!GetOuter()->Move(request))
            {
                return false;
            }
            GetInner()->Reset();
            m_needNextLeft = false;
        }
        while (GetInner()->Move(request))
        {
            if (IsConditionTrue())
            {
                return true;
            }
        }
        m_needNextLeft = true;
    }
}

} // namespace SQLEngine
} // namespace Orvel
