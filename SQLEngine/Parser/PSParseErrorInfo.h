#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The error record of one parse.
struct PSParseErrorInfo
{
    bool m_isError = false;
    // "syntax error" or "memory exhausted".
    Support::orvel_wstring m_message = Support::orvel_wstring(u"");
    // 1-based byte position in the UTF-8 text just after the token at which
    // the error was found; position - 1 bytes precede the marker.
    int32_t m_position = 0;
};

} // namespace SQLEngine
} // namespace Orvel
