/*
 * Compiles the variance and standard deviation templates once for each pair of the number types,
 * the only list the header declares extern for them.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETVarAggrFn.h"

namespace Orvel {
namespace SQLEngine {

#define ORVEL_INSTANTIATE_VAR(R, A)                                                                          \
    template class ETVarAggrFn<R, A>;                                                                        \
    template class ETStdDevAggrFn<R, A>;
ORVEL_AGGREGATE_NUMBER_TYPES(ORVEL_INSTANTIATE_VAR)
#undef ORVEL_INSTANTIATE_VAR

} // namespace SQLEngine
} // namespace Orvel
