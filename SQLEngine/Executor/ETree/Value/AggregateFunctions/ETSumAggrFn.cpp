/*
 * Holds the compiled SUM and AVG code for the operand types of four lists, so that code including
 * the header links to it and need not instantiate its own.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumAggrFn.h"

namespace Orvel {
namespace SQLEngine {

// ETTotalAggrFnT depends on A alone, so an A may come up only once across the four lists: a second
// entry with another R would instantiate the same base twice, which C++ forbids.
#define ORVEL_INSTANTIATE_TOTAL(R, A)                                                                        \
    template class ETTotalAggrFnT<A, false>;                                                                 \
    template class ETTotalAggrFnT<A, true>;                                                                  \
    template class ETSumAggrFn<R, A>;                                                                        \
    template class ETAvgAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_INSTANTIATE_TOTAL)
ORVEL_AGGREGATE_EXACT_TYPES(ORVEL_INSTANTIATE_TOTAL)
ORVEL_AGGREGATE_INTERVAL_TYPES(ORVEL_INSTANTIATE_TOTAL)
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_INSTANTIATE_TOTAL)
#undef ORVEL_INSTANTIATE_TOTAL
#define ORVEL_INSTANTIATE_TOTAL_SECOND(R, A)                                                                 \
    template class ETSumIntervalSecondAggrFn<R, A>;                                                          \
    template class ETAvgIntervalSecondAggrFn<R, A>;
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_INSTANTIATE_TOTAL_SECOND)
#undef ORVEL_INSTANTIATE_TOTAL_SECOND

} // namespace SQLEngine
} // namespace Orvel
