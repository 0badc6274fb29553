// The typed plain comparisons over the exact numeric, date-time and GUID types.

#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactoryT.h"

namespace Orvel {
namespace SQLEngine {

ET_COMPARISON_RECORD_TYPES(ET_INSTANTIATE_COMPARISON_T)

} // namespace SQLEngine
} // namespace Orvel
