/*
 * Resets the type-class flags shared by SQL and C metadata, leaving type id, radix, octet length
 * and encoding as they were.
 */
#include "Support/TypedDataWrapper/TypeMetadata.h"

namespace Orvel {
namespace Support {

void TypeMetadata::ClearTypeClassFlags() noexcept
{
    m_isApproximateNumeric = false;
    m_isBinary = false;
    m_isCharacter = false;
    m_isDatetime = false;
    m_isExactNumeric = false;
    m_isInteger = false;
    m_isInterval = false;
    m_isLong = false;
    m_isTimeOrTimestamp = false;
    m_isWideCharacter = false;
}

} // namespace Support
} // namespace Orvel
