#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

namespace Orvel {
namespace Support {

// No C-to-SQL conversion exists yet: every cell stays empty, and a lookup is
// refused as an unsupported pair.
void SqlConverterFactory::InitCToSqlTable(CToSqlCreatorTable&) {}

} // namespace Support
} // namespace Orvel
