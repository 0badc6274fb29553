#pragma once

#include <utility>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"

namespace Orvel {
namespace SQLEngine {

// VAR(x) and VAR_POP(x) over integer and floating values of type A, in
// double with a running mean; R is double. The sample form divides by the
// count less one, the population form by the count. NULL for an empty group
// and, in the sample form, for one value. Instantiated in ETVarAggrFn.cpp
// for ORVEL_AGGREGATE_NUMBER_TYPES.
template <typename R, typename A> class ETVarAggrFn : public ETAggregateFn
{
public:
    ETVarAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                bool isPopulation)
        : ETAggregateFn(std::move(operand), operandMetadata, isPopulation ? SE_FUNCT_VAR_POP : SE_FUNCT_VAR,
                        0),
          m_isPopulation(isPopulation)
    {}

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(m_isPopulation ? u"ETVarAggrFn - Population" : u"ETVarAggrFn - Sample");
    }
    void Reset() override { m_variance.Clear(); }
    void Update() override
    {
        if (FetchOperand())
        {
            m_variance.Add(ETAggregateValues::ToDouble(ETAggregateValues::Widen(ReadOperand<A>())));
        }
    }
    bool RetrieveData(ETDataRequest& request) override
    {
        return ETAggregateResult::WriteVariance(m_variance, m_isPopulation, false, request);
    }
    ORVEL_AGGREGATE_STATE(m_variance)

protected:
    ETDoubleVariance m_variance;
    bool m_isPopulation;
};

// STDDEV(x) and STDDEV_POP(x): the square root of the variance.
template <typename R, typename A> class ETStdDevAggrFn final : public ETVarAggrFn<R, A>
{
public:
    using ETVarAggrFn<R, A>::ETVarAggrFn;

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(this->m_isPopulation ? u"ETStdDevAggrFn - Population"
                                                           : u"ETStdDevtAggrFn - Sample");
    }
    bool RetrieveData(ETDataRequest& request) override
    {
        return ETAggregateResult::WriteVariance(this->m_variance, this->m_isPopulation, true, request);
    }
};

#define ORVEL_EXTERN_VAR(R, A)                                                                               \
    extern template class ETVarAggrFn<R, A>;                                                                 \
    extern template class ETStdDevAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_EXTERN_VAR)
#undef ORVEL_EXTERN_VAR

} // namespace SQLEngine
} // namespace Orvel
