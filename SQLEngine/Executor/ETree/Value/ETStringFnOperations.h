#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// The computations of the character scalar functions, written once for the
// two forms of text: the narrow form works on the bytes of a single-byte
// encoding (std::string), the wide form on UTF-16 (std::u16string).
// Positions, lengths and counts are in characters: bytes in the narrow form,
// code points in the wide form, where a surrogate pair is one character and
// is never cut. Positions given by callers are 1-based; every position and
// count is computed in 64 bits before it is clamped to the text, so no
// argument can wrap.
//
// The cuts (LEFT, RIGHT, SUBSTRING, the trims) return views into their
// argument; INSERT assembles into a buffer its caller reuses. The function
// nodes fetch their arguments, apply the NULL rules and write the results;
// nothing here touches a request.
class ETStringFnOperations
{
public:
    // The largest character result a function builds, in bytes: longer
    // results are refused with "ScalarFnRangeError" naming the function.
    static constexpr uint64_t MAX_RESULT_BYTES = uint64_t(1) << 30;

    // Whether the functions over a value of this character type work on UTF-16
    // text: wide types, and narrow types in a multi-byte encoding (such
    // as UTF-8), whose positions and lengths must count characters, not bytes.
    static bool UsesWideForm(const Support::SqlTypeMetadata& type);

    // The unit index just past the first n characters of s (L when s has
    // fewer), and the number of characters of s. Text elsewhere in the engine
    // that is measured or cut in characters goes through these too.
    static uint64_t CharacterEnd(std::u16string_view s, uint64_t n);
    static uint64_t CharacterCount(std::u16string_view s);

    // "ScalarFnRangeError" (the function's name) when length exceeds
    // MAX_RESULT_BYTES.
    static void CheckResultLength(uint64_t length, const char16_t* function);

    // ASCII: false (a NULL result) for the empty text. Narrow: the first
    // byte, 0 to 255. Wide: the first code point, 63 ('?') above 255.
    static bool Ascii(std::string_view s, int32_t& code);
    static bool Ascii(std::u16string_view s, int32_t& code);

    // LEFT, RIGHT: the first or last n characters, n clamped to [0, L] (L
    // the characters of s).
    static std::string_view Left(std::string_view s, int64_t n);
    static std::u16string_view Left(std::u16string_view s, int64_t n);
    static std::string_view Right(std::string_view s, int64_t n);
    static std::u16string_view Right(std::u16string_view s, int64_t n);

    // SUBSTRING from a start to the end, and of a length.
    static std::string_view Substring(std::string_view s, int64_t start);
    static std::u16string_view Substring(std::u16string_view s, int64_t start);
    static std::string_view Substring(std::string_view s, int64_t start, int64_t length);
    static std::u16string_view Substring(std::u16string_view s, int64_t start, int64_t length);

    // INSERT: length characters of s from start are replaced by r; a start of 1 or
    // less inserts in front, one beyond the end appends.
    static void Insert(std::string_view s, int64_t start, int64_t length, std::string_view r,
                       std::string& result);
    static void Insert(std::u16string_view s, int64_t start, int64_t length, std::u16string_view r,
                       std::u16string& result);

    // LENGTH: the characters without the trailing blanks (wide: blanks and
    // tabs).
    static int64_t Length(std::string_view s);
    static int64_t Length(std::u16string_view s);

    // LOCATE: the 1-based position of f in s at or after start (clamped to
    // [1, L + 1]), 0 when absent. An empty f is found at the start in the
    // narrow form (never beyond the text) and never in the wide form.
    static int64_t Locate(std::string_view f, std::string_view s, int64_t start);
    static int64_t Locate(std::u16string_view f, std::u16string_view s, int64_t start);

    // LTRIM, RTRIM. Narrow white space: 0x09 to 0x0D and 0x20; wide: U+0020
    // and U+0009 only.
    static std::string_view LTrim(std::string_view s);
    static std::u16string_view LTrim(std::u16string_view s);
    static std::string_view RTrim(std::string_view s);
    static std::u16string_view RTrim(std::u16string_view s);

    // REPLACE: every occurrence of f, left to right and not overlapping, by
    // r; an empty f leaves s unchanged. "ScalarFnRangeError" for a result
    // beyond MAX_RESULT_BYTES.
    static std::string Replace(std::string_view s, std::string_view f, std::string_view r);
    static std::u16string Replace(std::u16string_view s, std::u16string_view f, std::u16string_view r);

    // SOUNDEX of bytes (the wide form passes UTF-8): four characters, or
    // the empty text for an empty s. Only the ASCII letters are upper-cased;
    // a byte of 128 or more raises "InvalidArgForSoundExFn".
    static std::string Soundex(std::string_view s);

    // REPEAT: the total length L x n, 0 for a negative n; "ScalarFnRangeError"
    // beyond MAX_RESULT_BYTES.
    static uint64_t RepeatLength(uint64_t length, int64_t count);
    // Copies count bytes of the endless repetition of s (length L > 0),
    // starting at byte offset of the repetition.
    static void CopyRepeated(const unsigned char* s, uint64_t length, uint64_t offset, uint64_t count,
                             unsigned char* out);

    // SPACE: n clamped to [0, 255].
    static uint32_t SpaceCount(int64_t n);
};

} // namespace SQLEngine
} // namespace Orvel
