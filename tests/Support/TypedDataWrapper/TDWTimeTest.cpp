/*
 * Checks how a time of day is read from text, range-checked and written back. Reading and checking
 * are separate steps here: Parse and Set store whatever numbers the digits give, while the string
 * constructor also refuses values that are out of range. The tests build on Parsed, change fields
 * directly where they need a special fraction, and compare the errors raised by key and parameter.
 */
#include "Support/TypedDataWrapper/TDWTime.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/Support/TypedDataWrapper/RecordTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using RecordTest::ExpectSupportError;

// Does no range check, so "24:00:00" comes back with Hour 24. An error from Parse passes through
// to the caller, which the refusal test relies on.
TDWTime Parsed(const std::string& text)
{
    TDWTime time;
    time.Parse(text.data(), text.size());
    return time;
}

TEST(TDWTimeTest, ParseReadsFieldsAndFractions)
{
    struct Row
    {
        const char* m_text;
        uint16_t m_hour;
        uint16_t m_minute;
        uint16_t m_second;
        uint32_t m_fraction;
        bool m_valid;
    };
    // Fraction counts nanoseconds, so the digits are scaled by position: ".5" gives 500000000 and
    // ".0001" gives 100000. Seconds run up to 61, so 61 is valid and 62 is not.
    const Row rows[] = {
        {"10:20:30", 10, 20, 30, 0, true},
        {"23:59:61", 23, 59, 61, 0, true},
        {"00:00:00.5", 0, 0, 0, 500000000, true},
        {"12:30:00.000000001", 12, 30, 0, 1, true},
        {"12:30:00.123456789", 12, 30, 0, 123456789, true},
        {"12:30:00.0001", 12, 30, 0, 100000, true},
        {"24:00:00", 24, 0, 0, 0, false},
        {"12:60:00", 12, 60, 0, 0, false},
        {"12:00:62", 12, 0, 62, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        const TDWTime time = Parsed(row.m_text);
        EXPECT_EQ(row.m_hour, time.Hour);
        EXPECT_EQ(row.m_minute, time.Minute);
        EXPECT_EQ(row.m_second, time.Second);
        EXPECT_EQ(row.m_fraction, time.Fraction);
        EXPECT_EQ(0, time.Filler);
        if (row.m_valid)
        {
            EXPECT_NO_THROW(TDWTime{orvel_wstring(row.m_text)});
        }
        else
        {
            ExpectSupportError([&] { TDWTime{orvel_wstring(row.m_text)}; }, u"InvalidTimeValue",
                               orvel_wstring(row.m_text).ToStdWString());
        }
    }
}

TEST(TDWTimeTest, ParseRefusesBadTexts)
{
    struct Row
    {
        const char* m_text;
        const char16_t* m_key;
    };
    // A wrong length or a wrong separator between the fields is a format error, and ten fraction
    // digits are one too many. A bad character in a digit place, or after the seconds, is a value
    // error.
    const Row rows[] = {
        {"12:30", u"InvalidTimeFormat"},      {"12:30:00.1234567890", u"InvalidTimeFormat"},
        {"12-30-00", u"InvalidTimeFormat"},   {"", u"InvalidTimeFormat"},
        {"12:30:00.", u"InvalidTimeValue"},   {"12:30:00,5", u"InvalidTimeValue"},
        {"12:30:00.5x", u"InvalidTimeValue"}, {"12:30:00.+5", u"InvalidTimeValue"},
        {"1a:30:00", u"InvalidTimeValue"},    {" 1:30:00", u"InvalidTimeValue"},
        {"12:30:00 ", u"InvalidTimeValue"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectSupportError([&] { Parsed(row.m_text); }, row.m_key, orvel_wstring(row.m_text).ToStdWString());
    }
    TDWTime time;
    const std::vector<std::u16string> nullParameter{u"<null>"};
    ExpectSupportError([&] { time.Parse(nullptr, 8); }, u"InvalidTimeFormat", &nullParameter);
}

TEST(TDWTimeTest, ToStringCutsTheFractionToThePrecision)
{
    TDWTime time = Parsed("10:20:30");
    // 5000 ns is .000005000, so six digits show 000005 and three show only zeros.
    time.Fraction = 5000;
    EXPECT_EQ("10:20:30.000005", time.ToString(6));
    EXPECT_EQ("10:20:30.000", time.ToString(3));
    EXPECT_EQ("10:20:30", time.ToString(0));
    time.Fraction = 1;
    EXPECT_EQ("10:20:30.000000001", time.ToString(9));
    EXPECT_EQ("10:20:30.00000000", time.ToString(8));
    // Precisions above 9 count as 9.
    EXPECT_EQ("10:20:30.000000001", time.ToString(12));
    // Digits are cut, not rounded: 999999999 at precision 1 gives .9 and does not carry into the
    // seconds.
    time.Fraction = 999999999;
    EXPECT_EQ("10:20:30.9", time.ToString(1));
    // A zero fraction drops the point as well, whatever the precision.
    time.Fraction = 0;
    EXPECT_EQ("10:20:30", time.ToString(9));
    time.Hour = 1;
    time.Minute = 2;
    time.Second = 3;
    EXPECT_EQ("01:02:03", time.ToString(6));
}

TEST(TDWTimeTest, SetParsesWithoutValidating)
{
    TDWTime time;
    time.Set(u"25:61:99.25");
    EXPECT_EQ(25, time.Hour);
    EXPECT_EQ(61, time.Minute);
    EXPECT_EQ(99, time.Second);
    EXPECT_EQ(250000000u, time.Fraction);
    EXPECT_FALSE(time.IsValid());
}

} // namespace
} // namespace Support
} // namespace Orvel
