#pragma once

#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateTotals.h"

namespace Orvel {
namespace SQLEngine {

// VAR(x) and VAR_POP(x) over NUMERIC and DECIMAL values, from exact running
// sums: (sum of squares - sum^2 / n) / (n - 1), or / n in the population
// form, rounded to the scale of the result type and never below zero.
class ETVarExactNumAggrFn : public ETAggregateFn
{
public:
    ETVarExactNumAggrFn(Support::SharedPtr<ETValueExpr> operand, Support::SqlTypeMetadata* operandMetadata,
                        bool isPopulation);

    Support::orvel_wstring GetLogString() const override;
    void Reset() override { m_variance.Clear(); }
    // "TDWNumericArithmeticError" when a sum leaves the type's range; the
    // sums of the earlier rows stay.
    void Update() override;
    bool RetrieveData(ETDataRequest& request) override;
    ORVEL_AGGREGATE_STATE(m_variance)

protected:
    ETExactVariance m_variance;
    bool m_isPopulation;
};

// STDDEV(x) and STDDEV_POP(x) over NUMERIC and DECIMAL: the square root of
// the variance through double, rounded to the result's scale.
class ETStdDevExactNumAggrFn final : public ETVarExactNumAggrFn
{
public:
    using ETVarExactNumAggrFn::ETVarExactNumAggrFn;

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;
};

} // namespace SQLEngine
} // namespace Orvel
