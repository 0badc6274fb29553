#include "SQLEngine/Executor/ETree/Value/ETModFn.h"

#include <type_traits>

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::TDWExactNumericType;

template <typename T> T Remainder(T a, T b)
{
    AEScalarFnMetadataFactory::CheckDivisorNotZero(static_cast<double>(b));
    if constexpr (std::is_integral<T>::value)
    {
        if constexpr (std::is_signed<T>::value)
        {
            // The most negative dividend over -1 would overflow the division.
            if (-1 == b)
            {
                return 0;
            }
        }
        return static_cast<T>(a % b);
    }
    else
    {
        // Decimal forms: float to 7 significant digits, double to 16 or 17;
        // NaN and infinities raise "TDWNumericValueError".
        const TDWExactNumericType divisor(b);
        const TDWExactNumericType remainder = TDWExactNumericType(a) % divisor;
        if constexpr (std::is_same<T, float>::value)
        {
            return remainder.GetSingle();
        }
        else
        {
            return remainder.GetDouble();
        }
    }
}

TDWExactNumericType Remainder(const TDWExactNumericType& a, const TDWExactNumericType& b)
{
    AEScalarFnMetadataFactory::CheckExactDivisorNotZero(b);
    return a % b;
}

} // namespace

template <typename T> Support::orvel_wstring ETModFn<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETModFn");
}

template <typename T> bool ETModFn<T>::RetrieveData(ETDataRequest& request)
{
    if (!this->FetchArguments(request))
    {
        this->SetResult(request, Remainder(*this->m_value1, *this->m_value2));
    }
    return false;
}

#define ET_DEFINE_MOD(T) template class ETModFn<T>;
ET_NUMERIC_FN_TYPES(ET_DEFINE_MOD)
#undef ET_DEFINE_MOD

} // namespace SQLEngine
} // namespace Orvel
