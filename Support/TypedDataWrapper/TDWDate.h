#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The value of an SQL DATE, laid out as SQL_DATE_STRUCT (6 bytes, no padding)
// so that it is copied byte for byte to and from application buffers.
//
// Negative years are years before the common era (-1 is the year before 1);
// there is no year 0. Leap years follow the Gregorian rule on the signed year
// (so -4 is one and -1 is not). A record may hold an invalid date: only the
// operations that say so validate.
struct TDWDate
{
    int16_t Year;
    uint16_t Month;
    uint16_t Day;

    static constexpr int16_t MIN_YEAR = -4713;
    static constexpr int16_t MAX_YEAR = 9999;

    // 1900-01-01.
    TDWDate() noexcept : Year(1900), Month(1), Day(1) {}

    // Raises "InvalidDatetimeValue" (no parameter) for an invalid date.
    TDWDate(int16_t year, uint16_t month, uint16_t day);

    // The text form, read from the text in the ANSI encoding; raises what Parse
    // raises, and "InvalidDateValue" with the text for an invalid date.
    explicit TDWDate(const orvel_wstring& text);

    // The UTF-8 form of the text through Parse; does not validate.
    void Set(const orvel_wstring& text);

    // Reads [-]yyyy-mm-dd: "InvalidDateFormat" for a text of the wrong shape,
    // "InvalidDateValue" for a non-digit; both with the text as parameter.
    // Ranges are not checked. A failure can leave some fields changed.
    void Parse(const char* text, size_t length);

    // yyyy-mm-dd, "-" in front of a negative year. A year of more than four
    // digits raises "NumToStrConvFailed".
    std::string ToString() const;

    bool IsValid() const noexcept { return IsValid(Year, Month, Day); }
    static bool IsValid(int16_t year, uint16_t month, uint16_t day) noexcept;
    static bool IsLeapYear(int16_t year) noexcept;
    // 0 for a month outside 1..12.
    static uint16_t GetDaysInMonth(int16_t year, uint16_t month) noexcept;

    // Days since 1899-12-30 (1900-01-01 is 2), continuous across year 0.
    double GetDayNumber() const noexcept;

    // The date count days later (earlier for a negative count). Raises
    // "InvalidDateValue" with this date's text when this date is invalid, and
    // with the result's text when the result leaves -4713-01-01..9999-12-31.
    TDWDate operator+(int64_t count) const;

    // Unary minus in place: the year changes sign, then the date is validated
    // ("InvalidDateValue" with the negated date's text; the record keeps it).
    TDWDate& Negate();

    // Move this valid date count days forward or backward. They do not raise:
    // when this date is invalid or the result leaves the valid range they
    // return false and leave the record unchanged.
    bool AddDays(uint64_t count) noexcept;
    bool SubtractDays(uint64_t count) noexcept;

    // Digit readers shared with the time and timestamp records: four and two
    // ASCII digits. Each stores what it read and returns whether all were digits.
    static bool ParseYear(const char* text, int16_t& year) noexcept;
    static bool ParseTwoDigits(const char* text, uint16_t& value) noexcept;
};

static_assert(sizeof(TDWDate) == 6, "TDWDate is the 6-byte ODBC date structure");

} // namespace Support
} // namespace Orvel
