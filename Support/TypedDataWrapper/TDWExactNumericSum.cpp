/*
 * Keeps a running decimal sum as a sign, a wide magnitude and one exponent. Set takes the first
 * value and must run before anything else, since it gives the exponent and flags their first
 * values. Add brings sum and addend to the finer exponent and adds them with their signs. Get and
 * Average work on copies of the magnitude, so adding can go on after either. An overflow seen by
 * Add stays until the next Set.
 */
#include "Support/TypedDataWrapper/TDWExactNumericSum.h"

#include <algorithm>

namespace Orvel {
namespace Support {

using namespace ExactNumericDetail;

namespace {

// Words the sum keeps: room above them for a step of ScaleWide and a carry.
constexpr int32_t WIDE_WORDS = MAGNITUDE_CAPACITY - 2;

// m × 10^n; false when that passes WIDE_WORDS.
bool ScaleWide(Magnitude& m, int32_t n)
{
    // Zero needs no scaling, so it fits for every n and never counts as an overflow.
    while ((n > 0) && !IsZeroMagnitude(m))
    {
        // Steps of at most 10^4 keep the factor within one 16-bit word: n = 10 goes as 4, 4 and 2.
        const int32_t step = std::min(n, 4);
        MultiplyMagnitudeBySmall(m, POWERS_OF_TEN_SMALL[step]);
        if (m.m_length > WIDE_WORDS)
        {
            return false;
        }
        n -= step;
    }
    return true;
}

} // namespace

void TDWExactNumericSum::Set(const TDWExactNumericType& value)
{
    m_isNegative = Load(value, m_magnitude);
    m_exponent = value.Exponent;
    m_isOverflow = (0 != value.IsInvalid);
}

void TDWExactNumericSum::Add(const TDWExactNumericType& value)
{
    if (m_isOverflow || (0 != value.IsInvalid))
    {
        m_isOverflow = true;
        return;
    }
    Magnitude addend;
    const bool isNegative = Load(value, addend);
    // Both at the finer exponent.
    if (value.Exponent < m_exponent)
    {
        // 5 at exponent 0 plus 25 at exponent -2 turns the sum into 500 at -2, then 525, which is
        // 5.25.
        m_isOverflow = !ScaleWide(m_magnitude, m_exponent - value.Exponent);
        m_exponent = value.Exponent;
    }
    else
    {
        m_isOverflow = !ScaleWide(addend, value.Exponent - m_exponent);
    }
    if (m_isOverflow)
    {
        return;
    }
    m_isNegative = AddSignedMagnitudes(m_magnitude, m_isNegative, addend, isNegative);
    m_isOverflow = (m_magnitude.m_length > WIDE_WORDS);
}

TDWExactNumericType TDWExactNumericSum::Get() const
{
    TDWExactNumericType result;
    Magnitude magnitude = m_magnitude;
    const int32_t exponent =
        m_exponent + DropZerosToFit(magnitude, TDWExactNumericType::MAX_SCALED_EXPONENT - m_exponent);
    if (m_isOverflow || !Store(result, magnitude, m_isNegative && !IsZeroMagnitude(magnitude)))
    {
        // The invalid zero.
        ClearRecord(result);
        result.IsInvalid = 1;
        result.Exponent = 0;
        return result;
    }
    result.Exponent = static_cast<int16_t>(exponent);
    return result;
}

TDWExactNumericType TDWExactNumericSum::Average(uint64_t count, int32_t places, bool& exact) const
{
    TDWExactNumericType result;
    exact = false;
    // numerator / denominator is the average in units of 10^-places.
    Magnitude numerator = m_magnitude;
    Magnitude denominator;
    SetUInt64(denominator, count);
    // For a sum of 1, count 8 and 2 places this divides 100 by 8: quotient 12, remainder 4. Twice
    // 4 reaches 8, so the result is 13 units, or 0.13. A negative power goes to the denominator
    // instead, so no digit of the sum is lost.
    const bool fits = (m_exponent >= -places) ? ScaleWide(numerator, m_exponent + places)
                                              : ScaleWide(denominator, -places - m_exponent);
    Magnitude quotient;
    Magnitude remainder;
    if (!fits && (m_exponent < -places))
    {
        // A denominator past the wide form: the average is below half a unit.
        quotient.m_length = 0;
        // With the whole numerator left as remainder, exact comes out true only for a zero sum.
        remainder = numerator;
    }
    else if (!fits || m_isOverflow)
    {
        ClearRecord(result);
        result.IsInvalid = 1;
        return result;
    }
    else
    {
        DivideMagnitudes(numerator, denominator, quotient, remainder);
    }
    exact = IsZeroMagnitude(remainder);
    Magnitude twice = remainder;
    AddMagnitudes(twice, remainder);
    if (CompareMagnitudes(twice, denominator) >= 0)
    {
        Magnitude unit;
        SetUInt64(unit, 1);
        AddMagnitudes(quotient, unit);
    }
    if (!Store(result, quotient, m_isNegative && !IsZeroMagnitude(quotient)))
    {
        return result;
    }
    result.Exponent = static_cast<int16_t>(-places);
    return result;
}

} // namespace Support
} // namespace Orvel
