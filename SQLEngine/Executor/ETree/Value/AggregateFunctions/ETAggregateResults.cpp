/*
 * Turns the running totals of SUM, AVG and the variance family into a result in the request's
 * holder. Each writer first answers NULL when the total has no result, then computes the value in
 * the form the request's type calls for and copies it as raw bytes. Range and digit checks here
 * come before the copy, so a result that fails them leaves the holder unwritten.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"

#include <sqlext.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Orvel {
namespace SQLEngine {
namespace ETAggregateResult {

bool Write(ETDataRequest& request, const void* value, size_t size)
{
    // Copies bytes without conversion, so the value must already have the layout of the holder's
    // type. The NULL flag is not touched and must be clear beforehand.
    std::memcpy(request.GetData()->GetBuffer(), value, size);
    return false;
}

bool WriteNull(ETDataRequest& request)
{
    request.GetData()->SetNull(true);
    return false;
}

namespace {

template <typename Total> bool WriteDoubleSum(const Total& total, ETDataRequest& request)
{
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const double sum = total.GetSum();
    return Write(request, &sum, sizeof(sum));
}

template <typename Total> bool WriteDoubleAverage(const Total& total, ETDataRequest& request)
{
    // Tested first because the average divides by the count.
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const double average = total.GetAverage();
    return Write(request, &average, sizeof(average));
}

template <typename Total> bool WriteExactAverage(const Total& total, ETDataRequest& request)
{
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const Support::SqlTypeMetadata& type = *request.GetData()->GetMetadata();
    const Support::TDWExactNumericType average = total.GetAverage(type);
    return Write(request, &ETArithmetic::CheckShownDigits(average, type, "AVG"), sizeof(average));
}

} // namespace

bool WriteSum(const ETIntegerTotal& total, ETDataRequest& request)
{
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const Support::SqlTypeMetadata& type = *request.GetData()->GetMetadata();
    const __int128 sum = total.GetExactSum();
    // The result type, not the operand's, decides the form of an integer sum.
    switch (type.GetSqlType())
    {
    case SQL_BIGINT:
    {
        // Only the final 128-bit total is checked, so rows may pass the BIGINT range on the way:
        // 9223372036854775807 + 1 raises, but a further row of -1 brings the total back into range
        // and it is written.
        if ((sum > INT64_MAX) || (sum < INT64_MIN))
        {
            ETArithmetic::RaiseNumericOutOfRange();
        }
        const int64_t value = static_cast<int64_t>(sum);
        return Write(request, &value, sizeof(value));
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    {
        const Support::TDWExactNumericType value = total.GetExactSumRecord();
        return Write(request, &ETArithmetic::CheckShownDigits(value, type, "SUM"), sizeof(value));
    }
    default:
        return WriteDoubleSum(total, request);
    }
}

bool WriteSum(const ETDoubleTotal& total, ETDataRequest& request)
{
    return WriteDoubleSum(total, request);
}

bool WriteSum(const ETExactTotal& total, ETDataRequest& request)
{
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const Support::TDWExactNumericType sum = total.GetSum();
    return Write(request, &ETArithmetic::CheckShownDigits(sum, *request.GetData()->GetMetadata(), "SUM"),
                 sizeof(Support::TDWExactNumericType));
}

bool WriteAverage(const ETIntegerTotal& total, ETDataRequest& request)
{
    const int16_t type = request.GetData()->GetMetadata()->GetSqlType();
    // An exact result type gets a decimal quotient limited by its precision; other types get a
    // double, so 1 and 2 average to 1.5.
    return ((SQL_DECIMAL == type) || (SQL_NUMERIC == type)) ? WriteExactAverage(total, request)
                                                            : WriteDoubleAverage(total, request);
}

bool WriteAverage(const ETDoubleTotal& total, ETDataRequest& request)
{
    return WriteDoubleAverage(total, request);
}

bool WriteAverage(const ETExactTotal& total, ETDataRequest& request)
{
    return WriteExactAverage(total, request);
}

bool WriteVariance(const ETDoubleVariance& variance, bool isPopulation, bool root, ETDataRequest& request)
{
    double result = 0.0;
    // False without values, or for the sample form with one value, where the divisor would be 0.
    // For 2 and 4 the squared deviations add up to 2, giving 1 for the population and 2 for the
    // sample.
    if (!variance.GetVariance(isPopulation, result))
    {
        return WriteNull(request);
    }
    if (root)
    {
        result = std::sqrt(result);
    }
    return Write(request, &result, sizeof(result));
}

bool WriteVariance(const ETExactVariance& variance, bool isPopulation, bool root, ETDataRequest& request)
{
    const int16_t scale = request.GetData()->GetMetadata()->m_scale;
    Support::TDWExactNumericType result;
    // The deviation is the root of the variance already rounded to this scale. For 1 and 2 in the
    // sample form at scale 2, the variance is 0.50 and the deviation 0.7071... becomes 0.71.
    const bool hasResult = root ? variance.GetStandardDeviation(isPopulation, scale, result)
                                : variance.GetVariance(isPopulation, scale, result);
    return hasResult ? Write(request, &result, sizeof(result)) : WriteNull(request);
}

} // namespace ETAggregateResult
} // namespace SQLEngine
} // namespace Orvel
