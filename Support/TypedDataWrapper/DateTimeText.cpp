/*
 * Parses time literals and writes date and time text for the records, keeping all state in the
 * caller's arguments. Parsing checks the layout first and the digits second, so the result code
 * separates a malformed shape from a bad character. Both writers send each number through one
 * padding helper and advance a cursor that is returned without a terminating NUL.
 */
#include "Support/TypedDataWrapper/DateTimeText.h"

#include <cstdint>
#include <cstring>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWDate.h"

namespace Orvel {
namespace Support {

namespace {

// Indexed by the count of fraction digits read: one digit counts tenths of a second, so it is
// multiplied by 100000000.
constexpr uint32_t NANOSECOND_SCALE[10] = {1000000000, 100000000, 10000000, 1000000, 100000,
                                           10000,      1000,      100,      10,      1};

// value zero-padded to at least width digits. Checked mode lets
// FormatUnsignedChecked raise when the digits exceed the width.
char* WritePadded(char* out, uint64_t value, uint16_t width, bool checked)
{
    char digits[24];
    const char* first = nullptr;
    if (checked)
    {
        // The extra place is for the NUL, so a width of 2 admits 99 and raises on 100.
        first = NumberConverter::FormatUnsignedChecked(value, static_cast<uint16_t>(width + 1), digits);
    }
    else
    {
        first = NumberConverter::FormatUnsignedChecked(value, sizeof(digits), digits);
    }
    const size_t count = std::strlen(first);
    // When unchecked digits already exceed the width, this loop does not run and the number is
    // written whole.
    for (size_t i = count; i < width; ++i)
    {
        *out++ = '0';
    }
    std::memcpy(out, first, count);
    return out + count;
}

} // namespace

DateTimeText::TimeParseResult DateTimeText::ParseTime(const char* text, size_t length, uint16_t& hour,
                                                      uint16_t& minute, uint16_t& second, uint32_t& fraction)
{
    // The bounds are hh:mm:ss alone (8) and with "." plus nine digits (18); they also keep the
    // fixed indexes below inside the text.
    if ((length < 8) || (length > 18))
    {
        return TimeParseResult::BadFormat;
    }
    if ((':' != text[2]) || (':' != text[5]))
    {
        return TimeParseResult::BadFormat;
    }
    if (!TDWDate::ParseTwoDigits(text, hour) || !TDWDate::ParseTwoDigits(text + 3, minute) ||
        !TDWDate::ParseTwoDigits(text + 6, second))
    {
        return TimeParseResult::BadValue;
    }
    if (8 == length)
    {
        fraction = 0;
        return TimeParseResult::Ok;
    }
    if ('.' != text[8])
    {
        return TimeParseResult::BadValue;
    }
    const size_t digitCount = length - 9; // at most 9 by the length test
    if (0 == digitCount)
    {
        return TimeParseResult::BadValue;
    }
    // Requiring plain digits here keeps a sign such as "+5" from reaching the number parser.
    for (size_t i = 9; i < length; ++i)
    {
        if (!IsDigit(text[i]))
        {
            return TimeParseResult::BadValue;
        }
    }
    try
    {
        const uint32_t digits = NumberConverter::ParseUInt32(text + 9, digitCount, false);
        // For ".25" this gives 25 * 10000000 = 250000000; nine digits give at most 999999999, so
        // the product fits 32 bits.
        fraction = digits * NANOSECOND_SCALE[digitCount];
    }
    catch (const ErrorException&)
    {
        return TimeParseResult::BadValue;
    }
    return TimeParseResult::Ok;
}

char* DateTimeText::WriteDate(char* out, int64_t year, uint32_t month, uint32_t day, bool checked)
{
    // The magnitude in unsigned arithmetic: the most negative year has none in int64.
    const uint64_t magnitude = (year < 0) ? (0 - static_cast<uint64_t>(year)) : static_cast<uint64_t>(year);
    if (year < 0)
    {
        *out++ = '-';
    }
    // The sign is outside the width: year -44 becomes "-0044".
    out = WritePadded(out, magnitude, 4, checked);
    *out++ = '-';
    out = WritePadded(out, month, 2, checked);
    *out++ = '-';
    return WritePadded(out, day, 2, checked);
}

char* DateTimeText::WriteTime(char* out, uint32_t hour, uint32_t minute, uint32_t second, uint32_t fraction,
                              uint16_t precision, bool checked)
{
    out = WritePadded(out, hour, 2, checked);
    *out++ = ':';
    out = WritePadded(out, minute, 2, checked);
    *out++ = ':';
    out = WritePadded(out, second, 2, checked);
    if (precision > MAX_FRACTION_PRECISION)
    {
        precision = MAX_FRACTION_PRECISION;
    }
    // A skipped fraction is not formatted at all, so even checked mode does not raise for it.
    if ((0 != precision) && (0 != fraction))
    {
        char digits[16];
        // Nine digits are laid out first so that leading zeros count: 50000000 at precision 3
        // gives "050". Later digits are cut, not rounded.
        char* end = WritePadded(digits, fraction, 9, checked);
        (void)end;
        *out++ = '.';
        std::memcpy(out, digits, precision);
        out += precision;
    }
    return out;
}

orvel_wstring DateTimeText::ToParameter(const char* text, size_t length)
{
    if (nullptr == text)
    {
        return orvel_wstring();
    }
    const size_t limit = static_cast<size_t>(INT32_MAX);
    // Text longer than INT32_MAX bytes is cut to that length.
    return orvel_wstring::FromAsciiOrAnsi(text, (length < limit) ? length : limit);
}

} // namespace Support
} // namespace Orvel
