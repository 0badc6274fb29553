#pragma once

#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

namespace Orvel {
namespace Support {

} // namespace Support
} // namespace Orvel
