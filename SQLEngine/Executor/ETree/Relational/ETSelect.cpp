/*
 * Filters an input relation by a condition, in one of two ways. Without a probe, a move reads the
 * input on until the condition holds; with one, the probe seeks the first match and then steps
 * through the later ones. No row is copied here: columns, data and bookmarks come straight from
 * the input.
 */
#include "SQLEngine/Executor/ETree/Relational/ETSelect.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace SQLEngine {

ETSelect::ETSelect(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETBooleanExpr> condition)
    : ETBinaryLeftRelationalExprT<ETBooleanExpr>(std::move(input), std::move(condition))
{}

ETSelect::ETSelect(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETBooleanExpr> condition,
                   const std::vector<ETValueExpr*>& probes,
                   const std::vector<Support::SqlTypeMetadata*>& probeTypes)
    : ETSelect(std::move(input), std::move(condition))
{
    // The delegated constructor has moved both operands into the base, so they are taken from
    // there and not from the moved-from parameters.
    m_probe.reset(new ETIndexedJoinProbe(GetLeftOperand(), GetRightOperand(), probes, probeTypes,
                                         ITemporaryIndex::SEEK_EQUAL));
}

ETSelect::ETSelect(Support::AutoPtr<ETRelationalExpr> input, Support::AutoPtr<ETBooleanExpr> condition,
                   const std::vector<ETValueExpr*>& probes,
                   const std::vector<Support::SqlTypeMetadata*>& probeTypes, const ETIndexRange& range)
    : ETSelect(std::move(input), std::move(condition))
{
    m_probe.reset(new ETIndexedJoinProbe(GetLeftOperand(), GetRightOperand(), probes, probeTypes, range));
}

ETSelect::~ETSelect() {}

void ETSelect::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitSelect(this);
}

Support::orvel_wstring ETSelect::GetLogString() const
{
    return Support::orvel_wstring(u"ETSelect");
}

void ETSelect::Open(uint32_t cursorType)
{
    GetRightOperand()->Open();
    GetLeftOperand()->Open(cursorType);
    // Matches found so far belong to earlier probe values, so the next move must seek and not step
    // on.
    m_isSeekPending = true;
}

void ETSelect::Close()
{
    GetLeftOperand()->Close();
    GetRightOperand()->Close();
}

void ETSelect::Reset()
{
    GetLeftOperand()->Reset();
    GetRightOperand()->Reset();
    m_isSeekPending = true;
}

bool ETSelect::DoMove(const ETMoveRequest& request)
{
    if (m_probe)
    {
        const bool isSeek = m_isSeekPending;
        m_isSeekPending = false;
        return isSeek ? m_probe->SeekFirstMatch(request) : m_probe->MoveToNextMatch(request);
    }
    ETRelationalExpr* input = GetLeftOperand();
    ETBooleanExpr* condition = GetRightOperand();
    // The same request is repeated for each rejected row: with conditions FALSE, UNKNOWN, TRUE,
    // one call moves the input three times and stops on the third row.
    while (input->Move(request))
    {
        if (ET_TRUE == condition->Evaluate())
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
