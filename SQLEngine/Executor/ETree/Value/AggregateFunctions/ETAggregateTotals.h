#pragma once

#include <cstdint>
#include <type_traits>

#include "Support/TypedDataWrapper/IntervalRecordSupport.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

// The running totals behind SUM, AVG, VAR and STDDEV, with and without
// DISTINCT. Each keeps the count of values taken; none of them changes when
// its result is read, so results can be read between two values and again.

// The exact average of sum over count (count not 0) as ETExactTotal::GetAverage
// gives it.
Support::TDWExactNumericType GetExactAverage(const Support::TDWExactNumericType& sum, uint64_t count,
                                             const Support::SqlTypeMetadata& resultType);

// Integer values: the total is exact in 128 bits, read exactly (SUM, and AVG
// of an exact type) or as a double once (AVG of a double), so the order of
// the rows never changes the result.
class ETIntegerTotal
{
public:
    explicit ETIntegerTotal(const Support::SqlTypeMetadata&) noexcept {}

    void Clear() noexcept
    {
        m_total = 0;
        m_count = 0;
    }
    void Add(int64_t value) noexcept
    {
        m_total += value;
        ++m_count;
    }
    void Add(uint64_t value) noexcept
    {
        m_total += value;
        ++m_count;
    }
    // The values of another total, as if added here.
    void Add(const ETIntegerTotal& other) noexcept
    {
        m_total += other.m_total;
        m_count += other.m_count;
    }
    uint64_t GetCount() const noexcept { return m_count; }
    // The total as the nearest double.
    double GetSum() const noexcept;
    // The exact total.
    __int128 GetExactSum() const noexcept { return m_total; }
    Support::TDWExactNumericType GetExactSumRecord() const;
    // The total divided by the count; the count must not be 0.
    double GetAverage() const noexcept;
    Support::TDWExactNumericType GetAverage(const Support::SqlTypeMetadata& resultType) const
    {
        return GetExactAverage(GetExactSumRecord(), m_count, resultType);
    }

private:
    __int128 m_total = 0;
    uint64_t m_count = 0;
};

// Floating values: IEEE double arithmetic in the order the values come.
class ETDoubleTotal
{
public:
    explicit ETDoubleTotal(const Support::SqlTypeMetadata&) noexcept {}

    void Clear() noexcept
    {
        m_total = 0.0;
        m_count = 0;
    }
    void Add(double value) noexcept
    {
        m_total = value + m_total;
        ++m_count;
    }
    uint64_t GetCount() const noexcept { return m_count; }
    double GetSum() const noexcept { return m_total; }
    double GetAverage() const noexcept { return m_total / static_cast<double>(m_count); }

private:
    double m_total = 0.0;
    uint64_t m_count = 0;
};

// Exact numerics: the sum carries the finest scale among the values. A
// running sum beyond a record's words goes on as m_high × 10^HIGH_UNIT +
// m_sum, so that values that each fit add up exactly whenever their sum or
// their average fits; a total that leaves even that raises
// "TDWNumericArithmeticError" and keeps the total of the rows before.
class ETExactTotal
{
public:
    explicit ETExactTotal(const Support::SqlTypeMetadata&) noexcept {}

    void Clear() noexcept;
    void Add(const Support::TDWExactNumericType& value);
    uint64_t GetCount() const noexcept { return m_count; }
    // "TDWNumericArithmeticError" when the sum does not fit a record.
    Support::TDWExactNumericType GetSum() const;
    // The sum divided by the count; the count must not be 0. Rounded half
    // away from zero to the result type's scale, or, for a type whose values
    // carry their own scale, exact where the quotient ends within the
    // result's precision and otherwise rounded to the finer of the scale and
    // the sum's own; fewer digits only where the precision or the words
    // cannot hold them.
    Support::TDWExactNumericType GetAverage(const Support::SqlTypeMetadata& resultType) const;

private:
    Support::TDWExactNumericType m_sum;
    // The units of 10^HIGH_UNIT carried out of m_sum (an integer).
    Support::TDWExactNumericType m_high;
    uint64_t m_count = 0;
};

// Intervals: one signed total in the record's smallest unit (with seconds:
// in units of 10^-p second, p the operand's fractional precision), split
// back into the record's fields when read. Limits are checked then, so the
// order of the rows never changes the outcome.
class ETIntervalTotal
{
public:
    ETIntervalTotal(const Support::IntervalRecordSupport::IntervalShape& shape,
                    const Support::SqlTypeMetadata& operandMetadata) noexcept;

    void Clear() noexcept
    {
        m_total = 0;
        m_count = 0;
    }
    void Add(const Support::IntervalRecordSupport::IntervalFields& value) noexcept;
    uint64_t GetCount() const noexcept { return m_count; }
    // The record's own key (with the value's text) when the leading field
    // passes the record's limit.
    Support::IntervalRecordSupport::IntervalFields GetSum() const;
    // Truncated toward zero in the smallest unit; the count must not be 0.
    Support::IntervalRecordSupport::IntervalFields GetAverage() const;

private:
    Support::IntervalRecordSupport::IntervalFields Split(unsigned __int128 magnitude, bool isNegative) const;

    const Support::IntervalRecordSupport::IntervalShape* m_shape;
    uint32_t m_fractionUnit;
    __int128 m_total = 0;
    uint64_t m_count = 0;
};

// The running mean and sum of squared deviations of double values (the
// method of Welford).
class ETDoubleVariance
{
public:
    void Clear() noexcept
    {
        m_count = 0;
        m_mean = 0.0;
        m_squaredDeviations = 0.0;
    }
    void Add(double value) noexcept;
    uint64_t GetCount() const noexcept { return m_count; }
    // False (NULL) without values, or with one value in the sample form.
    bool GetVariance(bool isPopulation, double& out) const noexcept;

private:
    uint64_t m_count = 0;
    double m_mean = 0.0;
    double m_squaredDeviations = 0.0;
};

// The sum and sum of squares of exact numerics:
// (sum of squares - sum^2 / n) / (n - 1), or / n in the population form.
class ETExactVariance
{
public:
    void Clear() noexcept;
    // "TDWNumericArithmeticError" when a sum leaves the type's range; the
    // sums are then those of the rows before.
    void Add(const Support::TDWExactNumericType& value);
    uint64_t GetCount() const noexcept { return m_count; }
    // False (NULL) without values, or with one value in the sample form.
    // Rounded to the scale; never below zero (the truncating divisions may
    // leave a tiny negative remainder for equal values).
    bool GetVariance(bool isPopulation, int16_t scale, Support::TDWExactNumericType& out) const;
    // The square root of the variance through double, rounded to the scale
    // when it has more fractional digits.
    bool GetStandardDeviation(bool isPopulation, int16_t scale, Support::TDWExactNumericType& out) const;

private:
    Support::TDWExactNumericType m_sum;
    Support::TDWExactNumericType m_sumOfSquares;
    uint64_t m_count = 0;
};

// The operand value types of the aggregates over numbers, each as X(result,
// operand): the integer and floating types; NUMERIC and DECIMAL; the interval
// records without and with seconds.
#define ORVEL_AGGREGATE_NUMBER_TYPES(X)                                                                      \
    X(double, int8_t)                                                                                        \
    X(double, uint8_t)                                                                                       \
    X(double, int16_t)                                                                                       \
    X(double, uint16_t)                                                                                      \
    X(double, int32_t)                                                                                       \
    X(double, uint32_t)                                                                                      \
    X(double, int64_t)                                                                                       \
    X(double, uint64_t)                                                                                      \
    X(double, float)                                                                                         \
    X(double, double)
#define ORVEL_AGGREGATE_EXACT_TYPES(X) X(Support::TDWExactNumericType, Support::TDWExactNumericType)
#define ORVEL_AGGREGATE_INTERVAL_TYPES(X)                                                                    \
    X(Support::TDWSingleFieldInterval, Support::TDWSingleFieldInterval)                                      \
    X(Support::TDWYearMonthInterval, Support::TDWYearMonthInterval)                                          \
    X(Support::TDWDayHourInterval, Support::TDWDayHourInterval)                                              \
    X(Support::TDWDayMinuteInterval, Support::TDWDayMinuteInterval)                                          \
    X(Support::TDWHourMinuteInterval, Support::TDWHourMinuteInterval)
#define ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(X)                                                             \
    X(Support::TDWDaySecondInterval, Support::TDWDaySecondInterval)                                          \
    X(Support::TDWHourSecondInterval, Support::TDWHourSecondInterval)                                        \
    X(Support::TDWMinuteSecondInterval, Support::TDWMinuteSecondInterval)                                    \
    X(Support::TDWSecondInterval, Support::TDWSecondInterval)

// The value types of MIN and MAX over fixed-size values, each as X(type).
#define ORVEL_AGGREGATE_EXTREME_TYPES(X)                                                                     \
    X(int8_t)                                                                                                \
    X(uint8_t)                                                                                               \
    X(int16_t)                                                                                               \
    X(uint16_t)                                                                                              \
    X(int32_t)                                                                                               \
    X(uint32_t)                                                                                              \
    X(int64_t)                                                                                               \
    X(uint64_t)                                                                                              \
    X(float)                                                                                                 \
    X(double)                                                                                                \
    X(Support::TDWExactNumericType)                                                                          \
    X(Support::TDWDate)                                                                                      \
    X(Support::TDWTime)                                                                                      \
    X(Support::TDWTimestamp)                                                                                 \
    X(Support::TDWSingleFieldInterval)                                                                       \
    X(Support::TDWYearMonthInterval)                                                                         \
    X(Support::TDWDayHourInterval)                                                                           \
    X(Support::TDWDayMinuteInterval)                                                                         \
    X(Support::TDWHourMinuteInterval)                                                                        \
    X(Support::TDWDaySecondInterval)                                                                         \
    X(Support::TDWHourSecondInterval)                                                                        \
    X(Support::TDWMinuteSecondInterval)                                                                      \
    X(Support::TDWSecondInterval)

// The interval total of one record type.
template <typename I> class ETIntervalTotalT : public ETIntervalTotal
{
public:
    explicit ETIntervalTotalT(const Support::SqlTypeMetadata& operandMetadata) noexcept
        : ETIntervalTotal(Support::IntervalRecordSupport::ShapeOf<I>(), operandMetadata)
    {}
};

// The total that sums operand values of type A.
template <typename A> struct ETAggregateTotalOf
{
    static_assert(std::is_arithmetic<A>::value, "a number, an exact numeric or an interval record");
    using Type = std::conditional_t<std::is_integral<A>::value, ETIntegerTotal, ETDoubleTotal>;
};
template <> struct ETAggregateTotalOf<Support::TDWExactNumericType>
{
    using Type = ETExactTotal;
};
#define ORVEL_INTERVAL_TOTAL(I)                                                                              \
    template <> struct ETAggregateTotalOf<Support::I>                                                        \
    {                                                                                                        \
        using Type = ETIntervalTotalT<Support::I>;                                                           \
    };
ORVEL_INTERVAL_TOTAL(TDWSingleFieldInterval)
ORVEL_INTERVAL_TOTAL(TDWYearMonthInterval)
ORVEL_INTERVAL_TOTAL(TDWDayHourInterval)
ORVEL_INTERVAL_TOTAL(TDWDayMinuteInterval)
ORVEL_INTERVAL_TOTAL(TDWHourMinuteInterval)
ORVEL_INTERVAL_TOTAL(TDWDaySecondInterval)
ORVEL_INTERVAL_TOTAL(TDWHourSecondInterval)
ORVEL_INTERVAL_TOTAL(TDWMinuteSecondInterval)
ORVEL_INTERVAL_TOTAL(TDWSecondInterval)
#undef ORVEL_INTERVAL_TOTAL

namespace ETAggregateValues {

// An operand value as the totals take it: signed integers as 64-bit signed,
// unsigned ones as 64-bit unsigned, floating values as double.
template <typename A> inline auto Widen(A value) noexcept
{
    if constexpr (std::is_floating_point<A>::value)
    {
        return static_cast<double>(value);
    }
    else if constexpr (std::is_signed<A>::value)
    {
        return static_cast<int64_t>(value);
    }
    else
    {
        return static_cast<uint64_t>(value);
    }
}

// A double as a 64-bit unsigned value converts: correctly rounded.
inline double ToDouble(uint64_t value) noexcept
{
    return static_cast<double>(value);
}
inline double ToDouble(int64_t value) noexcept
{
    return static_cast<double>(value);
}
inline double ToDouble(double value) noexcept
{
    return value;
}

// Takes one operand value into a total.
template <typename A> inline void AddTo(ETIntegerTotal& total, A value) noexcept
{
    total.Add(Widen(value));
}
template <typename A> inline void AddTo(ETDoubleTotal& total, A value) noexcept
{
    total.Add(static_cast<double>(value));
}
inline void AddTo(ETExactTotal& total, const Support::TDWExactNumericType& value)
{
    total.Add(value);
}
template <typename I> inline void AddTo(ETIntervalTotalT<I>& total, const I& value) noexcept
{
    total.Add(Support::IntervalRecordSupport::Load(value));
}

} // namespace ETAggregateValues

} // namespace SQLEngine
} // namespace Orvel
