/*
 * Keeps the list that one SELECT block's aggregation computes, with grouping expressions in front
 * and aggregates behind. Entries are known by their index, so nothing is inserted or removed once
 * added. m_phase records the last clause used and may only move forward: grouping expressions
 * first, then the aggregates of HAVING, select list and ORDER BY. TakeAggrList gives the list
 * away, after which both Add methods raise "LogicError".
 */
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryBlockInfo.h"

#include "SQLEngine/AEProcessor/AEBuilder/AEParseTreeVisitor.h"
#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AEQueryBlockInfo.cpp";

[[noreturn]] void RaiseLogicError(int32_t line)
{
    throw SELogicErrorException(MakeBuilderSourcePosition(SOURCE_UNIT, line));
}

} // namespace

AEQueryBlockInfo::AEQueryBlockInfo()
    : m_aggrList(new AEValueList()), m_phase(AE_CLAUSE_GROUP_BY), m_groupingCount(0),
      m_visibleSelectListCount(0), m_isDistinct(false), m_hasOrderBy(false), m_isProjectionNeeded(false)
{}

uint16_t AEQueryBlockInfo::AddAggregate(SharedPtr<AEValueExpr> expression, AEClause clause,
                                       SharedPtr<AEValueExpr>& entry)
{
    if ((clause < m_phase) || (AE_CLAUSE_GROUP_BY == clause) || m_aggrList.IsNull())
    {
        RaiseLogicError(__LINE__);
    }
    const uint64_t count = m_aggrList->GetNumChildren();
    // The search skips the grouping expressions, so an aggregate can only match another aggregate.
    // With GROUP BY a, b, a SUM(c) in HAVING gets index 2, and an equal SUM(c) in the select list
    // finds index 2 again.
    for (uint64_t i = m_groupingCount; i < count; ++i)
    {
        AENode* listed = m_aggrList->GetChild(i);
        if (listed->IsEqual(expression.Get()))
        {
            entry = SharedPtr<AEValueExpr>(listed->GetAsValueExpr());
            // Reuse moves the phase on too, so the clause order holds even when nothing is added.
            m_phase = clause;
            return static_cast<uint16_t>(i);
        }
    }
    // Earlier clauses were refused above, so only a value beyond the enumerators gets here.
    if ((AE_CLAUSE_HAVING != clause) && (AE_CLAUSE_SELECT_LIST != clause) && (AE_CLAUSE_ORDER_BY != clause))
    {
        throw SEInvalidArgumentException("AddAggregate", SOURCE_UNIT, __LINE__);
    }
    // Only an aggregate first met in ORDER BY gets here; one already listed has returned above and
    // leaves the flag alone.
    if (AE_CLAUSE_ORDER_BY == clause)
    {
        m_isProjectionNeeded = true;
    }
    const uint64_t index = m_aggrList->AddNode(expression);
    entry = expression;
    m_phase = clause;
    return static_cast<uint16_t>(index);
}

uint16_t AEQueryBlockInfo::AddGroupingExpr(SharedPtr<AEValueExpr> expression)
{
    if ((AE_CLAUSE_GROUP_BY != m_phase) || m_aggrList.IsNull())
    {
        RaiseLogicError(__LINE__);
    }
    // Grouping expressions precede every aggregate in the list.
    if (m_aggrList->GetNumChildren() != m_groupingCount)
    {
        RaiseLogicError(__LINE__);
    }
    const uint64_t index = m_aggrList->AddNode(expression);
    ++m_groupingCount;
    return static_cast<uint16_t>(index);
}

AutoPtr<AEValueList> AEQueryBlockInfo::TakeAggrList()
{
    if (m_aggrList.IsNull())
    {
        throw SEInvalidOperationException("TakeAggrList", SOURCE_UNIT, __LINE__);
    }
    return std::move(m_aggrList);
}

} // namespace SQLEngine
} // namespace Orvel
