#include "SQLEngine/Executor/ETree/Value/ETRoundFn.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "SQLEngine/Executor/ETree/Value/ETMathFn.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::TDWExactNumericType;

// An exact record's magnitude is below 2^240 < 10^73: at 10^(Exponent + 74)
// or coarser every value rounds (and truncates) to zero.
constexpr int32_t EXACT_DIGIT_BOUND = 74;

const char* FunctionName(bool truncate)
{
    return truncate ? "TRUNCATE" : "ROUND";
}

// Integers, exactly: x with the digits below 10^-p dropped (p < 0).
template <typename T> T ScaleInteger(T x, int32_t p, bool truncate)
{
    if (p >= 0)
    {
        return x;
    }
    // |x| < 2^64 < 10^20 / 2: at 10^21 or coarser every value is 0.
    if (p < -20)
    {
        return 0;
    }
    __int128 unit = 1;
    for (int32_t i = 0; i < -p; ++i)
    {
        unit *= 10;
    }
    const __int128 value = x;
    __int128 quotient = value / unit;
    const __int128 remainder = value % unit;
    if (!truncate && (2 * ((remainder < 0) ? -remainder : remainder) >= unit))
    {
        quotient += (value < 0) ? -1 : 1;
    }
    const __int128 result = quotient * unit;
    if ((result < static_cast<__int128>(std::numeric_limits<T>::min())) ||
        (result > static_cast<__int128>(std::numeric_limits<T>::max())))
    {
        ETScalarFn::RaiseRangeError(FunctionName(truncate));
    }
    return static_cast<T>(result);
}

// Floating values in double, dividing by the power of ten so that a value
// with p or fewer places comes back as itself.
double ScaleDouble(double x, int32_t p, bool truncate)
{
    if (!std::isfinite(x))
    {
        return x;
    }
    const auto cut = [truncate](double v) { return truncate ? std::trunc(v) : std::round(v); };
    if (0 == p)
    {
        return cut(x);
    }
    const uint32_t places = (p < 0) ? (0u - static_cast<uint32_t>(p)) : static_cast<uint32_t>(p);
    const double unit = ETBinaryPower(10.0, places);
    if (p > 0)
    {
        const double scaled = x * unit;
        // From 2^52 on a double has no fraction: nothing below 10^-p to drop.
        if (!std::isfinite(scaled) || (std::fabs(scaled) >= 4503599627370496.0))
        {
            return x;
        }
        return cut(scaled) / unit;
    }
    if (std::isinf(unit))
    {
        // Every finite double is below half of 10^309.
        return std::copysign(0.0, x);
    }
    const double result = cut(x / unit) * unit;
    if (!std::isfinite(result))
    {
        ETScalarFn::RaiseRangeError(FunctionName(truncate));
    }
    return result;
}

template <typename T> T Scale(T x, int32_t p, bool truncate, const Support::SqlTypeMetadata&)
{
    if constexpr (std::is_integral<T>::value)
    {
        return ScaleInteger(x, p, truncate);
    }
    else if constexpr (std::is_same<T, float>::value)
    {
        const double result = ScaleDouble(x, p, truncate);
        if (std::isfinite(result) && (std::fabs(result) > FLT_MAX))
        {
            ETScalarFn::RaiseRangeError(FunctionName(truncate));
        }
        return static_cast<float>(result);
    }
    else
    {
        return ScaleDouble(x, p, truncate);
    }
}

TDWExactNumericType Scale(const TDWExactNumericType& x, int32_t p, bool truncate,
                          const Support::SqlTypeMetadata& argumentType)
{
    // In 64 bits: the most negative p has no 32-bit negation.
    const int64_t coarsest = -static_cast<int64_t>(p);
    if (coarsest >= static_cast<int64_t>(x.Exponent) + EXACT_DIGIT_BOUND)
    {
        return TDWExactNumericType();
    }
    TDWExactNumericType result = x;
    if (!truncate)
    {
        // More places than the record has digits leave it unchanged.
        result.Round(static_cast<int16_t>(std::clamp<int32_t>(p, -INT16_MAX, INT16_MAX)));
        ETScalarFn::CheckExactCarry(x, result, argumentType, FunctionName(truncate));
        return result;
    }
    // Only a coarser exponent is asked for: finer places keep every digit
    // (and coarsest lies above the value's magnitude bound).
    if (coarsest > result.Exponent)
    {
        result.RescaleAndTruncate(UINT16_MAX, static_cast<int16_t>(coarsest));
    }
    if (0 != result.IsInvalid)
    {
        throw Support::SupportException(Support::SupportError::TDWNumericArithmeticError,
                                        {Support::orvel_wstring::FromAscii("Truncate")});
    }
    return result;
}

} // namespace

template <typename T> Support::orvel_wstring ETRoundFn<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETRoundFn");
}

template <typename T> bool ETRoundFn<T>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        this->SetResult(request, Scale(*this->m_value1, *this->m_value2, false,
                                       *this->GetArgumentRequest(0).GetMetadata()));
    }
    return false;
}

template <typename T> Support::orvel_wstring ETTruncateFn<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETTruncateFn");
}

template <typename T> bool ETTruncateFn<T>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        this->SetResult(request, Scale(*this->m_value1, *this->m_value2, true,
                                       *this->GetArgumentRequest(0).GetMetadata()));
    }
    return false;
}

#define ET_DEFINE_ROUND_TRUNCATE(T)                                                                          \
    template class ETRoundFn<T>;                                                                             \
    template class ETTruncateFn<T>;
ET_NUMERIC_FN_TYPES(ET_DEFINE_ROUND_TRUNCATE)
#undef ET_DEFINE_ROUND_TRUNCATE

} // namespace SQLEngine
} // namespace Orvel
