#pragma once

#include <cstddef>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateTotals.h"
#include "SQLEngine/Executor/ETree/Value/ETArithmeticOperations.h"

namespace Orvel {
namespace SQLEngine {
namespace ETAggregateResult {

// Results of aggregates: written whole into the request's holder, whose type
// the caller made for the aggregate's result type. Every writer answers
// false (no more data) and leaves the NULL flag clear when it writes a value.

bool Write(ETDataRequest& request, const void* value, size_t size);
// Sets the NULL flag only.
bool WriteNull(ETDataRequest& request);

// SUM: NULL without values; integer totals exactly in the request's type
// (BIGINT, DECIMAL; 22003 beyond it) or as a double, floating totals as a
// double, exact sums whole (22003 when longer than the request's precision).
bool WriteSum(const ETIntegerTotal& total, ETDataRequest& request);
bool WriteSum(const ETDoubleTotal& total, ETDataRequest& request);
bool WriteSum(const ETExactTotal& total, ETDataRequest& request);
// AVG: NULL without values; exact numerics, and integers for an exact
// request type, as ETExactTotal::GetAverage gives them for the request's
// type.
bool WriteAverage(const ETIntegerTotal& total, ETDataRequest& request);
bool WriteAverage(const ETDoubleTotal& total, ETDataRequest& request);
bool WriteAverage(const ETExactTotal& total, ETDataRequest& request);

// VAR and VAR_POP, or with root STDDEV and STDDEV_POP: NULL without values
// or with one value in the sample form; exact numerics rounded to the scale
// of the request's type.
bool WriteVariance(const ETDoubleVariance& variance, bool isPopulation, bool root, ETDataRequest& request);
bool WriteVariance(const ETExactVariance& variance, bool isPopulation, bool root, ETDataRequest& request);

// An interval sum must also fit the leading precision of the result type
// ("LeadingPrecisionExceeded", 22015, raised after the record is written).
template <typename I> bool WriteSum(const ETIntervalTotalT<I>& total, ETDataRequest& request)
{
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const Support::IntervalRecordSupport::IntervalFields fields = total.GetSum();
    const I sum = Support::IntervalRecordSupport::Store<I>(fields);
    Write(request, &sum, sizeof(sum));
    ETArithmetic::CheckLeadingPrecision(static_cast<uint32_t>(fields.m_whole[0]),
                                        *request.GetData()->GetMetadata());
    return false;
}

template <typename I> bool WriteAverage(const ETIntervalTotalT<I>& total, ETDataRequest& request)
{
    if (0 == total.GetCount())
    {
        return WriteNull(request);
    }
    const I average = Support::IntervalRecordSupport::Store<I>(total.GetAverage());
    return Write(request, &average, sizeof(average));
}

} // namespace ETAggregateResult
} // namespace SQLEngine
} // namespace Orvel
