/*
 * Keeps each end of a range as a bound type and a key buffer. The constructor decides which ends
 * have a buffer, and the later calls go by whether that buffer exists. The usual order is to
 * construct, set the segments of the ends that have buffers, adjust the bound types if needed, and
 * then read the bounds. Clone carries the types over through the constructor and the values
 * through the buffers.
 */
#include "SQLEngine/DSIExt/DSIExtColumnRangeCondition.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtColumnRangeCondition.cpp";

// A 32-bit enum can carry a number outside its named values, such as 3, so the argument is
// compared with each of them.
bool IsValidBound(DSIExtBoundType type)
{
    return (DSIEXT_BOUND_INCLUSIVE == type) || (DSIEXT_BOUND_EXCLUSIVE == type) ||
           (DSIEXT_BOUND_NONE == type);
}

} // namespace

DSIExtColumnRangeCondition::DSIExtColumnRangeCondition(SqlTypeMetadata* columnType,
                                                       DSIExtBoundType lowerBoundType,
                                                       DSIExtBoundType upperBoundType)
    : DSIExtColumnCondition(DSIEXT_COLUMN_RANGE), m_columnType(columnType), m_lowerBoundType(lowerBoundType),
      m_upperBoundType(upperBoundType)
{
    // Checked before any buffer is made from columnType. One open end is allowed: inclusive below
    // and none above describes column >= value, with a lower buffer alone.
    if ((nullptr == columnType) || !IsValidBound(lowerBoundType) || !IsValidBound(upperBoundType) ||
        ((DSIEXT_BOUND_NONE == lowerBoundType) && (DSIEXT_BOUND_NONE == upperBoundType)))
    {
        throw SEInvalidArgumentException("DSIExtColumnRangeCondition", SOURCE_UNIT, __LINE__);
    }
    if (DSIEXT_BOUND_NONE != lowerBoundType)
    {
        // Passing false asks for a buffer that does not copy variable-length values, so the
        // caller's bytes must live as long as this condition uses them.
        m_lowerBound = DSIExtKeyBuffer::MakeNewKeyBuffer(columnType, false);
    }
    if (DSIEXT_BOUND_NONE != upperBoundType)
    {
        m_upperBound = DSIExtKeyBuffer::MakeNewKeyBuffer(columnType, false);
    }
}

AutoPtr<DSIExtColumnCondition> DSIExtColumnRangeCondition::Clone() const
{
    AutoPtr<DSIExtColumnRangeCondition> copy(
        new DSIExtColumnRangeCondition(m_columnType, m_lowerBoundType, m_upperBoundType));
    // Goes by the buffer, not the bound type: an end set to DSIEXT_BOUND_NONE after construction
    // still has its buffer, and the copy gets one too.
    if (!m_lowerBound.IsNull())
    {
        copy->m_lowerBound = m_lowerBound->Clone();
    }
    if (!m_upperBound.IsNull())
    {
        copy->m_upperBound = m_upperBound->Clone();
    }
    return AutoPtr<DSIExtColumnCondition>(copy.Detach());
}

void DSIExtColumnRangeCondition::SetLowerBoundType(DSIExtBoundType type)
{
    if (!IsValidBound(type))
    {
        throw SEInvalidArgumentException("SetLowerBoundType", SOURCE_UNIT, __LINE__);
    }
    if (m_lowerBound.IsNull() && (DSIEXT_BOUND_NONE != type))
    {
        throw SEInvalidOperationException("SetLowerBoundType", SOURCE_UNIT, __LINE__);
    }
    // Changing to DSIEXT_BOUND_NONE keeps the buffer and its value, so a later call can make the
    // end inclusive or exclusive again.
    m_lowerBoundType = type;
}

void DSIExtColumnRangeCondition::SetUpperBoundType(DSIExtBoundType type)
{
    if (!IsValidBound(type))
    {
        throw SEInvalidArgumentException("SetUpperBoundType", SOURCE_UNIT, __LINE__);
    }
    if (m_upperBound.IsNull() && (DSIEXT_BOUND_NONE != type))
    {
        throw SEInvalidOperationException("SetUpperBoundType", SOURCE_UNIT, __LINE__);
    }
    m_upperBoundType = type;
}

void DSIExtColumnRangeCondition::SetMinimumSegment(const DSIExtKeySegment& segment)
{
    if (m_lowerBound.IsNull())
    {
        throw SEInvalidOperationException("SetMinimumSegment", SOURCE_UNIT, __LINE__);
    }
    m_lowerBound->SetData(segment);
}

void DSIExtColumnRangeCondition::SetMaximumSegment(const DSIExtKeySegment& segment)
{
    if (m_upperBound.IsNull())
    {
        throw SEInvalidOperationException("SetMaximumSegment", SOURCE_UNIT, __LINE__);
    }
    m_upperBound->SetData(segment);
}

DSIExtKeySegment DSIExtColumnRangeCondition::GetLowerBound() const
{
    return m_lowerBound.IsNull() ? DSIExtKeySegment() : m_lowerBound->GetSegment();
}

DSIExtKeySegment DSIExtColumnRangeCondition::GetUpperBound() const
{
    return m_upperBound.IsNull() ? DSIExtKeySegment() : m_upperBound->GetSegment();
}

} // namespace SQLEngine
} // namespace Orvel
