/*
 * Checks a combined date and time value: parsing, construction, text output, day differences,
 * negation and ordering. Make fills the fields directly and serves as the expected value, while
 * Parsed goes through the text reader. Parse either raises an error or, when told not to, leaves a
 * fixed marker value in the object. Calendar validity is a separate question, asked through
 * IsValid, the constructors or the operations that need a real date.
 */
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "tests/Support/TypedDataWrapper/RecordTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using RecordTest::ExpectSupportError;

// Assigns the fields without any check, so tests can also build impossible values such as
// 2023-02-29 or month 65535.
TDWTimestamp Make(int16_t year, uint16_t month, uint16_t day, uint16_t hour = 0, uint16_t minute = 0,
                  uint16_t second = 0, uint32_t fraction = 0)
{
    TDWTimestamp value;
    value.Year = year;
    value.Month = month;
    value.Day = day;
    value.Hour = hour;
    value.Minute = minute;
    value.Second = second;
    value.Fraction = fraction;
    return value;
}

// Takes the start value by copy, so fields that Parse leaves alone show through in the result. The
// last argument to Parse makes a failure throw.
TDWTimestamp Parsed(const std::string& text, TDWTimestamp start = TDWTimestamp())
{
    start.Parse(text.data(), text.size(), true);
    return start;
}

// The byte compare covers all fields at once. The nine-digit text in the message keeps a
// difference of one nanosecond visible.
void ExpectEqual(const TDWTimestamp& expected, const TDWTimestamp& actual)
{
    EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof(TDWTimestamp)))
        << "expected " << expected.ToString(9) << ", got " << actual.ToString(9);
}

// The marker has each field at the largest value of its type in Make, for example 32767 for the
// signed year and 65535 for the month.
bool IsFailureMarker(const TDWTimestamp& value)
{
    return 32767 == value.Year && 65535 == value.Month && 65535 == value.Day && 65535 == value.Hour &&
           65535 == value.Minute && 65535 == value.Second && 4294967295u == value.Fraction;
}

TEST(TDWTimestampTest, ParseReadsDatesTimesAndBoth)
{
    // The time fields are all nonzero, so a kept time can be told from one reset to zero.
    const TDWTimestamp start = Make(1900, 1, 1, 7, 8, 9, 10);
    struct Row
    {
        const char* m_text;
        TDWTimestamp m_expected;
    };
    // A single trailing space is enough to make the time count as given but empty, which zeroes
    // it. 2023-02-29 parses although that day does not exist, because Parse does not consult the
    // calendar.
    const Row rows[] = {
        // A date alone keeps the time fields.
        {"2024-02-29", Make(2024, 2, 29, 7, 8, 9, 10)},
        {"2024-02-29 12:00:00", Make(2024, 2, 29, 12, 0, 0, 0)},
        {"2024-02-29 ", Make(2024, 2, 29, 0, 0, 0, 0)},
        {"2024-02-29 12:00:00.5", Make(2024, 2, 29, 12, 0, 0, 500000000)},
        {"-0001-12-31 23:59:59.000000001", Make(-1, 12, 31, 23, 59, 59, 1)},
        {"2023-02-29 00:00:00", Make(2023, 2, 29)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectEqual(row.m_expected, Parsed(row.m_text, start));
    }
    EXPECT_TRUE(Parsed("-0001-12-31 23:59:59").IsValid());
    EXPECT_FALSE(Parsed("2023-02-29 00:00:00").IsValid());
}

TEST(TDWTimestampTest, TimeAloneTakesTodaysLocalDate)
{
    // The clock is read before and after the parse, since midnight may pass in between. Matching
    // either date is then correct.
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm before = {};
    localtime_r(&now.tv_sec, &before);
    const TDWTimestamp value = Parsed("12:00:00.25");
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm after = {};
    localtime_r(&now.tv_sec, &after);
    // struct tm counts years from 1900 and months from 0, hence the two offsets.
    const bool matchesBefore = (before.tm_year + 1900 == value.Year) && (before.tm_mon + 1 == value.Month) &&
                               (before.tm_mday == value.Day);
    const bool matchesAfter = (after.tm_year + 1900 == value.Year) && (after.tm_mon + 1 == value.Month) &&
                              (after.tm_mday == value.Day);
    EXPECT_TRUE(matchesBefore || matchesAfter);
    EXPECT_EQ(12, value.Hour);
    EXPECT_EQ(250000000u, value.Fraction);
}

TEST(TDWTimestampTest, ParseFailuresRaiseOrLeaveTheMarker)
{
    struct Row
    {
        const char* m_text;
        const char16_t* m_key;
        const char16_t* m_parameter;
    };
    // The parameter names the part that failed. Once a full date has been read, only the rest is
    // reported: with two spaces the first is taken as the separator and " 12:00:00" remains. If
    // the date itself is bad, the whole text is reported.
    const Row rows[] = {
        {"abc", u"InvalidTimestampFormat", u"abc"},
        {"", u"InvalidTimestampFormat", u""},
        {"2024-02", u"InvalidTimestampFormat", u"2024-02"},
        {"2024-02-2", u"InvalidTimestampFormat", u"2024-02-2"},
        {"2024-02/29", u"InvalidTimestampFormat", u"2024-02/29"},
        {"2024-02-29T12:00:00", u"InvalidTimestampFormat", u"T12:00:00"},
        {"2024-02-29  12:00:00", u"InvalidTimestampFormat", u" 12:00:00"},
        {"2024-02-29 12:00", u"InvalidTimestampFormat", u"12:00"},
        {"2024-0x-29 12:00:00", u"InvalidTimestampValue", u"2024-0x-29 12:00:00"},
        {"2024-02-29 12:00:0x", u"InvalidTimestampValue", u"12:00:0x"},
        {"2024-02-29 12:00:00.", u"InvalidTimestampValue", u"12:00:00."},
        {"12:00:00,5", u"InvalidTimestampValue", u"12:00:00,5"},
        {"12.00.00", u"InvalidTimestampFormat", u"12.00.00"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectSupportError([&] { Parsed(row.m_text); }, row.m_key, row.m_parameter);
        // The same text is parsed again with throwing turned off, so both failure modes are held
        // to the same list of bad inputs.
        TDWTimestamp quiet;
        quiet.Parse(row.m_text, std::strlen(row.m_text), false);
        EXPECT_TRUE(IsFailureMarker(quiet));
        EXPECT_FALSE(quiet.IsValid());
    }
    TDWTimestamp quiet;
    quiet.Parse(nullptr, 0, false);
    EXPECT_TRUE(IsFailureMarker(quiet));
}

TEST(TDWTimestampTest, ConstructorsValidateWhenAsked)
{
    // With only time fields given, the date becomes 1970-01-01. This constructor checks ranges
    // without being asked: hour 24 and a fraction of 1000000000, one past the largest, are
    // refused.
    const TDWTimestamp fromFields(13, 14, 15, 16);
    ExpectEqual(Make(1970, 1, 1, 13, 14, 15, 16), fromFields);
    const std::vector<std::u16string> none;
    ExpectSupportError([] { TDWTimestamp(24, 0, 0, 0); }, u"InvalidDatetimeValue", &none);
    ExpectSupportError([] { TDWTimestamp(0, 0, 0, 1000000000); }, u"InvalidDatetimeValue", &none);

    ExpectEqual(Make(2024, 2, 29, 1, 2, 3, 400000000),
                TDWTimestamp(orvel_wstring(u"2024-02-29 01:02:03.4"), true));
    // This text is well formed, so the refusal comes from the calendar check after parsing and
    // carries the value key, not the format key.
    ExpectSupportError([] { TDWTimestamp(orvel_wstring(u"2023-02-29 00:00:00"), true); },
                       u"InvalidTimestampValue", u"2023-02-29 00:00:00");
    ExpectSupportError([] { TDWTimestamp(orvel_wstring(u"abc"), true); }, u"InvalidTimestampFormat", u"abc");
    EXPECT_TRUE(IsFailureMarker(TDWTimestamp(orvel_wstring(u"abc"), false)));
    // Without validation an out-of-range value stays as parsed.
    const TDWTimestamp unchecked(orvel_wstring(u"2023-02-29 25:00:00"), false);
    EXPECT_EQ(25, unchecked.Hour);
}

TEST(TDWTimestampTest, TextForms)
{
    const TDWTimestamp value = Make(2024, 3, 5, 6, 7, 8, 5000);
    EXPECT_EQ("2024-03-05 06:07:08.000005", value.ToString(6));
    EXPECT_EQ("2024-03-05 06:07:08.000", value.ToString(3));
    EXPECT_EQ("2024-03-05 06:07:08", value.ToString(0));
    // A negative year gets a sign in front of its four padded digits, making the text one
    // character longer.
    EXPECT_EQ("-0044-03-15 00:00:00", Make(-44, 3, 15).ToString(9));
    EXPECT_EQ("0001-01-01 00:00:00", Make(1, 1, 1, 0, 0, 0, 0).ToString(6));

    // ToCharArray writes exactly min(p, 9) + 23 bytes: the text, a NUL, then "0".
    for (uint16_t precision : {0, 3, 9, 12})
    {
        // Precision 12 is capped at 9, so the last two passes expect the same size, 32.
        const size_t size = TDWTimestamp::TEXT_BUFFER_BASE_SIZE + (precision > 9 ? 9 : precision);
        char buffer[64];
        // The 'x' fill shows where writing stopped: buffer[size] must still hold it.
        std::memset(buffer, 'x', sizeof(buffer));
        Make(-4713, 1, 1, 23, 59, 61, 999999999).ToCharArray(buffer, precision);
        const std::string text(buffer);
        EXPECT_EQ(Make(-4713, 1, 1, 23, 59, 61, 999999999).ToString(precision), text);
        // With precision 0 the text has 20 characters and its NUL sits at index 20, so indexes 21
        // and 22 must hold '0' within the size of 23.
        for (size_t i = text.size() + 1; i < size; ++i)
        {
            EXPECT_EQ('0', buffer[i]) << i;
        }
        EXPECT_EQ('x', buffer[size]) << precision;
    }
}

TEST(TDWTimestampTest, DaysBetweenIgnoresTheTimeOfDay)
{
    // 2000 is a leap year, so 28 February to 1 March is two days. Counting the hours would give
    // only one day and eleven hours.
    EXPECT_EQ(2.0, Make(2000, 3, 1, 10).DaysBetween(Make(2000, 2, 28, 23)));
    EXPECT_EQ(-2.0, Make(2000, 2, 28, 23).DaysBetween(Make(2000, 3, 1, 10)));
    // There is no year 0: the day after 31 December of year -1 is 1 January of year 1. That is
    // also why year 0 is refused below.
    EXPECT_EQ(1.0, Make(1, 1, 1).DaysBetween(Make(-1, 12, 31)));
    const std::vector<std::u16string> none;
    // Both operands must be valid dates: here the object itself is wrong, in the next check the
    // argument is.
    ExpectSupportError([] { Make(2023, 2, 29).DaysBetween(Make(2023, 1, 1)); }, u"InvalidDatetimeValue",
                       &none);
    ExpectSupportError([] { Make(2023, 1, 1).DaysBetween(Make(0, 1, 1)); }, u"InvalidDatetimeValue", &none);
}

TEST(TDWTimestampTest, NegateAndOrdering)
{
    TDWTimestamp value = Make(2000, 2, 29, 1, 2, 3, 4);
    value.Negate();
    ExpectEqual(Make(-2000, 2, 29, 1, 2, 3, 4), value);

    value = Make(9999, 1, 1, 1, 2, 3, 4);
    // The reported text already has the negated year, so the check runs on the result, not on the
    // input.
    ExpectSupportError([&] { value.Negate(); }, u"InvalidTimestampValue", u"-9999-01-01 01:02:03.000000004");
    // A value no text form can hold still reports the error it has.
    value = Make(32767, 65535, 65535, 65535, 65535, 65535, 4294967295u);
    ExpectSupportError([&] { value.Negate(); }, u"InvalidTimestampValue");

    struct Row
    {
        TDWTimestamp m_less;
        TDWTimestamp m_greater;
    };
    // Several rows give the smaller value the larger lower fields, such as 00:59 against 01:00. A
    // comparison that does not go from year down to fraction would fail on them.
    const Row rows[] = {
        {Make(2024, 1, 1), Make(2024, 1, 1, 0, 0, 0, 1)},
        {Make(-1, 12, 31), Make(1, 1, 1)},
        {Make(2024, 1, 31, 23, 59, 59, 999999999), Make(2024, 2, 1)},
        {Make(2024, 1, 1, 0, 59), Make(2024, 1, 1, 1, 0)},
        {Make(2024, 1, 1, 0, 0, 59), Make(2024, 1, 1, 0, 1, 0)},
        {Make(2023, 12, 31), Make(2024, 1, 1)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_less.ToString(9) + " < " + row.m_greater.ToString(9));
        EXPECT_TRUE(row.m_less < row.m_greater);
        EXPECT_FALSE(row.m_less > row.m_greater);
        EXPECT_TRUE(row.m_greater > row.m_less);
        EXPECT_FALSE(row.m_greater < row.m_less);
    }
    // Both operators are strict, so equal values are neither less nor greater.
    EXPECT_FALSE(Make(2024, 1, 1) < Make(2024, 1, 1));
    EXPECT_FALSE(Make(2024, 1, 1) > Make(2024, 1, 1));
}

} // namespace
} // namespace Support
} // namespace Orvel
