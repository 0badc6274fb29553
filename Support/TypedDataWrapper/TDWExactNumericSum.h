#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/TDWExactNumericMagnitude.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

// A running sum of exact numbers whose partial sums may pass a record's
// range: a magnitude of twice a record's words at the finest exponent met,
// so that the order of the values does not decide whether the sum can be
// given (10^72 - 1, 10^72 - 1 and -(10^72 - 1) sum to 10^72 - 1 in any
// order). A value whose digits lie more than about 80 places from a
// non-zero partial sum's still passes it. Trivially copyable, as aggregate
// states are.
struct TDWExactNumericSum
{
    // Starts from a record's value.
    void Set(const TDWExactNumericType& value);
    void Add(const TDWExactNumericType& value);
    // The sum as a record (trailing zeros dropped where its words need it),
    // or the invalid zero when no record holds it, or aligning two
    // exponents passed the wide magnitude.
    TDWExactNumericType Get() const;
    // The sum over count (not 0) at places fraction digits, rounded half
    // away from zero; exact tells whether nothing was rounded off. The
    // invalid zero when no record holds it.
    TDWExactNumericType Average(uint64_t count, int32_t places, bool& exact) const;

    ExactNumericDetail::Magnitude m_magnitude;
    int32_t m_exponent;
    bool m_isNegative;
    bool m_isOverflow;
};

} // namespace Support
} // namespace Orvel
