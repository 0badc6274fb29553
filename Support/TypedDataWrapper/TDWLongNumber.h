#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The number as bytes where only bytes are kept (a sign byte, the 64-bit
// exponent, the digits), and back: false for bytes too short for one.
inline std::string LongNumberBytes(const TDWLongNumber& number)
{
    std::string bytes(1 + sizeof(number.m_exponent), '\0');
    bytes[0] = number.m_isNegative ? 1 : 0;
    std::memcpy(&bytes[1], &number.m_exponent, sizeof(number.m_exponent));
    return bytes + number.m_digits;
}

inline bool LongNumberFromBytes(const void* bytes, size_t length, TDWLongNumber& number)
{
    constexpr size_t DIGITS_AT = 1 + sizeof(number.m_exponent);
    if (length <= DIGITS_AT)
    {
        return false;
    }
    const char* text = static_cast<const char*>(bytes);
    number.m_isNegative = (0 != text[0]);
    std::memcpy(&number.m_exponent, text + 1, sizeof(number.m_exponent));
    number.m_digits.assign(text + DIGITS_AT, length - DIGITS_AT);
    return true;
}

} // namespace Support
} // namespace Orvel
