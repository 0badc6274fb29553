/*
 * Builds aggregate nodes from a function's text name and runs a group of rows through them.
 * Aggregate makes the types and the operand column, gets its node from MakeAggregate and leaves
 * the feeding and reading to RunGroup.
 */
#include <stdexcept>

#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/Executor/ETree/Value/ETAggrFnFactory.h"
#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {

using Support::SharedPtr;

SharedPtr<ETAggregateFn> MakeAggregate(const std::string& function, SharedPtr<ETValueExpr> operand,
                                       Support::SqlTypeMetadata* operandType, int16_t resultScale,
                                       const std::atomic<bool>* cancelFlag)
{
    static const std::pair<const char*, int32_t> s_kinds[] = {
        {"AVG", SE_FUNCT_AVG}, {"COUNT", SE_FUNCT_COUNT},   {"MAX", SE_FUNCT_MAX},
        {"MIN", SE_FUNCT_MIN}, {"STDDEV", SE_FUNCT_STDDEV}, {"STDDEV_POP", SE_FUNCT_STDDEV_POP},
        {"SUM", SE_FUNCT_SUM}, {"VAR", SE_FUNCT_VAR},       {"VAR_POP", SE_FUNCT_VAR_POP}};
    // "SUM DISTINCT" is split at 3 into "SUM"; without the suffix, npos makes substr keep the
    // whole name.
    const size_t distinct = function.find(" DISTINCT");
    const std::string name = function.substr(0, distinct);
    ETAggrFnFactory::AggrFnFacts facts;
    // Stays negative if no name matches, which is how an unknown function is detected below.
    facts.m_kind = -1;
    for (const auto& kind : s_kinds)
    {
        if (name == kind.first)
        {
            facts.m_kind = kind.second;
        }
    }
    if (facts.m_kind < 0)
    {
        throw std::invalid_argument("no aggregate " + function);
    }
    facts.m_setQuantifier =
        (std::string::npos == distinct) ? SE_SET_QUANTIFIER_ALL : SE_SET_QUANTIFIER_DISTINCT;
    facts.m_operandMetadata = operandType;
    facts.m_resultScale = resultScale;
    return SharedPtr<ETAggregateFn>(ETAggrFnFactory::MakeNewAggrFn(facts, operand, cancelFlag, nullptr));
}

std::string Aggregate(const std::string& function, const std::string& operandType,
                      const std::string& resultType, const std::vector<const char*>& rows)
{
    // Declared before the node, so the operand type outlives the node built with it.
    Support::AutoPtr<Support::SqlTypeMetadata> operand = MakeType(operandType);
    Support::AutoPtr<Support::SqlTypeMetadata> result = MakeType(resultType);
    // The node's operand reference owns the column; the raw pointer is kept because RunGroup must
    // move its current row between updates.
    GroupColumn* column = new GroupColumn(*operand, rows);
    SharedPtr<ETAggregateFn> node =
        MakeAggregate(function, SharedPtr<ETValueExpr>(column), operand.Get(), result->m_scale);
    return RunGroup(*node, *column, *result);
}

} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
