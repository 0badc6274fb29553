#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Utilities on narrow text. Letter case is ASCII only (A-Z, a-z), so the
// host's locale never changes how a key or keyword matches.
class StringUtilities
{
public:
    // True when the first prefix.size() bytes of data equal prefix without
    // regard to ASCII letter case; false when data is shorter than prefix.
    static bool StartsWithNoCase(const char* data, size_t length, const std::string& prefix);
    static bool StartsWithNoCase(const std::string& text, const std::string& prefix);

    // Erase leading / trailing blanks: space, vertical tab, line feed, tab,
    // carriage return and form feed.
    static void TrimLeft(std::string& text);
    static void TrimRight(std::string& text);

    // Removes every occurrence of c, keeping the order of the other bytes.
    static void RemoveChar(std::string& text, char c);

    // ASCII letter case, byte by byte; other bytes are unchanged.
    static void ToLower(std::string& text);
    static void ToUpper(std::string& text);

    // The one ASCII case mapping and blank test of the system: the host's
    // locale never changes them. Of a byte or a UTF-16 unit; others than
    // A-Z (a-z) are unchanged. Unicode case mapping is orvel_wstring's.
    static char ToAsciiLower(char c) noexcept { return MapAsciiLetter(c, 'A', 'Z', 'a'); }
    static char ToAsciiUpper(char c) noexcept { return MapAsciiLetter(c, 'a', 'z', 'A'); }
    static char16_t ToAsciiLower(char16_t c) noexcept { return MapAsciiLetter(c, u'A', u'Z', u'a'); }
    static char16_t ToAsciiUpper(char16_t c) noexcept { return MapAsciiLetter(c, u'a', u'z', u'A'); }
    // Space, tab, line feed, vertical tab, form feed or carriage return.
    static bool IsBlank(char c) noexcept { return (' ' == c) || (('\t' <= c) && (c <= '\r')); }

    // The offset of the first byte of the first malformed sequence (overlong,
    // an encoded surrogate, above U+10FFFF, a stray continuation byte or a cut
    // sequence); std::string::npos when the bytes are valid UTF-8.
    static size_t FindInvalidUtf8(const char* bytes, size_t length) noexcept;
    // The offset of the first surrogate code unit that is not part of a pair;
    // std::u16string::npos when there is none.
    static size_t FindUnpairedSurrogate(const char16_t* units, size_t length) noexcept;

private:
    template <typename Unit> static Unit MapAsciiLetter(Unit c, Unit first, Unit last, Unit target) noexcept
    {
        return ((first <= c) && (c <= last)) ? static_cast<Unit>(c - first + target) : c;
    }
};

// Every double quote replaced by a backslash and a double quote; backslashes
// are not doubled. NULL stays NULL.
orvel_wstring EscapeDoubleQuotes(const orvel_wstring& text);

// The text escaped by EscapeDoubleQuotes, in double quotes; NULL gives "".
orvel_wstring QuoteText(const orvel_wstring& text);

// The strings joined with the separator between neighbours; NULL elements
// count as empty; an empty list gives NULL.
orvel_wstring JoinStrings(const std::vector<orvel_wstring>& strings, const orvel_wstring& separator);

} // namespace Support
} // namespace Orvel
