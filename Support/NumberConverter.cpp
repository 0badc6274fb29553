#include "Support/NumberConverter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "Support/DecimalDigits.h"
#include "Support/NumberConversionException.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

namespace {

// ---- Integer text ----------------------------------------------------------

using DecimalDigits::PAIRS;

// Room for the 20 digits of the largest 64-bit value and a sign.
constexpr size_t INTEGER_TEXT_SIZE = 21;

// Writes the two digits of value (< 100) just before end.
inline void WriteTwoDigits(uint32_t value, char* end)
{
    std::memcpy(end - 2, PAIRS + value * 2, 2);
}

// Writes exactly eight digits of value (< 10^8), leading zeros included, just
// before end. The four pairs come from independent 32-bit divisions, so they
// are computed side by side instead of one 64-bit division after another.
inline void WriteEightDigits(uint32_t value, char* end)
{
    const uint32_t high = value / 10000;
    const uint32_t low = value % 10000;
    WriteTwoDigits(low % 100, end);
    WriteTwoDigits(low / 100, end - 2);
    WriteTwoDigits(high % 100, end - 4);
    WriteTwoDigits(high / 100, end - 6);
}

// Writes the digits of value so that they end just before end; returns the
// first digit.
inline __attribute__((always_inline)) char* WriteUnsignedBackward(uint64_t value, char* end)
{
    char* p = end;
    while (value >= 100000000)
    {
        const uint64_t high = value / 100000000;
        WriteEightDigits(static_cast<uint32_t>(value - high * 100000000), p);
        p -= 8;
        value = high;
    }
    uint32_t rest = static_cast<uint32_t>(value);
    while (rest >= 100)
    {
        WriteTwoDigits(rest % 100, p);
        p -= 2;
        rest /= 100;
    }
    if (rest >= 10)
    {
        WriteTwoDigits(rest, p);
        return p - 2;
    }
    *--p = static_cast<char>('0' + rest);
    return p;
}

char* WriteSignedBackward(int64_t value, char* end)
{
    // Magnitude in unsigned arithmetic, so the smallest value needs no case.
    const uint64_t magnitude =
        (value < 0) ? (0 - static_cast<uint64_t>(value)) : static_cast<uint64_t>(value);
    char* first = WriteUnsignedBackward(magnitude, end);
    if (value < 0)
    {
        *--first = '-';
    }
    return first;
}

std::string UnsignedToString(uint64_t value)
{
    char buffer[INTEGER_TEXT_SIZE];
    char* end = buffer + sizeof(buffer);
    const char* first = WriteUnsignedBackward(value, end);
    return std::string(first, static_cast<size_t>(end - first));
}

std::string SignedToString(int64_t value)
{
    char buffer[INTEGER_TEXT_SIZE];
    char* end = buffer + sizeof(buffer);
    const char* first = WriteSignedBackward(value, end);
    return std::string(first, static_cast<size_t>(end - first));
}

// Digits and "-" are ASCII: each becomes one UTF-16 unit, whatever the ANSI
// encoding.
orvel_wstring AsciiToWString(const char* first, const char* end)
{
    return orvel_wstring::FromAscii(first, static_cast<size_t>(end - first));
}

orvel_wstring UnsignedToWString(uint64_t value)
{
    char buffer[INTEGER_TEXT_SIZE];
    char* end = buffer + sizeof(buffer);
    return AsciiToWString(WriteUnsignedBackward(value, end), end);
}

orvel_wstring SignedToWString(int64_t value)
{
    char buffer[INTEGER_TEXT_SIZE];
    char* end = buffer + sizeof(buffer);
    return AsciiToWString(WriteSignedBackward(value, end), end);
}

char* WriteUInt64(uint64_t value, char* out)
{
    char buffer[INTEGER_TEXT_SIZE];
    char* end = buffer + sizeof(buffer);
    const char* first = WriteUnsignedBackward(value, end);
    const size_t length = static_cast<size_t>(end - first);
    std::memcpy(out, first, length);
    return out + length;
}

// 10^0 to 10^19.
constexpr uint64_t DIGIT_COUNT_POWERS[20] = {1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL,
                                             10000000000000000ULL,
                                             100000000000000000ULL,
                                             1000000000000000000ULL,
                                             10000000000000000000ULL};

// Decimal digits of value (1 for zero) without division: the bit length
// times log10(2) (1233 / 4096) estimates the count, one comparison corrects it.
int32_t CountDigits(uint64_t value)
{
    const uint64_t odd = value | 1; // same comparisons (powers above 1 are even), no log of zero
    const int32_t estimate = ((64 - __builtin_clzll(odd)) * 1233) >> 12;
    return estimate - ((odd < DIGIT_COUNT_POWERS[estimate]) ? 1 : 0) + 1;
}

uint64_t Magnitude(int64_t value)
{
    return (value < 0) ? (0 - static_cast<uint64_t>(value)) : static_cast<uint64_t>(value);
}

// ---- Text to integer -------------------------------------------------------

const char16_t* const KEY_FAILED = u"StrToNumConvFailed";
const char16_t* const KEY_OVERFLOW = u"StrToNumConvFailedOverflow";
const char16_t* const KEY_UNDERFLOW = u"StrToNumConvFailedUnderflow";
const char16_t* const KEY_UNSIGNED = u"StrToNumConvFailedUnsigned";
const char16_t* const KEY_NUM_TO_STR = u"NumToStrConvFailed";

orvel_wstring FailedText(const char* first, const char* end)
{
    return orvel_wstring::FromAsciiOrAnsi(first, static_cast<size_t>(end - first));
}

[[noreturn]] void RaiseInvalid(const char* first, const char* end)
{
    throw NumberConversionInvalidDataException(orvel_wstring(KEY_FAILED),
                                               std::vector<orvel_wstring>{FailedText(first, end)});
}

// Wide text to parse: its code units narrowed directly, since numbers are
// ASCII whatever the ANSI encoding. A unit above 0x7F is refused.
std::string NarrowNumberText(const orvel_wstring& text)
{
    std::string narrow;
    if (!text.ToAscii(narrow))
    {
        throw NumberConversionInvalidDataException(orvel_wstring(KEY_FAILED),
                                                   std::vector<orvel_wstring>{text});
    }
    return narrow;
}

[[noreturn]] void RaiseOutOfRange(const char16_t* key, const char* first, const char* end)
{
    throw NumberConversionOutOfRangeException(orvel_wstring(key),
                                              std::vector<orvel_wstring>{FailedText(first, end)});
}

// Only the ASCII digits, whatever the locale.
bool IsDigit(char c)
{
    return '0' <= c && c <= '9';
}

// The four families of integer parsers differ only in what they do at the
// special cases.
enum class ParseForm
{
    Terminated,        // NUL-terminated, always strict
    TerminatedFlagged, // NUL-terminated with a strict flag
    Length,            // pointer and length, always strict
    LengthFlagged,     // pointer and length with a strict flag
};

// One left-to-right pass. end is the end of the text for the length forms and
// the terminating NUL for the others (measured first). A failure carries the
// whole text for the length forms and for "StrToNumConvFailedUnsigned", and
// otherwise the text from where the scan stopped.
template <typename T> T ParseInteger(const char* text, const char* end, ParseForm form, bool strict)
{
    const bool lengthForm = (ParseForm::Length == form) || (ParseForm::LengthFlagged == form);
    const bool flagged = (ParseForm::TerminatedFlagged == form) || (ParseForm::LengthFlagged == form);
    strict = strict || !flagged;

    const char* p = text;
    if (p == end)
    {
        if (!strict && !lengthForm)
        {
            return 0;
        }
        RaiseInvalid(text, end);
    }

    bool negative = false;
    if ('-' == *p)
    {
        if (!std::is_signed<T>::value)
        {
            if (ParseForm::LengthFlagged == form && strict)
            {
                // "-" alone or with a non-digit is not a number; "-digits" is
                // a number below zero.
                const char* q = p + 1;
                if (q == end)
                {
                    RaiseInvalid(text, end);
                }
                for (; q != end; ++q)
                {
                    if (!IsDigit(*q))
                    {
                        RaiseInvalid(text, end);
                    }
                }
            }
            RaiseOutOfRange(KEY_UNSIGNED, text, end);
        }
        negative = true;
        ++p;
    }
    else if ('+' == *p)
    {
        ++p;
    }

    if (p == end && p != text)
    {
        // A sign with nothing after it.
        if (!strict)
        {
            return 0;
        }
        RaiseInvalid(lengthForm ? text : p, end);
    }

    using Unsigned = std::make_unsigned_t<T>;
    const uint64_t limit = negative ? (0 - static_cast<uint64_t>(std::numeric_limits<T>::min()))
                                    : static_cast<uint64_t>(std::numeric_limits<T>::max());
    const uint64_t limitTenth = limit / 10;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; p != end; ++p)
    {
        const unsigned digit = static_cast<unsigned char>(*p - '0');
        if (digit >= 10)
        {
            if (strict)
            {
                RaiseInvalid(lengthForm ? text : p, end);
            }
            break;
        }
        if (magnitude > limitTenth || magnitude * 10 > limit - digit)
        {
            overflow = true;
        }
        else
        {
            magnitude = magnitude * 10 + digit;
        }
    }

    if (overflow)
    {
        // Named whole: the digits end where the text ends.
        RaiseOutOfRange(negative ? KEY_UNDERFLOW : KEY_OVERFLOW, text, end);
    }
    // Magnitude <= limit, so the negation stays in range (two's complement).
    const Unsigned bits = static_cast<Unsigned>(negative ? (0 - magnitude) : magnitude);
    return static_cast<T>(bits);
}

template <typename T> T ParseTerminated(const char* text, ParseForm form, bool strict)
{
    return ParseInteger<T>(text, text + std::strlen(text), form, strict);
}

// ---- Text to floating point ------------------------------------------------

// The first length characters of text equal those of word, ASCII letters
// compared without case (never by the host's locale).
bool IsPrefixIgnoringCase(const char* text, size_t length, const char* word)
{
    for (size_t i = 0; i < length; ++i)
    {
        const char c = StringUtilities::ToAsciiUpper(text[i]);
        if ('\0' == word[i] || c != word[i])
        {
            return false;
        }
    }
    return true;
}

// length: the whole text; a NUL inside it is not accepted as its end.
double StringToDouble(const char* text, size_t length)
{
    if (length > 2 && IsPrefixIgnoringCase(text, length, "INFINITY"))
    {
        return std::numeric_limits<double>::infinity();
    }
    if (length > 3 && IsPrefixIgnoringCase(text, length, "-INFINITY"))
    {
        return -std::numeric_limits<double>::infinity();
    }
    if (3 == length && IsPrefixIgnoringCase(text, length, "NAN"))
    {
        return DEFAULT_QUIET_NAN_DOUBLE;
    }
    const char* end = nullptr;
    const double value = NumberConverter::ParseDouble(text, &end);
    if (end != text + length)
    {
        RaiseInvalid(text, text + length);
    }
    return value;
}

// Rounds to float; a finite double beyond the float range becomes an infinity
// without an out-of-range cast.
float DoubleToFloat(double value)
{
    const double maxFloat = std::numeric_limits<float>::max();
    // Half a unit in the last place above the largest float: from here on
    // rounding to nearest gives an infinity.
    const double overflowBound = maxFloat + std::ldexp(1.0, 103);
    const double magnitude = std::fabs(value);
    if (magnitude > maxFloat && magnitude <= std::numeric_limits<double>::max())
    {
        const float result = (magnitude >= overflowBound) ? std::numeric_limits<float>::infinity()
                                                          : std::numeric_limits<float>::max();
        return std::signbit(value) ? -result : result;
    }
    return static_cast<float>(value);
}

std::string FloatingToString(double value, uint16_t precision)
{
    if (std::isnan(value))
    {
        return NUMBER_TEXT_NAN;
    }
    if (std::isinf(value))
    {
        return (value > 0) ? NUMBER_TEXT_INFINITY : NUMBER_TEXT_NEGATIVE_INFINITY;
    }
    char buffer[NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE];
    const size_t length = NumberConverter::FormatDoubleFast(value, buffer, precision);
    return std::string(buffer, length);
}

orvel_wstring FloatingToWString(double value, uint16_t precision)
{
    const std::string text = FloatingToString(value, precision);
    return AsciiToWString(text.data(), text.data() + text.size());
}

constexpr uint16_t FLOAT_PRECISION = 7;
constexpr uint16_t DOUBLE_PRECISION = 15;

} // namespace

// ---- Number to text --------------------------------------------------------

orvel_wstring NumberConverter::ConvertInt8ToWString(int8_t value)
{
    return SignedToWString(value);
}

orvel_wstring NumberConverter::ConvertUInt8ToWString(uint8_t value)
{
    return UnsignedToWString(value);
}

orvel_wstring NumberConverter::ConvertInt16ToWString(int16_t value)
{
    return SignedToWString(value);
}

orvel_wstring NumberConverter::ConvertUInt16ToWString(uint16_t value)
{
    return UnsignedToWString(value);
}

orvel_wstring NumberConverter::ConvertInt32ToWString(int32_t value)
{
    return SignedToWString(value);
}

orvel_wstring NumberConverter::ConvertUInt32ToWString(uint32_t value)
{
    return UnsignedToWString(value);
}

orvel_wstring NumberConverter::ConvertInt64ToWString(int64_t value)
{
    return SignedToWString(value);
}

orvel_wstring NumberConverter::ConvertUInt64ToWString(uint64_t value)
{
    return UnsignedToWString(value);
}

std::string NumberConverter::ConvertInt16ToString(int16_t value)
{
    return SignedToString(value);
}

std::string NumberConverter::ConvertInt32ToString(int32_t value)
{
    return SignedToString(value);
}

std::string NumberConverter::ConvertInt64ToString(int64_t value)
{
    return SignedToString(value);
}

std::string NumberConverter::ConvertUInt32ToString(uint32_t value)
{
    return UnsignedToString(value);
}

std::string NumberConverter::ConvertUInt64ToString(uint64_t value)
{
    return UnsignedToString(value);
}

orvel_wstring NumberConverter::ConvertFloatToWString(float value)
{
    return FloatingToWString(value, FLOAT_PRECISION);
}

std::string NumberConverter::ConvertFloatToString(float value)
{
    return FloatingToString(value, FLOAT_PRECISION);
}

orvel_wstring NumberConverter::ConvertDoubleToWString(double value)
{
    return FloatingToWString(value, DOUBLE_PRECISION);
}

std::string NumberConverter::ConvertDoubleToString(double value)
{
    return FloatingToString(value, DOUBLE_PRECISION);
}

char* NumberConverter::FormatUnsignedChecked(uint64_t value, uint16_t size, char* buffer)
{
    // Every 64-bit value fits a field of 21 bytes: count digits only below.
    if ((size < INTEGER_TEXT_SIZE) && (CountDigits(value) > static_cast<int32_t>(size) - 1))
    {
        throw NumberConversionInvalidDataException(orvel_wstring(KEY_NUM_TO_STR));
    }
    char* end = buffer + size - 1;
    *end = '\0';
    return WriteUnsignedBackward(value, end);
}

char* NumberConverter::WriteDigits(uint64_t value, char* out)
{
    if (value <= UINT32_MAX)
    {
        return DecimalDigits::WriteUInt32(static_cast<uint32_t>(value), out);
    }
    char* const end = out + CountDigits(value);
    WriteUnsignedBackward(value, end);
    return end;
}

char* NumberConverter::WriteDigitsBefore(uint64_t value, char* end)
{
    if (value <= UINT32_MAX)
    {
        char* const first = end - CountDigits(value);
        DecimalDigits::WriteUInt32(static_cast<uint32_t>(value), first);
        return first;
    }
    return WriteUnsignedBackward(value, end);
}

namespace {

// A 5-byte field: four characters, the sign included, and the NUL.
constexpr int32_t SMALL_FIELD_SIZE = 5;

char* FormatSignedField(int64_t value, char* buffer)
{
    const int32_t width = CountDigits(Magnitude(value)) + ((value < 0) ? 1 : 0);
    if (width > SMALL_FIELD_SIZE - 1)
    {
        throw NumberConversionInvalidDataException(orvel_wstring(KEY_NUM_TO_STR));
    }
    char* end = buffer + SMALL_FIELD_SIZE - 1;
    *end = '\0';
    return WriteSignedBackward(value, end);
}

} // namespace

char* NumberConverter::FormatInt16Checked(int16_t value, char* buffer)
{
    return FormatSignedField(value, buffer);
}

char* NumberConverter::FormatInt32Checked(int32_t value, char* buffer)
{
    return FormatSignedField(value, buffer);
}

int32_t NumberConverter::GetUInt32DigitCount(uint32_t value)
{
    return CountDigits(value);
}

int32_t NumberConverter::GetUInt64DigitCount(uint64_t value)
{
    return CountDigits(value);
}

int32_t NumberConverter::GetInt16DigitCount(int16_t value)
{
    return CountDigits(Magnitude(value));
}

int32_t NumberConverter::GetInt32DigitCount(int32_t value)
{
    return CountDigits(Magnitude(value));
}

int32_t NumberConverter::GetInt64DigitCount(int64_t value)
{
    return CountDigits(Magnitude(value));
}

// ---- Text to integer -------------------------------------------------------

int8_t NumberConverter::ParseInt8(const char* text)
{
    return ParseTerminated<int8_t>(text, ParseForm::Terminated, true);
}

uint8_t NumberConverter::ParseUInt8(const char* text)
{
    return ParseTerminated<uint8_t>(text, ParseForm::Terminated, true);
}

int16_t NumberConverter::ParseInt16(const char* text)
{
    return ParseTerminated<int16_t>(text, ParseForm::Terminated, true);
}

int16_t NumberConverter::ParseInt16(const char* text, size_t length)
{
    return ParseInteger<int16_t>(text, text + length, ParseForm::Length, true);
}

uint16_t NumberConverter::ParseUInt16(const char* text, bool strict)
{
    return ParseTerminated<uint16_t>(text, ParseForm::TerminatedFlagged, strict);
}

int32_t NumberConverter::ParseInt32(const char* text, bool strict)
{
    return ParseTerminated<int32_t>(text, ParseForm::TerminatedFlagged, strict);
}

uint32_t NumberConverter::ParseUInt32(const char* text, bool strict)
{
    return ParseTerminated<uint32_t>(text, ParseForm::TerminatedFlagged, strict);
}

uint32_t NumberConverter::ParseUInt32(const char* text, size_t length, bool strict)
{
    return ParseInteger<uint32_t>(text, text + length, ParseForm::LengthFlagged, strict);
}

int64_t NumberConverter::ParseInt64(const char* text)
{
    return ParseTerminated<int64_t>(text, ParseForm::Terminated, true);
}

int64_t NumberConverter::ParseInt64(const char* text, size_t length)
{
    return ParseInteger<int64_t>(text, text + length, ParseForm::Length, true);
}

uint64_t NumberConverter::ParseUInt64(const char* text)
{
    return ParseTerminated<uint64_t>(text, ParseForm::Terminated, true);
}

uint64_t NumberConverter::ParseUInt64(const char* text, size_t length, bool strict)
{
    return ParseInteger<uint64_t>(text, text + length, ParseForm::LengthFlagged, strict);
}

int8_t NumberConverter::ConvertWStringToInt8(const orvel_wstring& text)
{
    return ParseInt8(NarrowNumberText(text).c_str());
}

uint8_t NumberConverter::ConvertWStringToUInt8(const orvel_wstring& text)
{
    return ParseUInt8(NarrowNumberText(text).c_str());
}

int16_t NumberConverter::ConvertWStringToInt16(const orvel_wstring& text)
{
    return ParseInt16(NarrowNumberText(text).c_str());
}

uint16_t NumberConverter::ConvertWStringToUInt16(const orvel_wstring& text, bool strict)
{
    return ParseUInt16(NarrowNumberText(text).c_str(), strict);
}

int32_t NumberConverter::ConvertWStringToInt32(const orvel_wstring& text, bool strict)
{
    return ParseInt32(NarrowNumberText(text).c_str(), strict);
}

uint32_t NumberConverter::ConvertWStringToUInt32(const orvel_wstring& text, bool strict)
{
    return ParseUInt32(NarrowNumberText(text).c_str(), strict);
}

int32_t NumberConverter::ConvertStringToInt32(const std::string& text, bool strict)
{
    return ParseInt32(text.c_str(), strict);
}

int64_t NumberConverter::ConvertWStringToInt64(const orvel_wstring& text)
{
    const std::string narrow = NarrowNumberText(text);
    return ParseInt64(narrow.data(), narrow.size());
}

int64_t NumberConverter::ConvertWStringToInt64ViaCString(const orvel_wstring& text)
{
    return ParseInt64(NarrowNumberText(text).c_str());
}

uint64_t NumberConverter::ConvertWStringToUInt64(const orvel_wstring& text)
{
    const std::string narrow = NarrowNumberText(text);
    return ParseUInt64(narrow.data(), narrow.size(), true);
}

uint64_t NumberConverter::ConvertStringToUInt64(const std::string& text, bool strict)
{
    return ParseUInt64(text.data(), text.size(), strict);
}

uint64_t NumberConverter::ConvertWStringToUInt64ViaCString(const orvel_wstring& text)
{
    return ParseUInt64(NarrowNumberText(text).c_str());
}

// ---- Text to floating point ------------------------------------------------

double NumberConverter::ConvertStringToDouble(const char* text)
{
    return StringToDouble(text, std::strlen(text));
}

double NumberConverter::ConvertStringToDouble(const char* text, size_t length)
{
    // The source need not be terminated: parse a terminated copy.
    const std::string copy(text, length);
    return StringToDouble(copy.c_str(), copy.size());
}

double NumberConverter::ConvertWStringToDouble(const orvel_wstring& text)
{
    const std::string utf8 = text.ToUtf8String();
    return StringToDouble(utf8.c_str(), utf8.size());
}

float NumberConverter::ConvertStringToFloat(const char* text)
{
    return DoubleToFloat(ConvertStringToDouble(text));
}

float NumberConverter::ConvertWStringToFloat(const orvel_wstring& text)
{
    return DoubleToFloat(ConvertWStringToDouble(text));
}

// ---- Decimal text and doubles ----------------------------------------------

namespace {

// Exponent digits beyond this bound only push the value further out of range;
// the scan stops accumulating there so the magnitude cannot overflow.
constexpr int64_t PARSE_EXPONENT_SATURATION = 100000000000000000LL;

// Decimal exponent of the first significant digit of a decimal text that
// std::from_chars reported out of range: positive means overflow.
int64_t DecimalMagnitude(const char* p, const char* numberEnd)
{
    int64_t integerDigits = 0;
    int64_t zerosAfterPoint = 0;
    bool significant = false;
    for (; p != numberEnd && IsDigit(*p); ++p)
    {
        significant = significant || ('0' != *p);
        integerDigits += significant ? 1 : 0;
    }
    if (p != numberEnd && '.' == *p)
    {
        for (++p; p != numberEnd && IsDigit(*p) && !significant; ++p)
        {
            significant = ('0' != *p);
            zerosAfterPoint += significant ? 0 : 1;
        }
        while (p != numberEnd && IsDigit(*p))
        {
            ++p;
        }
    }
    int64_t exponent = 0;
    if (p != numberEnd && ('e' == *p || 'E' == *p))
    {
        ++p;
        const bool negativeExponent = ('-' == *p);
        if ('+' == *p || '-' == *p)
        {
            ++p;
        }
        for (; p != numberEnd; ++p)
        {
            if (exponent < PARSE_EXPONENT_SATURATION)
            {
                exponent = exponent * 10 + (*p - '0');
            }
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    return (integerDigits > 0) ? (integerDigits - 1 + exponent) : (exponent - zerosAfterPoint - 1);
}

} // namespace

double NumberConverter::ParseDouble(const char* text, const char** end)
{
    const char* p = text;
    while (StringUtilities::IsBlank(*p))
    {
        ++p;
    }

    // std::from_chars takes a "-" but never a "+".
    const char* convertStart = p;
    bool negative = false;
    if ('-' == *p)
    {
        negative = true;
        ++p;
    }
    else if ('+' == *p)
    {
        ++p;
        convertStart = p;
    }

    // Only a decimal number may follow the sign: this keeps the infinity and
    // NaN words (and blanks after the sign) away from std::from_chars, whose
    // general format reads no hexadecimal form.
    const bool decimal = IsDigit(*p) || ('.' == *p && IsDigit(p[1]));
    double value = 0.0;
    std::from_chars_result result{text, std::errc::invalid_argument};
    if (decimal)
    {
        result = std::from_chars(convertStart, p + std::strlen(p), value, std::chars_format::general);
    }
    if (std::errc::invalid_argument == result.ec)
    {
        if (nullptr != end)
        {
            *end = text;
        }
        return 0.0;
    }
    if (nullptr != end)
    {
        *end = result.ptr;
    }
    if (std::errc::result_out_of_range == result.ec)
    {
        // The exponent is taken whole (never clamped): a long digit string may
        // bring a large exponent back into range, so only the magnitude of the
        // whole text decides between an infinity and a zero.
        value = (DecimalMagnitude(p, result.ptr) > 0) ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    return value;
}

namespace {

// 10^-n for n = 0 to 15: below it a value has no significant digit within the
// precision and goes to the general format.
constexpr double NEGATIVE_POWERS_OF_TEN[] = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                             1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

constexpr uint64_t POWERS_OF_TEN[] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL};

constexpr uint16_t MAX_FORMAT_PRECISION = 15;

// "%.*g" in the C locale: the exponent has two digits at least (1e+20,
// 1e-16), as C's and SQLite's "%g" print it.
size_t FormatGeneral(double value, char* buffer, int precision)
{
    char* const bufferEnd = buffer + NumberConverter::FORMAT_DOUBLE_BUFFER_SIZE - 1;
    std::to_chars_result result =
        std::to_chars(buffer, bufferEnd, value, std::chars_format::general, precision);
    assert(std::errc() == result.ec);
    *result.ptr = '\0';
    return static_cast<size_t>(result.ptr - buffer);
}

// Writes value in decimal at out; returns the position after the last digit.
char* WriteUInt64(uint64_t value, char* out);

} // namespace

size_t NumberConverter::FormatDoubleFast(double value, char* buffer, uint16_t precision)
{
    const uint16_t n = std::min(precision, MAX_FORMAT_PRECISION);
    const bool negative = value < 0.0;
    const double a = negative ? -value : value;

    // Large values, values without a digit within the precision (zero
    // included), and anything not finite take the general format.
    if (!(a <= 2147483647.0) || a < NEGATIVE_POWERS_OF_TEN[n])
    {
        return FormatGeneral(value, buffer, n);
    }

    uint64_t integerPart = static_cast<uint64_t>(a);
    const int32_t integerDigits = (0 == integerPart) ? 0 : GetUInt64DigitCount(integerPart);
    const int32_t fractionDigits = n - std::min<int32_t>(integerDigits, n);
    uint64_t count = 0;

    if (0 == fractionDigits)
    {
        // Round to an integer, ties to even. a - integerPart is exact here.
        const double rest = a - static_cast<double>(integerPart);
        if (rest > 0.5 || (0.5 == rest && 1 == (integerPart & 1)))
        {
            ++integerPart;
        }
    }
    else
    {
        const double scaled =
            (a - static_cast<double>(integerPart)) * static_cast<double>(POWERS_OF_TEN[fractionDigits]);
        count = static_cast<uint64_t>(scaled);
        const double rest = scaled - static_cast<double>(count);
        if (rest > 0.5 || (0.5 == rest && (1 == (count & 1) || 0 == count)))
        {
            ++count;
        }
        if (count >= POWERS_OF_TEN[fractionDigits])
        {
            count = 0;
            ++integerPart;
        }
    }

    char* out = buffer;
    if (negative)
    {
        *out++ = '-';
    }
    out = WriteUInt64(integerPart, out);
    if (count > 0)
    {
        *out++ = '.';
        // count as fractionDigits digits with leading zeros, trailing zeros cut.
        int32_t width = fractionDigits;
        while (0 == count % 10)
        {
            count /= 10;
            --width;
        }
        char* fractionEnd = out + width;
        for (char* digit = fractionEnd; digit != out;)
        {
            *--digit = static_cast<char>('0' + count % 10);
            count /= 10;
        }
        out = fractionEnd;
    }
    *out = '\0';
    return static_cast<size_t>(out - buffer);
}

} // namespace Support
} // namespace Orvel
