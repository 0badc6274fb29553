#pragma once

#include <cstdint>
#include <string>

#include <unicode/unistr.h>

#include "Support/EncodingType.h"

namespace Orvel {
namespace Support {

class IStringConverter;
class SqlData;

// The ODBC wide character of unixODBC (SQLWCHAR): one UTF-16 code unit of 2
// bytes. Spelled out so that this header does not pull the ODBC headers into
// every user; orvel_wstring.cpp checks that the two agree.
typedef unsigned short OdbcWideChar;

// The one text type of the system: UTF-16 in an owned ICU UnicodeString.
//
// A null pointer is the NULL text (the text of an SQL NULL); a text of length
// 0 is the empty text. Every operation keeps the two apart: both have length 0
// and are IsEmpty, only NULL is IsNull, and NULL never equals the empty text.
// Positions and lengths are UTF-16 code units; lengths of narrow or encoded
// buffers are bytes; -3 (NUL_TERMINATED) as a length means NUL-terminated.
//
// Narrow text ("ANSI") is in the class-wide ANSI encoding. Conversions go
// through the platform's string converter once the platform has registered it
// (SetPlatformConverter), and directly through ICU before that and after the
// platform is gone.
//
// No lock: one object is used by one thread at a time.
class orvel_wstring
{
public:
    static constexpr int32_t NUL_TERMINATED = -3;

    // Construction. A null pointer argument gives NULL.
    orvel_wstring() noexcept : m_text(nullptr) {}
    orvel_wstring(const orvel_wstring& other);
    orvel_wstring(orvel_wstring&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }

    // ANSI text, NUL-terminated or with a byte length.
    orvel_wstring(const char* ansi);
    orvel_wstring(const char* ansi, int32_t byteLength);
    orvel_wstring(const std::string& ansi);

    // UTF-16 text, NUL-terminated or with a length in code units.
    orvel_wstring(const char16_t* text);
    orvel_wstring(const char16_t* text, int32_t length);
    orvel_wstring(const std::u16string& text);
    orvel_wstring(const OdbcWideChar* text);
    orvel_wstring(const OdbcWideChar* text, int32_t length);

    // Encoded bytes in any encoding; byteLength may be NUL_TERMINATED.
    // Throws ErrorException "EncodingNotRecog" for an id outside 0 to 116.
    orvel_wstring(const void* data, int32_t byteLength, EncodingType encoding);

    explicit orvel_wstring(const icu::UnicodeString& text);

    static orvel_wstring FromUtf8(const std::string& utf8);

    // Text the system makes itself in ASCII (digits, keys, error parameters,
    // file names): each byte becomes one code unit whatever the ANSI encoding
    // says, so the text stays readable under UTF-16, UTF-32 or EBCDIC. A byte
    // above 0x7F is not ASCII and becomes U+FFFD. A null pointer gives NULL.
    static orvel_wstring FromAscii(const char* ascii);
    static orvel_wstring FromAscii(const char* ascii, size_t length);
    static orvel_wstring FromAscii(const std::string& ascii);
    // Narrow text named in an error (a number or date that failed to parse):
    // ASCII as FromAscii; text with other bytes came from the application and
    // is decoded in the ANSI encoding.
    static orvel_wstring FromAsciiOrAnsi(const char* text, size_t length);

    // The text of a character value, in the encoding of its type metadata;
    // NULL when the value is SQL NULL.
    static orvel_wstring FromCharData(const SqlData& data);

    // A size of a standard string or buffer as a length of this class: one
    // that does not fit 31 bits is refused with InvalidArgumentException
    // "InvalidArgument" (method as given), never cut to its low bits.
    static int32_t CheckedLength(size_t length, const char* method);

    ~orvel_wstring();

    // Assignment. A NULL source or a null pointer makes this string NULL.
    orvel_wstring& operator=(const orvel_wstring& other);
    orvel_wstring& operator=(orvel_wstring&& other) noexcept;
    orvel_wstring& operator=(const char* ansi);
    orvel_wstring& operator=(const std::string& ansi);
    orvel_wstring& operator=(const char16_t* text);
    orvel_wstring& operator=(const std::u16string& text);

    void Swap(orvel_wstring& other) noexcept;

    // Deletes the text: the string becomes NULL, not empty.
    void Clear() noexcept;

    // Takes ownership of text, made by plain new (nullptr makes this string
    // NULL), and deletes the previous text. Raises only when out of memory;
    // text is deleted then too.
    void AdoptText(icu::UnicodeString* text);

    // Concatenation: a NULL operand contributes nothing (NULL + NULL is NULL).
    friend orvel_wstring operator+(const orvel_wstring& left, const orvel_wstring& right);
    orvel_wstring& operator+=(const orvel_wstring& other);

    // Conversion out. NULL and the empty text give an empty result.
    // ToString throws ErrorException "EncodingNotRecog" for an id outside 0 to 116.
    std::string ToString(EncodingType encoding) const;
    std::string ToUtf8String() const;
    std::string ToAnsiString() const;
    std::u16string ToStdWString() const;
    // The code units as ASCII bytes; false (ascii left empty) when a unit is
    // above 0x7F. NULL and the empty text give true and an empty result.
    bool ToAscii(std::string& ascii) const;
    // The code units as ASCII bytes for the system's own parsers (dates,
    // times, numbers, GUIDs, intervals): a unit above 0x7F becomes SUB
    // (0x1A), which none of them accepts.
    std::string ToAsciiString() const;

    // Writable buffer with room for at least byteLength / 2 code units; a NULL
    // string first gets a new text. The caller fills it and then calls
    // ReleaseBuffer with the final length in code units.
    char16_t* GetBuffer(int32_t byteLength);
    void ReleaseBuffer(int32_t length);

    // Read access to the code units; nullptr for NULL. Valid until the next change.
    const char16_t* GetConstBuffer() const;
    // The held ICU text; nullptr for NULL.
    const icu::UnicodeString* GetIcuString() const noexcept { return m_text; }

    // The code unit at a position; 0xFFFF for NULL or a position out of range.
    char16_t CodeUnitAt(int32_t position) const;
    // The code point that contains the code unit at a position (a surrogate
    // pair is read whole); 0xFFFF for NULL or a position out of range.
    int32_t CodePointAt(int32_t position) const;
    // Number of code points (a surrogate pair counts 1); 0 for NULL.
    int32_t CountCodePoints() const;

    // Inspection.
    int32_t GetLength() const noexcept { return (nullptr == m_text) ? 0 : m_text->length(); }
    bool IsEmpty() const noexcept { return (nullptr == m_text) || (0 == m_text->length()); }
    bool IsNull() const noexcept { return nullptr == m_text; }

    // NULL equals only NULL; texts compare by code units.
    friend bool operator==(const orvel_wstring& left, const orvel_wstring& right);
    friend bool operator!=(const orvel_wstring& left, const orvel_wstring& right) { return !(left == right); }
    // NULL sorts before every text; texts by code units.
    friend bool operator<(const orvel_wstring& left, const orvel_wstring& right);

    // The NULL rules of operator==; texts by code units or, when not
    // caseSensitive, by ICU default case folding.
    bool IsEqual(const orvel_wstring& other, bool caseSensitive) const;

    // Sign of the comparison of the first n code units of each text: both
    // NULL 0, this NULL -1, other NULL 1.
    int32_t CompareN(const orvel_wstring& other, int32_t n, bool caseSensitive) const;

    // Position of the first occurrence of other at or after start; -1 when
    // absent or when either string is NULL.
    int32_t IndexOf(const orvel_wstring& other, int32_t start = 0) const;
    // Position of the last occurrence of other; -1 when absent or when either is NULL.
    int32_t LastIndexOf(const orvel_wstring& other) const;

    // Substrings, clamped to the text; NULL gives NULL.
    orvel_wstring Substr(int32_t start, int32_t length) const;
    orvel_wstring Substr(int32_t start) const;

    // count copies of the text; NULL gives NULL, count <= 0 the empty text.
    orvel_wstring Repeat(int32_t count) const;

    // The next token from position up to the delimiter; a delimiter preceded by
    // a backslash does not end the token (the backslash is dropped). Start with
    // position 0; after the last token position is -1, and further calls give
    // NULL.
    orvel_wstring GetNextToken(int32_t& position, const orvel_wstring& delimiter) const;

    // In-place changes; NULL stays NULL.
    // Remove leading / trailing U+0020 and U+0009 only.
    void TrimLeft();
    void TrimRight();
    // Case mapping with ICU's root locale, so the host's locale never changes it.
    void ToLower();
    void ToUpper();
    // Replaces every occurrence of the literal text from by to.
    void ReplaceAll(const orvel_wstring& from, const orvel_wstring& to);

    // Regular-expression replacement. Of flags only case-insensitive (2),
    // comments (4), multi-line (8) and dot-all (32) are used; a negative flag
    // word replaces the first match only. Throws ErrorException
    // "ICURegexError" with the pattern as parameter; the text is unchanged then.
    void RegexReplace(const orvel_wstring& pattern, const orvel_wstring& replacement, int32_t flags);

    // Class-wide encodings, set during start-up. Both are UTF-8 until then.
    // ENC_UNSET sets the ANSI encoding to ICU's default converter (which may
    // throw "EncodingNotRecog"; the encoding is unchanged then).
    static void InitializeAnsiEncoding(EncodingType encoding);
    static void SetDriverManagerEncoding(EncodingType encoding);
    static EncodingType GetAnsiEncoding() noexcept;
    static EncodingType GetDriverManagerEncoding() noexcept;

    // The platform registers its string converter (IcuStringConverter) when it
    // is created and clears it (nullptr) before it is destroyed; while one is
    // registered, conversions between text and encoded bytes go through it,
    // otherwise directly through ICU. Not owned.
    static void SetPlatformConverter(IStringConverter* converter) noexcept;
    static IStringConverter* GetPlatformConverter() noexcept;

private:
    icu::UnicodeString* m_text;
};

inline void swap(orvel_wstring& left, orvel_wstring& right) noexcept
{
    left.Swap(right);
}

// Less-than of the case-insensitive maps keyed by orvel_wstring: NULL sorts
// first; texts by ICU default case folding, a key that has the other as a
// prefix after it.
struct CaseInsensitiveComparator
{
    bool operator()(const orvel_wstring& left, const orvel_wstring& right) const;
};

} // namespace Support
} // namespace Orvel
