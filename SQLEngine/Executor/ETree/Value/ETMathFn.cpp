/*
 * Evaluates the numeric scalar functions over double. For the one-argument functions,
 * ETMathFn::RetrieveData fetches the argument, calls the subclass's Compute, and passes the result
 * through CheckFinite before storing it. Compute therefore only has to guard its domain, and
 * overflow is caught in one place. ATAN2, POWER and PI have their own RetrieveData.
 */
#include "SQLEngine/Executor/ETree/Value/ETMathFn.h"

#include <cmath>

#include "SQLEngine/AEProcessor/AEBuilder/AEScalarFnMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

namespace {

using Checks = AEScalarFnMetadataFactory;

// A finite argument must give a finite result.
double CheckFinite(double result, double x, const char* function)
{
    // EXP (710) overflows to infinity and raises; an infinite x is let through with whatever the
    // function gives.
    if (!std::isfinite(result) && std::isfinite(x))
    {
        ETScalarFn::RaiseRangeError(function);
    }
    return result;
}

} // namespace

// For exponent 5 (binary 101) result becomes x, power goes to x^2 and then x^4, and result ends as
// x * x^4. Exponent 0 returns 1.0 without using the base, even a NaN one.
double ETBinaryPower(double base, uint32_t exponent)
{
    double result = 1.0;
    double power = base;
    while (true)
    {
        if (0 != (exponent & 1u))
        {
            result *= power;
        }
        exponent >>= 1;
        if (0 == exponent)
        {
            return result;
        }
        power *= power;
    }
}

bool ETMathFn::RetrieveData(ETDataRequest& request)
{
    // True means a NULL argument, so Compute never sees one.
    if (!FetchArguments(request))
    {
        const double x = *m_value1;
        SetResult(request, CheckFinite(Compute(x), x, GetFunctionName()));
    }
    return false;
}

double ETACosFn::Compute(double x) const
{
    Checks::CheckACosDomain(x);
    return std::acos(x);
}

double ETASinFn::Compute(double x) const
{
    Checks::CheckASinDomain(x);
    return std::asin(x);
}

double ETATanFn::Compute(double x) const
{
    return std::atan(x);
}

double ETCosFn::Compute(double x) const
{
    return std::cos(x);
}

double ETCotFn::Compute(double x) const
{
    // Zero must be refused before the division; a tiny x such as 1E-309 still overflows and is
    // caught by CheckFinite.
    Checks::CheckCotDomain(x);
    return 1.0 / std::tan(x);
}

double ETSinFn::Compute(double x) const
{
    return std::sin(x);
}

double ETTanFn::Compute(double x) const
{
    return std::tan(x);
}

double ETDegreesFn::Compute(double x) const
{
    return x * 57.29577951308232;
}

double ETRadiansFn::Compute(double x) const
{
    return x * 0.017453292519943295;
}

double ETExpFn::Compute(double x) const
{
    return std::exp(x);
}

double ETLogFn::Compute(double x) const
{
    Checks::CheckLogDomain(x);
    return std::log(x);
}

double ETLog10Fn::Compute(double x) const
{
    Checks::CheckLog10Domain(x);
    return std::log10(x);
}

double ETSqrtFn::Compute(double x) const
{
    Checks::CheckSqrtDomain(x);
    return std::sqrt(x);
}

bool ETATan2Fn::RetrieveData(ETDataRequest& request)
{
    if (!FetchArguments(request))
    {
        // No finite check is needed after this: atan2 stays within -pi to pi unless an argument is
        // NaN.
        Checks::CheckATan2Domain(*m_value1, *m_value2);
        SetResult(request, std::atan2(*m_value1, *m_value2));
    }
    return false;
}

bool ETPowerFn::RetrieveData(ETDataRequest& request)
{
    if (FetchArguments(request))
    {
        return false;
    }
    const double x = *m_value1;
    const int32_t n = *m_value2;
    Checks::CheckPowerDomain(x, n);
    // |n| as unsigned: the most negative exponent has no int negation.
    const uint32_t magnitude = (n < 0) ? (0u - static_cast<uint32_t>(n)) : static_cast<uint32_t>(n);
    double power = ETBinaryPower(x, magnitude);
    if (n < 0)
    {
        power = 1.0 / power;
    }
    // Checking after the reciprocal judges the final value: 10^-400 becomes 1/infinity = 0 and
    // passes, while 0.1^-400 becomes 1/0 and raises.
    SetResult(request, CheckFinite(power, x, "POWER"));
    return false;
}

bool ETPiFn::RetrieveData(ETDataRequest& request)
{
    SetResult(request, 3.141592653589793);
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
