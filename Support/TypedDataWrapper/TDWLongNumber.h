#pragma once

#include <cstdint>
#include <string>

namespace Orvel {
namespace Support {

// An exact number that no TDWExactNumericType record holds (more than its
// digits, or an exponent beyond TDWExactNumericType::MAX_SCALED_EXPONENT):
// ±m_digits × 10^m_exponent. The digits are ASCII, without leading zeros,
// and not all zero.
struct TDWLongNumber
{
    bool m_isNegative = false;
    std::string m_digits;
    int64_t m_exponent = 0;
};

} // namespace Support
} // namespace Orvel
