#pragma once

#include <vector>

#include "SQLEngine/AEProcessor/Indexes/AEIndexablePredicate.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEComparison;
class AEValueExpr;

// One bound of a range: the comparison that gave it, its value (neither
// owned) and whether the comparison was >= or <=.
struct AERangeBound
{
    AEComparison* m_source = nullptr;
    AEValueExpr* m_value = nullptr;
    bool m_isInclusive = false;
};

// A lower and/or an upper bound on a column; the sources are the present
// bounds' comparisons, the lower bound's first.
class AERangePredicate : public AEIndexablePredicate
{
public:
    // Copies the bounds given (null: open on that side). Neither bound, or
    // a bound without a source or value, is "InvalidArgument".
    AERangePredicate(AETable* table, uint16_t column, const AERangeBound* lowerBound,
                     const AERangeBound* upperBound);
    ~AERangePredicate() override;

    AERangePredicate* GetAsRangePredicate() override { return this; }

    // Null when open on that side.
    const AERangeBound* GetLowerBound() const noexcept { return m_lowerBound.Get(); }
    const AERangeBound* GetUpperBound() const noexcept { return m_upperBound.Get(); }

private:
    Support::AutoPtr<AERangeBound> m_lowerBound;
    Support::AutoPtr<AERangeBound> m_upperBound;
};

} // namespace SQLEngine
} // namespace Orvel
