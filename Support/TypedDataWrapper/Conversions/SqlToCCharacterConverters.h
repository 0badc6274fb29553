#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"

namespace Orvel {
namespace Support {

} // namespace Support
} // namespace Orvel
