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
                                    {u"Convert", orvel_wstring::FromUtf8(nullptr == root ? sourceUnit : root),
                                     NumberConverter::ConvertInt32ToWString(line)});
}

} // namespace Support
} // namespace Orvel
