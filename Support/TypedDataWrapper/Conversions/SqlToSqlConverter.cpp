#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

#include <cstring>

#include "Support/InvalidOperationException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace Support {

void ThrowUnreachedConversion(const char* sourceUnit, int line)
{
    // Source units are named from the repository root, with "/" separators.
    const char* root = std::strstr(sourceUnit, "Support/");
    throw InvalidOperationException(SupportErrorInfo(SupportError::InvalidOperation),
                                    MakeSourcePositionParameters("Convert", (nullptr == root) ? sourceUnit : root, line));
}

} // namespace Support
} // namespace Orvel
