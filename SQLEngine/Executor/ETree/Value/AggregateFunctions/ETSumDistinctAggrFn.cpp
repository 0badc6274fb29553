/*
 * Compiles SUM(DISTINCT) and AVG(DISTINCT) for the type lists that the header declares extern. The
 * interval types with seconds pass through both macros: the first gives them the common classes,
 * the second the final classes derived from those.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETSumDistinctAggrFn.h"

namespace Orvel {
namespace SQLEngine {

// Unlike the plain totals, the base here takes R as well as A, so it is the pair that must not
// come up twice across the lists.
#define ORVEL_INSTANTIATE_DISTINCT_TOTAL(R, A)                                                               \
    template class ETDistinctTotalAggrFnT<R, A, false>;                                                      \
    template class ETDistinctTotalAggrFnT<R, A, true>;                                                       \
    template class ETSumDistinctAggrFn<R, A>;                                                                \
    template class ETAvgDistinctAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_INSTANTIATE_DISTINCT_TOTAL)
ORVEL_AGGREGATE_EXACT_TYPES(ORVEL_INSTANTIATE_DISTINCT_TOTAL)
ORVEL_AGGREGATE_INTERVAL_TYPES(ORVEL_INSTANTIATE_DISTINCT_TOTAL)
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_INSTANTIATE_DISTINCT_TOTAL)
#undef ORVEL_INSTANTIATE_DISTINCT_TOTAL
#define ORVEL_INSTANTIATE_DISTINCT_TOTAL_SECOND(R, A)                                                        \
    template class ETSumDistinctIntervalSecondAggrFn<R, A>;                                                  \
    template class ETAvgDistinctIntervalSecondAggrFn<R, A>;
ORVEL_AGGREGATE_INTERVAL_SECOND_TYPES(ORVEL_INSTANTIATE_DISTINCT_TOTAL_SECOND)
#undef ORVEL_INSTANTIATE_DISTINCT_TOTAL_SECOND

} // namespace SQLEngine
} // namespace Orvel
