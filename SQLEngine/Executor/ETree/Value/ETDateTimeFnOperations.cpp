/*
 * Does the calendar and clock arithmetic for the date and time functions, without state between
 * calls. Additions work on a copy of the timestamp: time units carry field by field into the days,
 * days go through a day number, and months and years through a year count without the gap at year
 * 0. Sums are kept in 128 bits and checked against the year range before they are narrowed, so a
 * large count raises an error and does not wrap. Differences subtract the fields or day numbers
 * and then drop an incomplete last unit.
 */
#include "SQLEngine/Executor/ETree/Value/ETDateTimeFnOperations.h"

#include <algorithm>
#include <limits>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// Both limits are inclusive; SetYear checks them as years and AddDays as the day numbers of their
// first and last day.
constexpr int16_t MIN_YEAR = -4713;
constexpr int16_t MAX_YEAR = 9999;
// 400 * 365 days plus 97 leap days.
constexpr int64_t DAYS_IN_400_YEARS = 146097;
constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;
constexpr int64_t SECONDS_PER_DAY = 86400;

// The index is the exponent, so it must stay within 0 to 9; CutFraction clamps its precision for
// that.
constexpr uint32_t POWERS_OF_TEN[10] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};

const char16_t* const DAY_NAMES[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                      u"Thursday", u"Friday", u"Saturday"};
const char16_t* const MONTH_NAMES[12] = {u"January",   u"February", u"March",    u"April",
                                         u"May",       u"June",     u"July",     u"August",
                                         u"September", u"October",  u"November", u"December"};

// The fields are assigned one by one, so the three-argument constructor that ValidateDate goes
// through does not run here.
int64_t DayNumber(int16_t year, uint16_t month, uint16_t day)
{
    TDWDate date;
    date.Year = year;
    date.Month = month;
    date.Day = day;
    return static_cast<int64_t>(date.GetDayNumber());
}

int64_t DayNumber(const TDWTimestamp& t)
{
    return DayNumber(t.Year, t.Month, t.Day);
}

// C++ division truncates toward zero, so a negative rest is moved up by one divisor: -1 by 12 goes
// from quotient 0, rest -1 to quotient -1, rest 11. The divisor must be positive; the rest is then
// in [0, divisor).
int64_t FloorDivide(__int128 value, int64_t divisor, __int128& quotient)
{
    quotient = value / divisor;
    __int128 rest = value % divisor;
    if (rest < 0)
    {
        rest += divisor;
        --quotient;
    }
    return static_cast<int64_t>(rest);
}

// Years without a year 0, mapped onto a continuous count (-1 becomes 0) and back.
__int128 ToContinuousYear(int16_t year)
{
    return (year > 0) ? year : year + 1;
}

__int128 FromContinuousYear(__int128 year)
{
    return (year > 0) ? year : year - 1;
}

[[noreturn]] void RaiseYearRange(__int128 year)
{
    // Counts are 64-bit, so a reached year always fits 64 bits.
    throw SESqlErrorException(SEUtils::MakeErrorInfo(ScalarFnYearRangeError),
                              {NumberConverter::ConvertInt64ToWString(static_cast<int64_t>(year))});
}

void SetYear(TDWTimestamp& t, __int128 year)
{
    // The check comes before the cast to 16 bits, where a year such as 70000 would wrap to 4464
    // and pass as valid.
    if ((year < MIN_YEAR) || (year > MAX_YEAR))
    {
        RaiseYearRange(year);
    }
    t.Year = static_cast<int16_t>(year);
}

void ClampDayToMonth(TDWTimestamp& t)
{
    // Year and month must already be the new ones. 31 January plus one month arrives here as 31
    // February and leaves as the 28th or 29th; a month length of 0 leaves the day alone.
    const uint16_t days = TDWDate::GetDaysInMonth(t.Year, t.Month);
    if ((t.Day >= 28) && (days > 0) && (t.Day > days))
    {
        t.Day = days;
    }
}

void AddMonths(TDWTimestamp& t, __int128 count)
{
    // Months are counted from 0 on the continuous years, so the step over the missing year 0 needs
    // no special case: December of year -1 plus one month is 0 * 12 + 11 + 1 = 12, which divides
    // into year 1, month 0, that is January of year 1.
    const __int128 months = ToContinuousYear(t.Year) * 12 + (static_cast<int32_t>(t.Month) - 1) + count;
    __int128 year = 0;
    const int64_t month = FloorDivide(months, 12, year);
    SetYear(t, FromContinuousYear(year));
    t.Month = static_cast<uint16_t>(month + 1);
    ClampDayToMonth(t);
}

void AddYears(TDWTimestamp& t, __int128 count)
{
    // The clamp matters here for 29 February moved to a year that is not a leap year.
    SetYear(t, FromContinuousYear(ToContinuousYear(t.Year) + count));
    ClampDayToMonth(t);
}

// The date of a day number inside the valid range.
TDWDate DateOfDayNumber(int64_t dayNumber)
{
    TDWDate base;
    base.Year = 1899;
    base.Month = 12;
    base.Day = 30; // day number 0
    return base + dayNumber;
}

void AddDays(TDWTimestamp& t, __int128 count)
{
    const int64_t low = DayNumber(MIN_YEAR, 1, 1);
    const int64_t high = DayNumber(MAX_YEAR, 12, 31);
    // Added in 128 bits because the count can be a 64-bit number of weeks times 7.
    const __int128 target = DayNumber(t) + count;
    if ((target < low) || (target > high))
    {
        // The year reached: move by whole 400-year cycles, which repeat the
        // calendar exactly (also before year 1), into the valid range.
        const bool above = target > high;
        // One cycle more than fit into the excess, so that the shifted day lands inside the range.
        // One day past 9999-12-31 gives 0 + 1 = 1 cycle, the date 9600-01-01 and the reported year
        // 9600 + 400 = 10000.
        const __int128 cycles = (above ? target - high : low - target) / DAYS_IN_400_YEARS + 1;
        const __int128 shifted =
            above ? target - cycles * DAYS_IN_400_YEARS : target + cycles * DAYS_IN_400_YEARS;
        const TDWDate date = DateOfDayNumber(static_cast<int64_t>(shifted));
        RaiseYearRange(above ? date.Year + cycles * 400 : date.Year - cycles * 400);
    }
    const TDWDate date = DateOfDayNumber(static_cast<int64_t>(target));
    t.Year = date.Year;
    t.Month = date.Month;
    t.Day = date.Day;
}

// Adds count at the time field of the unit (0 fraction .. 3 hour); a sum
// outside the field's range carries its floor quotient upward, the hours
// into the days.
void AddTime(TDWTimestamp& t, int32_t field, __int128 count)
{
    // The number of units in each field before it carries, indexed by field. 90 minutes added to
    // 23:00 leave minute 30 and carry 1, the hour sum 24 leaves 0 and carries 1, and AddDays moves
    // the date by one day.
    static const int64_t s_bases[4] = {NANOSECONDS_PER_SECOND, 60, 60, 24};
    for (; field < 4; ++field)
    {
        const int64_t value = (0 == field)   ? t.Fraction
                              : (1 == field) ? t.Second
                              : (2 == field) ? t.Minute
                                             : t.Hour;
        const __int128 sum = value + count;
        int64_t kept = 0;
        if ((sum >= 0) && (sum < s_bases[field]))
        {
            kept = static_cast<int64_t>(sum);
            count = 0;
        }
        else
        {
            // The quotient is written back into count and becomes the carry into the next field. A
            // negative sum borrows: second 0 minus 1 keeps 59 and carries -1.
            kept = FloorDivide(sum, s_bases[field], count);
        }
        switch (field)
        {
        case 0:
            t.Fraction = static_cast<uint32_t>(kept);
            break;
        case 1:
            t.Second = static_cast<uint16_t>(kept);
            break;
        case 2:
            t.Minute = static_cast<uint16_t>(kept);
            break;
        default:
            t.Hour = static_cast<uint16_t>(kept);
            break;
        }
        // Without a carry the higher fields and the date stay as they are.
        if (0 == count)
        {
            return;
        }
    }
    AddDays(t, count);
}

// Sign of the order of the two time-of-day parts (hour, minute, second,
// fraction): -1 when a is earlier.
int CompareTimeOfDay(const TDWTimestamp& a, const TDWTimestamp& b)
{
    // Nanoseconds since midnight stay below 10^14 for a valid time, well within 64 bits.
    const uint64_t left = ((uint64_t(a.Hour) * 60 + a.Minute) * 60 + a.Second) * 1000000000ull + a.Fraction;
    const uint64_t right = ((uint64_t(b.Hour) * 60 + b.Minute) * 60 + b.Second) * 1000000000ull + b.Fraction;
    return (left < right) ? -1 : (left > right) ? 1 : 0;
}

// The order of a against b by the fields from the month (withMonth) or the
// day on, then the time of day.
int CompareFrom(const TDWTimestamp& a, const TDWTimestamp& b, bool withMonth)
{
    // The year is not compared: callers use this order only to see whether the last year or month
    // is complete.
    if (withMonth && (a.Month != b.Month))
    {
        return (a.Month < b.Month) ? -1 : 1;
    }
    if (a.Day != b.Day)
    {
        return (a.Day < b.Day) ? -1 : 1;
    }
    return CompareTimeOfDay(a, b);
}

// Whole units counted toward zero: one less when the partial unit at the end
// runs against the count's direction.
int64_t CompleteUnits(int64_t count, int order)
{
    // The order is that of the start against the end. From 10:00 to 09:00 on the next day the
    // dates differ by 1, but the start is later in its day, so 0 whole days have passed.
    if ((count > 0) && (order > 0))
    {
        return count - 1;
    }
    if ((count < 0) && (order < 0))
    {
        return count + 1;
    }
    return count;
}

void ValidateDate(const TDWTimestamp& t)
{
    // The temporary is dropped at once; it is made only for the constructor's own check of the
    // fields.
    TDWDate(t.Year, t.Month, t.Day);
}

} // namespace

ETClockReading ETDateTimeFnOperations::ReadClock()
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    ETClockReading reading = {};
    const time_t seconds = now.tv_sec;
    // localtime_r writes into the reading and not into storage shared between threads; the fields
    // are in the process's local time zone.
    localtime_r(&seconds, &reading.m_local);
    // Whole milliseconds of the same instant.
    reading.m_fraction = static_cast<uint32_t>(now.tv_nsec / 1000000) * 1000000;
    return reading;
}

uint32_t ETDateTimeFnOperations::CutFraction(uint32_t fraction, int64_t precision)
{
    const int64_t digits = std::min<int64_t>(std::max<int64_t>(precision, 0), 9);
    // The unit is the weight of the last digit kept. Precision 2 gives 10^7 and cuts 123000000 to
    // 120000000; precision 0 gives 10^9 and leaves 0, and 9 gives 1 and cuts nothing.
    const uint32_t unit = POWERS_OF_TEN[9 - digits];
    return fraction - fraction % unit;
}

TDWDate ETDateTimeFnOperations::MakeDate(const ETClockReading& reading)
{
    TDWDate date;
    // The C library counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
    date.Year = static_cast<int16_t>(reading.m_local.tm_year + 1900);
    date.Month = static_cast<uint16_t>(reading.m_local.tm_mon + 1);
    date.Day = static_cast<uint16_t>(reading.m_local.tm_mday);
    return date;
}

TDWTime ETDateTimeFnOperations::MakeTime(const ETClockReading& reading, bool withFraction, int64_t precision)
{
    TDWTime time;
    time.Hour = static_cast<uint16_t>(reading.m_local.tm_hour);
    time.Minute = static_cast<uint16_t>(reading.m_local.tm_min);
    time.Second = static_cast<uint16_t>(reading.m_local.tm_sec);
    time.Fraction = withFraction ? CutFraction(reading.m_fraction, precision) : 0;
    return time;
}

TDWTimestamp ETDateTimeFnOperations::MakeTimestamp(const ETClockReading& reading, bool withFraction,
                                                   int64_t precision)
{
    // Both parts come from the same reading, so date and time cannot fall on different sides of
    // midnight.
    const TDWDate date = MakeDate(reading);
    const TDWTime time = MakeTime(reading, withFraction, precision);
    TDWTimestamp t;
    t.Year = date.Year;
    t.Month = date.Month;
    t.Day = date.Day;
    t.Hour = time.Hour;
    t.Minute = time.Minute;
    t.Second = time.Second;
    t.Fraction = time.Fraction;
    return t;
}

int32_t ETDateTimeFnOperations::DayOfYear(const TDWTimestamp& t)
{
    // The added 1 makes 1 January day 1.
    return static_cast<int32_t>(DayNumber(t) - DayNumber(t.Year, 1, 1) + 1);
}

int32_t ETDateTimeFnOperations::Weekday(const TDWTimestamp& t)
{
    // Day number 0, 1899-12-30, was a Saturday.
    const int64_t weekday = (DayNumber(t) + 6) % 7;
    // The remainder is negative for day numbers below -6 and is moved into 0 to 6: day -7 gives -1
    // and so 6, Saturday.
    return static_cast<int32_t>((weekday < 0) ? weekday + 7 : weekday);
}

int32_t ETDateTimeFnOperations::Quarter(const TDWTimestamp& t)
{
    return (t.Month <= 3) ? 1 : (t.Month <= 6) ? 2 : (t.Month <= 9) ? 3 : 4;
}

int32_t ETDateTimeFnOperations::Week(const TDWTimestamp& t)
{
    TDWTimestamp january = t;
    january.Month = 1;
    january.Day = 1;
    const int32_t firstWeekday = Weekday(january);
    // Day of the year minus weekday is the position of the week's Sunday. The extra 7 counts the
    // short first week when the year does not start on a Sunday. In 2024, which starts on a
    // Monday, 6 January gives (6 - 6 + 6 + 7) / 7 = 1 and Sunday the 7th gives (7 - 0 + 6 + 7) / 7
    // = 2.
    return (DayOfYear(t) - Weekday(t) + 6 + ((0 != firstWeekday) ? 7 : 0)) / 7;
}

int32_t ETDateTimeFnOperations::WeekIso(const TDWTimestamp& t)
{
    TDWTimestamp date = t;
    int32_t isoWeekday = (0 == Weekday(date)) ? 7 : Weekday(date);
    // The day of the year on which this week's Monday falls; zero or less means it lies in the
    // previous year.
    int32_t monday = DayOfYear(date) - isoWeekday + 1;
    // An ISO week belongs to the year of its Thursday, which is monday + 3 and here below 1.
    // Sunday 2023-01-01 has monday -5, so the count restarts from 2022-12-31 and ends at week 52.
    // Year 1 steps back to -1, as there is no year 0.
    if (monday < -2)
    {
        // The week belongs to the last week of the previous year.
        date.Year = (1 == date.Year) ? int16_t(-1) : static_cast<int16_t>(date.Year - 1);
        date.Month = 12;
        date.Day = 31;
        isoWeekday = (0 == Weekday(date)) ? 7 : Weekday(date);
        monday = DayOfYear(date) - isoWeekday + 1;
    }
    // Monday lies in the last three days of the previous year but Thursday in this one, so this is
    // week 1.
    if (monday < 1)
    {
        return 1;
    }
    // Monday is 29 December or later, so Thursday falls in the next year and the week is its week
    // 1: Tuesday 2024-12-31 has 31 - 2 = 29.
    if ((12 == date.Month) && (date.Day - isoWeekday > 27))
    {
        return 1;
    }
    // A remainder of 5 or 6 means that the year's first Monday is the 5th or 6th, after a week 1
    // begun in December, which adds one more week. Monday on day 5 gives 0 + 2 = 2, Monday on day
    // 360 gives 51 + 1 = 52.
    return (monday % 7 > 4) ? monday / 7 + 2 : monday / 7 + 1;
}

const char16_t* ETDateTimeFnOperations::DayName(const TDWTimestamp& t)
{
    return DAY_NAMES[Weekday(t)];
}

const char16_t* ETDateTimeFnOperations::MonthName(const TDWTimestamp& t)
{
    // A month outside 1 to 12 gives the empty text and no read past the table.
    return ((t.Month >= 1) && (t.Month <= 12)) ? MONTH_NAMES[t.Month - 1] : u"";
}

ETTimestampUnit ETDateTimeFnOperations::GetTimestampUnit(const orvel_wstring& name)
{
    // The frequent units first.
    static const struct
    {
        const char16_t* m_name;
        ETTimestampUnit m_unit;
    } s_units[] = {{u"SQL_TSI_DAY", TSI_DAY},
                   {u"SQL_TSI_HOUR", TSI_HOUR},
                   {u"SQL_TSI_MINUTE", TSI_MINUTE},
                   {u"SQL_TSI_YEAR", TSI_YEAR},
                   {u"SQL_TSI_MONTH", TSI_MONTH},
                   {u"SQL_TSI_SECOND", TSI_SECOND},
                   {u"SQL_TSI_WEEK", TSI_WEEK},
                   {u"SQL_TSI_QUARTER", TSI_QUARTER},
                   {u"SQL_TSI_FRAC_SECOND", TSI_FRAC_SECOND}};
    for (const auto& entry : s_units)
    {
        if (name.IsEqual(orvel_wstring(entry.m_name), false))
        {
            return entry.m_unit;
        }
    }
    // AddToTimestamp and DiffTimestamps each answer TSI_NONE with an error of their own.
    return TSI_NONE;
}

TDWTimestamp ETDateTimeFnOperations::AddToTimestamp(ETTimestampUnit unit, int64_t count,
                                                    const TDWTimestamp& t)
{
    TDWTimestamp result = t;
    switch (unit)
    {
    case TSI_FRAC_SECOND:
    case TSI_SECOND:
    case TSI_MINUTE:
    case TSI_HOUR:
        // The subtraction yields AddTime's field index, so the enum must keep fraction, second,
        // minute and hour consecutive and in this order.
        AddTime(result, static_cast<int32_t>(unit - TSI_FRAC_SECOND), count);
        break;
    case TSI_DAY:
        AddDays(result, count);
        break;
    case TSI_WEEK:
        // Widened before the multiplication, since seven times a 64-bit count can overflow 64
        // bits; the quarters below do the same.
        AddDays(result, static_cast<__int128>(count) * 7);
        break;
    case TSI_MONTH:
        AddMonths(result, count);
        break;
    case TSI_QUARTER:
        AddMonths(result, static_cast<__int128>(count) * 3);
        break;
    case TSI_YEAR:
        AddYears(result, count);
        break;
    default:
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidFirstArgForTSAddFn), {});
    }
    return result;
}

int64_t ETDateTimeFnOperations::DiffTimestamps(ETTimestampUnit unit, const TDWTimestamp& t1,
                                               const TDWTimestamp& t2)
{
    if (TSI_NONE == unit)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidFirstArgForTSDiffFn), {});
    }
    ValidateDate(t1);
    ValidateDate(t2);
    const int64_t days = DayNumber(t2) - DayNumber(t1);
    // The fractions take no part here: seconds, minutes and hours are counted from the
    // whole-second fields, and only the fractional unit adds them.
    const int64_t seconds = days * SECONDS_PER_DAY + (int64_t(t2.Hour) - t1.Hour) * 3600 +
                            (int64_t(t2.Minute) - t1.Minute) * 60 + (int64_t(t2.Second) - t1.Second);
    int64_t years = int64_t(t2.Year) - t1.Year;
    // There is no year 0, so a span across the gap is one year shorter than the subtraction says:
    // from -1 to 1 is 2 - 1 = 1 year.
    if ((t2.Year > 0) && (t1.Year < 0))
    {
        --years;
    }
    else if ((t2.Year < 0) && (t1.Year > 0))
    {
        ++years;
    }
    const int64_t wholeDays = CompleteUnits(days, CompareTimeOfDay(t1, t2));
    // From 31 January to 28 February the months differ by 1, but day 31 is later than day 28, so
    // the result is 0 whole months.
    const int64_t months =
        CompleteUnits(years * 12 + int64_t(t2.Month) - t1.Month, CompareFrom(t1, t2, false));
    switch (unit)
    {
    case TSI_FRAC_SECOND:
    {
        // The 128-bit operand comes first, so the unsigned fractions are added and subtracted in
        // 128 bits and cannot wrap. A 64-bit result holds about 292 years of nanoseconds; a longer
        // span raises the range error.
        const __int128 total =
            static_cast<__int128>(seconds) * NANOSECONDS_PER_SECOND + t2.Fraction - t1.Fraction;
        if ((total > std::numeric_limits<int64_t>::max()) || (total < std::numeric_limits<int64_t>::min()))
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(ScalarFnRangeError),
                                      {orvel_wstring(u"TIMESTAMPDIFF")});
        }
        return static_cast<int64_t>(total);
    }
    case TSI_SECOND:
        return seconds;
    case TSI_MINUTE:
        return seconds / 60;
    case TSI_HOUR:
        return seconds / 3600;
    case TSI_DAY:
        return wholeDays;
    case TSI_WEEK:
        // Weeks and quarters divide counts already cut to whole days and months, and the division
        // truncates toward zero in both directions.
        return wholeDays / 7;
    case TSI_MONTH:
        return months;
    case TSI_QUARTER:
        return months / 3;
    default:
        // The year unit ends up here, as TSI_NONE was refused at the top. The month takes part in
        // the order, so the last year counts only once its month, day and time are reached.
        return CompleteUnits(years, CompareFrom(t1, t2, true));
    }
}

} // namespace SQLEngine
} // namespace Orvel
