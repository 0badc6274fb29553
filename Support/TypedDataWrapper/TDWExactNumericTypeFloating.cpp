// Exact order of a TDWExactNumericType against a double: every finite double
// is a binary fraction s × 2^k, so mantissa × 10^Exponent and it compare as
// two integers once the powers of two and five are moved to one side.
#include <cmath>
#include <cstdint>

#include "Support/TypedDataWrapper/TDWExactNumericMagnitude.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/WideInteger.h"

namespace Orvel {
namespace Support {

using namespace ExactNumericDetail;

namespace {

// log2(10), for the first estimate of a decimal's size in bits.
constexpr double LOG2_OF_TEN = 3.321928094887362;

// a × 2^aShift against b × 2^bShift: -1, 0 or 1 (the estimate answers
// first, so that neither side grows past a WideInteger); shifts a or b.
int32_t CompareScaled(WideInteger& a, int32_t aShift, WideInteger& b, int32_t bShift)
{
    const int32_t aBits = a.BitLength() + aShift;
    const int32_t bBits = b.BitLength() + bShift;
    if (aBits != bBits)
    {
        return (aBits < bBits) ? -1 : 1;
    }
    const bool shifted = (aShift > bShift) ? a.ShiftLeft(aShift - bShift) : b.ShiftLeft(bShift - aShift);
    return shifted ? WideInteger::Compare(a, b) : 0;
}

// |decimal| (magnitude × 10^exponent, not zero) against y, finite and
// positive: -1, 0 or 1.
int32_t CompareMagnitudes(const Magnitude& magnitude, int32_t exponent, double y)
{
    int32_t binaryExponent = 0;
    const double fraction = std::frexp(y, &binaryExponent);
    // y = significand × 2^shift, the significand of 53 bits.
    const uint64_t significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int32_t shift = binaryExponent - 53;
    const int32_t bits = MagnitudeBitLength(magnitude);
    if ((bits <= 64) && (0 == exponent))
    {
        uint64_t integer = 0;
        for (int32_t word = magnitude.m_length - 1; word >= 0; --word)
        {
            integer = (integer << 16) | magnitude.m_words[word];
        }
        // long double holds both exactly.
        const long double left = static_cast<long double>(integer);
        const long double right = static_cast<long double>(y);
        return (left < right) ? -1 : ((left == right) ? 0 : 1);
    }
    // log2 of the decimal lies in [bits - 1, bits) + exponent × log2(10), y's
    // in [binaryExponent - 1, binaryExponent): sizes two bits apart decide.
    const double decimalBits = bits + exponent * LOG2_OF_TEN;
    if (decimalBits + 2 < binaryExponent)
    {
        return -1;
    }
    if (decimalBits > binaryExponent + 2)
    {
        return 1;
    }
    // magnitude × 5^e × 2^e against significand × 2^shift; for a negative
    // exponent the power of ten moves to y's side. Sides the estimate could
    // not tell apart stay below 2^1300 (y is below 2^1024, a mantissa below
    // 2^241, the powers of five that remain at most 5^400): they fit.
    WideInteger decimal(magnitude);
    WideInteger binary(significand);
    if (exponent >= 0)
    {
        decimal.MultiplyByPowerOfFive(exponent);
        return CompareScaled(decimal, exponent, binary, shift);
    }
    binary.MultiplyByPowerOfFive(-exponent);
    return CompareScaled(decimal, 0, binary, shift - exponent);
}

} // namespace

int32_t TDWExactNumericType::CompareExactly(const TDWExactNumericType& value, double other)
{
    if (std::isnan(other))
    {
        return 0;
    }
    Magnitude magnitude;
    const bool negative = Load(value, magnitude);
    const int32_t sign = IsZeroMagnitude(magnitude) ? 0 : (negative ? -1 : 1);
    const int32_t otherSign = (other > 0) ? 1 : ((other < 0) ? -1 : 0);
    if ((sign != otherSign) || (0 == sign))
    {
        return (sign < otherSign) ? 1 : ((sign == otherSign) ? 2 : 3);
    }
    if (std::isinf(other))
    {
        return (other > 0) ? 1 : 3;
    }
    const int32_t order = CompareMagnitudes(magnitude, value.Exponent, std::fabs(other));
    return 2 + (negative ? -order : order);
}

} // namespace Support
} // namespace Orvel
