#pragma once

#include <cmath>
#include <utility>

#include "SQLEngine/Executor/ETree/Value/ETDistinctAggregateFn.h"

namespace Orvel {
namespace SQLEngine {

// VAR(DISTINCT x) and VAR_POP(DISTINCT x) over integer and floating values:
// the running mean of the plain variance over the distinct values. The
// result scale is kept for the factory's uniform call; doubles do not use
// it. Instantiated in ETVarDistinctAggrFn.cpp for
// ORVEL_AGGREGATE_NUMBER_TYPES.
template <typename R, typename A> class ETVarDistinctAggrFn : public ETDistinctAggregateFn<R, A>
{
public:
    ETVarDistinctAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                        uint32_t operandColumnSize, int16_t resultScale, const std::atomic<bool>* cancelFlag,
                        DSIExtDataEngineContext* context, bool isPopulation)
        : ETDistinctAggregateFn<R, A>(std::move(operand), operandMetadata, operandColumnSize,
                                      isPopulation ? SE_FUNCT_VAR_POP : SE_FUNCT_VAR, cancelFlag, context),
          m_resultScale(resultScale), m_isPopulation(isPopulation)
    {}

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(m_isPopulation ? u"ETVarDistinctAggrFn - Population"
                                                     : u"ETVarDistinctAggrFn - Sample");
    }

protected:
    bool ComputeResult(R* out) override
    {
        ETDoubleVariance variance;
        while (this->MoveToNextValue())
        {
            variance.Add(ETAggregateValues::ToDouble(ETAggregateValues::Widen(this->GetDistinctValue())));
        }
        return !variance.GetVariance(m_isPopulation, *out);
    }

    int16_t m_resultScale;
    bool m_isPopulation;
};

// STDDEV(DISTINCT x) and STDDEV_POP(DISTINCT x): the square root of the
// variance.
template <typename R, typename A> class ETStdDevDistinctAggrFn final : public ETVarDistinctAggrFn<R, A>
{
public:
    using ETVarDistinctAggrFn<R, A>::ETVarDistinctAggrFn;

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(this->m_isPopulation ? u"ETStdDevDistinctAggrFn - Population"
                                                           : u"ETStdDevDistinctAggrFn - Sample");
    }

protected:
    bool ComputeResult(R* out) override
    {
        if (ETVarDistinctAggrFn<R, A>::ComputeResult(out))
        {
            return true;
        }
        *out = std::sqrt(*out);
        return false;
    }
};

#define ORVEL_EXTERN_VAR_DISTINCT(R, A)                                                                      \
    extern template class ETVarDistinctAggrFn<R, A>;                                                         \
    extern template class ETStdDevDistinctAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_EXTERN_VAR_DISTINCT)
#undef ORVEL_EXTERN_VAR_DISTINCT

} // namespace SQLEngine
} // namespace Orvel
