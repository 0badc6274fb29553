#pragma once

#include <cstdint>
#include <type_traits>

#include "SQLEngine/Executor/ETree/Value/ETArithmeticOperations.h"

namespace Orvel {
namespace SQLEngine {
namespace ETArithmetic {

// Interval arithmetic of the arithmetic functors, over the records' own
// operations. What the records leave open is settled here:
// - a zero result has no sign, also after a product, a quotient or a negation;
// - a finite floating factor or divisor is taken as its shortest decimal (the
//   digits that print it back), exactly, so that 100 s * 0.29 is 29 s; NaN and
//   infinities go to the records' floating forms (an infinite divisor gives 0,
//   the rest "IntervalArithOverflow");
// - products and quotients whose leading field passes 999999999 raise
//   "IntervalArithOverflow", sums the record's own key.
// Fraction is in units of 10^-p second, p the left operand's fractional
// precision; the right interval of a sum is read in the same unit.

template <typename T> struct IsIntervalRecord : std::false_type
{};

#define ORVEL_DECLARE_INTERVAL_ARITHMETIC(I)                                                                 \
    template <> struct IsIntervalRecord<Support::I> : std::true_type                                         \
    {};                                                                                                      \
    Support::I Add(const Support::I& left, const Support::I& right, const ETArithmeticContext& context);     \
    Support::I Subtract(const Support::I& left, const Support::I& right,                                     \
                        const ETArithmeticContext& context);                                                 \
    Support::I Negate(const Support::I& value);                                                              \
    uint32_t GetLeadingField(const Support::I& value) noexcept;                                              \
    Support::I MultiplyInterval(const Support::I& left, int64_t right, const ETArithmeticContext& context);  \
    Support::I MultiplyInterval(const Support::I& left, uint64_t right, const ETArithmeticContext& context); \
    Support::I MultiplyInterval(const Support::I& left, float right, const ETArithmeticContext& context);    \
    Support::I MultiplyInterval(const Support::I& left, double right, const ETArithmeticContext& context);   \
    Support::I MultiplyInterval(const Support::I& left, const Support::TDWExactNumericType& right,           \
                                const ETArithmeticContext& context);                                         \
    Support::I DivideInterval(const Support::I& left, int64_t right, const ETArithmeticContext& context);    \
    Support::I DivideInterval(const Support::I& left, uint64_t right, const ETArithmeticContext& context);   \
    Support::I DivideInterval(const Support::I& left, float right, const ETArithmeticContext& context);      \
    Support::I DivideInterval(const Support::I& left, double right, const ETArithmeticContext& context);     \
    Support::I DivideInterval(const Support::I& left, const Support::TDWExactNumericType& right,             \
                              const ETArithmeticContext& context);

ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWSingleFieldInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWYearMonthInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWDayHourInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWDayMinuteInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWHourMinuteInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWDaySecondInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWHourSecondInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWMinuteSecondInterval)
ORVEL_DECLARE_INTERVAL_ARITHMETIC(TDWSecondInterval)

#undef ORVEL_DECLARE_INTERVAL_ARITHMETIC

// A number operand as the records take it: signed integers as 64-bit signed,
// unsigned ones (BIT included) as 64-bit unsigned; the rest as they are.
template <typename N> inline auto WidenFactor(const N& number)
{
    if constexpr (std::is_integral<N>::value && std::is_signed<N>::value)
    {
        return static_cast<int64_t>(number);
    }
    else if constexpr (std::is_integral<N>::value)
    {
        return static_cast<uint64_t>(number);
    }
    else
    {
        return number;
    }
}

template <typename N> inline bool IsZeroNumber(const N& number)
{
    if constexpr (std::is_arithmetic<N>::value)
    {
        return 0 == number; // -0.0 too; NaN is not zero
    }
    else
    {
        return number.IsZero();
    }
}

template <typename I, typename N>
inline std::enable_if_t<IsIntervalRecord<I>::value, I> Multiply(const I& left, const N& right,
                                                                const ETArithmeticContext& context)
{
    return MultiplyInterval(left, WidenFactor(right), context);
}

template <typename I, typename N>
inline std::enable_if_t<IsIntervalRecord<I>::value, I> Divide(const I& left, const N& right,
                                                              const ETArithmeticContext& context)
{
    if (IsZeroNumber(right))
    {
        RaiseDivisionByZero();
    }
    return DivideInterval(left, WidenFactor(right), context);
}

} // namespace ETArithmetic
} // namespace SQLEngine
} // namespace Orvel
