#pragma once

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
namespace Test {

// Sets the class-wide ANSI encoding for one scope and restores the previous
// one, so that a failing expectation cannot leak it into later tests.
class AnsiEncodingScope
{
public:
    explicit AnsiEncodingScope(EncodingType encoding) : m_previous(orvel_wstring::GetAnsiEncoding())
    {
        orvel_wstring::InitializeAnsiEncoding(encoding);
    }
    ~AnsiEncodingScope() { orvel_wstring::InitializeAnsiEncoding(m_previous); }

    AnsiEncodingScope(const AnsiEncodingScope&) = delete;
    AnsiEncodingScope& operator=(const AnsiEncodingScope&) = delete;

private:
    EncodingType m_previous;
};

// ANSI encodings under which ASCII bytes are not ASCII text: two wide ones and
// an EBCDIC code page (IBM037).
constexpr EncodingType NON_ASCII_ANSI_ENCODINGS[] = {ENC_UTF16_LE, ENC_UTF32_LE, 41};

} // namespace Test
} // namespace Support
} // namespace Orvel
