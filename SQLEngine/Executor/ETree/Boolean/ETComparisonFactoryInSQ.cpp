// The typed IN-subquery predicates.

#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactoryT.h"

namespace Orvel {
namespace SQLEngine {

ET_COMPARISON_VALUE_TYPES(ET_INSTANTIATE_IN_PREDICATE_T)
ET_COMPARISON_EXACT_MIXED_TYPES(ET_INSTANTIATE_MIXED_IN_PREDICATE_T)

} // namespace SQLEngine
} // namespace Orvel
