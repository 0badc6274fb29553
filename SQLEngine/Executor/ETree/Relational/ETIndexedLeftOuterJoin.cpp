/*
 * Returns each outer row joined to the inner rows its key finds, or once with the inner side set
 * as the NULL side when there are none. DoMove keeps its place between calls in two flags:
 * m_needNextLeft tells it to advance the outer relation, m_leftMatched that the current outer row
 * has already been returned with a match. Seeking and testing the condition are left to the probe.
 * The right outer form runs the same code with its operands swapped.
 */
#include "SQLEngine/Executor/ETree/Relational/ETIndexedLeftOuterJoin.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETIndexedLeftOuterJoin::ETIndexedLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> left,
                                               Support::AutoPtr<ETRelationalExpr> right,
                                               Support::AutoPtr<ETBooleanExpr> condition,
                                               const std::vector<ETValueExpr*>& probes,
                                               const std::vector<Support::SqlTypeMetadata*>& probeTypes,
                                               int32_t seekMode)
    : ETIndexedLeftOuterJoin(std::move(left), std::move(right), std::move(condition), probes, probeTypes, seekMode,
                             false, u"ETIndexedLeftOuterJoin")
{}

ETIndexedLeftOuterJoin::ETIndexedLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> outer,
                                               Support::AutoPtr<ETRelationalExpr> inner,
                                               Support::AutoPtr<ETBooleanExpr> condition,
                                               const std::vector<ETValueExpr*>& probes,
                                               const std::vector<Support::SqlTypeMetadata*>& probeTypes,
                                               int32_t seekMode, bool isExchanged, const char16_t* logName)
    : ETLeftOuterJoin(std::move(outer), std::move(inner), std::move(condition), isExchanged, logName)
{
    // Built from GetInner() and GetCondition(), since the constructor's own parameters were moved
    // into the base class and must not be used here.
    m_probe.reset(new ETIndexedJoinProbe(GetInner(), GetCondition(), probes, probeTypes, seekMode));
    // Filled once and sought, never read again from its start.
    GetInner()->Open();
}

ETIndexedLeftOuterJoin::~ETIndexedLeftOuterJoin() {}

void ETIndexedLeftOuterJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndexedLeftOuterJoin(this);
}

bool ETIndexedLeftOuterJoin::DoMove(const ETMoveRequest& request)
{
    // The previous call may have returned an unmatched outer row with the inner side as the NULL
    // side; a match returned now must show its real inner columns.
    SetNullSide(nullptr);
    for (;;)
    {
        bool isMatch = false;
        if (m_needNextLeft)
        {
            if (!GetOuter()->Move(request))
            {
                return false;
            }
            m_needNextLeft = false;
            m_leftMatched = false;
            isMatch = m_probe->SeekFirstMatch(request);
        }
        else
        {
            // Still on the outer row of the previous call, which was returned with a match.
            isMatch = m_probe->MoveToNextMatch(request);
        }
        if (isMatch)
        {
            m_leftMatched = true;
            return true;
        }
        // Set before the return below, so that an unmatched outer row is not returned twice. An
        // outer row with two matches is returned twice; the third pass finds no more, sees
        // m_leftMatched set and goes on to the next outer row within the same call.
        m_needNextLeft = true;
        if (!m_leftMatched)
        {
            // A seek may leave the inner side on a row that did not match (a
            // range walked past its end, a NULL probe with no seek at all).
            SetNullSide(GetInner());
            return true;
        }
    }
}

// The written right operand becomes the outer side that is walked, the written left one the inner
// side that is sought; the true passed for isExchanged tells the base class of the swap.
ETIndexedRightOuterJoin::ETIndexedRightOuterJoin(Support::AutoPtr<ETRelationalExpr> left,
                                                 Support::AutoPtr<ETRelationalExpr> right,
                                                 Support::AutoPtr<ETBooleanExpr> condition,
                                                 const std::vector<ETValueExpr*>& probes,
                                                 const std::vector<Support::SqlTypeMetadata*>& probeTypes,
                                                 int32_t seekMode)
    : ETIndexedLeftOuterJoin(std::move(right), std::move(left), std::move(condition), probes, probeTypes, seekMode,
                             true, u"ETIndexedRightOuterJoin")
{}

void ETIndexedRightOuterJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndexedRightOuterJoin(this);
}

} // namespace SQLEngine
} // namespace Orvel
