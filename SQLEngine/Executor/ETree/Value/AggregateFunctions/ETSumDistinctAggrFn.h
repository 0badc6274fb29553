/*
 * Computes SUM and AVG over distinct values by delaying the arithmetic until the result is read.
 * The first RetrieveData of a group replays the values held by the distinct base into one total,
 * and it and later calls write from that total. A flag records that the replay is done, and Reset
 * must lower it between groups. The derived classes add only constructors and log names; sum or
 * average is chosen by a template argument.
 */
#pragma once

#include <type_traits>
#include <utility>

#include "SQLEngine/Executor/ETree/Value/ETDistinctAggregateFn.h"

namespace Orvel {
namespace SQLEngine {

// SUM(DISTINCT x) and AVG(DISTINCT x): the distinct values through the
// totals and writers of the plain SUM and AVG, so both forms compute alike.
// NULL for an empty group. Instantiated in
// ETSumDistinctAggrFn.cpp for the types of ETAggregateTotals.h.
template <typename R, typename A, bool IsAverage>
class ETDistinctTotalAggrFnT : public ETDistinctAggregateFn<R, A>
{
protected:
    // The base is constructed before m_total, so the operand metadata can already be asked of it
    // here, after operand has been moved away.
    ETDistinctTotalAggrFnT(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                           uint32_t operandColumnSize, int16_t /*resultScale: the request's type has it*/,
                           const std::atomic<bool>* cancelFlag, DSIExtDataEngineContext* context)
        : ETDistinctAggregateFn<R, A>(std::move(operand), operandMetadata, operandColumnSize,
                                      IsAverage ? SE_FUNCT_AVG : SE_FUNCT_SUM, cancelFlag, context),
          m_total(this->GetOperandMetadata())
    {}

    // Lowering the flag makes the next read replay the new group; left raised, RetrieveData would
    // write the previous group's total again.
    void Reset() override
    {
        ETDistinctAggregateFn<R, A>::Reset();
        m_isReplayed = false;
    }

    // The distinct values are replayed once into the total, which is then
    // written as the plain SUM and AVG write theirs.
    bool RetrieveData(ETDataRequest& request) override
    {
        if (!m_isReplayed)
        {
            // Null is allowed because ComputeResult below does not touch its argument. Its answer
            // is dropped too, as the writers get the total itself. An override that writes through
            // the pointer would break this call.
            ComputeResult(nullptr);
            m_isReplayed = true;
        }
        return IsAverage ? ETAggregateResult::WriteAverage(m_total, request)
                         : ETAggregateResult::WriteSum(m_total, request);
    }

    // Returns true when there is no result, that is when no value reached the total. The result
    // stays in m_total and is not passed out: distinct values 2 and 5 give a count of 2 and so
    // false.
    bool ComputeResult(R*) override
    {
        this->ReplayInto(m_total);
        return 0 == m_total.GetCount();
    }

private:
    // Belongs to the current group only while m_isReplayed is true; after Reset it can still hold
    // the previous group's total until the next read.
    typename ETAggregateTotalOf<A>::Type m_total;
    bool m_isReplayed = false;
};

template <typename R, typename A> class ETSumDistinctAggrFn : public ETDistinctTotalAggrFnT<R, A, false>
{
public:
    // The 0 merely fills the base's ignored scale parameter.
    ETSumDistinctAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                        uint32_t operandColumnSize, const std::atomic<bool>* cancelFlag,
                        DSIExtDataEngineContext* context)
        : ETDistinctTotalAggrFnT<R, A, false>(std::move(operand), operandMetadata, operandColumnSize, 0,
                                              cancelFlag, context)
    {}

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(u"ETSumDistinctAggrFn");
    }
};

template <typename R, typename A> class ETAvgDistinctAggrFn : public ETDistinctTotalAggrFnT<R, A, true>
{
public:
    // The scale is passed on but does not affect the quotient, since the base leaves that
    // parameter unused.
    ETAvgDistinctAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                        uint32_t operandColumnSize, int16_t resultScale, const std::atomic<bool>* cancelFlag,
                        DSIExtDataEngineContext* context)
        : ETDistinctTotalAggrFnT<R, A, true>(std::move(operand), operandMetadata, operandColumnSize,
                                             resultScale, cancelFlag, context)
    {}

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(u"ETAvgDistinctAggrFn");
    }
};

// The interval types with seconds: fractions in units of the operand's
// fractional precision.
template <typename R, typename A>
class ETSumDistinctIntervalSecondAggrFn final : public ETSumDistinctAggrFn<R, A>
{
public:
    using ETSumDistinctAggrFn<R, A>::ETSumDistinctAggrFn;

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(u"ETSumDistinctIntervalSecondAggrFn");
    }
};

template <typename R, typename A>
class ETAvgDistinctIntervalSecondAggrFn final : public ETAvgDistinctAggrFn<R, A>
{
public:
    // Written out, not inherited as in the SUM counterpart, because this form takes no result
    // scale and has to supply the 0 itself.
    ETAvgDistinctIntervalSecondAggrFn(Support::SharedPtr<ETValueExpr> operand,
                                      Support::SqlTypeMetadata* operandMetadata, uint32_t operandColumnSize,
                                      const std::atomic<bool>* cancelFlag, DSIExtDataEngineContext* context)
        : ETAvgDistinctAggrFn<R, A>(std::move(operand), operandMetadata, operandColumnSize, 0, cancelFlag,
                                    context)
    {}

    Support::orvel_wstring GetLogString() const override
    {
        return Support::orvel_wstring(u"ETAvgDistinctIntervalSecondAggrFn");
    }
};

// These lists must agree with those in ETSumDistinctAggrFn.cpp: a pair declared extern here but
// not instantiated there can fail at link time.
#define ORVEL_EXTERN_DISTINCT_TOTAL(R, A)                                                                    \
    extern template class ETDistinctTotalAggrFnT<R, A, false>;                                               \
    extern template class ETDistinctTotalAggrFnT<R, A, true>;                                                \
    extern template class ETSumDistinctAggrFn<R, A>;                                                         \
    extern template class ETAvgDistinctAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_EXTERN_DISTINCT_TOTAL)
ORVEL_AGGREGATE_EXACT_TYPES(ORVEL_EXTERN_DISTINCT_TOTAL)
ORVEL_AGGREGATE_INTERVAL_TYPES(ORVEL_EXTERN_DISTINCT_TOTAL)
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_EXTERN_DISTINCT_TOTAL)
#undef ORVEL_EXTERN_DISTINCT_TOTAL
#define ORVEL_EXTERN_DISTINCT_TOTAL_SECOND(R, A)                                                             \
    extern template class ETSumDistinctIntervalSecondAggrFn<R, A>;                                           \
    extern template class ETAvgDistinctIntervalSecondAggrFn<R, A>;
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_EXTERN_DISTINCT_TOTAL_SECOND)
#undef ORVEL_EXTERN_DISTINCT_TOTAL_SECOND

} // namespace SQLEngine
} // namespace Orvel
