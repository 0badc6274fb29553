#pragma once

#include <utility>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"
#include "SQLEngine/Executor/TemporaryTable/ETCellComparatorT.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

// MIN and MAX over fixed-size values of type T, in the order the temporary
// tables sort by (ETCellComparatorT): numbers by value in their own
// signedness, NaN after every number (so the result never depends on where
// a NaN stands in the group), dates and times field by field, intervals
// signed. Of equal values the later one is kept. NULL for an empty group.
// Instantiated in ETMaxAggrFn.cpp for ORVEL_AGGREGATE_EXTREME_TYPES.
template <typename T, bool IsMax> class ETExtremeValueAggrFnT : public ETAggregateFn
{
public:
    void Reset() override { m_hasValue = false; }
    void Update() override
    {
        if (!FetchOperand())
        {
            return;
        }
        Keep(ReadOperand<T>());
    }
    bool RetrieveData(ETDataRequest& request) override
    {
        return m_hasValue ? ETAggregateResult::Write(request, &m_current, sizeof(T))
                          : ETAggregateResult::WriteNull(request);
    }
    uint32_t GetStateSize() const noexcept override { return sizeof(T) + 1; }
    void SaveState(unsigned char* state) const noexcept override
    {
        SaveBytes(m_current, state);
        state[sizeof(T)] = m_hasValue ? 1 : 0;
    }
    void LoadState(const unsigned char* state) noexcept override
    {
        LoadBytes(m_current, state);
        m_hasValue = (0 != state[sizeof(T)]);
    }
    bool CanCombineStates() const noexcept override { return true; }
    void CombineState(const unsigned char* state) noexcept override
    {
        if (0 == state[sizeof(T)])
        {
            return;
        }
        T value;
        LoadBytes(value, state);
        Keep(value);
    }

protected:
    ETExtremeValueAggrFnT(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata)
        : ETAggregateFn(std::move(operand), operandMetadata, IsMax ? SE_FUNCT_MAX : SE_FUNCT_MIN, 0)
    {}

private:
    // The value becomes the extreme unless the one kept goes past it.
    void Keep(const T& value) noexcept
    {
        if (m_hasValue)
        {
            const int32_t order = ETCellComparatorT<T>::CompareValues(value, m_current);
            if (IsMax ? (order < 0) : (order > 0))
            {
                return;
            }
        }
        m_current = value;
        m_hasValue = true;
    }

    T m_current{}; // meaningful while m_hasValue
    bool m_hasValue = false;
};

template <typename T> class ETMaxAggrFn final : public ETExtremeValueAggrFnT<T, true>
{
public:
    ETMaxAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata)
        : ETExtremeValueAggrFnT<T, true>(std::move(operand), operandMetadata)
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETMaxAggrFn"); }
};

template <typename T> class ETMinAggrFn final : public ETExtremeValueAggrFnT<T, false>
{
public:
    ETMinAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata)
        : ETExtremeValueAggrFnT<T, false>(std::move(operand), operandMetadata)
    {}

    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ETMinAggrFn"); }
};

#define ORVEL_EXTERN_EXTREME(T)                                                                              \
    extern template class ETExtremeValueAggrFnT<T, true>;                                                    \
    extern template class ETExtremeValueAggrFnT<T, false>;                                                   \
    extern template class ETMaxAggrFn<T>;                                                                    \
    extern template class ETMinAggrFn<T>;
ORVEL_AGGREGATE_EXTREME_TYPES(ORVEL_EXTERN_EXTREME)
#undef ORVEL_EXTERN_EXTREME

} // namespace SQLEngine
} // namespace Orvel
