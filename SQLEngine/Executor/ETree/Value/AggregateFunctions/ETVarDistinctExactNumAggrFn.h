#pragma once

#include "SQLEngine/Executor/ETree/Value/ETDistinctAggregateFn.h"

namespace Orvel {
namespace SQLEngine {

// VAR(DISTINCT x) and VAR_POP(DISTINCT x) over NUMERIC and DECIMAL: the
// exact sums of the plain variance over the distinct values, rounded to the
// result scale given at construction.
class ETVarDistinctExactNumAggrFn
    : public ETDistinctAggregateFn<Support::TDWExactNumericType, Support::TDWExactNumericType>
{
public:
    ETVarDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> operand,
                                Support::SqlTypeMetadata* operandMetadata, uint32_t operandColumnSize,
                                int16_t resultScale, const std::atomic<bool>* cancelFlag,
                                DSIExtDataEngineContext* context, bool isPopulation);

    Support::orvel_wstring GetLogString() const override;

protected:
    bool ComputeResult(Support::TDWExactNumericType* out) override;
    // The group's distinct values taken into a variance.
    void Replay(ETExactVariance& variance);

    int16_t m_resultScale;
    bool m_isPopulation;
};

// STDDEV(DISTINCT x) and STDDEV_POP(DISTINCT x) over NUMERIC and DECIMAL.
class ETStdDevDistinctExactNumAggrFn final : public ETVarDistinctExactNumAggrFn
{
public:
    using ETVarDistinctExactNumAggrFn::ETVarDistinctExactNumAggrFn;

    Support::orvel_wstring GetLogString() const override;

protected:
    bool ComputeResult(Support::TDWExactNumericType* out) override;
};

} // namespace SQLEngine
} // namespace Orvel
