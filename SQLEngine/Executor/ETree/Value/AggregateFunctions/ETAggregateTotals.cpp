#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateTotals.h"

#include <cmath>

namespace Orvel {
namespace SQLEngine {

using Support::TDWExactNumericType;
using Support::IntervalRecordSupport::IntervalFields;
using Support::IntervalRecordSupport::IntervalShape;

// ---- Integers ----------------------------------------------------------------

double ETIntegerTotal::GetSum() const noexcept
{
    return static_cast<double>(m_total); // correctly rounded
}

double ETIntegerTotal::GetAverage() const noexcept
{
    return static_cast<double>(m_total) / static_cast<double>(m_count);
}

// ---- Exact numerics ------------------------------------------------------------

void ETExactTotal::Clear() noexcept
{
    m_sum = TDWExactNumericType();
    m_count = 0;
}

void ETExactTotal::Add(const TDWExactNumericType& value)
{
    m_sum = m_sum + value;
    ++m_count;
}

TDWExactNumericType ETExactTotal::GetAverage(int16_t scale) const
{
    TDWExactNumericType average = m_sum / TDWExactNumericType(m_count);
    average.Round(scale);
    return average;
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
    TDWExactNumericType sum = m_sum + value;
    TDWExactNumericType sumOfSquares = m_sumOfSquares + value * value;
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
    const TDWExactNumericType correction = (m_sum * m_sum) / TDWExactNumericType(m_count);
    TDWExactNumericType variance = (m_sumOfSquares - correction) / TDWExactNumericType(divisor);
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
