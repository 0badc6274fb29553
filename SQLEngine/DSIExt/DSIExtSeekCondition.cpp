/*
 * Builds the key an index is sought by: values for the leading key columns, optionally followed by
 * a condition on the next one. The constructor fixes the number of values and checks that the
 * index can seek such a key. SetSegment then fills the values one position at a time, and a later
 * call for a position replaces its value.
 */
#include "SQLEngine/DSIExt/DSIExtSeekCondition.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtIndex.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtSeekCondition.cpp";

} // namespace

DSIExtSeekCondition::DSIExtSeekCondition(DSIExtIndex* index, uint16_t segmentCount,
                                         AutoPtr<DSIExtColumnCondition> lastColumnCondition)
    : m_index(index), m_lastColumnCondition(std::move(lastColumnCondition))
{
    if (nullptr == index)
    {
        throw SEInvalidArgumentException("DSIExtSeekCondition", SOURCE_UNIT, __LINE__);
    }
    // Summed in 32 bits: 65535 segments and a condition make 65536, which 16 bits would wrap to 0.
    const uint32_t covered = static_cast<uint32_t>(segmentCount) + (m_lastColumnCondition.IsNull() ? 0 : 1);
    const uint16_t keyColumns = index->GetKeyColumns()->GetColumnCount();
    // Two segments and a condition cover 3 columns, so a four-column key passes only if the index
    // seeks partial keys. The condition's zero-based column is segmentCount, just after the
    // segments.
    if ((0 == covered) || (covered > keyColumns) ||
        (!index->IsPartialKeySeekSupported() && (covered != keyColumns)) ||
        (!m_lastColumnCondition.IsNull() &&
         !index->IsColumnConditionSupported(m_lastColumnCondition->GetConditionType(), segmentCount)))
    {
        throw SEInvalidArgumentException("DSIExtSeekCondition", SOURCE_UNIT, __LINE__);
    }
    m_segments.resize(segmentCount);
    m_keyBuffers.Resize(segmentCount);
}

void DSIExtSeekCondition::SetSegment(uint16_t position, const DSIExtKeySegment& segment)
{
    if (position >= m_segments.size())
    {
        throw SEInvalidOperationException("SetSegment", SOURCE_UNIT, __LINE__);
    }
    // A reference to the slot, so the buffer created on first use stays there for later calls.
    DSIExtKeyBuffer*& buffer = m_keyBuffers[position];
    if (nullptr == buffer)
    {
        buffer = DSIExtKeyBuffer::MakeNewKeyBuffer(
                     m_index->GetKeyColumns()->GetColumn(position)->GetMetadata(), false)
                     .Detach();
    }
    buffer->SetData(segment);
    // Keeps the buffer's segment, not the caller's.
    m_segments[position] = buffer->GetSegment();
}

DSIExtColumnCondition* DSIExtSeekCondition::GetLastColumnCondition() const
{
    if (m_lastColumnCondition.IsNull())
    {
        throw SEInvalidOperationException("GetLastColumnCondition", SOURCE_UNIT, __LINE__);
    }
    return m_lastColumnCondition.Get();
}

void DSIExtSeekCondition::SetLastColumnCondition(AutoPtr<DSIExtColumnCondition> condition)
{
    if (condition.IsNull())
    {
        throw SEInvalidArgumentException("SetLastColumnCondition", SOURCE_UNIT, __LINE__);
    }
    // A held condition is never replaced; it must be taken out first.
    if (!m_lastColumnCondition.IsNull())
    {
        throw SEInvalidOperationException("SetLastColumnCondition", SOURCE_UNIT, __LINE__);
    }
    m_lastColumnCondition = std::move(condition);
}

AutoPtr<DSIExtColumnCondition> DSIExtSeekCondition::TakeLastColumnCondition()
{
    if (m_lastColumnCondition.IsNull())
    {
        throw SEInvalidOperationException("TakeLastColumnCondition", SOURCE_UNIT, __LINE__);
    }
    return std::move(m_lastColumnCondition);
}

} // namespace SQLEngine
} // namespace Orvel
