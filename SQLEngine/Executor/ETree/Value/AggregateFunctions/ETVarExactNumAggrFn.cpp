/*
 * Runs VAR and STDDEV over exact numerics without DISTINCT: each fetched row feeds one shared
 * variance accumulator, and the sample or population choice and the square root are applied only
 * when the result is written.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarExactNumAggrFn.h"

#include <utility>

#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETAggregateResults.h"

namespace Orvel {
namespace SQLEngine {

// The standard deviation class inherits this constructor, so the base receives a VAR kind for it
// as well; the square root comes from its own RetrieveData.
ETVarExactNumAggrFn::ETVarExactNumAggrFn(Support::SharedPtr<ETValueExpr> operand,
                                         Support::SqlTypeMetadata* operandMetadata, bool isPopulation)
    : ETAggregateFn(std::move(operand), operandMetadata, isPopulation ? SE_FUNCT_VAR_POP : SE_FUNCT_VAR, 0),
      m_isPopulation(isPopulation)
{}

Support::orvel_wstring ETVarExactNumAggrFn::GetLogString() const
{
    return Support::orvel_wstring(m_isPopulation ? u"ETVarExactNumAggrFn - Population"
                                                 : u"ETVarExactNumAggrFn - Sample");
}

void ETVarExactNumAggrFn::Update()
{
    if (FetchOperand())
    {
        // Reached only when FetchOperand returns true; otherwise the row leaves the accumulator as
        // it was.
        m_variance.Add(ReadOperand<Support::TDWExactNumericType>());
    }
}

bool ETVarExactNumAggrFn::RetrieveData(ETDataRequest& request)
{
    return ETAggregateResult::WriteVariance(m_variance, m_isPopulation, false, request);
}

Support::orvel_wstring ETStdDevExactNumAggrFn::GetLogString() const
{
    return Support::orvel_wstring(m_isPopulation ? u"ETStdDevExactNumAggrFn - Population"
                                                 : u"ETStdDevtAggrFn - Sample");
}

bool ETStdDevExactNumAggrFn::RetrieveData(ETDataRequest& request)
{
    // The true flag asks for the root: 2, 4, 6 have sum 12 and squares 56, so (56 - 48) / 2 = 4
    // and the result is 2.
    return ETAggregateResult::WriteVariance(m_variance, m_isPopulation, true, request);
}

} // namespace SQLEngine
} // namespace Orvel
