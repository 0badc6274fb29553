#include <stdexcept>

#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETCountDistinctAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETMaxAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarDistinctAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarDistinctExactNumAggrFn.h"
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarExactNumAggrFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {

namespace {

using Support::SharedPtr;
using Support::SqlTypeMetadata;

template <typename A> constexpr bool IsSummable()
{
    return std::is_arithmetic<A>::value || std::is_same<A, Support::TDWExactNumericType>::value ||
           std::is_same<A, Support::TDWSingleFieldInterval>::value ||
           std::is_same<A, Support::TDWYearMonthInterval>::value ||
           std::is_same<A, Support::TDWDayHourInterval>::value ||
           std::is_same<A, Support::TDWDayMinuteInterval>::value ||
           std::is_same<A, Support::TDWHourMinuteInterval>::value || IsIntervalWithSeconds<A>();
}

[[noreturn]] ETAggregateFn* NoNode(const std::string& function)
{
    throw std::invalid_argument("no aggregate " + function + " for the type");
}

// The DISTINCT forms ("SUM DISTINCT" ...).
ETAggregateFn* MakeDistinctNode(const std::string& function, SharedPtr<ETValueExpr> operand,
                                SqlTypeMetadata* type, int16_t scale, const std::atomic<bool>* cancel)
{
    if ("COUNT" == function)
    {
        return new ETCountDistinctAggrFn(operand, type, 0, cancel, nullptr);
    }
    const bool isPopulation = ("VAR_POP" == function) || ("STDDEV_POP" == function);
    const bool isVariance = ("VAR" == function) || ("VAR_POP" == function);
    const bool isDeviation = ("STDDEV" == function) || ("STDDEV_POP" == function);
    return VisitValueType(
        type->GetTDWType(),
        [&](auto tag) -> ETAggregateFn* {
            using A = typename decltype(tag)::Type;
            if constexpr (std::is_arithmetic<A>::value)
            {
                if (isVariance)
                {
                    return new ETVarDistinctAggrFn<double, A>(operand, type, 0, scale, cancel, nullptr,
                                                              isPopulation);
                }
                if (isDeviation)
                {
                    return new ETStdDevDistinctAggrFn<double, A>(operand, type, 0, scale, cancel, nullptr,
                                                                 isPopulation);
                }
            }
            if constexpr (std::is_same<A, Support::TDWExactNumericType>::value)
            {
                if (isVariance)
                {
                    return new ETVarDistinctExactNumAggrFn(operand, type, 0, scale, cancel, nullptr,
                                                           isPopulation);
                }
                if (isDeviation)
                {
                    return new ETStdDevDistinctExactNumAggrFn(operand, type, 0, scale, cancel, nullptr,
                                                              isPopulation);
                }
            }
            if constexpr (IsSummable<A>())
            {
                using R = std::conditional_t<std::is_arithmetic<A>::value, double, A>;
                if constexpr (IsIntervalWithSeconds<A>())
                {
                    if ("SUM" == function)
                    {
                        return new ETSumDistinctIntervalSecondAggrFn<R, A>(operand, type, 0, cancel, nullptr);
                    }
                    if ("AVG" == function)
                    {
                        return new ETAvgDistinctIntervalSecondAggrFn<R, A>(operand, type, 0, cancel, nullptr);
                    }
                }
                if ("SUM" == function)
                {
                    return new ETSumDistinctAggrFn<R, A>(operand, type, 0, cancel, nullptr);
                }
                if ("AVG" == function)
                {
                    return new ETAvgDistinctAggrFn<R, A>(operand, type, 0, scale, cancel, nullptr);
                }
            }
            return NoNode(function);
        },
        [&]() -> ETAggregateFn* { return NoNode(function); });
}

ETAggregateFn* MakeNode(const std::string& function, SharedPtr<ETValueExpr> operand, SqlTypeMetadata* type,
                        int16_t scale, const std::atomic<bool>* cancel)
{
    const size_t distinct = function.find(" DISTINCT");
    if (std::string::npos != distinct)
    {
        return MakeDistinctNode(function.substr(0, distinct), operand, type, scale, cancel);
    }
    if ("COUNT" == function)
    {
        return new ETCountAggrFn(operand, type);
    }
    return VisitValueType(
        type->GetTDWType(),
        [&](auto tag) -> ETAggregateFn* {
            using A = typename decltype(tag)::Type;
            if ("MAX" == function)
            {
                return new ETMaxAggrFn<A>(operand, type);
            }
            if ("MIN" == function)
            {
                return new ETMinAggrFn<A>(operand, type);
            }
            const bool isPopulation = ("VAR_POP" == function) || ("STDDEV_POP" == function);
            const bool isVariance = ("VAR" == function) || ("VAR_POP" == function);
            const bool isDeviation = ("STDDEV" == function) || ("STDDEV_POP" == function);
            if constexpr (std::is_arithmetic<A>::value)
            {
                if (isVariance)
                {
                    return new ETVarAggrFn<double, A>(operand, type, isPopulation);
                }
                if (isDeviation)
                {
                    return new ETStdDevAggrFn<double, A>(operand, type, isPopulation);
                }
            }
            if constexpr (std::is_same<A, Support::TDWExactNumericType>::value)
            {
                if (isVariance)
                {
                    return new ETVarExactNumAggrFn(operand, type, isPopulation);
                }
                if (isDeviation)
                {
                    return new ETStdDevExactNumAggrFn(operand, type, isPopulation);
                }
            }
            if constexpr (IsSummable<A>())
            {
                using R = std::conditional_t<std::is_arithmetic<A>::value, double, A>;
                if ("SUM" == function)
                {
                    if constexpr (IsIntervalWithSeconds<A>())
                    {
                        return new ETSumIntervalSecondAggrFn<R, A>(operand, type);
                    }
                    return new ETSumAggrFn<R, A>(operand, type);
                }
                if ("AVG" == function)
                {
                    if constexpr (IsIntervalWithSeconds<A>())
                    {
                        return new ETAvgIntervalSecondAggrFn<R, A>(operand, type);
                    }
                    return new ETAvgAggrFn<R, A>(operand, type);
                }
            }
            return NoNode(function);
        },
        [&]() -> ETAggregateFn* {
            if (type->IsCharacterOrWide() && ("MAX" == function))
            {
                return new ETExtremeCharAggrFn<ETMaxCharFunctor>(operand, type, SharedPtr<DSI::ICollation>());
            }
            if (type->IsCharacterOrWide() && ("MIN" == function))
            {
                return new ETExtremeCharAggrFn<ETMinCharFunctor>(operand, type, SharedPtr<DSI::ICollation>());
            }
            return NoNode(function);
        });
}

} // namespace

SharedPtr<ETAggregateFn> MakeAggregate(const std::string& function, SharedPtr<ETValueExpr> operand,
                                       SqlTypeMetadata* operandType, int16_t resultScale,
                                       const std::atomic<bool>* cancelFlag)
{
    return SharedPtr<ETAggregateFn>(MakeNode(function, operand, operandType, resultScale, cancelFlag));
}

std::string Aggregate(const std::string& function, const std::string& operandType,
                      const std::string& resultType, const std::vector<const char*>& rows)
{
    Support::AutoPtr<SqlTypeMetadata> operand = MakeType(operandType);
    Support::AutoPtr<SqlTypeMetadata> result = MakeType(resultType);
    GroupColumn* column = new GroupColumn(*operand, rows);
    SharedPtr<ETAggregateFn> node =
        MakeAggregate(function, SharedPtr<ETValueExpr>(column), operand.Get(), result->m_scale);
    return RunGroup(*node, *column, *result);
}

} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
