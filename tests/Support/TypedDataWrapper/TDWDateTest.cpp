/*
 * Checks a calendar date held as signed year, month and day, from reading text to counting days.
 * Rows of dates are built either by parsing or by setting the fields directly, so that impossible
 * dates can also be handed to the operations. The tests separate the steps that validate (the
 * constructors, addition, negation) from those that merely store fields (parsing and setting). The
 * valid range runs from -4713-01-01 to 9999-12-31, with no year 0 between -1 and 1. A walk over
 * that whole range ties addition and day numbers to a simple calendar.
 */
#include "Support/TypedDataWrapper/TDWDate.h"

#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"
#include "tests/Support/TypedDataWrapper/RecordTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using RecordTest::ExpectSupportError;

// Assigns the fields without validation, so a test can hold dates the three-argument constructor
// refuses, such as Raw(2023, 2, 29).
TDWDate Raw(int16_t year, uint16_t month, uint16_t day)
{
    TDWDate date;
    date.Year = year;
    date.Month = month;
    date.Day = day;
    return date;
}

// Passes the length explicitly. Parse checks shape and digits but not the calendar, so the
// returned date may be invalid.
TDWDate Parsed(const std::string& text)
{
    TDWDate date;
    date.Parse(text.data(), text.size());
    return date;
}

// Uses non-fatal checks, so one call reports each field that differs. Failures point into this
// helper, which is why table loops set a SCOPED_TRACE first.
void ExpectDate(const TDWDate& date, int16_t year, uint16_t month, uint16_t day)
{
    EXPECT_EQ(year, date.Year);
    EXPECT_EQ(month, date.Month);
    EXPECT_EQ(day, date.Day);
}

// Parse stores a date that cannot exist, and IsValid tells afterwards. The constructor from text
// does both steps, so the same text raises there.
TEST(TDWDateTest, ParseReadsFieldsAndValidityIsSeparate)
{
    struct Row
    {
        const char* m_text;
        int16_t m_year;
        uint16_t m_month;
        uint16_t m_day;
        bool m_valid;
    };
    // The invalid rows cover year 0, the day before the lower end of the range, month 13 and days
    // past the month's end. -4 has a 29 February while -1 has not.
    const Row rows[] = {
        {"2024-03-05", 2024, 3, 5, true},   {"2000-02-29", 2000, 2, 29, true},
        {"1900-02-29", 1900, 2, 29, false}, {"-0004-02-29", -4, 2, 29, true},
        {"-0001-02-29", -1, 2, 29, false},  {"0000-01-01", 0, 1, 1, false},
        {"-4713-01-01", -4713, 1, 1, true}, {"-4714-12-31", -4714, 12, 31, false},
        {"9999-12-31", 9999, 12, 31, true}, {"2001-02-30", 2001, 2, 30, false},
        {"2024-13-01", 2024, 13, 1, false}, {"2024-04-31", 2024, 4, 31, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        const TDWDate date = Parsed(row.m_text);
        ExpectDate(date, row.m_year, row.m_month, row.m_day);
        EXPECT_EQ(row.m_valid, date.IsValid());
        if (row.m_valid)
        {
            EXPECT_NO_THROW(TDWDate{orvel_wstring(row.m_text)});
        }
        else
        {
            // The error carries the whole source text as its parameter.
            ExpectSupportError([&] { TDWDate{orvel_wstring(row.m_text)}; }, u"InvalidDateValue",
                               orvel_wstring(row.m_text).ToStdWString());
        }
    }
}

// Two keys tell the failures apart. A wrong length or misplaced dash is InvalidDateFormat; a right
// shape with a non-digit where a digit belongs is InvalidDateValue.
TEST(TDWDateTest, ParseRefusesWrongShapesAndNonDigits)
{
    struct Row
    {
        const char* m_text;
        const char16_t* m_key;
    };
    // In "--024-03-05" the first minus is the sign and the second stands in the first year digit,
    // so the shape holds and the value fails. "12024-03-05" also has eleven characters but no
    // sign, so its shape is wrong.
    const Row rows[] = {
        {"2024-3-05", u"InvalidDateFormat"},   {"2024/03/05", u"InvalidDateFormat"},
        {" 2024-03-05", u"InvalidDateFormat"}, {"+2024-03-05", u"InvalidDateFormat"},
        {"2024-03-05 ", u"InvalidDateFormat"}, {"", u"InvalidDateFormat"},
        {"-", u"InvalidDateFormat"},           {"12024-03-05", u"InvalidDateFormat"},
        {"2024-0a-05", u"InvalidDateValue"},   {"20x4-03-05", u"InvalidDateValue"},
        {"2024-03- 5", u"InvalidDateValue"},   {"2024-03-+5", u"InvalidDateValue"},
        {"--024-03-05", u"InvalidDateValue"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectSupportError([&] { Parsed(row.m_text); }, row.m_key, orvel_wstring(row.m_text).ToStdWString());
    }
    // A null pointer is reported as "<null>", which keeps it distinct from the empty text in the
    // rows above.
    TDWDate date;
    const std::vector<std::u16string> nullParameter{u"<null>"};
    ExpectSupportError([&] { date.Parse(nullptr, 0); }, u"InvalidDateFormat", &nullParameter);
}

// The field constructor has its own key, InvalidDatetimeValue, and sends no parameters.
TEST(TDWDateTest, FieldConstructorValidatesAndSetDoesNot)
{
    EXPECT_NO_THROW(TDWDate(2024, 2, 29));
    const std::vector<std::u16string> none;
    ExpectSupportError([] { TDWDate(2023, 2, 29); }, u"InvalidDatetimeValue", &none);
    ExpectSupportError([] { TDWDate(0, 1, 1); }, u"InvalidDatetimeValue", &none);
    ExpectSupportError([] { TDWDate(2023, 0, 1); }, u"InvalidDatetimeValue", &none);

    TDWDate date;
    // Set stores 30 February without an error, just as Parse does.
    date.Set(u"2001-02-30");
    ExpectDate(date, 2001, 2, 30);
}

// The year is padded to four digits after its sign, so -44 becomes -0044.
TEST(TDWDateTest, ToStringPadsAndSignsTheYear)
{
    EXPECT_EQ("2024-03-05", Raw(2024, 3, 5).ToString());
    EXPECT_EQ("0044-12-31", Raw(44, 12, 31).ToString());
    EXPECT_EQ("-0044-03-15", Raw(-44, 3, 15).ToString());
    EXPECT_EQ("-4713-01-01", Raw(-4713, 1, 1).ToString());
    try
    {
        // 10000 does not fit the four year digits, and the conversion raises rather than dropping
        // a digit.
        Raw(10000, 1, 1).ToString();
        ADD_FAILURE() << "a five-digit year was written";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ(u"NumToStrConvFailed", error.GetMessageKey().ToStdWString());
    }
}

// The leap rule works on the year's magnitude: -4 and -400 are leap, -100 and -1 are not.
// Numbering that had a year 0 would shift the negative leap years by one.
TEST(TDWDateTest, LeapYearsFollowTheSignedYear)
{
    const int16_t leap[] = {2000, 1996, 2024, -4, -8, -400, 4};
    const int16_t common[] = {1900, 2023, -1, -100, -2, 1, 2100};
    for (int16_t year : leap)
    {
        EXPECT_TRUE(TDWDate::IsLeapYear(year)) << year;
        EXPECT_EQ(29, TDWDate::GetDaysInMonth(year, 2)) << year;
    }
    for (int16_t year : common)
    {
        EXPECT_FALSE(TDWDate::IsLeapYear(year)) << year;
        EXPECT_EQ(28, TDWDate::GetDaysInMonth(year, 2)) << year;
    }
    // A month outside 1 to 12 has 0 days, so no day number from 1 up can fit in it.
    EXPECT_EQ(0, TDWDate::GetDaysInMonth(2024, 0));
    EXPECT_EQ(0, TDWDate::GetDaysInMonth(2024, 13));
}

// Day 0 is 1899-12-30 and earlier dates count negative. 1900-03-01 is 61: 2 for 1 January, plus 31
// and 28 days.
TEST(TDWDateTest, DayNumbers)
{
    struct Row
    {
        TDWDate m_date;
        double m_dayNumber;
    };
    // -0001-12-31 and 0001-01-01 are one apart, since no year 0 lies between. From -4 to -1 the
    // numbers differ by 1096, which is 366 + 365 + 365.
    const Row rows[] = {
        {Raw(1899, 12, 30), 0},   {Raw(1899, 12, 31), 1},       {Raw(1900, 1, 1), 2},
        {Raw(1900, 3, 1), 61},    {Raw(2000, 1, 1), 36526},     {Raw(9999, 12, 31), 2958465},
        {Raw(1, 1, 1), -693593},  {Raw(-1, 1, 1), -693958},     {Raw(-1, 12, 31), -693594},
        {Raw(-4, 1, 1), -695054}, {Raw(-4713, 1, 1), -2414980},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_date.ToString());
        EXPECT_EQ(row.m_dayNumber, row.m_date.GetDayNumber());
    }
    // The year -4 is a leap year.
    EXPECT_EQ(1461, Raw(-1, 1, 1).GetDayNumber() - Raw(-5, 1, 1).GetDayNumber());
}

// The count is signed, so a subtraction is written as adding a negative number.
TEST(TDWDateTest, AddingDaysCrossesMonthsYearsAndYearZero)
{
    struct Row
    {
        TDWDate m_date;
        int64_t m_count;
        TDWDate m_expected;
    };
    // The count 5373445 spans the whole range: 2958465 for the last day plus 2414980 for the first
    // day below zero.
    const Row rows[] = {
        {Raw(2024, 1, 31), 1, Raw(2024, 2, 1)},
        {Raw(2024, 3, 1), -1, Raw(2024, 2, 29)},
        {Raw(2023, 3, 1), -1, Raw(2023, 2, 28)},
        {Raw(2023, 12, 31), 1, Raw(2024, 1, 1)},
        {Raw(1, 1, 1), -1, Raw(-1, 12, 31)},
        {Raw(-1, 12, 31), 1, Raw(1, 1, 1)},
        {Raw(-4, 2, 28), 1, Raw(-4, 2, 29)},
        {Raw(-1, 2, 28), 1, Raw(-1, 3, 1)},
        {Raw(2024, 5, 17), 0, Raw(2024, 5, 17)},
        {Raw(-4713, 1, 1), 5373445, Raw(9999, 12, 31)},
        {Raw(9999, 12, 31), -5373445, Raw(-4713, 1, 1)},
        {Raw(2000, 2, 29), 366, Raw(2001, 3, 1)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_date.ToString() + " + " + std::to_string(row.m_count));
        const TDWDate result = row.m_date + row.m_count;
        ExpectDate(result, row.m_expected.Year, row.m_expected.Month, row.m_expected.Day);
    }
    EXPECT_EQ("-0001-12-31", (Raw(1, 1, 1) + -1).ToString());
    EXPECT_EQ("0001-01-01", (Raw(-1, 12, 31) + 1).ToString());
}

// Walks the whole valid range one day at a time with a naive calendar and
// checks that addition and day numbers agree with it at every step.
TEST(TDWDateTest, AdditionAndDayNumbersAgreeWithADayByDayWalk)
{
    const TDWDate start = Raw(-4713, 1, 1);
    TDWDate walker = start;
    const double startNumber = start.GetDayNumber();
    // The loop has no bound of its own; it ends at 9999-12-31, after that day has been checked.
    for (int64_t n = 0;; ++n)
    {
        ASSERT_TRUE(walker.IsValid());
        ASSERT_EQ(startNumber + static_cast<double>(n), walker.GetDayNumber()) << walker.ToString();
        // Addition is tried on every 997th day, in both directions, while the day number is
        // checked daily. Comparing bytes demands identical records.
        if (0 == n % 997)
        {
            const TDWDate sum = start + n;
            ASSERT_EQ(0, std::memcmp(&sum, &walker, sizeof(TDWDate))) << walker.ToString();
            const TDWDate back = walker + (-n);
            ASSERT_EQ(0, std::memcmp(&back, &start, sizeof(TDWDate))) << walker.ToString();
        }
        if (9999 == walker.Year && 12 == walker.Month && 31 == walker.Day)
        {
            break;
        }
        if (walker.Day < TDWDate::GetDaysInMonth(walker.Year, walker.Month))
        {
            ++walker.Day;
        }
        else if (walker.Month < 12)
        {
            ++walker.Month;
            walker.Day = 1;
        }
        else
        {
            // Steps from -1 straight to 1. The cast is there because adding 1 promotes the year to
            // int.
            walker.Year = (-1 == walker.Year) ? 1 : static_cast<int16_t>(walker.Year + 1);
            walker.Month = 1;
            walker.Day = 1;
        }
    }
}

// One day past either end, the error names the date that would have resulted, even 10000-01-01
// with its five-digit year.
TEST(TDWDateTest, AddingOutsideTheRangeFailsAtOnce)
{
    ExpectSupportError([] { Raw(9999, 12, 31) + 1; }, u"InvalidDateValue", u"10000-01-01");
    ExpectSupportError([] { Raw(-4713, 1, 1) + -1; }, u"InvalidDateValue", u"-4714-12-31");
    // At the ends of int64_t a plain sum with the day number could overflow, so the refusal is
    // tested there as well.
    ExpectSupportError([] { Raw(2024, 1, 1) + std::numeric_limits<int64_t>::max(); }, u"InvalidDateValue");
    ExpectSupportError([] { Raw(2024, 1, 1) + std::numeric_limits<int64_t>::min(); }, u"InvalidDateValue");
    ExpectSupportError([] { Raw(2024, 1, 1) + 1000000000000LL; }, u"InvalidDateValue");
    // An invalid receiver fails whatever the count.
    ExpectSupportError([] { Raw(2023, 2, 29) + 0; }, u"InvalidDateValue", u"2023-02-29");
    // The parameter is the receiver itself, as it is already out of range before the day is added.
    ExpectSupportError([] { Raw(32767, 1, 1) + 1; }, u"InvalidDateValue", u"32767-01-01");
}

// These forms report failure by returning false and leave the date as it was, where the + operator
// raises.
TEST(TDWDateTest, AddDaysAndSubtractDaysRefuseWithoutChanging)
{
    TDWDate date = Raw(9999, 12, 30);
    EXPECT_TRUE(date.AddDays(1));
    ExpectDate(date, 9999, 12, 31);
    EXPECT_FALSE(date.AddDays(1));
    // The count is unsigned. Read as a signed number, this one would be -1 and step back a day
    // instead of failing.
    EXPECT_FALSE(date.AddDays(std::numeric_limits<uint64_t>::max()));
    ExpectDate(date, 9999, 12, 31);

    date = Raw(-4713, 1, 2);
    EXPECT_TRUE(date.SubtractDays(1));
    EXPECT_FALSE(date.SubtractDays(1));
    EXPECT_FALSE(date.SubtractDays(std::numeric_limits<uint64_t>::max()));
    ExpectDate(date, -4713, 1, 1);

    date = Raw(2023, 2, 29);
    EXPECT_FALSE(date.AddDays(1));
    ExpectDate(date, 2023, 2, 29);
}

// The sign is flipped before the check, so after an error the date keeps the negated year.
TEST(TDWDateTest, NegateChangesTheYearThenValidates)
{
    TDWDate date = Raw(2000, 2, 29);
    date.Negate();
    ExpectDate(date, -2000, 2, 29);
    date.Negate();
    ExpectDate(date, 2000, 2, 29);

    date = Raw(9999, 1, 1);
    // -9999 lies below the lower limit of -4713.
    ExpectSupportError([&] { date.Negate(); }, u"InvalidDateValue", u"-9999-01-01");
    EXPECT_EQ(-9999, date.Year);

    // -1 is not a leap year although 1 is not either; 4 and -4 both are.
    date = Raw(4, 2, 29);
    EXPECT_NO_THROW(date.Negate());
}

} // namespace
} // namespace Support
} // namespace Orvel
