#pragma once

#include <cstdint>
#include <string>

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// The computations of the character scalar functions, written once for the
// two forms of text: the narrow form works on the bytes of a single-byte
// encoding (std::string), the wide form on UTF-16 code units
// (std::u16string). Positions given by callers are 1-based; every position
// and count is computed in 64 bits before it is clamped to the text, so no
// argument can wrap. The wide form never cuts inside a surrogate pair: a
// start that would fall inside one moves past it, an end moves before it.
//
// The function nodes fetch their arguments, apply the NULL rules and write
// the results; nothing here touches a request.
class ETStringFnOperations
{
public:
    // The largest character result a function builds, in bytes: longer
    // results are refused with "ScalarFnRangeError" naming the function.
    static constexpr uint64_t MAX_RESULT_BYTES = uint64_t(1) << 30;

    // Whether the functions over a value of this character type work on UTF-16
    // code units: wide types, and narrow types in a multi-byte encoding (such
    // as UTF-8), whose positions and lengths must count characters, not bytes.
    static bool UsesWideForm(const Support::SqlTypeMetadata& type);

    // "ScalarFnRangeError" (the function's name) when length exceeds
    // MAX_RESULT_BYTES.
    static void CheckResultLength(uint64_t length, const char16_t* function);

    // ASCII: false (a NULL result) for the empty text. Narrow: the first
    // byte, 0 to 255. Wide: the first code point, 63 ('?') above 255.
    static bool Ascii(const std::string& s, int32_t& code);
    static bool Ascii(const std::u16string& s, int32_t& code);

    // LEFT, RIGHT: the first or last n units, n clamped to [0, L].
    static std::string Left(const std::string& s, int64_t n);
    static std::u16string Left(const std::u16string& s, int64_t n);
    static std::string Right(const std::string& s, int64_t n);
    static std::u16string Right(const std::u16string& s, int64_t n);

    // SUBSTRING from a start to the end, and of a length.
    static std::string Substring(const std::string& s, int64_t start);
    static std::u16string Substring(const std::u16string& s, int64_t start);
    static std::string Substring(const std::string& s, int64_t start, int64_t length);
    static std::u16string Substring(const std::u16string& s, int64_t start, int64_t length);

    // INSERT: length units of s from start are replaced by r; a start of 1 or
    // less inserts in front, one beyond the end appends.
    static std::string Insert(const std::string& s, int64_t start, int64_t length, const std::string& r);
    static std::u16string Insert(const std::u16string& s, int64_t start, int64_t length,
                                 const std::u16string& r);

    // LENGTH: the units without the trailing blanks (wide: blanks and tabs).
    static int64_t Length(const std::string& s);
    static int64_t Length(const std::u16string& s);

    // LOCATE: the 1-based position of f in s at or after start (clamped to
    // [1, L + 1]), 0 when absent. An empty f is found at the start in the
    // narrow form (never beyond the text) and never in the wide form.
    static int64_t Locate(const std::string& f, const std::string& s, int64_t start);
    static int64_t Locate(const std::u16string& f, const std::u16string& s, int64_t start);

    // LTRIM, RTRIM. Narrow white space: 0x09 to 0x0D and 0x20; wide: U+0020
    // and U+0009 only.
    static std::string LTrim(const std::string& s);
    static std::u16string LTrim(const std::u16string& s);
    static std::string RTrim(const std::string& s);
    static std::u16string RTrim(const std::u16string& s);

    // REPLACE: every occurrence of f, left to right and not overlapping, by
    // r; an empty f leaves s unchanged. "ScalarFnRangeError" for a result
    // beyond MAX_RESULT_BYTES.
    static std::string Replace(const std::string& s, const std::string& f, const std::string& r);
    static std::u16string Replace(const std::u16string& s, const std::u16string& f, const std::u16string& r);

    // SOUNDEX of bytes (the wide form passes UTF-8): four characters, or
    // the empty text for an empty s. Only the ASCII letters are upper-cased;
    // a byte of 128 or more raises "InvalidArgForSoundExFn".
    static std::string Soundex(const std::string& s);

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
