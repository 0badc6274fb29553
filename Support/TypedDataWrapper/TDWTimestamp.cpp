/*
 * Reads, writes, checks and compares timestamps laid out like SQL_TIMESTAMP_STRUCT. Text goes
 * through Parse to ParseTimestamp, which fills the fields directly and, on failure, records which
 * piece of the text was wrong; Parse then throws with that piece or overwrites the record with a
 * marker value. Reading does not test ranges: that is the job of IsValid, which the two
 * constructors here and Negate call. Both output methods share WriteText.
 */
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sqltypes.h>

#include <cstring>
#include <ctime>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/DateTimeText.h"
#include "Support/TypedDataWrapper/TDWDate.h"

namespace Orvel {
namespace Support {

static_assert(sizeof(TDWTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT),
              "TDWTimestamp is copied as SQL_TIMESTAMP_STRUCT");
// Equal sizes alone would not prove that the fields sit in the same places, so offsets are
// compared too.
static_assert(offsetof(TDWTimestamp, Year) == offsetof(SQL_TIMESTAMP_STRUCT, year), "TDWTimestamp layout");
static_assert(offsetof(TDWTimestamp, Day) == offsetof(SQL_TIMESTAMP_STRUCT, day), "TDWTimestamp layout");
static_assert(offsetof(TDWTimestamp, Second) == offsetof(SQL_TIMESTAMP_STRUCT, second),
              "TDWTimestamp layout");
static_assert(offsetof(TDWTimestamp, Fraction) == offsetof(SQL_TIMESTAMP_STRUCT, fraction),
              "TDWTimestamp layout");

namespace {

// Where a parse failed: the key and the text that goes with it.
struct ParseFailure
{
    SupportError m_error;
    // Points into the text being parsed, without a terminator of its own, so it is usable only
    // while that text lives and only with m_length.
    const char* m_text;
    size_t m_length;
};

// Today's date in the machine's local time zone.
void GetLocalDate(int16_t& year, uint16_t& month, uint16_t& day)
{
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local = {};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 4 become 2024 and 5.
    year = static_cast<int16_t>(local.tm_year + 1900);
    month = static_cast<uint16_t>(local.tm_mon + 1);
    day = static_cast<uint16_t>(local.tm_mday);
}

// Returns the length and writes no terminator; the callers pass a buffer of MAX_TEXT_SIZE. Negate
// alone passes false for checked, because it writes a value that has just failed IsValid.
size_t WriteText(const TDWTimestamp& value, char* buffer, uint16_t precision, bool checked)
{
    char* end = DateTimeText::WriteDate(buffer, value.Year, value.Month, value.Day, checked);
    *end++ = ' ';
    end = DateTimeText::WriteTime(end, value.Hour, value.Minute, value.Second, value.Fraction, precision,
                                  checked);
    return static_cast<size_t>(end - buffer);
}

// The parse proper; returns false and fills failure when the text is not a
// timestamp.
bool ParseTimestamp(TDWTimestamp& value, const char* text, size_t length, ParseFailure& failure)
{
    // The default blame is a format error over the whole text; later steps narrow it before they
    // return false.
    failure = ParseFailure{SupportError::InvalidTimestampFormat, text, length};
    // Seven characters are the least that make the lookup of text[sign + 4] below stay inside the
    // text, even with a leading minus (index 5).
    if ((nullptr == text) || (length <= 6))
    {
        return false;
    }
    const size_t sign = ('-' == text[0]) ? 1 : 0;
    const char* timeText = text;
    size_t timeLength = length;
    // A dash after four year digits tells a date from a bare time: "2024-05-06" has one at index
    // 4, "12:30:45" has '3' there and goes to the branch that takes today's date.
    if ('-' == text[sign + 4])
    {
        const size_t dateLength = 10 + sign;
        // The length test must come first, since it keeps the read of the second dash within the
        // text.
        if (length < dateLength || ('-' != text[sign + 7]))
        {
            return false;
        }
        const char* date = text + sign;
        const bool yearRead = TDWDate::ParseYear(date, value.Year);
        if (0 != sign)
        {
            // ParseYear gets the text after the minus, so the sign is applied here: "-0044-03-15"
            // gives -44.
            value.Year = static_cast<int16_t>(-value.Year);
        }
        if (!yearRead || !TDWDate::ParseTwoDigits(date + 5, value.Month) ||
            !TDWDate::ParseTwoDigits(date + 8, value.Day))
        {
            failure.m_error = SupportError::InvalidTimestampValue;
            return false;
        }
        if (length == dateLength)
        {
            return true;
        }
        if (' ' != text[dateLength])
        {
            // Only the rest is reported: "2024-05-06T10:00:00" raises the format error with
            // "T10:00:00".
            failure.m_text = text + dateLength;
            failure.m_length = length - dateLength;
            return false;
        }
        timeText = text + dateLength + 1;
        timeLength = length - dateLength - 1;
    }
    else
    {
        GetLocalDate(value.Year, value.Month, value.Day);
    }

    // Reached only by a date followed by one space and nothing more, which means midnight; a bare
    // time has at least seven characters.
    if (0 == timeLength)
    {
        value.Hour = 0;
        value.Minute = 0;
        value.Second = 0;
        value.Fraction = 0;
        return true;
    }
    // From here on a failure names the time part alone, so "2024-05-06 10:xx:00" is reported as
    // "10:xx:00".
    failure.m_text = timeText;
    failure.m_length = timeLength;
    switch (
        DateTimeText::ParseTime(timeText, timeLength, value.Hour, value.Minute, value.Second, value.Fraction))
    {
    case DateTimeText::TimeParseResult::Ok:
        return true;
    case DateTimeText::TimeParseResult::BadFormat:
        failure.m_error = SupportError::InvalidTimestampFormat;
        return false;
    case DateTimeText::TimeParseResult::BadValue:
        break;
    }
    failure.m_error = SupportError::InvalidTimestampValue;
    return false;
}

} // namespace

// The date is fixed at a valid day, so only the time fields can make this throw; the exception
// carries no parameter.
TDWTimestamp::TDWTimestamp(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction)
    : Year(1970), Month(1), Day(1), Hour(hour), Minute(minute), Second(second), Fraction(fraction)
{
    if (!IsValid())
    {
        throw SupportException(SupportError::InvalidDatetimeValue);
    }
}

// validate governs both steps: when false, unreadable text yields the failure marker instead of an
// exception, and out-of-range fields are kept.
TDWTimestamp::TDWTimestamp(const orvel_wstring& text, bool validate) : TDWTimestamp()
{
    const std::string narrow = text.ToAsciiString();
    Parse(narrow.data(), narrow.size(), validate);
    if (validate && !IsValid())
    {
        throw SupportException(SupportError::InvalidTimestampValue, {text});
    }
}

// Unreadable text raises, but no IsValid follows, so a well-formed time with hour 25 is stored as
// it is.
void TDWTimestamp::Set(const orvel_wstring& text)
{
    const std::string utf8 = text.ToUtf8String();
    Parse(utf8.data(), utf8.size(), true);
}

void TDWTimestamp::Parse(const char* text, size_t length, bool throwOnError)
{
    ParseFailure failure{};
    if (ParseTimestamp(*this, text, length, failure))
    {
        return;
    }
    if (throwOnError)
    {
        // The fields read before the failure stay in the record when this throws.
        throw SupportException(failure.m_error,
                               {DateTimeText::ToParameter(failure.m_text, failure.m_length)});
    }
    // Replaces whatever the failed parse had already stored, so no half-read value remains.
    SetFailureMarker();
}

void TDWTimestamp::ToCharArray(char* buffer, uint16_t precision) const
{
    // Must precede the fill below, whose size depends on precision.
    if (precision > DateTimeText::MAX_FRACTION_PRECISION)
    {
        precision = DateTimeText::MAX_FRACTION_PRECISION;
    }
    char text[DateTimeText::MAX_TEXT_SIZE];
    const size_t length = WriteText(*this, text, precision, true);
    // The caller's buffer needs at least TEXT_BUFFER_BASE_SIZE plus the limited precision bytes,
    // because all of them are overwritten. Those behind the terminator keep the character '0', not
    // a zero byte.
    std::memset(buffer, '0', TEXT_BUFFER_BASE_SIZE + precision);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

std::string TDWTimestamp::ToString(uint16_t precision) const
{
    char text[DateTimeText::MAX_TEXT_SIZE];
    const size_t length = WriteText(*this, text, precision, true);
    return std::string(text, length);
}

bool TDWTimestamp::IsValid() const noexcept
{
    return TDWDate::IsValid(Year, Month, Day) && (Hour <= 23) && (Minute <= 59) && (Second <= 61) &&
           (Fraction <= 999999999);
}

// Positive when this value is the later one. The time of day is left out, so 23:59 and 00:01 on
// the next day are one full day apart.
double TDWTimestamp::DaysBetween(const TDWTimestamp& other) const
{
    const TDWDate thisDate(Year, Month, Day);
    const TDWDate otherDate(other.Year, other.Month, other.Day);
    return thisDate.GetDayNumber() - otherDate.GetDayNumber();
}

TDWTimestamp& TDWTimestamp::Negate()
{
    // Changed before the check, so a caller that catches the exception holds the negated year.
    Year = static_cast<int16_t>(-static_cast<int32_t>(Year));
    if (!IsValid())
    {
        char text[DateTimeText::MAX_TEXT_SIZE];
        const size_t length = WriteText(*this, text, DateTimeText::MAX_FRACTION_PRECISION, false);
        throw SupportException(SupportError::InvalidTimestampValue,
                               {DateTimeText::ToParameter(text, length)});
    }
    return *this;
}

bool TDWTimestamp::operator>(const TDWTimestamp& other) const noexcept
{
    return other < *this;
}

// The first differing field, from the most significant down, decides. Year is signed, so -44 sorts
// before 1970. Equal values reach the last comparison and give false, which keeps the order
// strict, as sorting needs.
bool TDWTimestamp::operator<(const TDWTimestamp& other) const noexcept
{
    if (Year != other.Year)
    {
        return Year < other.Year;
    }
    if (Month != other.Month)
    {
        return Month < other.Month;
    }
    if (Day != other.Day)
    {
        return Day < other.Day;
    }
    if (Hour != other.Hour)
    {
        return Hour < other.Hour;
    }
    if (Minute != other.Minute)
    {
        return Minute < other.Minute;
    }
    if (Second != other.Second)
    {
        return Second < other.Second;
    }
    return Fraction < other.Fraction;
}

// Each field gets the largest value of its type. The result fails IsValid, as hour 65535 is above
// 23, and compares greater than any timestamp that passes it.
void TDWTimestamp::SetFailureMarker() noexcept
{
    Year = 32767;
    Month = 65535;
    Day = 65535;
    Hour = 65535;
    Minute = 65535;
    Second = 65535;
    Fraction = 4294967295u;
}

} // namespace Support
} // namespace Orvel
