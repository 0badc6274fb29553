/*
 * Joins by nested loops: the inner operand is read in full for each outer row. m_needNextLeft
 * carries the state between moves, and ResetLoopState sets it so that a new reading starts with an
 * outer move.
 */
#include "SQLEngine/Executor/ETree/Relational/ETCrossJoin.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETCrossJoin::ETCrossJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right)
    : ETJoin(std::move(left), std::move(right), Support::AutoPtr<ETBooleanExpr>(), false, false, u"ETCrossJoin")
{}

void ETCrossJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitCrossJoin(this);
}

int64_t ETCrossJoin::GetRowCount()
{
    const int64_t outerCount = GetOuter()->GetRowCount();
    const int64_t innerCount = GetInner()->GetRowCount();
    int64_t product = 0;
    // Counts of 3 and 4 give 12; a negative count means unknown.
    if ((outerCount < 0) || (innerCount < 0) || __builtin_mul_overflow(outerCount, innerCount, &product))
    {
        return -1;
    }
    return product;
}

bool ETCrossJoin::DoMove(const ETMoveRequest& request)
{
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
        }
        if (GetInner()->Move(request))
        {
            return true;
        }
        // An empty inner operand lands here for each outer row, until the outer one ends.
        m_needNextLeft = true;
    }
}

} // namespace SQLEngine
} // namespace Orvel
