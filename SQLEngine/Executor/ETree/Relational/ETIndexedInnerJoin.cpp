#include "SQLEngine/Executor/ETree/Relational/ETIndexedInnerJoin.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

ETIndexedInnerJoin::ETIndexedInnerJoin(Support::AutoPtr<ETRelationalExpr> left,
                                       Support::AutoPtr<ETRelationalExpr> right,
                                       Support::AutoPtr<ETBooleanExpr> condition,
                                       const std::vector<ETValueExpr*>& probes,
                                       const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode)
    : ETInnerJoin(std::move(left), std::move(right), std::move(condition), u"ETIndexedInnerJoin")
{
    m_probe.reset(new ETIndexedJoinProbe(GetInner(), GetCondition(), probes, probeTypes, seekMode));
    // Filled once and sought, never read again from its start.
    GetInner()->Open();
}

ETIndexedInnerJoin::~ETIndexedInnerJoin() {}

void ETIndexedInnerJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitIndexedInnerJoin(this);
}

bool ETIndexedInnerJoin::DoMove(const ETMoveRequest& request)
{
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
            m_probe->LookAhead(GetOuter());
            GetInner()->Reset();
            isMatch = m_probe->SeekFirstMatch(request);
        }
        else
        {
            isMatch = m_probe->MoveToNextMatch(request);
        }
        if (isMatch)
        {
            return true;
        }
        m_needNextLeft = true;
    }
}

} // namespace SQLEngine
} // namespace Orvel
