#pragma once

#include "SQLEngine/DSIExt/DSIExtColumnCondition.h"
#include "SQLEngine/DSIExt/DSIExtKeyBuffer.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {

// The key column lies between two bounds, each inclusive, exclusive or open.
// The bounds point at the caller's values for variable-length types.
class DSIExtColumnRangeCondition : public DSIExtColumnCondition
{
public:
    // The type stays the caller's. Both ends open is "InvalidArgument".
    DSIExtColumnRangeCondition(Support::SqlTypeMetadata* columnType, DSIExtBoundType lowerBoundType,
                               DSIExtBoundType upperBoundType);

    const DSIExtColumnRangeCondition* GetAsColumnRange() const override { return this; }
    DSIExtColumnRangeCondition* GetAsColumnRange() override { return this; }
    // The same bounds, each in bytes of its own.
    Support::AutoPtr<DSIExtColumnCondition> Clone() const override;

    // Changes a bound's kind before a seek; an end open at construction has
    // no value to bound with and stays open ("InvalidOperation" otherwise),
    // an unknown kind is "InvalidArgument".
    void SetLowerBoundType(DSIExtBoundType type);
    void SetUpperBoundType(DSIExtBoundType type);
    // "InvalidOperation" on an open end.
    void SetMinimumSegment(const DSIExtKeySegment& segment);
    void SetMaximumSegment(const DSIExtKeySegment& segment);

    DSIExtBoundType GetLowerBoundType() const noexcept { return m_lowerBoundType; }
    DSIExtBoundType GetUpperBoundType() const noexcept { return m_upperBoundType; }
    // A NULL segment for an open end.
    DSIExtKeySegment GetLowerBound() const;
    DSIExtKeySegment GetUpperBound() const;
    Support::SqlTypeMetadata* GetColumnType() const noexcept { return m_columnType; }

private:
    Support::SqlTypeMetadata* m_columnType;
    DSIExtBoundType m_lowerBoundType;
    DSIExtBoundType m_upperBoundType;
    Support::AutoPtr<DSIExtKeyBuffer> m_lowerBound;
    Support::AutoPtr<DSIExtKeyBuffer> m_upperBound;
};

} // namespace SQLEngine
} // namespace Orvel
