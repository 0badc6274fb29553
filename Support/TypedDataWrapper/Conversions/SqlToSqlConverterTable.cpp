#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

namespace Orvel {
namespace Support {

// No SQL-to-SQL conversion exists yet: every cell stays empty, and a lookup
// is refused as an unsupported pair.
void SqlConverterFactory::InitSqlToSqlTable(SqlToSqlCreatorTable&) {}

} // namespace Support
} // namespace Orvel
