/*
 * Compiles the distinct variance and standard deviation for the number types; exact numerics are
 * not in this instantiation but have a class of their own.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarDistinctAggrFn.h"

namespace Orvel {
namespace SQLEngine {

#define ORVEL_INSTANTIATE_VAR_DISTINCT(R, A)                                                                 \
    template class ETVarDistinctAggrFn<R, A>;                                                                \
    template class ETStdDevDistinctAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_INSTANTIATE_VAR_DISTINCT)
#undef ORVEL_INSTANTIATE_VAR_DISTINCT

} // namespace SQLEngine
} // namespace Orvel
