#include "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.h"

#include "SQLEngine/Executor/ETree/Boolean/ETBooleanExpr.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/Relational/ETIndexedResult.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/TemporaryTable/Indexes/ITemporaryIndex.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Relational/ETIndexedJoinProbe.cpp";
// The long-data prefix read per request.
constexpr int64_t LONG_DATA_PIECE = 256;

} // namespace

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
        m_probeRequests[i].SetMetadata(probeTypes[i], true);
        m_probeRequests[i].SetMaxSize(probeTypes[i]->m_isLong ? LONG_DATA_PIECE : -1);
    }
}

bool ETIndexedJoinProbe::IsConditionTrue()
{
    return ET_TRUE == m_condition->Evaluate();
}

void ETIndexedJoinProbe::BuildSeekKey()
{
    for (size_t i = 0; i < m_probes.size(); ++i)
    {
        Support::SqlData* data = m_probeRequests[i].GetData();
        data->SetNull(false);
        m_probes[i]->RetrieveData(m_probeRequests[i]);
        ETIndexKeyCell& cell = m_seekKey[i];
        cell.m_isNull = data->IsNull();
        if (cell.m_isNull)
        {
            cell.m_bytes.clear();
            continue;
        }
        const unsigned char* bytes = static_cast<const unsigned char*>(data->GetBuffer());
        cell.m_bytes.assign(bytes, bytes + data->GetLength());
    }
}

bool ETIndexedJoinProbe::SeekFirstMatch(const ETMoveRequest& request)
{
    BuildSeekKey();
    if (!m_inner->Seek(m_seekKey, static_cast<uint32_t>(m_seekMode)))
    {
        return false;
    }
    return IsConditionTrue() || MoveToNextMatch(request);
}

bool ETIndexedJoinProbe::MoveToNextMatch(const ETMoveRequest& request)
{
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
