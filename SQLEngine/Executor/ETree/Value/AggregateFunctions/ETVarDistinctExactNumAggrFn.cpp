/*
 * Computes variance and standard deviation over distinct exact numeric values. Each ComputeResult
 * makes a fresh accumulator, has Replay feed it the distinct values, and asks it for the result at
 * the stored scale and in the sample or population form.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarDistinctExactNumAggrFn.h"

#include <utility>

namespace Orvel {
namespace SQLEngine {

using Support::TDWExactNumericType;

ETVarDistinctExactNumAggrFn::ETVarDistinctExactNumAggrFn(Support::SharedPtr<ETValueExpr> operand,
                                                         Support::SqlTypeMetadata* operandMetadata,
                                                         uint32_t operandColumnSize, int16_t resultScale,
                                                         const std::atomic<bool>* cancelFlag,
                                                         DSIExtDataEngineContext* context, bool isPopulation)
    : ETDistinctAggregateFn<TDWExactNumericType, TDWExactNumericType>(
          std::move(operand), operandMetadata, operandColumnSize,
          isPopulation ? SE_FUNCT_VAR_POP : SE_FUNCT_VAR, cancelFlag, context),
      m_resultScale(resultScale), m_isPopulation(isPopulation)
{}

Support::orvel_wstring ETVarDistinctExactNumAggrFn::GetLogString() const
{
    return Support::orvel_wstring(m_isPopulation ? u"ETVarDistinctExactNumAggrFn - Population"
                                                 : u"ETVarDistinctExactNumAggrFn - Sample");
}

// Adds to whatever the accumulator already holds, so callers pass a new one. It runs until
// MoveToNextValue reports the end; with no values the accumulator stays as it was.
void ETVarDistinctExactNumAggrFn::Replay(ETExactVariance& variance)
{
    while (MoveToNextValue())
    {
        variance.Add(GetDistinctValue());
    }
}

bool ETVarDistinctExactNumAggrFn::ComputeResult(TDWExactNumericType* out)
{
    ETExactVariance variance;
    Replay(variance);
    // The accumulator answers true when it has a result, ComputeResult when it has none, hence the
    // negation.
    return !variance.GetVariance(m_isPopulation, m_resultScale, *out);
}

Support::orvel_wstring ETStdDevDistinctExactNumAggrFn::GetLogString() const
{
    return Support::orvel_wstring(m_isPopulation ? u"ETStdDevDistinctExactNumAggrFn - Population"
                                                 : u"ETStdDevDistinctExactNumAggrFn - Sample");
}

bool ETStdDevDistinctExactNumAggrFn::ComputeResult(TDWExactNumericType* out)
{
    ETExactVariance variance;
    Replay(variance);
    // The root is asked of the accumulator directly, so m_resultScale is given for the deviation
    // and not for a variance computed here first.
    return !variance.GetStandardDeviation(m_isPopulation, m_resultScale, *out);
}

} // namespace SQLEngine
} // namespace Orvel
