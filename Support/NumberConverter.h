#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Texts of the special floating-point values.
constexpr const char* NUMBER_TEXT_NAN = "NaN";
constexpr const char* NUMBER_TEXT_INFINITY = "INFINITY";
constexpr const char* NUMBER_TEXT_NEGATIVE_INFINITY = "-INFINITY";

// The default quiet NaNs (sign clear, exponent all ones, only the highest
// fraction bit set): the values the text "NaN" converts to.
constexpr float DEFAULT_QUIET_NAN_FLOAT = std::numeric_limits<float>::quiet_NaN();
constexpr double DEFAULT_QUIET_NAN_DOUBLE = std::numeric_limits<double>::quiet_NaN();

// Every conversion between numbers and decimal text. Stateless; any thread may
// call any function. Text to number accepts only ASCII digits with at most one
// leading sign (no blanks, no grouping, whatever the locale) and raises
// NumberConversionInvalidDataException ("StrToNumConvFailed",
// "NumToStrConvFailed") or NumberConversionOutOfRangeException
// ("StrToNumConvFailedOverflow", "StrToNumConvFailedUnderflow",
// "StrToNumConvFailedUnsigned").
//
// Parsers with a strict flag: strict rejects any non-digit and an empty text;
// lenient stops quietly at the first non-digit and keeps the digits read
// (range errors are still raised).
class NumberConverter
{
public:
    // Number to text: plain decimal, "-" for negatives, "0" for zero.
    static orvel_wstring ConvertInt8ToWString(int8_t value);
    static orvel_wstring ConvertUInt8ToWString(uint8_t value);
    static orvel_wstring ConvertInt16ToWString(int16_t value);
    static orvel_wstring ConvertUInt16ToWString(uint16_t value);
    static orvel_wstring ConvertInt32ToWString(int32_t value);
    static orvel_wstring ConvertUInt32ToWString(uint32_t value);
    static orvel_wstring ConvertInt64ToWString(int64_t value);
    static orvel_wstring ConvertUInt64ToWString(uint64_t value);

    static std::string ConvertInt16ToString(int16_t value);
    static std::string ConvertInt32ToString(int32_t value);
    static std::string ConvertInt64ToString(int64_t value);
    static std::string ConvertUInt32ToString(uint32_t value);
    static std::string ConvertUInt64ToString(uint64_t value);

    // 7 significant digits for float, 15 for double; "NaN", "INFINITY",
    // "-INFINITY" for the special values.
    static orvel_wstring ConvertFloatToWString(float value);
    static std::string ConvertFloatToString(float value);
    static orvel_wstring ConvertDoubleToWString(double value);
    static std::string ConvertDoubleToString(double value);

    // Writes a NUL at buffer[size - 1] and the digits right-aligned before it;
    // returns the first digit. Characters before it are untouched. Raises
    // "NumToStrConvFailed" when the digits need more than size - 1 characters.
    static char* FormatUnsignedChecked(uint64_t value, uint16_t size, char* buffer);

    // Writes the decimal digits of value (at most 20) at out, without a
    // terminator; returns the end of the digits.
    static char* WriteDigits(uint64_t value, char* out);
    // The same, the digits ending just before end; returns the first digit.
    static char* WriteDigitsBefore(uint64_t value, char* end);

    // The same for a signed value into a 5-byte field: at most four
    // characters, the sign included.
    static char* FormatInt16Checked(int16_t value, char* buffer);
    static char* FormatInt32Checked(int32_t value, char* buffer);

    // Decimal digits of the absolute value; 1 for zero.
    static int32_t GetUInt32DigitCount(uint32_t value);
    static int32_t GetUInt64DigitCount(uint64_t value);
    static int32_t GetInt16DigitCount(int16_t value);
    static int32_t GetInt32DigitCount(int32_t value);
    static int32_t GetInt64DigitCount(int64_t value);

    // Text to integer. Text without a length is NUL-terminated.
    static int8_t ParseInt8(const char* text);
    static uint8_t ParseUInt8(const char* text);
    static int16_t ParseInt16(const char* text);
    static int16_t ParseInt16(const char* text, size_t length);
    static uint16_t ParseUInt16(const char* text, bool strict);
    static int32_t ParseInt32(const char* text, bool strict);
    static uint32_t ParseUInt32(const char* text, bool strict);
    static uint32_t ParseUInt32(const char* text, size_t length, bool strict);
    static int64_t ParseInt64(const char* text);
    static int64_t ParseInt64(const char* text, size_t length);
    static uint64_t ParseUInt64(const char* text);
    static uint64_t ParseUInt64(const char* text, size_t length, bool strict);

    // Wide forms: the text is first made narrow in the ANSI encoding.
    static int8_t ConvertWStringToInt8(const orvel_wstring& text);
    static uint8_t ConvertWStringToUInt8(const orvel_wstring& text);
    static int16_t ConvertWStringToInt16(const orvel_wstring& text);
    static uint16_t ConvertWStringToUInt16(const orvel_wstring& text, bool strict = true);
    static int32_t ConvertWStringToInt32(const orvel_wstring& text, bool strict = true);
    static uint32_t ConvertWStringToUInt32(const orvel_wstring& text, bool strict = true);
    static int32_t ConvertStringToInt32(const std::string& text, bool strict);
    static int64_t ConvertWStringToInt64(const orvel_wstring& text);
    static int64_t ConvertWStringToInt64ViaCString(const orvel_wstring& text);
    static uint64_t ConvertWStringToUInt64(const orvel_wstring& text);
    static uint64_t ConvertStringToUInt64(const std::string& text, bool strict);
    static uint64_t ConvertWStringToUInt64ViaCString(const orvel_wstring& text);

    // Text to floating point: a prefix of "INFINITY" or "-INFINITY" (at least
    // "inf" / "-inf", any case), "NaN", or a number that ParseDouble reads to
    // the end of the text. Overflow gives an infinity, underflow zero; the
    // empty text gives 0. Anything else raises "StrToNumConvFailed" with the
    // whole text.
    static double ConvertStringToDouble(const char* text);
    static double ConvertStringToDouble(const char* text, size_t length);
    static double ConvertWStringToDouble(const orvel_wstring& text);
    static float ConvertStringToFloat(const char* text);
    static float ConvertWStringToFloat(const orvel_wstring& text);

    // The correctly rounded double of the decimal text (ties to even). Accepts
    // leading blanks (tab, LF, VT, FF, CR, space), one sign, digits with at
    // most one ".", and an optional exponent; no "inf", "nan" or hexadecimal
    // forms. *end (when given) receives the position after the last character
    // used, or text itself when no number was found (the result is then +0).
    // Overflow gives an infinity and underflow a zero, with the text's sign.
    static double ParseDouble(const char* text, const char** end = nullptr);

    // Writes value (not NaN) with precision significant digits (capped at 15)
    // into buffer, which holds at least FORMAT_DOUBLE_BUFFER_SIZE bytes, in the
    // C locale. Returns the length written, without the NUL.
    static size_t FormatDoubleFast(double value, char* buffer, uint16_t precision);

    static constexpr size_t FORMAT_DOUBLE_BUFFER_SIZE = 25;
};

} // namespace Support
} // namespace Orvel
