/*
 * Parses, validates, formats and shifts calendar dates, using a continuous day number for the
 * arithmetic. Text goes through Parse, which checks shape and digits only; the text constructor
 * then calls IsValid, while Set does not. Arithmetic needs a valid record: DayNumberOf turns it
 * into a day number, the count is applied in 128 bits, and DateOfDayNumber rebuilds the fields.
 * Years before 1 are treated as a mirror image, year -m having the length of Gregorian year m, so
 * no day number maps to year 0.
 */
#include "Support/TypedDataWrapper/TDWDate.h"

#include <sqltypes.h>

#include <cstddef>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/DateTimeText.h"

namespace Orvel {
namespace Support {

// A field reordered or resized on either side stops the build here instead of shifting bytes in
// copied buffers.
static_assert(sizeof(TDWDate) == sizeof(SQL_DATE_STRUCT), "TDWDate is copied as SQL_DATE_STRUCT");
static_assert(offsetof(TDWDate, Year) == offsetof(SQL_DATE_STRUCT, year), "TDWDate layout");
static_assert(offsetof(TDWDate, Month) == offsetof(SQL_DATE_STRUCT, month), "TDWDate layout");
static_assert(offsetof(TDWDate, Day) == offsetof(SQL_DATE_STRUCT, day), "TDWDate layout");

namespace {

constexpr uint16_t DAYS_IN_MONTH[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                           {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
// The first index is 1 in a leap year; the leading 0 of each row makes the month search in
// DateOfDayNumber stop at January.
constexpr uint16_t DAYS_BEFORE_MONTH[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                               {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

// Day number of 0001-01-01 (1899-12-30 is day 0).
constexpr int64_t DAY_NUMBER_OF_YEAR_ONE = -693593;
// Day numbers of -4713-01-01 and 9999-12-31, the ends of the valid range.
constexpr int64_t MIN_DAY_NUMBER = -2414980;
constexpr int64_t MAX_DAY_NUMBER = 2958465;

// Each length includes its leap days: 146097 = 400 × 365 + 97, 36524 = 100 × 365 + 24, 1461 = 4 ×
// 365 + 1.
constexpr uint64_t DAYS_IN_400_YEARS = 146097;
constexpr uint64_t DAYS_IN_100_YEARS = 36524;
constexpr uint64_t DAYS_IN_4_YEARS = 1461;
constexpr uint64_t DAYS_IN_YEAR = 365;

// Gregorian leap years among the years 1..m.
int64_t LeapYearsUpTo(int64_t m)
{
    return m / 4 - m / 100 + m / 400;
}

// Takes a year's magnitude; IsLeapYear answers the same for -m as this does for m, which keeps
// both conversion directions consistent.
bool IsGregorianLeap(uint64_t m)
{
    return (0 == m % 4) && ((0 != m % 100) || (0 == m % 400));
}

// Day number of January 1st of a year. Before year 1 the calendar runs
// backwards from -1-12-31 through the years -1, -2, ... whose lengths are
// those of the Gregorian years 1, 2, ...; year 0, which does not exist, is
// given the day number of year -1.
int64_t DayNumberOfNewYear(int64_t year)
{
    if (year >= 1)
    {
        // For 1900: 365 × 1899 + 460 leap days = 693595, and -693593 + 693595 = 2.
        return DAY_NUMBER_OF_YEAR_ONE + 365 * (year - 1) + LeapYearsUpTo(year - 1);
    }
    // The year itself is subtracted too, because the result is its first day: year -1 starts 365
    // days before 0001-01-01, at -693958.
    const int64_t magnitude = (0 == year) ? 1 : -year;
    return DAY_NUMBER_OF_YEAR_ONE - (365 * magnitude + LeapYearsUpTo(magnitude));
}

// The Gregorian year (from 1) and 0-based day of the year that lie offset
// days after 0001-01-01.
void GregorianYearOfOffset(uint64_t offset, uint64_t& year, uint32_t& dayOfYear)
{
    const uint64_t cycles400 = offset / DAYS_IN_400_YEARS;
    uint64_t rest = offset % DAYS_IN_400_YEARS;
    // Offset 146096 gives 146096 / 36524 = 4, but a cycle has only centuries 0 to 3. Capping this
    // and the year quotient below yields year 400, day 365, its December 31st.
    uint64_t centuries = rest / DAYS_IN_100_YEARS;
    if (4 == centuries)
    {
        centuries = 3; // the last day of a 400-year cycle
    }
    rest -= centuries * DAYS_IN_100_YEARS;
    const uint64_t cycles4 = rest / DAYS_IN_4_YEARS;
    rest %= DAYS_IN_4_YEARS;
    uint64_t years = rest / DAYS_IN_YEAR;
    if (4 == years)
    {
        years = 3; // the last day of a leap year
    }
    rest -= years * DAYS_IN_YEAR;
    year = cycles400 * 400 + centuries * 100 + cycles4 * 4 + years + 1;
    dayOfYear = static_cast<uint32_t>(rest);
}

// Wider than TDWDate's fields, because a failed addition can produce a year far beyond 16 bits.
struct CivilDate
{
    int64_t m_year;
    uint32_t m_month;
    uint32_t m_day;
};

// The date of any day number, also far outside the valid range (used for the
// text of an out-of-range result).
CivilDate DateOfDayNumber(__int128 dayNumber)
{
    uint64_t gregorianYear = 0;
    uint32_t dayOfYear = 0;
    CivilDate date{};
    if (dayNumber >= DAY_NUMBER_OF_YEAR_ONE)
    {
        GregorianYearOfOffset(static_cast<uint64_t>(dayNumber - DAY_NUMBER_OF_YEAR_ONE), gregorianYear,
                              dayOfYear);
        date.m_year = static_cast<int64_t>(gregorianYear);
    }
    else
    {
        // Counted backwards from -1-12-31: the year -m has the length of the
        // Gregorian year m.
        uint32_t daysFromEnd = 0;
        GregorianYearOfOffset(static_cast<uint64_t>(DAY_NUMBER_OF_YEAR_ONE - 1 - dayNumber), gregorianYear,
                              daysFromEnd);
        // Flips the count from December 31st into a day of the year: for -1-12-31 it is 364 - 0 =
        // 364.
        dayOfYear = (IsGregorianLeap(gregorianYear) ? 365u : 364u) - daysFromEnd;
        date.m_year = -static_cast<int64_t>(gregorianYear);
    }
    const int leap = IsGregorianLeap(gregorianYear) ? 1 : 0;
    // Day 59 of a common year passes over April's 90 and stops at March's 59, giving month 3, day
    // 59 - 59 + 1 = 1.
    uint32_t month = 11;
    while (DAYS_BEFORE_MONTH[leap][month] > dayOfYear)
    {
        --month;
    }
    date.m_month = month + 1;
    date.m_day = dayOfYear - DAYS_BEFORE_MONTH[leap][month] + 1;
    return date;
}

// Accepts invalid dates: a month outside 1..12 adds nothing, which keeps the table index in
// bounds, and day 0 counts as the day before the first.
int64_t DayNumberOf(int16_t year, uint16_t month, uint16_t day)
{
    int64_t dayNumber = DayNumberOfNewYear(year) + day - 1;
    if ((month >= 1) && (month <= 12))
    {
        dayNumber += DAYS_BEFORE_MONTH[TDWDate::IsLeapYear(year) ? 1 : 0][month - 1];
    }
    return dayNumber;
}

orvel_wstring DateParameter(int64_t year, uint32_t month, uint32_t day)
{
    char buffer[DateTimeText::MAX_TEXT_SIZE];
    char* end = DateTimeText::WriteDate(buffer, year, month, day, false);
    return DateTimeText::ToParameter(buffer, static_cast<size_t>(end - buffer));
}

[[noreturn]] void RaiseWithText(SupportError error, const char* text, size_t length)
{
    throw SupportException(error, {DateTimeText::ToParameter(text, length)});
}

} // namespace

TDWDate::TDWDate(int16_t year, uint16_t month, uint16_t day) : Year(year), Month(month), Day(day)
{
    if (!IsValid())
    {
        throw SupportException(SupportError::InvalidDatetimeValue);
    }
}

TDWDate::TDWDate(const orvel_wstring& text) : TDWDate()
{
    const std::string narrow = text.ToAsciiString();
    Parse(narrow.data(), narrow.size());
    // Parse accepts 2023-02-30, whose characters are all digits in the right places, so the
    // calendar check has to follow.
    if (!IsValid())
    {
        throw SupportException(SupportError::InvalidDateValue, {text});
    }
}

void TDWDate::Set(const orvel_wstring& text)
{
    const std::string utf8 = text.ToUtf8String();
    Parse(utf8.data(), utf8.size());
}

void TDWDate::Parse(const char* text, size_t length)
{
    if (nullptr == text)
    {
        throw SupportException(SupportError::InvalidDateFormat, {orvel_wstring()});
    }
    const size_t sign = ((length > 0) && ('-' == text[0])) ? 1 : 0;
    // Ten characters plus the optional minus, so 11 for -0044-03-15. Checking this first keeps the
    // fixed indexes below within the text.
    if (length != 10 + sign)
    {
        RaiseWithText(SupportError::InvalidDateFormat, text, length);
    }
    const char* date = text + sign;
    if (('-' != date[4]) || ('-' != date[7]))
    {
        RaiseWithText(SupportError::InvalidDateFormat, text, length);
    }
    // Year is stored and negated before the results are judged, and || stops at the first failure:
    // a bad year leaves Month and Day untouched, a bad month leaves Day.
    const bool yearRead = ParseYear(date, Year);
    if (0 != sign)
    {
        Year = static_cast<int16_t>(-Year);
    }
    if (!yearRead || !ParseTwoDigits(date + 5, Month) || !ParseTwoDigits(date + 8, Day))
    {
        RaiseWithText(SupportError::InvalidDateValue, text, length);
    }
}

std::string TDWDate::ToString() const
{
    char buffer[DateTimeText::MAX_TEXT_SIZE];
    char* end = DateTimeText::WriteDate(buffer, Year, Month, Day, true);
    return std::string(buffer, end);
}

bool TDWDate::IsValid(int16_t year, uint16_t month, uint16_t day) noexcept
{
    if ((0 == year) || (year < MIN_YEAR) || (year > MAX_YEAR) || (month < 1) || (month > 12))
    {
        return false;
    }
    return (day >= 1) && (day <= GetDaysInMonth(year, month));
}

bool TDWDate::IsLeapYear(int16_t year) noexcept
{
    // Remainders of the signed year with truncating division: -4 and -400 are
    // leap years, -1 and -100 are not.
    const int32_t y = year;
    return (0 == y % 4) && ((0 != y % 100) || (0 == y % 400));
}

uint16_t TDWDate::GetDaysInMonth(int16_t year, uint16_t month) noexcept
{
    if ((month < 1) || (month > 12))
    {
        return 0;
    }
    return DAYS_IN_MONTH[IsLeapYear(year) ? 1 : 0][month - 1];
}

double TDWDate::GetDayNumber() const noexcept
{
    return static_cast<double>(DayNumberOf(Year, Month, Day));
}

TDWDate TDWDate::operator+(int64_t count) const
{
    if (!IsValid())
    {
        throw SupportException(SupportError::InvalidDateValue, {DateParameter(Year, Month, Day)});
    }
    // Computed on day numbers rather than walked, so that any count ends at
    // once; 128 bits hold the sum for every 64-bit count.
    const __int128 target = static_cast<__int128>(DayNumberOf(Year, Month, Day)) + count;
    // Converted before the range check because the error names the resulting date; the narrowing
    // casts below run only once the year is known to fit.
    const CivilDate date = DateOfDayNumber(target);
    if ((target < MIN_DAY_NUMBER) || (target > MAX_DAY_NUMBER))
    {
        throw SupportException(SupportError::InvalidDateValue,
                               {DateParameter(date.m_year, date.m_month, date.m_day)});
    }
    TDWDate result;
    result.Year = static_cast<int16_t>(date.m_year);
    result.Month = static_cast<uint16_t>(date.m_month);
    result.Day = static_cast<uint16_t>(date.m_day);
    return result;
}

TDWDate& TDWDate::Negate()
{
    // The valid range is not symmetric: 5000-01-01 becomes -5000-01-01, below MIN_YEAR, and
    // raises.
    Year = static_cast<int16_t>(-static_cast<int32_t>(Year));
    if (!IsValid())
    {
        throw SupportException(SupportError::InvalidDateValue, {DateParameter(Year, Month, Day)});
    }
    return *this;
}

bool TDWDate::AddDays(uint64_t count) noexcept
{
    if (!IsValid())
    {
        return false;
    }
    const __int128 target = static_cast<__int128>(DayNumberOf(Year, Month, Day)) + count;
    // The count is unsigned, so only the upper end can be crossed. Testing before the conversion
    // keeps the offset within DateOfDayNumber's 64-bit cast and the record unchanged on failure.
    if (target > MAX_DAY_NUMBER)
    {
        return false;
    }
    const CivilDate date = DateOfDayNumber(target);
    Year = static_cast<int16_t>(date.m_year);
    Month = static_cast<uint16_t>(date.m_month);
    Day = static_cast<uint16_t>(date.m_day);
    return true;
}

bool TDWDate::SubtractDays(uint64_t count) noexcept
{
    if (!IsValid())
    {
        return false;
    }
    // One day back from 0001-01-01 is -693594, which converts to -1-12-31 with no year 0 between.
    const __int128 target = static_cast<__int128>(DayNumberOf(Year, Month, Day)) - count;
    if (target < MIN_DAY_NUMBER)
    {
        return false;
    }
    const CivilDate date = DateOfDayNumber(target);
    Year = static_cast<int16_t>(date.m_year);
    Month = static_cast<uint16_t>(date.m_month);
    Day = static_cast<uint16_t>(date.m_day);
    return true;
}

bool TDWDate::ParseYear(const char* text, int16_t& year) noexcept
{
    int32_t value = 0;
    bool allDigits = true;
    for (int i = 0; i < 4; ++i)
    {
        if (DateTimeText::IsDigit(text[i]))
        {
            value = value * 10 + (text[i] - '0');
        }
        else
        {
            // A non-digit still takes its place as 0, so 20x4 stores 2004 and returns false.
            allDigits = false;
            value = value * 10;
        }
    }
    year = static_cast<int16_t>(value);
    return allDigits;
}

bool TDWDate::ParseTwoDigits(const char* text, uint16_t& value) noexcept
{
    const bool firstIsDigit = DateTimeText::IsDigit(text[0]);
    const bool secondIsDigit = DateTimeText::IsDigit(text[1]);
    // Each digit counts on its own: 3x stores 30 and x7 stores 7, both returning false.
    value = static_cast<uint16_t>((firstIsDigit ? (text[0] - '0') * 10 : 0) +
                                  (secondIsDigit ? text[1] - '0' : 0));
    return firstIsDigit && secondIsDigit;
}

} // namespace Support
} // namespace Orvel
