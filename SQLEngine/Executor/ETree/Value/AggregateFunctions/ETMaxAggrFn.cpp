/*
 * Compiles the MIN and MAX templates for fixed-size values once per listed type, to match the
 * extern declarations in the header.
 */
#include "SQLEngine/Executor/ETree/Value/AggregateFunctions/ETMaxAggrFn.h"

namespace Orvel {
namespace SQLEngine {

// The base is instantiated for both directions, since MAX uses the true form and MIN the false
// one.
#define ORVEL_INSTANTIATE_EXTREME(T)                                                                         \
    template class ETExtremeValueAggrFnT<T, true>;                                                           \
    template class ETExtremeValueAggrFnT<T, false>;                                                          \
    template class ETMaxAggrFn<T>;                                                                           \
    template class ETMinAggrFn<T>;
ORVEL_AGGREGATE_EXTREME_TYPES(ORVEL_INSTANTIATE_EXTREME)
#undef ORVEL_INSTANTIATE_EXTREME

} // namespace SQLEngine
} // namespace Orvel
