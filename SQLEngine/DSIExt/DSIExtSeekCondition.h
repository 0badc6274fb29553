#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"
#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"
#include "Support/AutoPtr.h"
#include "Support/AutoVector.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtIndex;

// The rows wanted from an index: equality values on its first n key columns
// (the segments), and optionally one condition on key column n. Segments
// of variable-length types refer to the caller's values (no copy) and stay
// valid until those change; fixed-length values are copied.
class DSIExtSeekCondition
{
public:
    // Takes the last condition (may be null). "InvalidArgument" when there
    // is neither a segment nor a last condition, when they cover more than
    // the key columns, for fewer on an index that refuses a partial key, and
    // for a last condition the index does not accept at position n.
    DSIExtSeekCondition(DSIExtIndex* index, uint16_t segmentCount,
                        Support::AutoPtr<DSIExtColumnCondition> lastColumnCondition);

    DSIExtSeekCondition(const DSIExtSeekCondition&) = delete;
    DSIExtSeekCondition& operator=(const DSIExtSeekCondition&) = delete;

    // The value of key column position; "InvalidOperation" past the
    // segment count.
    void SetSegment(uint16_t position, const DSIExtKeySegment& segment);

    // "InvalidOperation" without a last condition.
    DSIExtColumnCondition* GetLastColumnCondition() const;
    // "InvalidArgument" for null, "InvalidOperation" while one is held.
    void SetLastColumnCondition(Support::AutoPtr<DSIExtColumnCondition> condition);
    // Hands the last condition over; "InvalidOperation" without one.
    Support::AutoPtr<DSIExtColumnCondition> TakeLastColumnCondition();
    bool HasLastColumnCondition() const noexcept { return !m_lastColumnCondition.IsNull(); }

    DSIExtIndex* GetIndex() const noexcept { return m_index; }
    uint16_t GetSegmentCount() const noexcept { return static_cast<uint16_t>(m_segments.size()); }
    const std::vector<DSIExtKeySegment>& GetSegments() const noexcept { return m_segments; }

private:
    DSIExtIndex* m_index;
    std::vector<DSIExtKeySegment> m_segments;
    Support::AutoPtr<DSIExtColumnCondition> m_lastColumnCondition;
    // Made on first use of a position.
    Support::AutoVector<DSIExtKeyBuffer> m_keyBuffers;
};

} // namespace SQLEngine
} // namespace Orvel
