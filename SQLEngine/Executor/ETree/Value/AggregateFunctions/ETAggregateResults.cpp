#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"

#include <cmath>
#include <cstring>

namespace Orvel {
namespace SQLEngine {
namespace ETAggregateResult {

bool Write(ETDataRequest& request, const void* value, size_t size)
{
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
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const double average = total.GetAverage();
    return Write(request, &average, sizeof(average));
}

} // namespace

bool WriteSum(const ETIntegerTotal& total, ETDataRequest& request)
{
    return WriteDoubleSum(total, request);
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
    return Write(request, &total.GetSum(), sizeof(Support::TDWExactNumericType));
}

bool WriteAverage(const ETIntegerTotal& total, ETDataRequest& request)
{
    return WriteDoubleAverage(total, request);
}

bool WriteAverage(const ETDoubleTotal& total, ETDataRequest& request)
{
    return WriteDoubleAverage(total, request);
}

bool WriteAverage(const ETExactTotal& total, ETDataRequest& request)
{
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const Support::TDWExactNumericType average = total.GetAverage(request.GetData()->GetMetadata()->m_scale);
    return Write(request, &average, sizeof(average));
}

bool WriteVariance(const ETDoubleVariance& variance, bool isPopulation, bool root, ETDataRequest& request)
{
    double result = 0.0;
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
    const bool hasResult = root ? variance.GetStandardDeviation(isPopulation, scale, result)
                                : variance.GetVariance(isPopulation, scale, result);
    return hasResult ? Write(request, &result, sizeof(result)) : WriteNull(request);
}

} // namespace ETAggregateResult
} // namespace SQLEngine
} // namespace Orvel
