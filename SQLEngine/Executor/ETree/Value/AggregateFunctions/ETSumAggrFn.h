#pragma once

#include <type_traits>
#include <utility>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"

namespace Orvel {
namespace SQLEngine {

// SUM and AVG over operand values of type A: one running total
// (ETAggregateTotals.h) read as a sum or as an average. NULL for an empty
// group. Instantiated in ETSumAggrFn.cpp for the types of
// ETAggregateTotals.h.
template <typename A, bool IsAverage> class ETTotalAggrFnT : public ETAggregateFn
{
public:
    void Reset() override { m_total.Clear(); }
    void Update() override
    {
        if (FetchOperand())
        {
            ETAggregateValues::AddTo(m_total, ReadOperand<A>());
        }
    }
    bool RetrieveData(ETDataRequest& request) override
    {
        return IsAverage ? ETAggregateResult::WriteAverage(m_total, request)
                         : ETAggregateResult::WriteSum(m_total, request);
    }
    ORVEL_AGGREGATE_STATE(m_total)
    // Exact integer totals only: other totals may round or raise otherwise
    // when added in another order.
    bool CanCombineStates() const noexcept override { return std::is_same<Total, ETIntegerTotal>::value; }
    void CombineState(const unsigned char* state) noexcept override { Combine(m_total, state); }

protected:
    ETTotalAggrFnT(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata)
        : ETAggregateFn(std::move(operand), operandMetadata, IsAverage ? SE_FUNCT_AVG : SE_FUNCT_SUM, 0),
          m_total(GetOperandMetadata())
    {}

private:
    using Total = typename ETAggregateTotalOf<A>::Type;

    static void Combine(ETIntegerTotal& total, const unsigned char* state) noexcept
    {
        ETIntegerTotal other(total);
        LoadBytes(other, state);
        total.Add(other);
    }
    template <typename T> static void Combine(T&, const unsigned char*) noexcept {}

    Total m_total;
};

// SUM(x), giving R: a double for the integer and floating types (integers
// summed exactly), the exact sum for NUMERIC and DECIMAL, the interval record
// for intervals (checked against the result's leading precision when read).
template <typename R, typename A> class ETSumAggrFn : public ETTotalAggrFnT<A, false>
{
public:
    ETSumAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata)
        : ETTotalAggrFnT<A, false>(std::move(operand), operandMetadata)
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETSumAggrFn"); }
};

// AVG(x), giving R: a double for the floating types, the quotient rounded
// to the result type's scale for the integers, NUMERIC and DECIMAL, the
// interval record truncated toward zero in its smallest unit for intervals.
template <typename R, typename A> class ETAvgAggrFn : public ETTotalAggrFnT<A, true>
{
public:
    ETAvgAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata)
        : ETTotalAggrFnT<A, true>(std::move(operand), operandMetadata)
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETAvgAggrFn"); }
};

// SUM and AVG over the interval types with seconds: fractions in units of
// the operand's fractional precision.
template <typename R, typename A> class ETSumIntervalSecondAggrFn final : public ETSumAggrFn<R, A>
{
public:
    using ETSumAggrFn<R, A>::ETSumAggrFn;

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(u"ETSumIntervalSecondAggrFn");
    }
};

template <typename R, typename A> class ETAvgIntervalSecondAggrFn final : public ETAvgAggrFn<R, A>
{
public:
    using ETAvgAggrFn<R, A>::ETAvgAggrFn;

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(u"ETAvgIntervalSecondAggrFn");
    }
};

#define ORVEL_EXTERN_TOTAL(R, A)                                                                             \
    extern template class ETTotalAggrFnT<A, false>;                                                          \
    extern template class ETTotalAggrFnT<A, true>;                                                           \
    extern template class ETSumAggrFn<R, A>;                                                                 \
    extern template class ETAvgAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_EXTERN_TOTAL)
ORVEL_AGGREGATE_EXACT_TYPES(ORVEL_EXTERN_TOTAL)
ORVEL_AGGREGATE_INTERVAL_TYPES(ORVEL_EXTERN_TOTAL)
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_EXTERN_TOTAL)
#undef ORVEL_EXTERN_TOTAL
#define ORVEL_EXTERN_TOTAL_SECOND(R, A)                                                                      \
    extern template class ETSumIntervalSecondAggrFn<R, A>;                                                   \
    extern template class ETAvgIntervalSecondAggrFn<R, A>;
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_EXTERN_TOTAL_SECOND)
#undef ORVEL_EXTERN_TOTAL_SECOND

} // namespace SQLEngine
} // namespace Orvel
