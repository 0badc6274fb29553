#pragma once

#include <cstdint>
#include <ctime>

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The units of TIMESTAMPADD and TIMESTAMPDIFF, in the order of the fields
// they act on (fraction first).
enum ETTimestampUnit : int32_t
{
    TSI_FRAC_SECOND = 0,
    TSI_SECOND,
    TSI_MINUTE,
    TSI_HOUR,
    TSI_DAY,
    TSI_WEEK,
    TSI_MONTH,
    TSI_QUARTER,
    TSI_YEAR,
    TSI_NONE,
};

// One reading of the clock: local broken-down time and the milliseconds of
// the same instant, in nanoseconds.
struct ETClockReading
{
    struct tm m_local;
    uint32_t m_fraction;
};

// The computations of the date and time scalar functions and of timestamp
// arithmetic. The calendar is the proleptic Gregorian one of TDWDate, whose
// day numbers run on across the missing year 0, so the parts of a date are
// meaningful for negative years as well.
class ETDateTimeFnOperations
{
public:
    // Reads the clock once: the whole seconds and the milliseconds come from
    // the same instant.
    static ETClockReading ReadClock();
    // The reading's date; its time with the fraction cut to precision digits
    // (clamped to [0, 9]; without a precision the fraction is 0).
    static Support::TDWDate MakeDate(const ETClockReading& reading);
    static Support::TDWTime MakeTime(const ETClockReading& reading, bool withFraction, int64_t precision);
    static Support::TDWTimestamp MakeTimestamp(const ETClockReading& reading, bool withFraction,
                                               int64_t precision);
    // The fraction (nanoseconds) cut to precision digits, precision clamped
    // to [0, 9].
    static uint32_t CutFraction(uint32_t fraction, int64_t precision);

    // Parts of a date. DayOfYear 1..366; Weekday 0 Sunday .. 6 Saturday.
    static int32_t DayOfYear(const Support::TDWTimestamp& t);
    static int32_t Weekday(const Support::TDWTimestamp& t);
    static int32_t Quarter(const Support::TDWTimestamp& t);
    // The week of the year, weeks starting on Sunday, week 1 holding January 1.
    static int32_t Week(const Support::TDWTimestamp& t);
    // The ISO 8601 week: weeks start on Monday, week 1 holds the year's
    // first Thursday.
    static int32_t WeekIso(const Support::TDWTimestamp& t);
    // English names, whatever the host's locale.
    static const char16_t* DayName(const Support::TDWTimestamp& t);
    static const char16_t* MonthName(const Support::TDWTimestamp& t);

    // The unit named by the text, compared without regard to letter case;
    // TSI_NONE when it is none of the nine names.
    static ETTimestampUnit GetTimestampUnit(const Support::orvel_wstring& name);
    // TIMESTAMPADD: count units added to t, carrying into the larger fields.
    // "ScalarFnYearRangeError" with the year reached when it leaves -4713
    // to 9999 (also for counts whose arithmetic would overflow 64 bits).
    static Support::TDWTimestamp AddToTimestamp(ETTimestampUnit unit, int64_t count,
                                                const Support::TDWTimestamp& t);
    // TIMESTAMPDIFF: the complete units from t1 to t2. An invalid date raises
    // "InvalidDatetimeValue"; a count beyond 64 bits "ScalarFnRangeError"
    // naming TIMESTAMPDIFF.
    static int64_t DiffTimestamps(ETTimestampUnit unit, const Support::TDWTimestamp& t1,
                                  const Support::TDWTimestamp& t2);
};

} // namespace SQLEngine
} // namespace Orvel
