#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"
#include "SQLEngine/Executor/ETree/Value/ETDistinctValueStore.h"
#include "SQLEngine/Executor/ETree/Value/ETIntervalArithmetic.h"

namespace Orvel {
namespace SQLEngine {

// The base of the DISTINCT aggregates: Update stores every non-NULL operand
// value (duplicates included); the first RetrieveData after Reset sorts the
// group's values once and replays each distinct value, in ascending order,
// through the class's ComputeResult; the result is kept until the next
// Reset. R is the result, A the operand value type read back.
//
// Interval sums are checked against the result's leading precision when
// read, as the plain SUM does.
template <typename R, typename A> class ETDistinctAggregateFn : public ETAggregateFn
{
public:
    ETNodeType GetNodeType() const override { return ET_NT_DISTINCT_AGGREGATE_FN; }
    // Closes the operand and drops the stored values; the cached result
    // stays until Reset.
    void Close() override
    {
        GetOperand()->Close();
        m_store.Clear();
    }
    void Reset() override
    {
        m_store.Clear();
        m_isComputed = false;
        m_isNull = true;
        m_hasCurrentValue = false;
    }
    void Update() override
    {
        if (FetchOperand())
        {
            m_store.AppendValue(GetOperandRequest().GetData());
        }
    }
    // An error of the replay (a cancel, an arithmetic error) leaves no
    // result: only Reset gives the node a meaningful one again.
    bool RetrieveData(ETDataRequest& request) override
    {
        if (!m_isComputed)
        {
            m_isNull = ComputeResult(&m_result);
            m_isComputed = true;
        }
        if (m_isNull)
        {
            return ETAggregateResult::WriteNull(request);
        }
        ETAggregateResult::Write(request, &m_result, sizeof(R));
        if constexpr (ETArithmetic::IsIntervalRecord<R>::value)
        {
            if (SE_FUNCT_SUM == GetAggrFunctionType())
            {
                ETArithmetic::CheckLeadingPrecision(ETArithmetic::GetLeadingField(m_result),
                                                    *request.GetData()->GetMetadata());
            }
        }
        return false;
    }

protected:
    // Values are stored and compared whole, text under the collation (null:
    // the default one). The cancel flag and the context (both may be null)
    // are not owned.
    ETDistinctAggregateFn(
        Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
        uint32_t operandColumnSize, int32_t functionKind, const std::atomic<bool>* cancelFlag,
        DSIExtDataEngineContext* context,
        Support::SharedPtr<DSI::ICollation> collation = Support::SharedPtr<DSI::ICollation>())
        : ETAggregateFn(std::move(operand), operandMetadata, functionKind, 1),
          m_store(GetOperandMetadata(), operandColumnSize, cancelFlag, context, std::move(collation))
    {
        ReadWholeValues();
    }

    // Replays the group's distinct values into out; true when the result is
    // NULL.
    virtual bool ComputeResult(R* out) = 0;

    // Moves to the next distinct value; false after the last.
    bool MoveToNextValue()
    {
        m_hasCurrentValue = m_store.MoveToNextValue();
        return m_hasCurrentValue;
    }
    // The current distinct value; "InvalidOperation" when there is none.
    A GetDistinctValue()
    {
        if (!m_hasCurrentValue)
        {
            RaiseInvalidOperation("GetDistinctValue",
                                  "SQLEngine/Executor/ETree/Value/ETDistinctAggregateFn.h", __LINE__);
        }
        m_store.RetrieveValue(GetOperandRequest());
        return ReadOperand<A>();
    }
    // Takes every distinct value into a total of ETAggregateTotals.h.
    template <typename Total> void ReplayInto(Total& total)
    {
        total.Clear();
        while (MoveToNextValue())
        {
            ETAggregateValues::AddTo(total, GetDistinctValue());
        }
    }

private:
    ETDistinctValueStore m_store;
    R m_result{};
    bool m_isComputed = false;
    bool m_isNull = true;
    bool m_hasCurrentValue = false;
};

#define ORVEL_EXTERN_DISTINCT(R, A) extern template class ETDistinctAggregateFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_EXTERN_DISTINCT)
ORVEL_AGGREGATE_EXACT_TYPES(ORVEL_EXTERN_DISTINCT)
ORVEL_AGGREGATE_INTERVAL_TYPES(ORVEL_EXTERN_DISTINCT)
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_EXTERN_DISTINCT)
ORVEL_EXTERN_DISTINCT(uint64_t, uint64_t)
#undef ORVEL_EXTERN_DISTINCT

} // namespace SQLEngine
} // namespace Orvel
