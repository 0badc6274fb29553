#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

class ETDataRequest;

// What an arithmetic operation may need beyond its operand values: the
// fractional-seconds precision of the left operand's type (the unit of an
// interval's Fraction) and the caller's result type (the scale of an exact
// result, the leading precision of an interval product).
struct ETArithmeticContext
{
    int16_t m_fractionalPrecision;
    const Support::SqlTypeMetadata* m_resultType;
};

// The computations behind the arithmetic functors. The templates are as thin
// as the machine operation; everything that raises or works on records is
// written once here and in ETArithmeticOperations.cpp. Every result is
// computed before it is stored, so a failure leaves the caller's data as it
// was.
namespace ETArithmetic {

// "DivisionByZero" (22012).
[[noreturn]] void RaiseDivisionByZero();
// "NumericValOutOfRange" (22003): an integer result beyond its type, or a
// floating result that overflowed to an infinity.
[[noreturn]] void RaiseNumericOutOfRange();
// "LeadingPrecisionExceeded" (22015) with the leading field's digits when
// they outnumber the result type's leading precision.
void CheckLeadingPrecision(uint32_t leadingField, const Support::SqlTypeMetadata& resultType);

template <typename T> using EnableIfNumber = std::enable_if_t<std::is_arithmetic<T>::value, T>;

// A finite result from finite operands must stay finite.
template <typename T> inline T CheckFinite(T result, T left, T right)
{
    if (std::isinf(result) && std::isfinite(left) && std::isfinite(right))
    {
        RaiseNumericOutOfRange();
    }
    return result;
}

// ---- Integers and floating point (no conversion: both operands are T) -------

template <typename T> EnableIfNumber<T> Add(T left, T right, const ETArithmeticContext&)
{
    if constexpr (std::is_integral<T>::value)
    {
        T result;
        if (__builtin_add_overflow(left, right, &result))
        {
            RaiseNumericOutOfRange();
        }
        return result;
    }
    else
    {
        return CheckFinite<T>(left + right, left, right);
    }
}

template <typename T> EnableIfNumber<T> Subtract(T left, T right, const ETArithmeticContext&)
{
    if constexpr (std::is_integral<T>::value)
    {
        T result;
        if (__builtin_sub_overflow(left, right, &result))
        {
            RaiseNumericOutOfRange();
        }
        return result;
    }
    else
    {
        return CheckFinite<T>(left - right, left, right);
    }
}

template <typename T> EnableIfNumber<T> Multiply(T left, T right, const ETArithmeticContext&)
{
    if constexpr (std::is_integral<T>::value)
    {
        T result;
        if (__builtin_mul_overflow(left, right, &result))
        {
            RaiseNumericOutOfRange();
        }
        return result;
    }
    else
    {
        return CheckFinite<T>(left * right, left, right);
    }
}

// Integers truncate toward zero; only a zero divisor (±0 for floating point,
// NaN passes) is a division by zero. The most negative integer divided by -1
// does not fit and is out of range.
template <typename T> EnableIfNumber<T> Divide(T left, T right, const ETArithmeticContext&)
{
    if (0 == right)
    {
        RaiseDivisionByZero();
    }
    if constexpr (std::is_integral<T>::value)
    {
        if constexpr (std::is_signed<T>::value)
        {
            if ((std::numeric_limits<T>::min() == left) && (-1 == right))
            {
                RaiseNumericOutOfRange();
            }
        }
        return static_cast<T>(left / right);
    }
    else
    {
        return CheckFinite<T>(left / right, left, right);
    }
}

// Integers: the most negative value has no negation. Floating point: the sign
// bit flips (0 gives -0).
template <typename T> EnableIfNumber<T> Negate(T value)
{
    if constexpr (std::is_integral<T>::value)
    {
        static_assert(std::is_signed<T>::value, "unsigned values have no negation");
        if (std::numeric_limits<T>::min() == value)
        {
            RaiseNumericOutOfRange();
        }
    }
    return -value;
}

// ---- Exact numerics ----------------------------------------------------------

// An exact result is shown with every digit: one longer than the result
// type's precision raises "TDWNumericArithmeticError" (22003) naming the
// operation. Returns the value.
const Support::TDWExactNumericType& CheckShownDigits(const Support::TDWExactNumericType& value,
                                                     const Support::SqlTypeMetadata& resultType,
                                                     const char* operation);

// Sums, differences and products are exact or fail.
Support::TDWExactNumericType Add(const Support::TDWExactNumericType& left,
                                 const Support::TDWExactNumericType& right,
                                 const ETArithmeticContext& context);
Support::TDWExactNumericType Subtract(const Support::TDWExactNumericType& left,
                                      const Support::TDWExactNumericType& right,
                                      const ETArithmeticContext& context);
// Rounded half away from zero to the result's scale.
Support::TDWExactNumericType Multiply(const Support::TDWExactNumericType& left,
                                      const Support::TDWExactNumericType& right,
                                      const ETArithmeticContext& context);
// Truncated toward zero to the result's scale.
Support::TDWExactNumericType Divide(const Support::TDWExactNumericType& left,
                                    const Support::TDWExactNumericType& right,
                                    const ETArithmeticContext& context);
Support::TDWExactNumericType Negate(const Support::TDWExactNumericType& value);

// ---- Dates and timestamps ----------------------------------------------------

// The date moved by count days, backward when subtracting; "InvalidDateValue"
// for an invalid date or result, whatever the count.
Support::TDWDate MoveDate(const Support::TDWDate& date, int64_t count, bool subtract);
// The same on a timestamp's date part ("InvalidDatetimeValue" when the stored
// date part is invalid); the time of day is kept.
Support::TDWTimestamp MoveTimestamp(const Support::TDWTimestamp& timestamp, int64_t count, bool subtract);

// A day count as a signed 64-bit value; an unsigned count beyond it moves
// any date out of range all the same.
template <typename N> inline int64_t DayCount(N count)
{
    static_assert(std::is_integral<N>::value, "day counts are integers");
    if constexpr (std::is_unsigned<N>::value)
    {
        return (static_cast<uint64_t>(count) > static_cast<uint64_t>(INT64_MAX))
                   ? INT64_MAX
                   : static_cast<int64_t>(count);
    }
    else
    {
        return static_cast<int64_t>(count);
    }
}

template <typename N>
inline std::enable_if_t<std::is_integral<N>::value, Support::TDWDate> Add(const Support::TDWDate& left,
                                                                          N right, const ETArithmeticContext&)
{
    return MoveDate(left, DayCount(right), false);
}
template <typename N>
inline std::enable_if_t<std::is_integral<N>::value, Support::TDWDate>
Subtract(const Support::TDWDate& left, N right, const ETArithmeticContext&)
{
    return MoveDate(left, DayCount(right), true);
}
template <typename N>
inline std::enable_if_t<std::is_integral<N>::value, Support::TDWTimestamp>
Add(const Support::TDWTimestamp& left, N right, const ETArithmeticContext&)
{
    return MoveTimestamp(left, DayCount(right), false);
}
template <typename N>
inline std::enable_if_t<std::is_integral<N>::value, Support::TDWTimestamp>
Subtract(const Support::TDWTimestamp& left, N right, const ETArithmeticContext&)
{
    return MoveTimestamp(left, DayCount(right), true);
}

// Differences in whole days, left minus right. Dates are taken as stored;
// timestamps' date parts must be valid ("InvalidDatetimeValue").
double Subtract(const Support::TDWDate& left, const Support::TDWDate& right,
                const ETArithmeticContext& context);
double Subtract(const Support::TDWTimestamp& left, const Support::TDWTimestamp& right,
                const ETArithmeticContext& context);
// Reads only the date's own fields.
double Subtract(const Support::TDWTimestamp& left, const Support::TDWDate& right,
                const ETArithmeticContext& context);

// The year changes sign ("InvalidDateValue" / "InvalidTimestampValue").
Support::TDWDate Negate(const Support::TDWDate& value);
Support::TDWTimestamp Negate(const Support::TDWTimestamp& value);

// ---- Character concatenation -------------------------------------------------

// Left then right into the result's growable holder; a terminating NUL code
// unit of the left value (width by the left type's encoding; wide selects the
// wide rule) is dropped. A request for a piece gets the piece (from its
// offset, at most its maximum size); true when bytes remain.
bool Concatenate(ETDataRequest& left, ETDataRequest& right, ETDataRequest& result, bool wide);

} // namespace ETArithmetic
} // namespace SQLEngine
} // namespace Orvel
