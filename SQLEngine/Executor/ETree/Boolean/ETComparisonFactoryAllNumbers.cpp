// The typed ALL comparisons over the integer and floating types.

#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactoryT.h"

namespace Orvel {
namespace SQLEngine {

ET_COMPARISON_NUMBER_TYPES(ET_INSTANTIATE_ALL_COMPARISON_T)
ET_COMPARISON_EXACT_MIXED_TYPES(ET_INSTANTIATE_MIXED_ALL_COMPARISON_T)

} // namespace SQLEngine
} // namespace Orvel
