#include "SQLEngine/Executor/ETree/Value/ETModFn.h"

#include <type_traits>

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"
#include "Support/SupportException.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::TDWExactNumericType;

[[noreturn]] void RaiseArithmeticError()
{
    throw Support::SupportException(Support::SupportError::TDWNumericArithmeticError,
                                    {Support::orvel_wstring::FromAscii("%")});
}

// a - b x trunc(a / b), with the sign of a, at the finer of the two
// exponents: the record's exact remainder (1E+60 % 7 is 1, not 1E+60),
// which keeps a coarser dividend below |b| as it is.
TDWExactNumericType ExactRemainder(const TDWExactNumericType& a, const TDWExactNumericType& b)
{
    TDWExactNumericType remainder = a % b;
    if (remainder.Exponent > b.Exponent)
    {
        // Below |b| at b's exponent, so the record holds it.
        remainder.ScaleUp(static_cast<int32_t>(remainder.Exponent) - b.Exponent);
        if (0 != remainder.IsInvalid)
        {
            RaiseArithmeticError();
        }
    }
    return remainder;
}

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
        const TDWExactNumericType remainder = ExactRemainder(TDWExactNumericType(a), divisor);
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
    return ExactRemainder(a, b);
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
