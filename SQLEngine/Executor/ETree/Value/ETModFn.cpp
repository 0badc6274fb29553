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

// Room for one more decimal digit: the record's magnitude stays below 2^240.
bool HasRoomForDigit(const TDWExactNumericType& x)
{
    return x.BitLength() <= 235;
}

TDWExactNumericType IntegerMantissa(const TDWExactNumericType& x)
{
    TDWExactNumericType mantissa = x;
    mantissa.Exponent = 0;
    return mantissa;
}

// a - b x trunc(a / b), with the sign of a, at the finer of the two
// exponents. The remainders are taken of integer mantissas at one exponent,
// so no digit is lost to aligning operands whose exponents lie far apart
// (1E+60 % 7 is 1, not 1E+60).
TDWExactNumericType ExactRemainder(const TDWExactNumericType& a, const TDWExactNumericType& b)
{
    TDWExactNumericType dividend = IntegerMantissa(a);
    TDWExactNumericType divisor = IntegerMantissa(b);
    if (b.Exponent > a.Exponent)
    {
        // b at a's exponent; once it exceeds |a| the remainder is a.
        TDWExactNumericType limit = dividend;
        if (limit.IsNegative())
        {
            limit.Negate();
        }
        if (divisor.IsNegative())
        {
            divisor.Negate();
        }
        for (int32_t k = static_cast<int32_t>(b.Exponent) - a.Exponent; k > 0; --k)
        {
            if (divisor > limit)
            {
                return a;
            }
            if (!HasRoomForDigit(divisor))
            {
                RaiseArithmeticError();
            }
            divisor.MultiplyBySmall(10);
        }
        TDWExactNumericType remainder = dividend % divisor;
        remainder.Exponent = a.Exponent;
        return remainder;
    }
    // a at b's exponent, one digit at a time: (r x 10) mod b keeps r below b.
    TDWExactNumericType remainder = dividend % divisor;
    for (int32_t k = static_cast<int32_t>(a.Exponent) - b.Exponent; (k > 0) && !remainder.IsZero(); --k)
    {
        if (!HasRoomForDigit(remainder))
        {
            RaiseArithmeticError();
        }
        remainder.MultiplyBySmall(10);
        remainder = remainder % divisor;
    }
    remainder.Exponent = b.Exponent;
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
