#pragma once

#include <cstddef>
#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Text routines shared by the date, time and timestamp records.
//
// Writers come in two modes. Checked is the records' text form: a field that
// needs more digits than its width (a year beyond four digits, an hour above
// 99, a fraction above nine digits) raises "NumToStrConvFailed". Unchecked
// widens such a field instead; it builds the texts that travel as parameters of
// errors about out-of-range values, so that reporting the error never fails.
class DateTimeText
{
public:
    enum class TimeParseResult
    {
        Ok,
        BadFormat, // wrong length or ":" missing
        BadValue   // a non-digit, a missing ".", no fraction digit
    };

    // Room for any text the writers produce, the NUL included.
    static constexpr size_t MAX_TEXT_SIZE = 96;

    // Largest fraction precision the writers honour; larger ones count as it.
    static constexpr uint16_t MAX_FRACTION_PRECISION = 9;

    static bool IsDigit(char c) noexcept { return ('0' <= c) && (c <= '9'); }

    // hh:mm:ss with an optional "." and one to nine fraction digits, scaled to
    // nanoseconds. Fields are stored as they are read (a failure can leave some
    // changed); ranges are not checked. length must be what text holds.
    static TimeParseResult ParseTime(const char* text, size_t length, uint16_t& hour, uint16_t& minute,
                                     uint16_t& second, uint32_t& fraction);

    // Writes [-]yyyy-mm-dd at out (no NUL); returns the end of what was written.
    static char* WriteDate(char* out, int64_t year, uint32_t month, uint32_t day, bool checked);

    // Writes hh:mm:ss, then "." and the first precision digits of the fraction
    // written as nine digits, when precision and fraction are both non-zero.
    static char* WriteTime(char* out, uint32_t hour, uint32_t minute, uint32_t second, uint32_t fraction,
                           uint16_t precision, bool checked);

    // A message parameter from narrow text in the ANSI encoding; NULL for a
    // null pointer.
    static orvel_wstring ToParameter(const char* text, size_t length);
};

} // namespace Support
} // namespace Orvel
