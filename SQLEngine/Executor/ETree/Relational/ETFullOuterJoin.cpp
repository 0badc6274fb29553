/*
 * Runs a nested loop join that keeps unmatched rows of both sides. For each outer row the inner
 * side is scanned from its start, and matches are flagged by inner position; once the outer side
 * ends, one last inner pass returns the unflagged rows. With outer keys 1, 2 and inner keys 2, 3
 * joined on equality, the rows are (1, NULL), (2, 2), (NULL, 3).
 */
#include "SQLEngine/Executor/ETree/Relational/ETFullOuterJoin.h"

#include <algorithm>

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
constexpr int64_t UNKNOWN_INNER_ROWS = 1000;
} // namespace

ETFullOuterJoin::ETFullOuterJoin(Support::AutoPtr<ETRelationalExpr> left, Support::AutoPtr<ETRelationalExpr> right,
                                 Support::AutoPtr<ETBooleanExpr> condition)
    : ETJoin(std::move(left), std::move(right), std::move(condition), true, false, u"ETFullOuterJoin")
{}

void ETFullOuterJoin::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitFullOuterJoin(this);
}

void ETFullOuterJoin::ResetLoopState()
{
    m_needNextLeft = true;
    m_leftMatched = false;
    m_leftExhausted = false;
    m_rightIndex = -1;
    // Clears the flags but keeps their number; a stale flag would hide an unmatched inner row in
    // the last pass.
    std::fill(m_matched.begin(), m_matched.end(), 0);
}

void ETFullOuterJoin::OnOpened()
{
    const int64_t count = GetInner()->GetRowCount();
    // Only a starting size: CoverInnerRows adds flags when a scan goes further.
    m_matched.assign(static_cast<size_t>((count < 0) ? UNKNOWN_INNER_ROWS : count), 0);
}

void ETFullOuterJoin::CoverInnerRows(int64_t count)
{
    // Never shrinks, since flags set by earlier scans must last until the final pass.
    if (static_cast<size_t>(count) > m_matched.size())
    {
        m_matched.resize(static_cast<size_t>(count), 0);
    }
}

bool ETFullOuterJoin::MoveToUnmatchedInnerRow(const ETMoveRequest& request)
{
    while (GetInner()->Move(request))
    {
        ++m_rightIndex;
        // A position past the flags was never matched. If the outer side is empty and 1000 flags
        // stand for 1500 inner rows, positions 1000 to 1499 are returned through this test.
        if ((static_cast<size_t>(m_rightIndex) >= m_matched.size()) || (0 == m_matched[m_rightIndex]))
        {
            return true;
        }
    }
    return false;
}

bool ETFullOuterJoin::DoMove(const ETMoveRequest& request)
{
    // Tested before the NULL side is cleared, so outer columns stay NULL throughout the last pass.
    if (m_leftExhausted)
    {
        return MoveToUnmatchedInnerRow(request);
    }
    SetNullSide(nullptr);
    for (;;)
    {
        if (m_needNextLeft)
        {
            // Done before the outer move, so that when the outer side ends the inner side already
            // stands at its start for the last pass.
            GetInner()->Reset();
            m_rightIndex = -1;
            if (!GetOuter()->Move(request))
            {
                m_leftExhausted = true;
                SetNullSide(GetOuter());
                return MoveToUnmatchedInnerRow(request);
            }
            m_needNextLeft = false;
            m_leftMatched = false;
        }
        while (GetInner()->Move(request))
        {
            ++m_rightIndex;
            if (IsConditionTrue())
            {
                m_leftMatched = true;
                CoverInnerRows(m_rightIndex + 1);
                m_matched[m_rightIndex] = 1;
                // Leaves m_needNextLeft false, so the next call resumes this scan after the
                // matched row.
                return true;
            }
        }
        // Set before returning the NULL-extended row, so the next call goes on to another outer
        // row.
        m_needNextLeft = true;
        CoverInnerRows(m_rightIndex + 1);
        if (!m_leftMatched)
        {
            SetNullSide(GetInner());
            return true;
        }
    }
}

} // namespace SQLEngine
} // namespace Orvel
