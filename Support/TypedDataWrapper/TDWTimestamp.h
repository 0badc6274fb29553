#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The value of an SQL TIMESTAMP, laid out as SQL_TIMESTAMP_STRUCT (16 bytes,
// no padding). The date part follows the calendar of TDWDate; the fraction is
// in nanoseconds. A record may hold an invalid value; a failed non-throwing
// parse leaves the failure marker (year 32767, every other field all ones),
// which is never valid.
struct TDWTimestamp
{
    int16_t Year;
    uint16_t Month;
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;   // 0..61 (two leap seconds)
    uint32_t Fraction; // 0..999999999 nanoseconds

    // Room ToCharArray needs for a precision p: min(p, 9) + 23 bytes.
    static constexpr size_t TEXT_BUFFER_BASE_SIZE = 23;

    // 1900-01-01 00:00:00.0
    TDWTimestamp() noexcept : Year(1900), Month(1), Day(1), Hour(0), Minute(0), Second(0), Fraction(0) {}

    // The time on 1970-01-01; raises "InvalidDatetimeValue" (no parameter) when
    // a field is out of range.
    TDWTimestamp(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction);

    // Parses the text (ANSI encoding) over 1900-01-01 00:00:00.0. With validate
    // set, a failed parse raises and an invalid value raises
    // "InvalidTimestampValue" with the text; without it nothing is raised and a
    // failed parse leaves the failure marker.
    TDWTimestamp(const orvel_wstring& text, bool validate);

    // The UTF-8 form of the text through a throwing Parse; does not validate.
    void Set(const orvel_wstring& text);

    // Reads [-]yyyy-mm-dd, [-]yyyy-mm-dd hh:mm:ss[.f...] or hh:mm:ss[.f...]
    // (today's local date). A date alone leaves the time fields as they were;
    // a date and one blank gives 00:00:00. Failures: "InvalidTimestampFormat"
    // (shape) and "InvalidTimestampValue" (digits); with throwOnError false
    // they leave the failure marker instead. Ranges are not checked.
    void Parse(const char* text, size_t length, bool throwOnError);

    // The text form with precision (0..9) fraction digits, NUL-terminated. The
    // buffer holds min(precision, 9) + 23 bytes, all of which are written. A
    // year of more than four digits raises "NumToStrConvFailed".
    void ToCharArray(char* buffer, uint16_t precision) const;
    std::string ToString(uint16_t precision) const;

    bool IsValid() const noexcept;

    // This date's day number minus the other's; the time of day plays no part.
    // An invalid date raises "InvalidDatetimeValue".
    double DaysBetween(const TDWTimestamp& other) const;

    // Unary minus in place: the year changes sign, then the value is validated
    // ("InvalidTimestampValue" with the negated text at precision 9).
    TDWTimestamp& Negate();

    // Field by field from Year (signed) to Fraction.
    bool operator>(const TDWTimestamp& other) const noexcept;
    bool operator<(const TDWTimestamp& other) const noexcept;

private:
    void SetFailureMarker() noexcept;
};

static_assert(sizeof(TDWTimestamp) == 16, "TDWTimestamp is the 16-byte ODBC timestamp structure");

} // namespace Support
} // namespace Orvel
