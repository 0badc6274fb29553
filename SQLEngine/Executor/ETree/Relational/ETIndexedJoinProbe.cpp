#include "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.h"

#include <algorithm>

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexUtils.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.cpp";
// The long-data prefix read per request.
constexpr int64_t LONG_DATA_PIECE = 256;

void InitializeProbeRequest(ETDataRequest& request, Support::SqlTypeMetadata* type)
{
    request.SetMetadata(type, true);
    request.SetMaxSize(type->m_isLong ? LONG_DATA_PIECE : -1);
}

// The probe's current value into the cell; false for NULL.
bool ReadProbe(ETValueExpr* probe, ETDataRequest& request, ETIndexKeyCell& cell)
{
    Support::SqlData* data = request.GetData();
    data->SetNull(false);
    probe->RetrieveData(request);
    cell.m_isNull = data->IsNull();
    if (cell.m_isNull)
    {
        cell.m_bytes.clear();
        return false;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data->GetBuffer());
    cell.m_bytes.assign(bytes, bytes + data->GetLength());
    return true;
}

using Reading = ETIndexUtils::Reading;

} // namespace

void ETIndexedJoinProbe::SetResidual(const std::vector<ETBooleanExpr*>& conjuncts)
{
    if (m_hasRange)
    {
        return;
    }
    for (const ETBooleanExpr* conjunct : conjuncts)
    {
        if (!ETIndexUtils::IsInTree(m_condition, conjunct))
        {
            return;
        }
    }
    m_residual = conjuncts;
    m_hasResidual = true;
}

ETIndexedJoinProbe::ETIndexedJoinProbe(ETRelationalExpr* inner, ETBooleanExpr* condition,
                                       const std::vector<ETValueExpr*>& probes,
                                       const std::vector<Support::SqlTypeMetadata*>& probeTypes, int32_t seekMode)
    : m_inner(nullptr), m_condition(condition), m_probeRequests(probes.size()), m_probes(probes),
      m_seekKey(probes.size()), m_seekMode(seekMode)
{
    if ((nullptr == inner) || (ET_NT_INDEXED_RESULT != inner->GetNodeType()) || (nullptr == condition) ||
        (probes.size() != probeTypes.size()) || (seekMode < 0))
    {
        ETNode::RaiseInvalidArgument("ETIndexedJoinProbe", SOURCE_UNIT, __LINE__);
    }
    m_inner = static_cast<ETIndexedResult*>(inner);
    for (size_t i = 0; i < probes.size(); ++i)
    {
        if ((nullptr == probes[i]) || (nullptr == probeTypes[i]))
        {
            ETNode::RaiseInvalidArgument("ETIndexedJoinProbe", SOURCE_UNIT, __LINE__);
        }
        InitializeProbeRequest(m_probeRequests[i], probeTypes[i]);
    }
}

ETIndexedJoinProbe::ETIndexedJoinProbe(ETRelationalExpr* inner, ETBooleanExpr* condition,
                                       const std::vector<ETValueExpr*>& probes,
                                       const std::vector<Support::SqlTypeMetadata*>& probeTypes,
                                       const ETIndexRange& range)
    : ETIndexedJoinProbe(inner, condition, probes, probeTypes, ITemporaryIndex::SEEK_GREATER)
{
    if (((nullptr == range.m_lower) && (nullptr == range.m_upper)) ||
        ((nullptr != range.m_lower) && (nullptr == range.m_lowerType)) ||
        ((nullptr != range.m_upper) && (nullptr == range.m_upperType)))
    {
        ETNode::RaiseInvalidArgument("ETIndexedJoinProbe", SOURCE_UNIT, __LINE__);
    }
    m_hasRange = true;
    m_range = range;
    // Without a lower bound the seek passes the NULL cell: the range's rows
    // start after those with NULL in the column.
    m_seekKey.resize(probes.size() + 1);
    if (nullptr != range.m_lower)
    {
        m_seekMode =
            range.m_isLowerInclusive ? ITemporaryIndex::SEEK_GREATER_OR_EQUAL : ITemporaryIndex::SEEK_GREATER;
        InitializeProbeRequest(m_lowerRequest, range.m_lowerType);
    }
    if (nullptr != range.m_upper)
    {
        InitializeProbeRequest(m_upperRequest, range.m_upperType);
    }
}

bool ETIndexedJoinProbe::IsConditionTrue()
{
    if (!m_hasResidual || m_inner->MayMatchesInterleave())
    {
        return ET_TRUE == m_condition->Evaluate();
    }
    if (ITemporaryIndex::SEEK_EQUAL != static_cast<uint32_t>(m_seekMode))
    {
        // The other kinds walk on past the sought equal cells: in key order
        // once the inner side is complete, else in arrival order, where only
        // the whole condition tells the rows.
        int32_t order = 0;
        if (!m_inner->IsComplete() || !m_inner->CompareCurrentKey(m_equalKey, order))
        {
            return ET_TRUE == m_condition->Evaluate();
        }
        if (0 != order)
        {
            return false;
        }
    }
    for (ETBooleanExpr* conjunct : m_residual)
    {
        if (ET_TRUE != conjunct->Evaluate())
        {
            return false;
        }
    }
    return true;
}

void ETIndexedJoinProbe::LookAhead(ETRelationalExpr* outer)
{
    ITemporaryIndex* index = m_inner->GetCompleteIndex();
    if ((AheadState::NONE == m_aheadState) || (nullptr == index))
    {
        return;
    }
    if (AheadState::UNKNOWN == m_aheadState)
    {
        // Decided once a seek has read the probes (and their conversions
        // have decided how they pass values).
        if (0 == m_outerRow++)
        {
            return;
        }
        m_outerRow = 0;
        const bool canPrefetch = !m_hasRange && index->CanPrefetch(static_cast<uint32_t>(m_seekMode));
        Reading reading = canPrefetch ? Reading::ONLY : Reading::OTHER;
        for (size_t i = 0; (Reading::ONLY == reading) && (i < m_probes.size()); ++i)
        {
            reading = ETIndexUtils::ReadsOnly(m_probes[i], outer);
        }
        m_aheadState = (Reading::ONLY == reading) ? AheadState::PROBES : AheadState::NONE;
        m_aheadKey.resize(m_probes.size());
        if (AheadState::NONE == m_aheadState)
        {
            return;
        }
    }
    const uint64_t row = m_outerRow++;
    // The row half way ahead: its hash's entries. Its slot then takes the
    // row LOOK_AHEAD ahead, in place of the current row's.
    const uint64_t half = (row + LOOK_AHEAD / 2) % LOOK_AHEAD;
    if (m_hasAheadHash[half])
    {
        index->PrefetchEntries(m_aheadHashes[half]);
    }
    const uint64_t slot = row % LOOK_AHEAD;
    m_hasAheadHash[slot] = false;
    if (!outer->SetPeek(LOOK_AHEAD))
    {
        return;
    }
    bool hasKey = true;
    try
    {
        for (size_t i = 0; hasKey && (i < m_probes.size()); ++i)
        {
            hasKey = ReadProbe(m_probes[i], m_probeRequests[i], m_aheadKey[i]);
        }
    }
    catch (...)
    {
        // The row's own seek raises it in its turn.
        hasKey = false;
    }
    outer->SetPeek(0);
    m_hasAheadHash[slot] =
        hasKey && index->PrefetchKey(m_aheadKey, static_cast<uint32_t>(m_seekMode), m_aheadHashes[slot]);
}

const ETIndexKey* ETIndexedJoinProbe::ReadSeekKey(bool isKept)
{
    m_keptKey = KeptKey::NONE;
    const bool hasKey = m_hasRange ? BuildRangeKeys() : BuildSeekKey();
    if (isKept)
    {
        m_keptKey = hasKey ? KeptKey::KEY : KeptKey::NULL_KEY;
    }
    return hasKey ? &m_seekKey : nullptr;
}

bool ETIndexedJoinProbe::ReadsOnlyFrom(const ETRelationalExpr* relation) const
{
    std::vector<ETValueExpr*> probes(m_probes);
    probes.push_back(m_range.m_lower);
    probes.push_back(m_range.m_upper);
    for (ETValueExpr* probe : probes)
    {
        if ((nullptr != probe) && (Reading::ONLY != ETIndexUtils::ReadsOnly(probe, relation)))
        {
            return false;
        }
    }
    return true;
}

bool ETIndexedJoinProbe::BuildSeekKey()
{
    bool hasNull = false;
    for (size_t i = 0; i < m_probes.size(); ++i)
    {
        hasNull = !ReadProbe(m_probes[i], m_probeRequests[i], m_seekKey[i]) || hasNull;
    }
    return !hasNull;
}

bool ETIndexedJoinProbe::BuildRangeKeys()
{
    bool hasNull = false;
    for (size_t i = 0; i < m_probes.size(); ++i)
    {
        hasNull = !ReadProbe(m_probes[i], m_probeRequests[i], m_seekKey[i]) || hasNull;
    }
    const size_t equalCount = m_probes.size();
    m_endKey.assign(m_seekKey.begin(), m_seekKey.begin() + static_cast<std::ptrdiff_t>(equalCount));
    if (nullptr != m_range.m_lower)
    {
        hasNull = !ReadProbe(m_range.m_lower, m_lowerRequest, m_seekKey[equalCount]) || hasNull;
    }
    if (nullptr != m_range.m_upper)
    {
        m_endKey.emplace_back();
        hasNull = !ReadProbe(m_range.m_upper, m_upperRequest, m_endKey.back()) || hasNull;
    }
    return !hasNull;
}

bool ETIndexedJoinProbe::IsPastRange() const
{
    if (!m_hasRange || !m_inner->IsComplete() || m_inner->MayMatchesInterleave())
    {
        return false;
    }
    // Over the end key's columns: the equal columns, then the upper bound.
    int32_t order = 0;
    if (!m_inner->CompareCurrentKey(m_endKey, order))
    {
        return false;
    }
    return (order > 0) || ((0 == order) && (nullptr != m_range.m_upper) && !m_range.m_isUpperInclusive);
}

bool ETIndexedJoinProbe::SeekFirstMatch(const ETMoveRequest& request)
{
    bool hasKey = (KeptKey::KEY == m_keptKey);
    if (KeptKey::NONE == m_keptKey)
    {
        hasKey = m_hasRange ? BuildRangeKeys() : BuildSeekKey();
    }
    m_keptKey = KeptKey::NONE;
    if (m_hasRange)
    {
        // A comparison with NULL is never TRUE.
        if (!hasKey)
        {
            return false;
        }
    }
    else if (!hasKey && m_hasResidual)
    {
        // Every probe is an operand of a comparison of the condition, which
        // is not TRUE with NULL; the index finds NULL keys equal.
        return false;
    }
    else if (m_hasResidual && (ITemporaryIndex::SEEK_EQUAL != static_cast<uint32_t>(m_seekMode)))
    {
        // The equal cells, before the inequality's.
        m_equalKey.assign(m_seekKey.begin(), m_seekKey.end() - 1);
    }
    if (!m_inner->Seek(m_seekKey, static_cast<uint32_t>(m_seekMode)) || IsPastRange())
    {
        return false;
    }
    return IsConditionTrue() || MoveToNextMatch(request);
}

bool ETIndexedJoinProbe::MoveToNextMatch(const ETMoveRequest& request)
{
    if (m_hasRange)
    {
        // The condition may be FALSE for rows inside the range.
        while (m_inner->Move(request) && !IsPastRange())
        {
            if (IsConditionTrue())
            {
                return true;
            }
        }
        return false;
    }
    // An equality seek's rows end with its key, so a row that is not TRUE
    // (a condition beyond the key) does not end them; nor does one of
    // another key among the matches of an index spilled by hash.
    if (m_inner->IsComplete() && (ITemporaryIndex::SEEK_EQUAL != static_cast<uint32_t>(m_seekMode)) &&
        !m_inner->MayMatchesInterleave())
    {
        return m_inner->Move(request) && IsConditionTrue();
    }
    while (m_inner->Move(request))
    {
        if (IsConditionTrue())
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
