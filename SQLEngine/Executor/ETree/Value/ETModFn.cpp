#include "SQLEngine/Executor/ETree/Value/ETModFn.h"

#include <type_traits>

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Support::TDWExactNumericType;

// Room for one more decimal digit: the record's magnitude stays below 2^240.
bool HasRoomForDigit(const TDWExactNumericType& x)
{
    return x.BitLength() <= 235;
}

TDWExactNumericType IntegerMantissa(const TDWExactNumericType& x)
{
    TDWExactNumericType mantissa = x;
    mantissa.Exponent = 0;
    if (mantissa.IsNegative())
    {
        mantissa.Negate();
    }
    return mantissa;
}

// (x + y) mod m for 0 <= x, y < m, never above m.
TDWExactNumericType AddModulo(const TDWExactNumericType& x, const TDWExactNumericType& y,
                              const TDWExactNumericType& m)
{
    const TDWExactNumericType gap = m - y;
    return (x >= gap) ? (x - gap) : (x + y);
}

// (r x 10) mod m for 0 <= r < m: as ((r x 2 x 2 + r) x 2) where r x 10 would
// pass the record's magnitude.
TDWExactNumericType TimesTenModulo(const TDWExactNumericType& r, const TDWExactNumericType& m)
{
    if (HasRoomForDigit(r))
    {
        TDWExactNumericType scaled = r;
        scaled.MultiplyBySmall(10);
        return scaled % m;
    }
    const TDWExactNumericType two = AddModulo(r, r, m);
    const TDWExactNumericType five = AddModulo(AddModulo(two, two, m), r, m);
    return AddModulo(five, five, m);
}

// a - b x trunc(a / b), with the sign of a, at the finer of the two
// exponents. The remainders are taken of integer magnitudes at one
// exponent, so no digit is lost to aligning operands whose exponents lie
// far apart (1E+60 % 7 is 1, not 1E+60), and no step passes the divisor.
TDWExactNumericType ExactRemainder(const TDWExactNumericType& a, const TDWExactNumericType& b)
{
    const TDWExactNumericType dividend = IntegerMantissa(a);
    TDWExactNumericType divisor = IntegerMantissa(b);
    TDWExactNumericType remainder;
    if (b.Exponent > a.Exponent)
    {
        // b at a's exponent; once it exceeds |a| the remainder is a.
        TDWExactNumericType tenth = dividend;
        tenth.DivideByInteger(10);
        for (int32_t k = static_cast<int32_t>(b.Exponent) - a.Exponent; k > 0; --k)
        {
            if (divisor > tenth)
            {
                // divisor x 10 passes |a|.
                return a;
            }
            divisor.MultiplyBySmall(10);
        }
        remainder = dividend % divisor;
        remainder.Exponent = a.Exponent;
    }
    else
    {
        // a at b's exponent, one digit at a time: (r x 10) mod b keeps r below b.
        remainder = dividend % divisor;
        for (int32_t k = static_cast<int32_t>(a.Exponent) - b.Exponent; (k > 0) && !remainder.IsZero(); --k)
        {
            remainder = TimesTenModulo(remainder, divisor);
        }
        remainder.Exponent = b.Exponent;
    }
    if (a.IsNegative() && !remainder.IsZero())
    {
        remainder.Negate();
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
