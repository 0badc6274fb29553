// The typed ANY comparisons over the interval types.

#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactoryT.h"

namespace Orvel {
namespace SQLEngine {

ET_COMPARISON_INTERVAL_TYPES(ET_INSTANTIATE_ANY_COMPARISON_T)

} // namespace SQLEngine
} // namespace Orvel
