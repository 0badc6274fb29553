/*
 * Checks how character text is converted into date, time and timestamp records, both when a stored
 * value is cast and when an application binds a parameter. Table rows go through Run, which
 * converts each text on every road with a fresh target, then compares the reported result, the
 * data length, the null flag and, where the expected result is no error, the stored fields.
 * ConvertDateTime and ReadFields both switch on the target's SQL type, so a row's Type selects the
 * converter and the record that is read back. The separate tests cover what a row cannot express:
 * today's date, raw wide bytes, explicit parameter lengths and null input.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToDateTimeConverters.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlTextInTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::TextInTesting;

namespace {

// Blank text and a malformed escape are no date or time value: invalid in a
// cast as in a parameter.
constexpr Expected BLANK_IN_CAST = INVALID;

// The fields a row expects, as an application's timestamp holds them; a
// date or time target compares its own.
using Fields = CTimestampStruct;

// Leaves the time fields 0, as ReadFields does for a date target, so that ExpectFields can compare
// all seven fields whatever the type.
Fields DateOf(int16_t year, uint16_t month, uint16_t day)
{
    return Fields{year, month, day, 0, 0, 0, 0};
}

// The fraction is in billionths of a second whatever the target's precision: ".5" is 500000000 and
// ".123" is 123000000.
Fields TimeOf(uint16_t hour, uint16_t minute, uint16_t second, uint32_t fraction)
{
    return Fields{0, 0, 0, hour, minute, second, fraction};
}

struct DateTimeCase
{
    // Selects both the converter and the record read back; any value other than SQL_TYPE_DATE and
    // SQL_TYPE_TIME is handled as a timestamp.
    int16_t Type;
    std::string Text;
    int16_t Precision; // fractional seconds of a TIME or TIMESTAMP target
    Fields Value;      // checked when the cast stores a value
    Expected Sql;
    Expected C;
};

// The converter's target type is a template argument, fixed at compile time, while a row names its
// type at run time; the switch joins the two.
AutoPtr<ConversionResult> ConvertDateTime(Road road, const std::string& text, SqlTarget& target)
{
    switch (target.Metadata->GetSqlType())
    {
    case SQL_TYPE_DATE:
        return ConvertText<TDW_SQL_TYPE_DATE>(road, text, target);
    case SQL_TYPE_TIME:
        return ConvertText<TDW_SQL_TYPE_TIME>(road, text, target);
    default:
        return ConvertText<TDW_SQL_TYPE_TIMESTAMP>(road, text, target);
    }
}

// The stored value as timestamp fields, with the record's size.
Fields ReadFields(const SqlTarget& target, int64_t& size)
{
    // Must branch as ConvertDateTime does, or the buffer would be read as a record other than the
    // one converted into.
    switch (target.Metadata->GetSqlType())
    {
    case SQL_TYPE_DATE:
    {
        const TDWDate date = target.Read<TDWDate>();
        size = sizeof(TDWDate);
        return {date.Year, date.Month, date.Day, 0, 0, 0, 0};
    }
    case SQL_TYPE_TIME:
    {
        const TDWTime time = target.Read<TDWTime>();
        size = sizeof(TDWTime);
        // Run reads the target before it looks at the expected result, so the filler has to be 0
        // after refused text too.
        EXPECT_EQ(0, time.Filler);
        return {0, 0, 0, time.Hour, time.Minute, time.Second, time.Fraction};
    }
    default:
    {
        const TDWTimestamp ts = target.Read<TDWTimestamp>();
        size = sizeof(TDWTimestamp);
        return {ts.Year, ts.Month, ts.Day, ts.Hour, ts.Minute, ts.Second, ts.Fraction};
    }
    }
}

// EXPECT rather than ASSERT, so one run reports every field that differs; the context names the
// text, the target and the road.
void ExpectFields(const Fields& expected, const Fields& actual, const std::string& context)
{
    EXPECT_EQ(expected.Year, actual.Year) << context;
    EXPECT_EQ(expected.Month, actual.Month) << context;
    EXPECT_EQ(expected.Day, actual.Day) << context;
    EXPECT_EQ(expected.Hour, actual.Hour) << context;
    EXPECT_EQ(expected.Minute, actual.Minute) << context;
    EXPECT_EQ(expected.Second, actual.Second) << context;
    EXPECT_EQ(expected.Fraction, actual.Fraction) << context;
}

class SqlToSqlTextToDateTimeConvertersTest : public TextInTest
{
protected:
    // Every row on the four roads: casts (narrow and wide values) report Sql,
    // parameters (C CHAR and C WCHAR) report C. The value is checked when the
    // cast or parameter is not refused; the data length is the record's size
    // whatever the text.
    static void Run(const std::vector<DateTimeCase>& cases)
    {
        for (const DateTimeCase& row : cases)
        {
            for (const Road road : ALL_ROADS)
            {
                const std::string context = "'" + row.Text + "' into " + std::to_string(row.Type) + "(" +
                                            std::to_string(row.Precision) + ") from " + NameOf(road);
                const Expected& expected = IsFromC(road) ? row.C : row.Sql;
                // A new target for each road keeps a value stored on one road from satisfying the
                // check on the next.
                SqlTarget target(row.Type);
                // Set before converting, because the result depends on it: "10:20:30.5" is clean
                // with precision 3 and loses its only digit with precision 0.
                target.Metadata->m_precision = row.Precision;
                ExpectResult(ConvertDateTime(road, row.Text, target).Detach(), expected, context);
                int64_t size = 0;
                // Read for refused rows as well, since the size it yields is needed for the length
                // check below.
                const Fields actual = ReadFields(target, size);
                EXPECT_EQ(size, target.Data->GetTag()) << context;
                EXPECT_FALSE(target.Data->IsNull()) << context;
                // The same row may be compared on one road and not on another: "2020-01-02
                // 10:20:30" into a date is a warning in a cast, whose value is compared, and an
                // error in a parameter, whose value is not.
                if (!IsError(expected))
                {
                    ExpectFields(row.Value, actual, context);
                }
            }
        }
    }
};

// A dropped time counts as lost only when it is not zero: "2020-02-29 00:00:00" is clean, while
// half a second after midnight is already a loss. Days are checked against the calendar, so
// February 29 is accepted in 2020 and refused in 2019. Blanks around the text are ignored, and a
// year needs its four digits.
TEST_F(SqlToSqlTextToDateTimeConvertersTest, Dates)
{
    Run({
        {SQL_TYPE_DATE, "2020-01-02", 0, DateOf(2020, 1, 2), CLEAN, CLEAN},
        {SQL_TYPE_DATE, "  2020-01-02  ", 0, DateOf(2020, 1, 2), CLEAN, CLEAN},
        {SQL_TYPE_DATE, "{d '2020-01-02'}", 0, DateOf(2020, 1, 2), CLEAN, CLEAN},
        {SQL_TYPE_DATE, "-0044-03-15", 0, DateOf(-44, 3, 15), CLEAN, CLEAN},
        {SQL_TYPE_DATE, "2020-02-29 00:00:00", 0, DateOf(2020, 2, 29), CLEAN, CLEAN},
        // A time of day is lost: a warning in a cast, an error in a parameter.
        {SQL_TYPE_DATE, "2020-01-02 10:20:30", 0, DateOf(2020, 1, 2), CUT, DATETIME_OVERFLOW},
        {SQL_TYPE_DATE, "{ts '2020-01-02 00:00:00.5'}", 0, DateOf(2020, 1, 2), CUT, DATETIME_OVERFLOW},
        {SQL_TYPE_DATE, "", 0, {}, BLANK_IN_CAST, INVALID},
        {SQL_TYPE_DATE, "   ", 0, {}, BLANK_IN_CAST, INVALID},
        {SQL_TYPE_DATE, "{d 2020-01-02}", 0, {}, BLANK_IN_CAST, INVALID},
        {SQL_TYPE_DATE, "{t '10:20:30'}", 0, {}, BLANK_IN_CAST, INVALID},
        {SQL_TYPE_DATE, "2020-13-01", 0, {}, INVALID, INVALID},
        {SQL_TYPE_DATE, "2019-02-29", 0, {}, INVALID, INVALID},
        {SQL_TYPE_DATE, "2020/01/02", 0, {}, INVALID, INVALID},
        {SQL_TYPE_DATE, "10:20:30", 0, {}, INVALID, INVALID},
        {SQL_TYPE_DATE, "20-01-02", 0, {}, INVALID, INVALID},
    });
}

// Dropping the date of a {ts} escape is clean, unlike dropping the time of day for a date target.
// Only nonzero digits count as lost: with precision 3, ".1230" is clean and ".123456789" is cut to
// 123000000 billionths.
TEST_F(SqlToSqlTextToDateTimeConvertersTest, Times)
{
    Run({
        {SQL_TYPE_TIME, "10:20:30", 0, TimeOf(10, 20, 30, 0), CLEAN, CLEAN},
        {SQL_TYPE_TIME, " 23:59:59 ", 0, TimeOf(23, 59, 59, 0), CLEAN, CLEAN},
        {SQL_TYPE_TIME, "{t '10:20:30'}", 0, TimeOf(10, 20, 30, 0), CLEAN, CLEAN},
        {SQL_TYPE_TIME, "{ts '2020-01-02 10:20:30'}", 0, TimeOf(10, 20, 30, 0), CLEAN, CLEAN},
        {SQL_TYPE_TIME, "10:20:30.5", 3, TimeOf(10, 20, 30, 500000000), CLEAN, CLEAN},
        {SQL_TYPE_TIME, "10:20:30.1230", 3, TimeOf(10, 20, 30, 123000000), CLEAN, CLEAN},
        // Digits beyond the target's precision: cut in a cast, refused in a parameter.
        {SQL_TYPE_TIME, "10:20:30.123456789", 3, TimeOf(10, 20, 30, 123000000), CUT, DATETIME_OVERFLOW},
        {SQL_TYPE_TIME, "10:20:30.5", 0, TimeOf(10, 20, 30, 0), CUT, DATETIME_OVERFLOW},
        {SQL_TYPE_TIME, "10:20:30.123456789", 9, TimeOf(10, 20, 30, 123456789), CLEAN, CLEAN},
        {SQL_TYPE_TIME, "", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIME, "{t 10:20:30}", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIME, "24:00:00", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIME, "10:60:00", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIME, "2020-01-02", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIME, "10-20-30", 0, {}, INVALID, INVALID},
    });
}

// Fractions are cut, not rounded, and stored in billionths: ".25" gives 250000000, and ".1234"
// with precision 3 gives 123000000 and a loss. A bare date is accepted, yet the same date in a {d}
// escape is refused, as is a "T" between date and time.
TEST_F(SqlToSqlTextToDateTimeConvertersTest, Timestamps)
{
    Run({
        {SQL_TYPE_TIMESTAMP, "2020-01-02 10:20:30", 0, {2020, 1, 2, 10, 20, 30, 0}, CLEAN, CLEAN},
        {SQL_TYPE_TIMESTAMP,
         "{ts '2020-01-02 10:20:30.25'}",
         6,
         {2020, 1, 2, 10, 20, 30, 250000000},
         CLEAN,
         CLEAN},
        {SQL_TYPE_TIMESTAMP,
         "2020-01-02 10:20:30.123456789",
         9,
         {2020, 1, 2, 10, 20, 30, 123456789},
         CLEAN,
         CLEAN},
        {SQL_TYPE_TIMESTAMP,
         "2020-01-02 10:20:30.1234",
         3,
         {2020, 1, 2, 10, 20, 30, 123000000},
         CUT,
         DATETIME_OVERFLOW},
        // Zeros cut lose nothing.
        {SQL_TYPE_TIMESTAMP,
         "2020-01-02 10:20:30.1000",
         1,
         {2020, 1, 2, 10, 20, 30, 100000000},
         CLEAN,
         CLEAN},
        // A date alone is at midnight.
        {SQL_TYPE_TIMESTAMP, "2020-01-02", 0, {2020, 1, 2, 0, 0, 0, 0}, CLEAN, CLEAN},
        {SQL_TYPE_TIMESTAMP, "{d '2020-01-02'}", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIMESTAMP, "", 0, {}, BLANK_IN_CAST, INVALID},
        {SQL_TYPE_TIMESTAMP, "{ts 2020-01-02 10:20:30.25}", 0, {}, BLANK_IN_CAST, INVALID},
        {SQL_TYPE_TIMESTAMP, "2020-02-30 00:00:00", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIMESTAMP, "2020-01-02 25:00:00", 0, {}, INVALID, INVALID},
        {SQL_TYPE_TIMESTAMP, "2020-01-02T10:20:30", 0, {}, INVALID, INVALID},
    });
}

// A time alone is taken on today's local date.
TEST_F(SqlToSqlTextToDateTimeConvertersTest, TimeAloneIntoTimestampTakesToday)
{
    for (const Road road : ALL_ROADS)
    {
        // Read anew for each road, close to the conversion it is compared with. Of the date only
        // the year is compared, so a midnight that passes in between matters only at the turn of a
        // year.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        SqlTarget target(SQL_TYPE_TIMESTAMP);
        ExpectResult(ConvertDateTime(road, "10:20:30", target).Detach(), CLEAN, NameOf(road));
        const TDWTimestamp value = target.Read<TDWTimestamp>();
        // tm_year counts from 1900.
        EXPECT_EQ(local.tm_year + 1900, value.Year) << NameOf(road);
        EXPECT_EQ(10, value.Hour) << NameOf(road);
        EXPECT_EQ(30, value.Second) << NameOf(road);
    }
}

// Wide text with a character above U+00FF is refused before it is parsed;
// the data length is the record's size all the same.
TEST_F(SqlToSqlTextToDateTimeConvertersTest, WideTextBeyondOneByte)
{
    // Only the wide roads can carry a character above U+00FF in a single code unit.
    for (const Road road : {Road::SqlWide, Road::CWide})
    {
        SqlTarget target(SQL_TYPE_DATE);
        // The text before the last character is a valid date, so the refusal can only come from
        // U+4E00.
        ExpectResult(
            ConvertBytes<TDW_SQL_TYPE_DATE>(road, Utf16Le(u"2020-01-02") + Utf16Le(u"\u4E00"), target)
                .Detach(),
            INVALID, NameOf(road));
        // 6 is the size of a TDWDate record, the length Run expects for date rows.
        EXPECT_EQ(6, target.Data->GetTag()) << NameOf(road);
    }
}

TEST_F(SqlToSqlTextToDateTimeConvertersTest, ParameterLength)
{
    SqlTarget target(SQL_TYPE_TIME);
    // The buffer holds 12 bytes and the length admits the first 8, which are exactly "10:20:30";
    // reading on into "junk" would spoil the time.
    ExpectResult(ConvertBytes<TDW_SQL_TYPE_TIME>(Road::CNarrow, "10:20:30junk", target, 8).Detach(), CLEAN,
                 "8 of 12");
    EXPECT_EQ(20, target.Read<TDWTime>().Minute);

    SqlTarget negative(SQL_TYPE_TIME);
    // The buffer holds a valid time, so the negative length alone causes the refusal. The data
    // length is still set, to the 12 bytes of a TDWTime.
    ExpectResult(ConvertBytes<TDW_SQL_TYPE_TIME>(Road::CWide, Utf16Le(u"10:20:30"), negative, -2).Detach(),
                 INVALID, "negative length");
    EXPECT_EQ(12, negative.Data->GetTag());
}

TEST_F(SqlToSqlTextToDateTimeConvertersTest, NullSetsOnlyTheNullFlag)
{
    // Each target type has its own converter, so null is checked for all three. The template
    // argument and the SQL type passed must name the same type.
    ExpectNullPassesThrough<TDW_SQL_TYPE_DATE>(SQL_TYPE_DATE);
    ExpectNullPassesThrough<TDW_SQL_TYPE_TIME>(SQL_TYPE_TIME);
    ExpectNullPassesThrough<TDW_SQL_TYPE_TIMESTAMP>(SQL_TYPE_TIMESTAMP);
}

} // namespace
