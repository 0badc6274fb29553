#include "SQLEngine/Executor/ETree/Value/ETCeilingFn.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Orvel {
namespace SQLEngine {

namespace {

// The value moved to the integer above (ceiling) or below it.
template <typename T> T ToInteger(T x, bool ceiling)
{
    if constexpr (std::is_integral<T>::value)
    {
        return x;
    }
    else
    {
        // float is widened to double and back: the result is an integer the
        // float already lies next to, so it narrows exactly.
        const double value = static_cast<double>(x);
        return static_cast<T>(ceiling ? std::ceil(value) : std::floor(value));
    }
}

Support::TDWExactNumericType ToInteger(const Support::TDWExactNumericType& x, bool ceiling)
{
    if (x.Exponent >= 0)
    {
        return x;
    }
    // Truncation toward zero is the ceiling of a negative and the floor of a
    // positive value; the other side then moves one unit away from zero (in
    // this order: x + 1 itself may need more digits than a record holds).
    const bool awayFromZero = x.HasFraction() && (ceiling != x.IsNegative());
    Support::TDWExactNumericType y = x;
    y.RescaleAndTruncate(UINT16_MAX, 0);
    if (awayFromZero)
    {
        y = ceiling ? (y + 1) : (y - Support::TDWExactNumericType(static_cast<int32_t>(1)));
    }
    return y;
}

} // namespace

template <typename T> Support::orvel_wstring ETCeilingFn<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETCeilingFn");
}

template <typename T> bool ETCeilingFn<T>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        const T result = ToInteger(*this->m_value1, true);
        if constexpr (std::is_same<T, Support::TDWExactNumericType>::value)
        {
            ETScalarFn::CheckExactCarry(*this->m_value1, result, *this->GetArgumentRequest(0).GetMetadata(),
                                        "CEILING");
        }
        this->SetResult(request, result);
    }
    return false;
}

template <typename T> Support::orvel_wstring ETFloorFn<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETFloorFn");
}

template <typename T> bool ETFloorFn<T>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        const T result = ToInteger(*this->m_value1, false);
        if constexpr (std::is_same<T, Support::TDWExactNumericType>::value)
        {
            ETScalarFn::CheckExactCarry(*this->m_value1, result, *this->GetArgumentRequest(0).GetMetadata(),
                                        "FLOOR");
        }
        this->SetResult(request, result);
    }
    return false;
}

#define ET_DEFINE_CEILING_FLOOR(T)                                                                           \
    template class ETCeilingFn<T>;                                                                           \
    template class ETFloorFn<T>;
ET_NUMERIC_FN_TYPES(ET_DEFINE_CEILING_FLOOR)
#undef ET_DEFINE_CEILING_FLOOR

} // namespace SQLEngine
} // namespace Orvel
