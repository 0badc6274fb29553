#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {

SqlData::~SqlData() = default;

} // namespace Support
} // namespace Orvel
