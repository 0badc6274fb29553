#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateTotals.h"

#include <algorithm>
#include <cmath>

namespace Orvel {
namespace SQLEngine {

using Support::TDWExactNumericType;
using Support::IntervalRecordSupport::IntervalFields;
using Support::IntervalRecordSupport::IntervalShape;

namespace {

// Significant digits each factor keeps when an exact product does not fit.
constexpr int32_t APPROXIMATE_FACTOR_DIGITS = 36;

// The product of two exact values for the variance, a statistic of its own
// precision: exact where it fits, else of the factors cut to 36 significant
// digits each, which always fits.
TDWExactNumericType VarianceProduct(const TDWExactNumericType& left, const TDWExactNumericType& right)
{
    TDWExactNumericType product = left;
    product.Multiply(right);
    if (0 == product.IsInvalid)
    {
        return product;
    }
    TDWExactNumericType a = left;
    TDWExactNumericType b = right;
    for (TDWExactNumericType* factor : {&a, &b})
    {
        TDWExactNumericType digits = *factor;
        digits.Exponent = 0;
        const int32_t surplus = digits.GetPrecision() - APPROXIMATE_FACTOR_DIGITS;
        if (surplus > 0)
        {
            factor->ScaleDown(surplus);
        }
    }
    return a * b;
}

// The sum for the variance: exact where it fits, else with the finer
// operand's low digits given up.
TDWExactNumericType VarianceSum(const TDWExactNumericType& left, const TDWExactNumericType& right)
{
    TDWExactNumericType sum = left;
    sum.Add(right);
    if (0 == sum.IsInvalid)
    {
        return sum;
    }
    TDWExactNumericType a = left;
    TDWExactNumericType b = right;
    a.AlignExponents(b);
    return a + b;
}

} // namespace

// ---- Integers ----------------------------------------------------------------

double ETIntegerTotal::GetSum() const noexcept
{
    return static_cast<double>(m_total); // correctly rounded
}

TDWExactNumericType ETIntegerTotal::GetExactSumRecord() const
{
    const unsigned __int128 magnitude =
        (m_total < 0) ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(m_total)
                      : static_cast<unsigned __int128>(m_total);
    TDWExactNumericType value(static_cast<uint64_t>(magnitude >> 64));
    value.ShiftLeft(64);
    value += TDWExactNumericType(static_cast<uint64_t>(magnitude));
    if (m_total < 0)
    {
        value.Negate();
    }
    return value;
}

double ETIntegerTotal::GetAverage() const noexcept
{
    return static_cast<double>(m_total) / static_cast<double>(m_count);
}

// ---- Exact numerics ------------------------------------------------------------

namespace {

// The power of ten at which a total too long for one record is split: half
// the digits of a record, so that the low parts of two records add up in one.
constexpr int16_t HIGH_UNIT = 36;

// value = high × 10^HIGH_UNIT + low, high an integer truncated toward zero,
// low of value's sign below 10^HIGH_UNIT in magnitude.
void SplitAtHighUnit(const TDWExactNumericType& value, TDWExactNumericType& high, TDWExactNumericType& low)
{
    high = value;
    high.MultiplyByTenToThePowerOf(-HIGH_UNIT);
    if (high.Exponent < 0)
    {
        high.SetScale(0);
    }
    TDWExactNumericType carried = high;
    carried.MultiplyByTenToThePowerOf(HIGH_UNIT);
    low = value - carried;
}

// high × 10^HIGH_UNIT.
TDWExactNumericType Unsplit(TDWExactNumericType high)
{
    high.MultiplyByTenToThePowerOf(HIGH_UNIT);
    return high;
}

// high × 10^HIGH_UNIT + low as the same sum with low below 10^HIGH_UNIT in
// magnitude and both of one sign, so that high × 10^HIGH_UNIT fits a record
// wherever the sum does.
void Balance(TDWExactNumericType& high, TDWExactNumericType& low)
{
    TDWExactNumericType lowHigh;
    TDWExactNumericType lowLow;
    SplitAtHighUnit(low, lowHigh, lowLow);
    high = high + lowHigh;
    low = lowLow;
    if (!high.IsZero() && !low.IsZero() && (high.IsNegative() != low.IsNegative()))
    {
        const TDWExactNumericType unit(high.IsNegative() ? int32_t{-1} : int32_t{1});
        high = high - unit;
        low = low + Unsplit(unit);
    }
}

} // namespace

void ETExactTotal::Clear() noexcept
{
    m_sum = TDWExactNumericType();
    m_high = TDWExactNumericType();
    m_count = 0;
}

void ETExactTotal::Add(const TDWExactNumericType& value)
{
    TDWExactNumericType sum = m_sum;
    sum.Add(value);
    if (0 == sum.IsInvalid)
    {
        m_sum = sum;
        ++m_count;
        return;
    }
    // Beyond a record: both carry their part above 10^HIGH_UNIT into m_high.
    TDWExactNumericType totalHigh;
    TDWExactNumericType totalLow;
    TDWExactNumericType valueHigh;
    TDWExactNumericType valueLow;
    SplitAtHighUnit(m_sum, totalHigh, totalLow);
    SplitAtHighUnit(value, valueHigh, valueLow);
    TDWExactNumericType high = m_high + totalHigh + valueHigh;
    m_sum = totalLow + valueLow;
    m_high = high;
    ++m_count;
}

TDWExactNumericType ETExactTotal::GetSum() const
{
    if (m_high.IsZero())
    {
        return m_sum;
    }
    TDWExactNumericType high = m_high;
    TDWExactNumericType low = m_sum;
    Balance(high, low);
    return Unsplit(high) + low;
}

namespace {

// The quotient of sum and count when it ends within the precision, with at
// least the sum's own fraction digits; false when it does not end there.
bool GetEndingQuotient(const TDWExactNumericType& sum, uint64_t count, const Support::SqlTypeMetadata& resultType,
                       TDWExactNumericType& quotient)
{
    // sum / count ends after d more digits exactly when count's factors
    // other than 2 and 5 divide the sum's mantissa; d is the larger of their
    // exponents.
    uint64_t rest = count;
    int32_t twos = 0;
    int32_t fives = 0;
    for (; 0 == rest % 2; rest /= 2)
    {
        ++twos;
    }
    for (; 0 == rest % 5; rest /= 5)
    {
        ++fives;
    }
    TDWExactNumericType mantissa = sum;
    if ((1 != rest) && (0 != mantissa.DivideByInteger(rest)))
    {
        return false;
    }
    quotient = sum;
    quotient.ScaleUp(std::max(twos, fives));
    if (0 != quotient.IsInvalid)
    {
        return false;
    }
    quotient.DivideByInteger(count);
    // Trailing zeros beyond the sum's own fraction digits go.
    quotient.DropTrailingZeros(std::min<int16_t>(sum.Exponent, 0));
    return quotient.GetPrecision() <= resultType.m_precision;
}

// Adds a unit of the quotient's last place, away from zero, when what
// truncating sum / count there left is half of count or more: (|S| × 10^k)
// mod count, S the sum's mantissa and k the places the quotient has beyond
// the sum's (never negative here), taken in machine words.
void RoundByRemainder(const TDWExactNumericType& sum, uint64_t count, TDWExactNumericType& quotient)
{
    TDWExactNumericType magnitude = sum;
    unsigned __int128 left = magnitude.DivideByInteger(count);
    for (int32_t k = static_cast<int32_t>(sum.Exponent) - quotient.Exponent; (k > 0) && (0 != left); --k)
    {
        left = (left * 10) % count;
    }
    if (2 * left >= count)
    {
        TDWExactNumericType unit(sum.IsNegative() ? int32_t{-1} : int32_t{1});
        unit.Exponent = quotient.Exponent;
        quotient = quotient + unit;
    }
}

} // namespace

TDWExactNumericType ETExactTotal::GetAverage(const Support::SqlTypeMetadata& resultType) const
{
    if (m_high.IsZero())
    {
        return GetExactAverage(m_sum, m_count, resultType);
    }
    TDWExactNumericType whole = m_high;
    TDWExactNumericType low = m_sum;
    Balance(whole, low);
    TDWExactNumericType sum = Unsplit(whole);
    sum.Add(low);
    if (0 == sum.IsInvalid)
    {
        return GetExactAverage(sum, m_count, resultType);
    }
    // (H × 10^u + L) / n = q × 10^u + (r × 10^u + L) / n, q and r the
    // quotient and remainder of H / n, all of one sign: the second sum fits a
    // record, and q × 10^u has no fraction for the rounding to meet.
    const bool isNegative = whole.IsNegative() || low.IsNegative();
    whole.ScaleUp(whole.Exponent); // at exponent 0: the remainder counts units
    TDWExactNumericType rest(whole.DivideByInteger(m_count));
    if (isNegative)
    {
        rest.Negate();
    }
    whole = Unsplit(whole);
    TDWExactNumericType part = GetExactAverage(Unsplit(rest) + low, m_count, resultType);
    // The whole digits leave fewer places than the part's average has.
    TDWExactNumericType wholeDigits = part;
    if (wholeDigits.Exponent < 0)
    {
        wholeDigits.SetScale(0);
    }
    const int32_t places = resultType.m_precision - (whole + wholeDigits).GetPrecision();
    if (-static_cast<int32_t>(part.Exponent) > std::max(places, 0))
    {
        part.RoundToExponent(static_cast<int16_t>(-std::max(places, 0)));
    }
    return whole + part;
}

TDWExactNumericType GetExactAverage(const TDWExactNumericType& sum, uint64_t count,
                                    const Support::SqlTypeMetadata& resultType)
{
    TDWExactNumericType average;
    const int32_t sumFraction = std::max(0, -static_cast<int32_t>(sum.Exponent));
    int32_t fraction = resultType.m_scale;
    int32_t leastFraction = 0;
    if (resultType.m_isScaleOfValue)
    {
        if (GetEndingQuotient(sum, count, resultType, average))
        {
            return average;
        }
        fraction = std::max(fraction, sumFraction);
        leastFraction = sumFraction;
    }
    // Truncated at fraction places (more when the sum has more), then rounded
    // half away from zero: on the digits beyond, or on what the truncation
    // left over.
    for (;; --fraction)
    {
        average = sum;
        average.Divide(TDWExactNumericType(count), fraction);
        if (average.Exponent < -fraction)
        {
            average.RoundToExponent(static_cast<int16_t>(-fraction));
        }
        else if (average.Exponent == -fraction)
        {
            RoundByRemainder(sum, count, average);
        }
        // A quotient the words cut short of fraction places is too long to
        // keep anyway.
        if ((fraction <= leastFraction) ||
            ((average.Exponent <= -fraction) && (average.GetPrecision() <= resultType.m_precision)))
        {
            return average;
        }
    }
}

// ---- Intervals -----------------------------------------------------------------

ETIntervalTotal::ETIntervalTotal(const IntervalShape& shape,
                                 const Support::SqlTypeMetadata& operandMetadata) noexcept
    : m_shape(&shape),
      m_fractionUnit(
          shape.m_hasFraction ? Support::IntervalRecordSupport::PowerOfTen(operandMetadata.m_precision) : 1)
{}

void ETIntervalTotal::Add(const IntervalFields& value) noexcept
{
    __int128 magnitude =
        static_cast<__int128>(Support::IntervalRecordSupport::Total(value, *m_shape)) * m_fractionUnit;
    if (m_shape->m_hasFraction)
    {
        magnitude += value.m_fraction;
    }
    m_total += value.m_isNegative ? -magnitude : magnitude;
    ++m_count;
}

IntervalFields ETIntervalTotal::Split(unsigned __int128 magnitude, bool isNegative) const
{
    IntervalFields fields = {};
    Support::IntervalRecordSupport::Split(magnitude / m_fractionUnit, fields, *m_shape);
    fields.m_fraction = static_cast<uint64_t>(magnitude % m_fractionUnit);
    fields.m_isNegative = isNegative;
    Support::IntervalRecordSupport::Validate(fields, *m_shape); // also clears the sign of a zero
    return fields;
}

IntervalFields ETIntervalTotal::GetSum() const
{
    const bool isNegative = m_total < 0;
    return Split(static_cast<unsigned __int128>(isNegative ? -m_total : m_total), isNegative);
}

IntervalFields ETIntervalTotal::GetAverage() const
{
    const bool isNegative = m_total < 0;
    const unsigned __int128 magnitude = static_cast<unsigned __int128>(isNegative ? -m_total : m_total);
    return Split(magnitude / m_count, isNegative);
}

// ---- Variance ------------------------------------------------------------------

void ETDoubleVariance::Add(double value) noexcept
{
    ++m_count;
    const double delta = value - m_mean;
    m_mean = delta / static_cast<double>(m_count) + m_mean;
    m_squaredDeviations = (value - m_mean) * delta + m_squaredDeviations;
}

bool ETDoubleVariance::GetVariance(bool isPopulation, double& out) const noexcept
{
    const uint64_t divisor = isPopulation ? m_count : m_count - 1;
    if ((0 == m_count) || (0 == divisor))
    {
        return false;
    }
    out = m_squaredDeviations / static_cast<double>(divisor);
    return true;
}

void ETExactVariance::Clear() noexcept
{
    m_sum = TDWExactNumericType();
    m_sumOfSquares = TDWExactNumericType();
    m_count = 0;
}

void ETExactVariance::Add(const TDWExactNumericType& value)
{
    // Both sums are made before either is kept.
    TDWExactNumericType sum = VarianceSum(m_sum, value);
    TDWExactNumericType sumOfSquares = VarianceSum(m_sumOfSquares, VarianceProduct(value, value));
    m_sum = sum;
    m_sumOfSquares = sumOfSquares;
    ++m_count;
}

bool ETExactVariance::GetVariance(bool isPopulation, int16_t scale, TDWExactNumericType& out) const
{
    const uint64_t divisor = isPopulation ? m_count : m_count - 1;
    if ((0 == m_count) || (0 == divisor))
    {
        return false;
    }
    const TDWExactNumericType correction = VarianceProduct(m_sum, m_sum) / TDWExactNumericType(m_count);
    TDWExactNumericType negated = correction;
    negated.Negate();
    TDWExactNumericType variance = VarianceSum(m_sumOfSquares, negated) / TDWExactNumericType(divisor);
    if (variance.IsNegative())
    {
        variance = TDWExactNumericType();
    }
    variance.Round(scale);
    out = variance;
    return true;
}

bool ETExactVariance::GetStandardDeviation(bool isPopulation, int16_t scale, TDWExactNumericType& out) const
{
    TDWExactNumericType variance;
    if (!GetVariance(isPopulation, scale, variance))
    {
        return false;
    }
    TDWExactNumericType deviation(std::sqrt(variance.GetDouble()));
    if (deviation.Exponent < -scale)
    {
        deviation.Round(scale);
    }
    out = deviation;
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
