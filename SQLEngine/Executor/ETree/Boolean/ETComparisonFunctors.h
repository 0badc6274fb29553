#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/ETBoolean.h"

namespace Orvel {
namespace Support {
class TDWExactNumericType;
struct TDWDate;
struct TDWTime;
struct TDWTimestamp;
struct TDWGuid;
struct TDWSingleFieldInterval;
struct TDWYearMonthInterval;
struct TDWDayHourInterval;
struct TDWDayMinuteInterval;
struct TDWDaySecondInterval;
struct TDWHourMinuteInterval;
struct TDWHourSecondInterval;
struct TDWMinuteSecondInterval;
struct TDWSecondInterval;
} // namespace Support

namespace SQLEngine {

// Equality and order of two present values of one of the 24 value types of
// the comparisons; every relation of the functors below is made of these two.
//
// Integers compare by their own signedness. Floating values use the IEEE
// relations: EQ is exact equality (-0 equals +0) and NE its negation, a NaN
// equals nothing and orders against nothing. Exact numerics compare by value
// (1.50 equals 1.5). Dates, times and timestamps order field by field, the
// year signed. GUIDs order by Data1, Data2, Data3 and the Data4 bytes
// unsigned; the validity flag counts for equality only. Intervals order by
// sign, then magnitude; a zero equals a zero whatever its sign flag.
template <typename T> inline std::enable_if_t<std::is_arithmetic<T>::value, bool> ETEquals(T left, T right)
{
    return left == right;
}

// An integer and a floating value compare by their exact values, as in
// long double: its 64-bit significand holds every 64-bit integer and every
// double, where a double would round the integer (2^53 + 1 would equal 2^53).
template <typename L, typename R>
using ETExactMixedOperands = std::enable_if_t<std::is_arithmetic<L>::value && std::is_arithmetic<R>::value &&
                                                  !std::is_same<L, R>::value,
                                              bool>;
template <typename L, typename R> inline ETExactMixedOperands<L, R> ETEquals(L left, R right)
{
    static_assert(std::numeric_limits<long double>::digits >= 64, "long double must hold a 64-bit integer");
    return static_cast<long double>(left) == static_cast<long double>(right);
}
bool ETEquals(const Support::TDWExactNumericType& left, const Support::TDWExactNumericType& right);
// A decimal and a floating value compare as SQLite holds a NUMERIC value: a
// whole number by the exact values, as an integer does (9007199254740993 is
// no double), one with a fraction as the floating type's nearest value
// (0.1 equals the double 0.1). 1 less, 2 equal, 3 greater, 0 against NaN;
// F is double or float.
template <typename F> int32_t ETCompareWithFloating(const Support::TDWExactNumericType& value, F other);
template <typename F>
using ETDecimalFloatingOperands =
    std::enable_if_t<std::is_same<F, double>::value || std::is_same<F, float>::value, bool>;
template <typename F>
inline ETDecimalFloatingOperands<F> ETEquals(const Support::TDWExactNumericType& left, F right)
{
    return 2 == ETCompareWithFloating(left, right);
}
template <typename F>
inline ETDecimalFloatingOperands<F> ETEquals(F left, const Support::TDWExactNumericType& right)
{
    return 2 == ETCompareWithFloating(right, left);
}
bool ETEquals(const Support::TDWDate& left, const Support::TDWDate& right);
bool ETEquals(const Support::TDWTime& left, const Support::TDWTime& right);
bool ETEquals(const Support::TDWTimestamp& left, const Support::TDWTimestamp& right);
bool ETEquals(const Support::TDWGuid& left, const Support::TDWGuid& right);
bool ETEquals(const Support::TDWSingleFieldInterval& left, const Support::TDWSingleFieldInterval& right);
bool ETEquals(const Support::TDWYearMonthInterval& left, const Support::TDWYearMonthInterval& right);
bool ETEquals(const Support::TDWDayHourInterval& left, const Support::TDWDayHourInterval& right);
bool ETEquals(const Support::TDWDayMinuteInterval& left, const Support::TDWDayMinuteInterval& right);
bool ETEquals(const Support::TDWDaySecondInterval& left, const Support::TDWDaySecondInterval& right);
bool ETEquals(const Support::TDWHourMinuteInterval& left, const Support::TDWHourMinuteInterval& right);
bool ETEquals(const Support::TDWHourSecondInterval& left, const Support::TDWHourSecondInterval& right);
bool ETEquals(const Support::TDWMinuteSecondInterval& left, const Support::TDWMinuteSecondInterval& right);
bool ETEquals(const Support::TDWSecondInterval& left, const Support::TDWSecondInterval& right);

template <typename T> inline std::enable_if_t<std::is_arithmetic<T>::value, bool> ETLess(T left, T right)
{
    return left < right;
}
template <typename L, typename R> inline ETExactMixedOperands<L, R> ETLess(L left, R right)
{
    return static_cast<long double>(left) < static_cast<long double>(right);
}
bool ETLess(const Support::TDWExactNumericType& left, const Support::TDWExactNumericType& right);
template <typename F>
inline ETDecimalFloatingOperands<F> ETLess(const Support::TDWExactNumericType& left, F right)
{
    return 1 == ETCompareWithFloating(left, right);
}
template <typename F>
inline ETDecimalFloatingOperands<F> ETLess(F left, const Support::TDWExactNumericType& right)
{
    return 3 == ETCompareWithFloating(right, left);
}
bool ETLess(const Support::TDWDate& left, const Support::TDWDate& right);
bool ETLess(const Support::TDWTime& left, const Support::TDWTime& right);
bool ETLess(const Support::TDWTimestamp& left, const Support::TDWTimestamp& right);
bool ETLess(const Support::TDWGuid& left, const Support::TDWGuid& right);
bool ETLess(const Support::TDWSingleFieldInterval& left, const Support::TDWSingleFieldInterval& right);
bool ETLess(const Support::TDWYearMonthInterval& left, const Support::TDWYearMonthInterval& right);
bool ETLess(const Support::TDWDayHourInterval& left, const Support::TDWDayHourInterval& right);
bool ETLess(const Support::TDWDayMinuteInterval& left, const Support::TDWDayMinuteInterval& right);
bool ETLess(const Support::TDWDaySecondInterval& left, const Support::TDWDaySecondInterval& right);
bool ETLess(const Support::TDWHourMinuteInterval& left, const Support::TDWHourMinuteInterval& right);
bool ETLess(const Support::TDWHourSecondInterval& left, const Support::TDWHourSecondInterval& right);
bool ETLess(const Support::TDWMinuteSecondInterval& left, const Support::TDWMinuteSecondInterval& right);
bool ETLess(const Support::TDWSecondInterval& left, const Support::TDWSecondInterval& right);

inline ETBoolean ToETBoolean(bool holds) noexcept
{
    return holds ? ET_TRUE : ET_FALSE;
}

// The part every value functor shares: where the two values come from and
// their addresses inside the requests' fixed-length holders, taken once (the
// holders live as long as the node and are written in place). Knows nothing
// of NULL: the node calls a functor only with two present values, and it
// answers TRUE or FALSE, the left value always the first operand.
// The right value is of type R: another type only where an integer is
// compared with a floating value (each then held in its own type).
template <typename T, typename R = T> class ETValueFunctorT
{
public:
    using ValueType = T;
    using RightValueType = R;

    ETValueFunctorT(ETDataRequest* leftRequest, ETDataRequest* rightRequest)
        : m_leftRequest(leftRequest), m_rightRequest(rightRequest),
          m_leftValue(static_cast<const T*>(leftRequest->GetData()->GetBuffer())),
          m_rightValue(static_cast<const R*>(rightRequest->GetData()->GetBuffer()))
    {}

protected:
    ETDataRequest* m_leftRequest;
    ETDataRequest* m_rightRequest;
    const T* m_leftValue;
    const R* m_rightValue;
};

template <typename T, typename R = T> class ETEQFunctorT : public ETValueFunctorT<T, R>
{
public:
    static constexpr int32_t OPERATOR = SE_COMP_EQ;
    using ETValueFunctorT<T, R>::ETValueFunctorT;
    ETBoolean operator()() const { return ToETBoolean(ETEquals(*this->m_leftValue, *this->m_rightValue)); }
};

template <typename T, typename R = T> class ETNEFunctorT : public ETValueFunctorT<T, R>
{
public:
    static constexpr int32_t OPERATOR = SE_COMP_NE;
    using ETValueFunctorT<T, R>::ETValueFunctorT;
    ETBoolean operator()() const { return ToETBoolean(!ETEquals(*this->m_leftValue, *this->m_rightValue)); }
};

template <typename T, typename R = T> class ETGTFunctorT : public ETValueFunctorT<T, R>
{
public:
    static constexpr int32_t OPERATOR = SE_COMP_GT;
    using ETValueFunctorT<T, R>::ETValueFunctorT;
    ETBoolean operator()() const { return ToETBoolean(ETLess(*this->m_rightValue, *this->m_leftValue)); }
};

// EQ or GT (never a negated LT: a NaN must give FALSE).
template <typename T, typename R = T> class ETGEFunctorT : public ETValueFunctorT<T, R>
{
public:
    static constexpr int32_t OPERATOR = SE_COMP_GE;
    using ETValueFunctorT<T, R>::ETValueFunctorT;
    ETBoolean operator()() const
    {
        const T& left = *this->m_leftValue;
        const R& right = *this->m_rightValue;
        return ToETBoolean(ETEquals(left, right) || ETLess(right, left));
    }
};

template <typename T, typename R = T> class ETLTFunctorT : public ETValueFunctorT<T, R>
{
public:
    static constexpr int32_t OPERATOR = SE_COMP_LT;
    using ETValueFunctorT<T, R>::ETValueFunctorT;
    ETBoolean operator()() const { return ToETBoolean(ETLess(*this->m_leftValue, *this->m_rightValue)); }
};

template <typename T, typename R = T> class ETLEFunctorT : public ETValueFunctorT<T, R>
{
public:
    static constexpr int32_t OPERATOR = SE_COMP_LE;
    using ETValueFunctorT<T, R>::ETValueFunctorT;
    ETBoolean operator()() const
    {
        const T& left = *this->m_leftValue;
        const R& right = *this->m_rightValue;
        return ToETBoolean(ETEquals(left, right) || ETLess(left, right));
    }
};

} // namespace SQLEngine
} // namespace Orvel
