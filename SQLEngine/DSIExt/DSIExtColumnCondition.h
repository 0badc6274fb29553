#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtColumnInSetCondition;
class DSIExtColumnPrefixCondition;
class DSIExtColumnRangeCondition;

// What a seek asks of the key column after the equality segments.
enum DSIExtColumnConditionType : int32_t
{
    DSIEXT_COLUMN_NOT_NULL = 1,
    DSIEXT_COLUMN_RANGE = 2,
    DSIEXT_COLUMN_IN_SET = 4,
    DSIEXT_COLUMN_PREFIX = 8,
    // Refused by every column condition.
    DSIEXT_COLUMN_UNSUPPORTED = 64,
};

// One end of a range.
enum BoundType : int32_t
{
    DSIEXT_BOUND_INCLUSIVE = 0,
    DSIEXT_BOUND_EXCLUSIVE = 1,
    // That end is open.
    DSIEXT_BOUND_NONE = 2,
};

// A condition on one key column of an index seek. Each kind answers its own
// GetAs pair; the others are "InvalidOperation".
class DSIExtColumnCondition
{
public:
    virtual ~DSIExtColumnCondition() = default;

    DSIExtColumnCondition(const DSIExtColumnCondition&) = delete;
    DSIExtColumnCondition& operator=(const DSIExtColumnCondition&) = delete;

    virtual const DSIExtColumnInSetCondition* GetAsColumnInSet() const;
    virtual DSIExtColumnInSetCondition* GetAsColumnInSet();
    virtual const DSIExtColumnPrefixCondition* GetAsColumnPrefix() const;
    virtual DSIExtColumnPrefixCondition* GetAsColumnPrefix();
    virtual const DSIExtColumnRangeCondition* GetAsColumnRange() const;
    virtual DSIExtColumnRangeCondition* GetAsColumnRange();
    // A new condition equal to this one, holding bytes of its own.
    virtual Support::AutoPtr<DSIExtColumnCondition> Clone() const = 0;

    DSIExtColumnConditionType GetConditionType() const noexcept { return m_type; }

protected:
    // A type that is not one of the four kinds is "InvalidArgument".
    explicit DSIExtColumnCondition(DSIExtColumnConditionType type);

private:
    DSIExtColumnConditionType m_type;
};

} // namespace SQLEngine
} // namespace Orvel
