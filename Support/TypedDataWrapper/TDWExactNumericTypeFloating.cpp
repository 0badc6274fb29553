// Exact order of a TDWExactNumericType against a double: every finite double
// is a binary fraction s × 2^k, so mantissa × 10^Exponent and it compare as
// two integers once the powers of two and five are moved to one side.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Support/TypedDataWrapper/TDWExactNumericMagnitude.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

using namespace ExactNumericDetail;

namespace {

// log2(10), for the first estimate of a decimal's size in bits.
constexpr double LOG2_OF_TEN = 3.321928094887362;

// A natural number of up to CAPACITY 32-bit words, least significant first.
// Two sides whose sizes the estimate could not tell apart stay below 2^1300
// (a double is below 2^1024, a mantissa below 2^240, the powers of five that
// remain at most 5^400): the capacity leaves room to spare.
class Natural
{
public:
    static constexpr int32_t CAPACITY = 64;

    explicit Natural(uint64_t value)
    {
        m_words[0] = static_cast<uint32_t>(value);
        m_words[1] = static_cast<uint32_t>(value >> 32);
        m_length = (0 != m_words[1]) ? 2 : ((0 != m_words[0]) ? 1 : 0);
    }

    explicit Natural(const Magnitude& magnitude) : m_length(0)
    {
        for (int32_t i = 0; i < magnitude.m_length; i += 2)
        {
            const uint32_t high = (i + 1 < magnitude.m_length) ? magnitude.m_words[i + 1] : 0u;
            m_words[m_length++] = magnitude.m_words[i] | (high << 16);
        }
        Trim();
    }

    // False when the product would not fit (never for the sizes compared).
    bool Multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (int32_t i = 0; i < m_length; ++i)
        {
            const uint64_t product = static_cast<uint64_t>(m_words[i]) * factor + carry;
            m_words[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        return (0 == carry) || Append(static_cast<uint32_t>(carry));
    }

    bool MultiplyByPowerOfFive(int32_t exponent)
    {
        // 5^13 is the largest power of five below 2^32.
        constexpr uint32_t FIVE_TO_13 = 1220703125u;
        for (; exponent >= 13; exponent -= 13)
        {
            if (!Multiply(FIVE_TO_13))
            {
                return false;
            }
        }
        uint32_t rest = 1;
        for (; exponent > 0; --exponent)
        {
            rest *= 5;
        }
        return Multiply(rest);
    }

    bool ShiftLeft(int32_t bits)
    {
        const int32_t words = bits / 32;
        const int32_t shift = bits % 32;
        if (m_length + words + 1 > CAPACITY)
        {
            return false;
        }
        if (0 == m_length)
        {
            return true;
        }
        m_words[m_length + words] = 0;
        for (int32_t i = m_length - 1; i >= 0; --i)
        {
            const uint64_t wide = static_cast<uint64_t>(m_words[i]) << shift;
            m_words[i + words + 1] |= static_cast<uint32_t>(wide >> 32);
            m_words[i + words] = static_cast<uint32_t>(wide);
        }
        for (int32_t i = 0; i < words; ++i)
        {
            m_words[i] = 0;
        }
        m_length += words + 1;
        Trim();
        return true;
    }

    int32_t BitLength() const
    {
        if (0 == m_length)
        {
            return 0;
        }
        int32_t bits = (m_length - 1) * 32;
        for (uint32_t top = m_words[m_length - 1]; 0 != top; top >>= 1)
        {
            ++bits;
        }
        return bits;
    }

    // -1, 0 or 1.
    static int32_t Compare(const Natural& a, const Natural& b)
    {
        if (a.m_length != b.m_length)
        {
            return (a.m_length < b.m_length) ? -1 : 1;
        }
        for (int32_t i = a.m_length - 1; i >= 0; --i)
        {
            if (a.m_words[i] != b.m_words[i])
            {
                return (a.m_words[i] < b.m_words[i]) ? -1 : 1;
            }
        }
        return 0;
    }

private:
    bool Append(uint32_t word)
    {
        if (m_length >= CAPACITY)
        {
            return false;
        }
        m_words[m_length++] = word;
        return true;
    }

    void Trim()
    {
        while ((m_length > 0) && (0 == m_words[m_length - 1]))
        {
            --m_length;
        }
    }

    uint32_t m_words[CAPACITY] = {};
    int32_t m_length;
};

// a × 2^aShift against b × 2^bShift: -1, 0 or 1 (the estimate answers
// first, so that neither side grows past a Natural).
int32_t CompareScaled(Natural a, int32_t aShift, Natural b, int32_t bShift)
{
    const int32_t aBits = a.BitLength() + aShift;
    const int32_t bBits = b.BitLength() + bShift;
    if (aBits != bBits)
    {
        return (aBits < bBits) ? -1 : 1;
    }
    const bool shifted = (aShift > bShift) ? a.ShiftLeft(aShift - bShift) : b.ShiftLeft(bShift - aShift);
    return shifted ? Natural::Compare(a, b) : 0;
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
    // exponent the power of ten moves to y's side.
    Natural decimal(magnitude);
    Natural binary(significand);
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
