#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class IWarningListener;
} // namespace Support

namespace ODBC {

// The one road by which the ODBC layer writes a text of its own (a message,
// a string attribute, a name, a connection string) into an application
// buffer: in the driver manager's wide encoding, NUL-terminated, never cut
// inside a character. Lengths count characters (code units of that encoding)
// or bytes as the caller says. A NULL text is written as the empty text.
//
// A null buffer writes nothing and reports no truncation. A negative buffer
// length with a buffer is refused (HY090): the buffer is never read to
// measure what it held before. Truncation is reported through the flag, or
// posted as "StrRightTruncWarn" (01004) on the warning sink, or both.
class OrvelWStringHelper
{
public:
    static void CopyToBuffer(const Support::orvel_wstring& text, bool lengthsInCharacters, void* buffer,
                             int32_t bufferLength, Support::IWarningListener* warningSink, bool* truncated);

    // Also stores the length of the whole text (without terminator) when
    // outLength is given, whether or not it was cut. A length beyond 16 bits
    // is reported as 32767: the text was cut then, since no 16-bit buffer
    // holds it.
    static void CopyToBufferWithLength(const Support::orvel_wstring& text, bool lengthsInCharacters,
                                       void* buffer, int16_t bufferLength, int16_t* outLength,
                                       Support::IWarningListener* warningSink, bool* truncated);

    static void CopyToBufferWithLength32(const Support::orvel_wstring& text, bool lengthsInCharacters,
                                         void* buffer, int32_t bufferLength, int32_t* outLength,
                                         Support::IWarningListener* warningSink);

    // The length of the whole text in the driver manager's encoding.
    static int32_t GetLength(const Support::orvel_wstring& text, bool lengthsInCharacters);
};

} // namespace ODBC
} // namespace Orvel
