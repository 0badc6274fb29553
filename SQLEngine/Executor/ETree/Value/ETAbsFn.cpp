/*
 * Computes ABS and SIGN for one fetched argument, with small overloads that keep the result in the
 * argument's type and a pair of node classes that fetch, compute and store.
 */
#include "SQLEngine/Executor/ETree/Value/ETAbsFn.h"

#include <limits>
#include <type_traits>

namespace Orvel {
namespace SQLEngine {

namespace {

template <typename T> T Absolute(T x)
{
    if constexpr (std::is_integral<T>::value && std::is_signed<T>::value)
    {
        // Must come before the negation: an int8_t of -128 would need 128, above the maximum of
        // 127, and negating the smallest int32_t overflows.
        if (std::numeric_limits<T>::min() == x)
        {
            ETScalarFn::RaiseRangeError("ABS");
        }
        return (x < 0) ? static_cast<T>(-x) : x;
    }
    else if constexpr (std::is_integral<T>::value)
    {
        return x;
    }
    else
    {
        return (x < 0) ? -x : x;
    }
}

// Being a non-template, this overload wins over the generic one for exact numerics, which change
// sign through Negate.
Support::TDWExactNumericType Absolute(const Support::TDWExactNumericType& x)
{
    // Negate works in place, so a copy keeps the fetched argument unchanged.
    Support::TDWExactNumericType result = x;
    if (result.IsNegative())
    {
        result.Negate();
    }
    return result;
}

template <typename T> T Sign(T x)
{
    return static_cast<T>((x > 0) ? 1 : ((0 == x) ? 0 : -1));
}

Support::TDWExactNumericType Sign(const Support::TDWExactNumericType& x)
{
    return Support::TDWExactNumericType(static_cast<int32_t>(x.IsZero() ? 0 : (x.IsNegative() ? -1 : 1)));
}

} // namespace

template <typename T> Support::orvel_wstring ETAbsFn<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETAbsFn");
}

template <typename T> bool ETAbsFn<T>::RetrieveData(ETDataRequest& request)
{
    // When FetchArguments returns true, nothing is computed and the request stays as that call
    // left it.
    if (!this->FetchArguments(request))
    {
        this->SetResult(request, Absolute(*this->m_value1));
    }
    return false;
}

template <typename T> Support::orvel_wstring ETSignFn<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETSignFn");
}

template <typename T> bool ETSignFn<T>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        this->SetResult(request, Sign(*this->m_value1));
    }
    return false;
}

#define ET_DEFINE_ABS_SIGN(T)                                                                                \
    template class ETAbsFn<T>;                                                                               \
    template class ETSignFn<T>;
// The header declares these instances extern from the same type list, so a type added to the list
// is declared there and defined here.
ET_NUMERIC_FN_TYPES(ET_DEFINE_ABS_SIGN)
#undef ET_DEFINE_ABS_SIGN

} // namespace SQLEngine
} // namespace Orvel
