/*
 * Tests the conversions between date, time and timestamp values, and from timestamps to text, for
 * two kinds of source: values that are already SQL data and values bound by an application as C
 * structs. A test builds a source, sets precision or encoding on the target's metadata, runs one
 * converter, then checks the reported result, the stored bytes and the tag, which holds the data
 * length in bytes. The two kinds follow different rules: SQL values are copied without a calendar
 * check and lose digits with a warning, while application values are validated and mostly refused
 * when something would be lost. The text tests share a process-wide setting for showing fractions,
 * so their fixture resets it after each test.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlDateTimeConverters.h"

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlDatesBinaryTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

using DateToDate = SqlToSqlConverter<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_DATE>;
using DateToTimestamp = SqlToSqlConverter<TDW_SQL_TYPE_DATE, TDW_SQL_TYPE_TIMESTAMP>;
using TimeToTime = SqlToSqlConverter<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIME>;
using TimeToTimestamp = SqlToSqlConverter<TDW_SQL_TYPE_TIME, TDW_SQL_TYPE_TIMESTAMP>;
using TimestampToDate = SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_DATE>;
using TimestampToTime = SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIME>;
using TimestampToTimestamp = SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP>;

// Does no checking, so that the tests can build dates such as 2023-02-29 or month 13 and watch the
// converter judge them.
CDateStruct CDate(int16_t year, uint16_t month, uint16_t day)
{
    CDateStruct value{};
    value.Year = year;
    value.Month = month;
    value.Day = day;
    return value;
}

CTimeStruct CTime(uint16_t hour, uint16_t minute, uint16_t second)
{
    // Starts from zeroed memory, so a field that is not assigned below cannot hold a random value.
    CTimeStruct value{};
    value.Hour = hour;
    value.Minute = minute;
    value.Second = second;
    return value;
}

// Reinterprets the engine's record as the application's struct, so both kinds of source can be fed
// from one table of timestamps. The copy is byte for byte and relies on the two types having the
// same field order and widths; a change to either layout would silently scramble the fields here.
CTimestampStruct CTimestamp(const TDWTimestamp& timestamp)
{
    CTimestampStruct value{};
    std::memcpy(&value, &timestamp, sizeof(value));
    return value;
}

// Also the expected result of turning a date into a timestamp: the date fields are kept and the
// four time fields are zero. The date is not checked, so month 13 passes through.
TDWTimestamp Midnight(int16_t year, uint16_t month, uint16_t day)
{
    return MakeFullTimestamp(year, month, day, 0, 0, 0, 0);
}

// Every field as it is, also out of range.
std::string Describe(const TDWTimestamp& t)
{
    // Joins the seven fields with a space after each one, the last included. That is why callers
    // append "width " without a leading space.
    std::string text;
    // The fields have different widths and signs; widening them to int64_t lets one loop print
    // them without changing a value, from year -32768 to fraction 4294967295.
    for (const int64_t field : {int64_t{t.Year}, int64_t{t.Month}, int64_t{t.Day}, int64_t{t.Hour},
                                int64_t{t.Minute}, int64_t{t.Second}, int64_t{t.Fraction}})
    {
        text += std::to_string(field) + " ";
    }
    return text;
}

// Today's local date, read around a conversion so that a run across
// midnight cannot fail.
struct LocalDates
{
    // Uses local time, not UTC, because the converters under test are expected to fill in the
    // local date. The C library counts years from 1900 and months from 0, so tm_year 124 and
    // tm_mon 1 become 2024 and 2.
    static TDWTimestamp Now()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return Midnight(static_cast<int16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                        static_cast<uint16_t>(local.tm_mday));
    }
    // Accepts the date read before the conversion or the one read after it. If the first reading
    // is 31 December and the second 1 January, either day passes. The time fields are not
    // compared, so the caller checks those itself.
    static bool IsTodays(const TDWTimestamp& before, const TDWTimestamp& after, const TDWTimestamp& value)
    {
        for (const TDWTimestamp& day : {before, after})
        {
            if (day.Year == value.Year && day.Month == value.Month && day.Day == value.Day)
            {
                return true;
            }
        }
        return false;
    }
};

// Each date goes through both converters, to a date and to a timestamp. 2023-02-29 and the year
// -44 must arrive with the same bytes and a clean result, which fails as soon as someone adds a
// calendar check to the SQL path.
TEST(SqlToSqlDateTimeConvertersTest, SqlDatesAreCopiedUnchecked)
{
    // An invalid date travels as it is: SQL values are the engine's own.
    for (const TDWDate& date : {MakeDate(2024, 3, 5), MakeDate(2023, 2, 29), MakeDate(-44, 3, 15)})
    {
        SourceValue source = MakeRecordSource(SQL_TYPE_DATE, date);
        TargetValue toDate(SQL_TYPE_DATE);
        ExpectReported(CLEAN, ConvertSql<DateToDate>(source, toDate).Get(), date.ToString());
        EXPECT_EQ(BytesOf(date), BytesOf(toDate.Read<TDWDate>()));
        // The tag is the length of the stored value in bytes: year, month and day take two bytes
        // each, which makes 6. The timestamp below gives 16 in the same way.
        EXPECT_EQ(6, toDate.Data->GetTag());

        TargetValue toTimestamp(SQL_TYPE_TIMESTAMP);
        ExpectReported(CLEAN, ConvertSql<DateToTimestamp>(source, toTimestamp).Get(), date.ToString());
        EXPECT_EQ(BytesOf(Midnight(date.Year, date.Month, date.Day)),
                  BytesOf(toTimestamp.Read<TDWTimestamp>()));
        EXPECT_EQ(16, toTimestamp.Data->GetTag());
    }
}

// The counterpart of the unchecked SQL copy: the same two converters, entered through
// ConvertFromC, must refuse a date that is not in the calendar.
TEST(SqlToSqlDateTimeConvertersTest, ApplicationDatesAreValidated)
{
    struct Case
    {
        CDateStruct Date;
        Reported Expected;
    };
    // 2024 is a leap year and 2023 is not, so 29 February passes once and fails once. Negative
    // years are accepted down to at least -4713, but year 0 is refused, as are month 13, April 31
    // and day 0.
    const std::vector<Case> cases = {
        {CDate(2024, 2, 29), CLEAN},
        {CDate(-4713, 1, 1), CLEAN},
        {CDate(2023, 2, 29), DATETIME_OVERFLOW},
        {CDate(2024, 13, 1), DATETIME_OVERFLOW},
        {CDate(2024, 4, 31), DATETIME_OVERFLOW},
        {CDate(0, 1, 1), DATETIME_OVERFLOW},
        {CDate(2024, 1, 0), DATETIME_OVERFLOW},
    };
    for (const Case& row : cases)
    {
        const std::string name = std::to_string(row.Date.Year) + "-" + std::to_string(row.Date.Month) + "-" +
                                 std::to_string(row.Date.Day);
        CSource source = CSource::Of(SQL_C_TYPE_DATE, row.Date);
        TargetValue toDate(SQL_TYPE_DATE);
        ExpectReported(row.Expected, ConvertC<DateToDate>(source, toDate).Get(), name);
        TargetValue toTimestamp(SQL_TYPE_TIMESTAMP);
        ExpectReported(row.Expected, ConvertC<DateToTimestamp>(source, toTimestamp).Get(), name);
        // A refused value must not turn into a null: the failure is told by the result alone, and
        // the null flag stays unset in both outcomes.
        EXPECT_FALSE(toDate.Data->IsNull()) << name;
        // The rows are sorted by the result code alone, which is enough to tell success from
        // refusal; ExpectReported has already compared the full expectation.
        if (CLEAN.Code == row.Expected.Code)
        {
            EXPECT_EQ(BytesOf(MakeDate(row.Date.Year, row.Date.Month, row.Date.Day)),
                      BytesOf(toDate.Read<TDWDate>()))
                << name;
            EXPECT_EQ(BytesOf(Midnight(row.Date.Year, row.Date.Month, row.Date.Day)),
                      BytesOf(toTimestamp.Read<TDWTimestamp>()))
                << name;
            EXPECT_EQ(16, toTimestamp.Data->GetTag()) << name;
        }
        else
        {
            // Nothing written: the records keep their initial values.
            EXPECT_EQ(BytesOf(TDWDate()), BytesOf(toDate.Read<TDWDate>())) << name;
            EXPECT_EQ(BytesOf(TDWTimestamp()), BytesOf(toTimestamp.Read<TDWTimestamp>())) << name;
            // A fresh target has tag 0, so this shows that the refusal came before the length was
            // set.
            EXPECT_EQ(0, toTimestamp.Data->GetTag()) << name;
        }
    }
}

// The fraction cut to the target's precision.
struct FractionCase
{
    // In billionths of a second, so 500000000 is half a second.
    uint32_t Fraction;
    int16_t Precision;
    // What is left after the cut when the source is an SQL value. The application tests do not use
    // it, since there a lost digit means refusal.
    uint32_t Kept;
    Reported Expected;
};

// Precision 3 keeps whole milliseconds, so 123456789 becomes 123000000; precision 8 drops just the
// last digit and gives 123456780. Digits are cut, not rounded: half a second at precision 0
// becomes 0. A cut is reported only when a non-zero digit goes, so 500000000 at precision 1 is
// clean, and so is 0 at precision 0.
const std::vector<FractionCase> FRACTION_CASES = {
    {123456789, 3, 123000000, FRACTION_CUT}, {123456789, 9, 123456789, CLEAN},
    {123456789, 8, 123456780, FRACTION_CUT}, {500000000, 0, 0, FRACTION_CUT},
    {500000000, 1, 500000000, CLEAN},        {0, 0, 0, CLEAN},
};

// Runs the fraction table through the three converters that can lose digits from an SQL source.
// The shortened value must be stored along with the warning, so the data is usable even when the
// result is not clean.
TEST(SqlToSqlDateTimeConvertersTest, SqlTimesCutTheFractionToTheTarget)
{
    for (const FractionCase& row : FRACTION_CASES)
    {
        const std::string name =
            std::to_string(row.Fraction) + " to precision " + std::to_string(row.Precision);
        // Second 61 has to come out unchanged: cutting the fraction must not touch or check the
        // other fields.
        SourceValue time = MakeRecordSource(SQL_TYPE_TIME, MakeTime(12, 0, 61, row.Fraction));
        TargetValue toTime(SQL_TYPE_TIME);
        // The precision must be set before the conversion, because ConvertSql hands this metadata
        // to Create when it builds the converter.
        toTime.Metadata->m_precision = row.Precision;
        ExpectReported(row.Expected, ConvertSql<TimeToTime>(time, toTime).Get(), name);
        EXPECT_EQ(BytesOf(MakeTime(12, 0, 61, row.Kept)), BytesOf(toTime.Read<TDWTime>())) << name;
        EXPECT_EQ(12, toTime.Data->GetTag()) << name;

        const TDWTimestamp full = MakeFullTimestamp(2024, 2, 29, 13, 45, 7, row.Fraction);
        SourceValue timestamp = MakeRecordSource(SQL_TYPE_TIMESTAMP, full);
        TargetValue fromTimestamp(SQL_TYPE_TIME);
        fromTimestamp.Metadata->m_precision = row.Precision;
        ExpectReported(row.Expected, ConvertSql<TimestampToTime>(timestamp, fromTimestamp).Get(), name);
        EXPECT_EQ(BytesOf(MakeTime(13, 45, 7, row.Kept)), BytesOf(fromTimestamp.Read<TDWTime>())) << name;

        TargetValue toTimestamp(SQL_TYPE_TIMESTAMP);
        toTimestamp.Metadata->m_precision = row.Precision;
        ExpectReported(row.Expected, ConvertSql<TimestampToTimestamp>(timestamp, toTimestamp).Get(), name);
        EXPECT_EQ(BytesOf(MakeFullTimestamp(2024, 2, 29, 13, 45, 7, row.Kept)),
                  BytesOf(toTimestamp.Read<TDWTimestamp>()))
            << name;
        EXPECT_EQ(16, toTimestamp.Data->GetTag()) << name;
    }
}

// Uses the same table as the SQL test, but here a lost digit is an error and not a warning. The
// two targets differ in what a refusal leaves behind, so a caller has to go by the result and not
// by the target's contents.
TEST(SqlToSqlDateTimeConvertersTest, ApplicationTimestampsRefuseLostFractions)
{
    for (const FractionCase& row : FRACTION_CASES)
    {
        const std::string name =
            std::to_string(row.Fraction) + " to precision " + std::to_string(row.Precision);
        // Turns the table's warning into the refusal expected for application values: 123456789 to
        // precision 3 is a cut for SQL and an overflow here, while 500000000 to precision 1 is
        // clean in both.
        const Reported expected = (CLEAN.Code == row.Expected.Code) ? CLEAN : DATETIME_OVERFLOW;
        const TDWTimestamp full = MakeFullTimestamp(2024, 2, 29, 13, 45, 7, row.Fraction);
        CSource source = CSource::Of(SQL_C_TYPE_TIMESTAMP, CTimestamp(full));

        TargetValue toTime(SQL_TYPE_TIME);
        toTime.Metadata->m_precision = row.Precision;
        ExpectReported(expected, ConvertC<TimestampToTime>(source, toTime).Get(), name);
        // The tag is set to the record's length even when the value is refused and the record
        // keeps its initial bytes.
        EXPECT_EQ(12, toTime.Data->GetTag()) << name;
        // Refused: nothing written.
        const TDWTime kept = (CLEAN.Code == expected.Code) ? MakeTime(13, 45, 7, row.Fraction) : TDWTime();
        EXPECT_EQ(BytesOf(kept), BytesOf(toTime.Read<TDWTime>())) << name;

        // Refused, but the copy stays.
        TargetValue toTimestamp(SQL_TYPE_TIMESTAMP);
        toTimestamp.Metadata->m_precision = row.Precision;
        ExpectReported(expected, ConvertC<TimestampToTimestamp>(source, toTimestamp).Get(), name);
        // Compares with the uncut value in each row, so a refused timestamp still holds all nine
        // digits of its fraction, not the shortened form that an SQL source would give.
        EXPECT_EQ(BytesOf(full), BytesOf(toTimestamp.Read<TDWTimestamp>())) << name;
        EXPECT_EQ(16, toTimestamp.Data->GetTag()) << name;
    }
}

// A date has no room for a time, so a time other than midnight counts as a loss. An SQL source
// stores the date with a fraction warning; an application source is refused and stores nothing.
TEST(SqlToSqlDateTimeConvertersTest, TimestampToDateDropsTheTime)
{
    struct Case
    {
        TDWTimestamp Timestamp;
        // The result when the timestamp is an SQL value; the next field is the result when the
        // same timestamp comes from the application.
        Reported FromSql;
        Reported FromC;
    };
    // Half a second, one second and 23 hours each make the time non-zero on their own, so the
    // converter has to look at each of these parts. For application values validity is judged
    // before loss: April 31 at 01:00 has both problems and reports the invalid datetime, not the
    // overflow.
    const std::vector<Case> cases = {
        {Midnight(2024, 1, 1), CLEAN, CLEAN},
        {MakeFullTimestamp(2024, 1, 1, 0, 0, 0, 500000000), FRACTION_CUT, DATETIME_OVERFLOW},
        {MakeFullTimestamp(2024, 1, 1, 23, 0, 0, 0), FRACTION_CUT, DATETIME_OVERFLOW},
        {MakeFullTimestamp(2024, 1, 1, 0, 0, 1, 0), FRACTION_CUT, DATETIME_OVERFLOW},
        // Invalid as a parameter, copied as an SQL value.
        {Midnight(2024, 13, 1), CLEAN, INVALID_DATETIME},
        {MakeFullTimestamp(2024, 4, 31, 1, 0, 0, 0), FRACTION_CUT, INVALID_DATETIME},
        {MakeFullTimestamp(2024, 1, 1, 0, 0, 0, 1000000000), FRACTION_CUT, INVALID_DATETIME},
    };
    for (const Case& row : cases)
    {
        const std::string name = Describe(row.Timestamp);
        SourceValue sql = MakeRecordSource(SQL_TYPE_TIMESTAMP, row.Timestamp);
        TargetValue fromSql(SQL_TYPE_DATE);
        ExpectReported(row.FromSql, ConvertSql<TimestampToDate>(sql, fromSql).Get(), name);
        // The date is expected in each row, also for month 13 and April 31, because the SQL path
        // copies the three fields without judging them.
        EXPECT_EQ(BytesOf(MakeDate(row.Timestamp.Year, row.Timestamp.Month, row.Timestamp.Day)),
                  BytesOf(fromSql.Read<TDWDate>()))
            << name;
        EXPECT_EQ(6, fromSql.Data->GetTag()) << name;

        CSource c = CSource::Of(SQL_C_TYPE_TIMESTAMP, CTimestamp(row.Timestamp));
        TargetValue fromC(SQL_TYPE_DATE);
        ExpectReported(row.FromC, ConvertC<TimestampToDate>(c, fromC).Get(), name);
        // Set to 6 in refused rows too, although the record below then keeps its initial value.
        // This differs from a refused date-to-timestamp conversion, which leaves the tag at 0.
        EXPECT_EQ(6, fromC.Data->GetTag()) << name;
        const TDWDate expected = (CLEAN.Code == row.FromC.Code)
                                     ? MakeDate(row.Timestamp.Year, row.Timestamp.Month, row.Timestamp.Day)
                                     : TDWDate();
        EXPECT_EQ(BytesOf(expected), BytesOf(fromC.Read<TDWDate>())) << name;
    }
}

TEST(SqlToSqlDateTimeConvertersTest, InvalidApplicationTimestampsAreRefused)
{
    // Month 13, April 31, a fraction of a whole second and more: never
    // stored as another date.
    for (const TDWTimestamp& invalid :
         {Midnight(2024, 13, 1), Midnight(2024, 4, 31), MakeFullTimestamp(2024, 1, 1, 0, 0, 0, 1000000000),
          MakeFullTimestamp(2024, 1, 1, 24, 0, 0, 0), Midnight(0, 1, 1)})
    {
        const std::string name = Describe(invalid);
        CSource source = CSource::Of(SQL_C_TYPE_TIMESTAMP, CTimestamp(invalid));
        for (const int16_t target : {SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP})
        {
            TargetValue value(target);
            // Nine digits hold any valid fraction, so no row can fail for lost precision, and the
            // invalid field is the one reason left for the refusal.
            value.Metadata->m_precision = 9;
            AutoPtr<ConversionResult> result = (SQL_TYPE_TIME == target)
                                                   ? ConvertC<TimestampToTime>(source, value)
                                                   : ConvertC<TimestampToTimestamp>(source, value);
            ExpectReported(INVALID_DATETIME, result.Get(), name);
            // The expected bytes are those of a default record of the target's own type. Since
            // Bytes() takes its size from the value's length, the comparison also shows that a
            // refusal leaves that length at the record's size.
            const std::vector<unsigned char> initial =
                (SQL_TYPE_TIME == target) ? BytesOf(TDWTime()) : BytesOf(TDWTimestamp());
            EXPECT_EQ(initial, value.Bytes()) << name;
        }
    }
}

// Checks the limits of each time field in an application struct, for a time target and for a
// timestamp target, which also needs a date from the clock.
TEST(SqlToSqlDateTimeConvertersTest, ApplicationTimesAreRangeChecked)
{
    struct Case
    {
        CTimeStruct Time;
        Reported Expected;
    };
    // Seconds run up to 61, which leaves room for leap seconds, so 23:59:61 passes and 62 does
    // not. Hour 65535 is the largest value the field can hold and shows that the check works on
    // the whole unsigned range.
    const std::vector<Case> cases = {
        {CTime(0, 0, 0), CLEAN},
        {CTime(23, 59, 61), CLEAN},
        {CTime(24, 0, 0), DATETIME_OVERFLOW},
        {CTime(23, 60, 0), DATETIME_OVERFLOW},
        {CTime(23, 59, 62), DATETIME_OVERFLOW},
        {CTime(65535, 0, 0), DATETIME_OVERFLOW},
    };
    for (const Case& row : cases)
    {
        const std::string name = std::to_string(row.Time.Hour) + ":" + std::to_string(row.Time.Minute) + ":" +
                                 std::to_string(row.Time.Second);
        CSource source = CSource::Of(SQL_C_TYPE_TIME, row.Time);
        TargetValue toTime(SQL_TYPE_TIME);
        ExpectReported(row.Expected, ConvertC<TimeToTime>(source, toTime).Get(), name);
        TargetValue toTimestamp(SQL_TYPE_TIMESTAMP);
        // The clock is read on both sides of the conversion. With one reading, a run that crosses
        // midnight in between would compare against the wrong day.
        const TDWTimestamp before = LocalDates::Now();
        ExpectReported(row.Expected, ConvertC<TimeToTimestamp>(source, toTimestamp).Get(), name);
        const TDWTimestamp after = LocalDates::Now();
        if (CLEAN.Code != row.Expected.Code)
        {
            EXPECT_EQ(BytesOf(TDWTime()), BytesOf(toTime.Read<TDWTime>())) << name;
            // Nothing may be written to the timestamp of a refused time, not even today's date,
            // and its tag stays at the initial 0.
            EXPECT_EQ(0, toTimestamp.Data->GetTag()) << name;
            continue;
        }
        EXPECT_EQ(BytesOf(MakeTime(row.Time.Hour, row.Time.Minute, row.Time.Second, 0)),
                  BytesOf(toTime.Read<TDWTime>()))
            << name;
        EXPECT_EQ(12, toTime.Data->GetTag()) << name;
        const TDWTimestamp value = toTimestamp.Read<TDWTimestamp>();
        EXPECT_TRUE(LocalDates::IsTodays(before, after, value)) << name;
        EXPECT_EQ(row.Time.Hour, value.Hour) << name;
        EXPECT_EQ(row.Time.Minute, value.Minute) << name;
        EXPECT_EQ(row.Time.Second, value.Second) << name;
        // The application's time struct has no fraction field, so the fraction of the timestamp
        // must be set to zero.
        EXPECT_EQ(0u, value.Fraction) << name;
        EXPECT_EQ(16, toTimestamp.Data->GetTag()) << name;
    }
}

// An SQL time turned into a timestamp takes the current local date and still obeys the target's
// precision: at precision 3 the fraction 123456789 is stored as 123000000 and reported as cut.
TEST(SqlToSqlDateTimeConvertersTest, SqlTimeTakesTodaysDate)
{
    SourceValue source = MakeRecordSource(SQL_TYPE_TIME, MakeTime(10, 20, 30, 123456789));
    TargetValue target(SQL_TYPE_TIMESTAMP);
    target.Metadata->m_precision = 3;
    const TDWTimestamp before = LocalDates::Now();
    AutoPtr<ConversionResult> result = ConvertSql<TimeToTimestamp>(source, target);
    const TDWTimestamp after = LocalDates::Now();
    ExpectReported(FRACTION_CUT, result.Get(), "10:20:30.123456789");
    const TDWTimestamp value = target.Read<TDWTimestamp>();
    EXPECT_TRUE(LocalDates::IsTodays(before, after, value));
    EXPECT_EQ(10, value.Hour);
    EXPECT_EQ(20, value.Minute);
    EXPECT_EQ(30, value.Second);
    EXPECT_EQ(123000000u, value.Fraction);
    EXPECT_EQ(16, target.Data->GetTag());
}

// A null source is a clean conversion that sets the flag and leaves the record and the tag as they
// were.
TEST(SqlToSqlDateTimeConvertersTest, NullSourcesSetOnlyTheNullFlag)
{
    SourceValue date = MakeRecordSource(SQL_TYPE_DATE, MakeDate(2024, 3, 5));
    date.Data->SetNull(true);
    // The date is deliberately invalid. A clean result therefore proves that the null flag is
    // looked at before the date is validated.
    CSource cDate = CSource::Of(SQL_C_TYPE_DATE, CDate(2023, 2, 29));
    cDate.Wrapper.IsNull = true;
    TargetValue target(SQL_TYPE_TIMESTAMP);
    // An arbitrary mark that no conversion here would produce, since a stored timestamp sets 16.
    // If it is still 5 at the end, neither conversion touched the tag.
    target.Data->SetTag(5);
    ExpectReported(CLEAN, ConvertSql<DateToTimestamp>(date, target).Get(), "SQL");
    EXPECT_TRUE(target.Data->IsNull());
    // Cleared between the two runs, so the second conversion must set the flag itself; otherwise
    // the first one's flag would satisfy the check.
    target.Data->SetNull(false);
    ExpectReported(CLEAN, ConvertC<DateToTimestamp>(cDate, target).Get(), "C");
    EXPECT_TRUE(target.Data->IsNull());
    EXPECT_EQ(5, target.Data->GetTag());
    EXPECT_EQ(BytesOf(TDWTimestamp()), BytesOf(target.Read<TDWTimestamp>()));
}

// A parameter bound without a buffer is invalid data, never read.
TEST(SqlToSqlDateTimeConvertersTest, NoBufferIsInvalidData)
{
    CSource date = CSource::Of(SQL_C_TYPE_DATE, CDate(2024, 3, 5));
    CSource time = CSource::Of(SQL_C_TYPE_TIME, CTime(1, 2, 3));
    CSource timestamp = CSource::Of(SQL_C_TYPE_TIMESTAMP, CTimestamp(Midnight(2024, 3, 5)));
    // The wrapper keeps its offset of 3, so a converter has to test the pointer before it adds the
    // offset; afterwards the address would no longer be null.
    date.Wrapper.Data = nullptr;
    time.Wrapper.Data = nullptr;
    timestamp.Wrapper.Data = nullptr;
    const Reported invalid{CONV_INVALID_DATA, 0};
    TargetValue dateTarget(SQL_TYPE_DATE);
    TargetValue timeTarget(SQL_TYPE_TIME);
    TargetValue timestampTarget(SQL_TYPE_TIMESTAMP);
    // The text converters read the buffer through code of their own, so they are tested alongside
    // the record converters.
    TargetValue text(SQL_VARCHAR);
    TargetValue wideText(SQL_WVARCHAR);
    ExpectReported(invalid, ConvertC<DateToDate>(date, dateTarget).Get(), "date");
    ExpectReported(invalid, ConvertC<TimeToTime>(time, timeTarget).Get(), "time");
    ExpectReported(invalid, ConvertC<TimestampToTimestamp>(timestamp, timestampTarget).Get(), "timestamp");
    ExpectReported(invalid,
                   ConvertC<SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_CHAR>>(timestamp, text).Get(),
                   "timestamp text");
    ExpectReported(
        invalid,
        ConvertC<SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_WCHAR>>(timestamp, wideText).Get(),
        "timestamp wide text");
    EXPECT_EQ(BytesOf(TDWTimestamp()), BytesOf(timestampTarget.Read<TDWTimestamp>()));
}

// Timestamps as text.

using TimestampToChar = SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_CHAR>;
using TimestampToWChar = SqlToSqlConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_SQL_WCHAR>;

// Gives the text tests one way to convert from each kind of source. The helpers take a plain
// SqlData, so they work on a normal target and on one of fixed capacity, and the wide flag picks
// the converter class for wide characters. The metadata is taken from the target itself, so its
// encoding must be set before the call.
class TimestampTextTest : public ::testing::Test
{
protected:
    // The setting is static and would otherwise carry over into whichever test runs next. The
    // reset also runs when an assertion has failed.
    void TearDown() override { ConversionTextSettings::ResetToDefaults(); }

    // An SQL timestamp of precision p into the target; the wide class when wide.
    static AutoPtr<ConversionResult> FromSql(const TDWTimestamp& value, int16_t p, bool wide, SqlData& target)
    {
        SourceValue source = MakeRecordSource(SQL_TYPE_TIMESTAMP, value);
        // The source's precision decides how many fraction digits the text may have; the targets
        // are set up with an encoding and no precision.
        source.Metadata->m_precision = p;
        AutoPtr<ISqlToSqlConverter> converter =
            wide ? TimestampToWChar::Create(*source.Metadata, *target.GetMetadata())
                 : TimestampToChar::Create(*source.Metadata, *target.GetMetadata());
        return AutoPtr<ConversionResult>(converter->Convert(*source.Data, target));
    }

    // An application timestamp whose C type has precision c.
    static AutoPtr<ConversionResult> FromC(const TDWTimestamp& value, int16_t c, bool wide, SqlData& target)
    {
        CSource source = CSource::Of(SQL_C_TYPE_TIMESTAMP, CTimestamp(value));
        // Sets the precision of the C type, which does not limit the digits written. It matters to
        // the narrow class when the target is short, as the bound on the digits it may give up.
        source.Wrapper.Metadata->m_precision = c;
        AutoPtr<ICToSqlConverter> converter =
            wide ? TimestampToWChar::Create(*source.Wrapper.Metadata, *target.GetMetadata())
                 : TimestampToChar::Create(*source.Wrapper.Metadata, *target.GetMetadata());
        return AutoPtr<ConversionResult>(converter->ConvertFromC(source.Wrapper, target));
    }

    // Takes the length the converter left in the value, so a text that was shortened is compared
    // at its shortened size.
    static std::vector<unsigned char> BytesOfData(SqlData& data)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data.GetBuffer());
        return std::vector<unsigned char>(bytes, bytes + data.GetLength());
    }
};

// Targets of the three code-unit widths, the wide ones in both byte orders.
struct TextTarget
{
    int16_t SqlType;
    EncodingType Encoding;
    // Bytes per code unit. It selects the wide converter when above 1 and turns the character
    // counts of the tests into byte counts.
    int Width;
    bool BigEndian;
};

const std::vector<TextTarget> TEXT_TARGETS = {
    {SQL_VARCHAR, ENC_UTF8, 1, false},
    {SQL_WVARCHAR, ENC_UTF16_LE, 2, false},
    {SQL_WLONGVARCHAR, ENC_UTF32_BE, 4, true},
};

struct SqlTextCase
{
    TDWTimestamp Timestamp;
    // The precision of the SQL source, and so the largest number of fraction digits in the text.
    int16_t Precision;
    bool ShowFraction;
    std::string Text;
    Reported Expected;
};

TEST_F(TimestampTextTest, SqlTimestampsAsText)
{
    const TDWTimestamp leap = MakeFullTimestamp(2024, 2, 29, 13, 45, 7, 123000000);
    const TDWTimestamp whole = MakeFullTimestamp(2024, 2, 29, 13, 45, 7, 0);
    // A zero fraction is left out unless the setting asks for it, and then it has as many zeros as
    // the precision, so precision 0 shows none and no point either. Years have at least four
    // digits with the sign in front, which turns -44 into "-0044". A lost digit warns even when
    // the text looks complete: fraction 5 at precision 0.
    const std::vector<SqlTextCase> cases = {
        {leap, 3, false, "2024-02-29 13:45:07.123", CLEAN},
        {whole, 3, false, "2024-02-29 13:45:07", CLEAN},
        {whole, 3, true, "2024-02-29 13:45:07.000", CLEAN},
        {whole, 0, true, "2024-02-29 13:45:07", CLEAN},
        {MakeFullTimestamp(-44, 3, 15, 0, 0, 0, 0), 6, false, "-0044-03-15 00:00:00", CLEAN},
        {MakeFullTimestamp(9999, 12, 31, 23, 59, 61, 999999999), 9, false, "9999-12-31 23:59:61.999999999",
         CLEAN},
        // Digits beyond the precision are lost with a warning.
        {MakeFullTimestamp(2024, 2, 29, 13, 45, 7, 123456789), 3, false, "2024-02-29 13:45:07.123",
         FRACTION_CUT_UNSPECIFIED},
        {MakeFullTimestamp(2024, 2, 29, 13, 45, 7, 5), 0, false, "2024-02-29 13:45:07",
         FRACTION_CUT_UNSPECIFIED},
        // SQL values are not validated, but every field must fit its place.
        {MakeFullTimestamp(2024, 13, 32, 25, 0, 0, 0), 0, false, "2024-13-32 25:00:00", CLEAN},
    };
    for (const SqlTextCase& row : cases)
    {
        // Set for each row, because the previous row may have left the other value behind.
        ConversionTextSettings::SetShowTimestampFraction(row.ShowFraction);
        for (const TextTarget& kind : TEXT_TARGETS)
        {
            const std::string name = row.Text + " width " + std::to_string(kind.Width);
            TargetValue target(kind.SqlType);
            target.Metadata->m_encoding = kind.Encoding;
            ExpectReported(row.Expected,
                           FromSql(row.Timestamp, row.Precision, 1 < kind.Width, *target.Data).Get(), name);
            // The last argument is false because text from an SQL source is stored without a
            // terminator in its length.
            EXPECT_EQ(Widened(row.Text, kind.Width, kind.BigEndian, false), target.Bytes()) << name;
            // The tag counts bytes, not characters: the 23 characters of "2024-02-29 13:45:07.123"
            // give 23, 46 and 92 for the three widths.
            EXPECT_EQ(static_cast<int64_t>(row.Text.size()) * kind.Width, target.Data->GetTag()) << name;
        }
    }
}

// The text has fixed places: four digits for the year, two for the other fields and nine for the
// fraction. Years -32768 and 10000 need five, month 100 and second 100 need three, and 4294967295
// needs ten. Such values are refused, since writing them would shift or overrun the places behind
// them.
TEST_F(TimestampTextTest, FieldsBeyondTheirPlacesAreRefused)
{
    for (const TDWTimestamp& wide :
         {MakeFullTimestamp(-32768, 1, 1, 0, 0, 0, 0), MakeFullTimestamp(10000, 1, 1, 0, 0, 0, 0),
          MakeFullTimestamp(2024, 100, 1, 0, 0, 0, 0), MakeFullTimestamp(2024, 1, 1, 65535, 0, 0, 0),
          MakeFullTimestamp(2024, 1, 1, 0, 0, 100, 0), MakeFullTimestamp(2024, 1, 1, 0, 0, 0, 4294967295u)})
    {
        for (const TextTarget& kind : TEXT_TARGETS)
        {
            const std::string name = Describe(wide) + "width " + std::to_string(kind.Width);
            TargetValue target(kind.SqlType);
            target.Metadata->m_encoding = kind.Encoding;
            // A mark to show that the refusal comes before the length or the tag is set; the
            // length must still be 0 as well.
            target.Data->SetTag(3);
            ExpectReported(DATETIME_OVERFLOW, FromSql(wide, 9, 1 < kind.Width, *target.Data).Get(), name);
            EXPECT_EQ(0u, target.Data->GetLength()) << name;
            EXPECT_EQ(3, target.Data->GetTag()) << name;
        }
    }
}

struct ShortTargetCase
{
    uint32_t Fraction;
    int16_t Precision; // of the SQL source, or of the application's C type
    // Counts the terminator too, so a room of 24 is what a text of 23 characters needs.
    uint32_t Room;     // characters the target can hold
    std::string Text;
    Reported Expected;
};

TEST_F(TimestampTextTest, SqlTextIntoShortTargetsLosesFractionDigits)
{
    // 23 characters and a terminator are asked for.
    const std::vector<ShortTargetCase> cases = {
        {123000000, 3, 24, "2024-02-29 13:45:07.123", CLEAN},
        {123000000, 3, 22, "2024-02-29 13:45:07.1", FRACTION_CUT_UNSPECIFIED},
        {100000000, 3, 22, "2024-02-29 13:45:07.1", CLEAN},
        {123000000, 3, 21, "2024-02-29 13:45:07", FRACTION_CUT_UNSPECIFIED},
        {123000000, 3, 20, "", OUT_OF_RANGE},
        {0, 0, 19, "", OUT_OF_RANGE},
    };
    // With 24 characters asked for and 3 fraction digits to give up, the least room is 21. Room 22
    // leaves 21 characters after the terminator and ends in ".1"; room 21 leaves 20, and as a
    // point without digits is not written, the text stops at the seconds. Room 20 is refused, and
    // so is 19 at precision 0, where there is no digit to give up. Dropping "00" from .100 is
    // clean because nothing is lost.
    for (const ShortTargetCase& row : cases)
    {
        for (const TextTarget& kind : TEXT_TARGETS)
        {
            const std::string name =
                row.Text + " in " + std::to_string(row.Room) + " width " + std::to_string(kind.Width);
            // Serves as the owner of the metadata. The capped target below gets a raw pointer to
            // it, so it must be declared first and live longer.
            TargetValue metadataOnly(kind.SqlType);
            metadataOnly.Metadata->m_encoding = kind.Encoding;
            CappedSqlData target(metadataOnly.Metadata.Get(), row.Room * kind.Width);
            const TDWTimestamp value = MakeFullTimestamp(2024, 2, 29, 13, 45, 7, row.Fraction);
            ExpectReported(row.Expected, FromSql(value, row.Precision, 1 < kind.Width, target).Get(), name);
            // The tag reports the length of the full text, also when it was shortened or refused,
            // so a caller can learn how much room is needed: 19 characters up to the seconds, or
            // 23 with the point and three digits.
            const int64_t fullLength = (0 == row.Precision) ? 19 : 23;
            EXPECT_EQ(fullLength * kind.Width, target.GetTag()) << name;
            if (!row.Text.empty())
            {
                EXPECT_EQ(Widened(row.Text, kind.Width, kind.BigEndian, false), BytesOfData(target)) << name;
            }
            // Checked for refused rows too: the bytes behind the capacity must be untouched
            // whatever the outcome.
            EXPECT_TRUE(target.GuardIntact()) << name;
        }
    }
}

TEST_F(TimestampTextTest, ApplicationTimestampsAsTerminatedText)
{
    struct Case
    {
        TDWTimestamp Timestamp;
        bool ShowFraction;
        std::string Text;
        Reported Expected;
    };
    // A fraction is written with nine digits or not at all, and a zero fraction appears only when
    // the setting asks for it. Values outside the calendar are refused as a datetime overflow, not
    // with the invalid datetime code that the record converters report for the same values.
    const std::vector<Case> cases = {
        {MakeFullTimestamp(2016, 1, 2, 3, 0, 4, 0), false, "2016-01-02 03:00:04", CLEAN},
        {MakeFullTimestamp(2016, 1, 2, 3, 0, 4, 0), true, "2016-01-02 03:00:04.000000000", CLEAN},
        // All nine digits, whatever the precision of the C type.
        {MakeFullTimestamp(2016, 1, 2, 3, 0, 4, 5), false, "2016-01-02 03:00:04.000000005", CLEAN},
        {MakeFullTimestamp(-44, 3, 15, 0, 0, 0, 0), false, "-0044-03-15 00:00:00", CLEAN},
        {MakeFullTimestamp(2016, 13, 2, 3, 0, 4, 0), false, "", DATETIME_OVERFLOW},
        {MakeFullTimestamp(2016, 4, 31, 3, 0, 4, 0), false, "", DATETIME_OVERFLOW},
        {MakeFullTimestamp(2016, 1, 2, 3, 0, 4, 1000000000), false, "", DATETIME_OVERFLOW},
    };
    for (const Case& row : cases)
    {
        ConversionTextSettings::SetShowTimestampFraction(row.ShowFraction);
        for (const TextTarget& kind : TEXT_TARGETS)
        {
            const std::string name = Describe(row.Timestamp) + "width " + std::to_string(kind.Width);
            TargetValue target(kind.SqlType);
            target.Metadata->m_encoding = kind.Encoding;
            // The C type's precision of 3 is smaller than the nine digits expected in the text,
            // which shows that it does not cut them.
            ExpectReported(row.Expected, FromC(row.Timestamp, 3, 1 < kind.Width, *target.Data).Get(), name);
            if (row.Text.empty())
            {
                EXPECT_EQ(0u, target.Data->GetLength()) << name;
                continue;
            }
            // The terminator stays counted in the length, not in the data length.
            EXPECT_EQ(Widened(row.Text, kind.Width, kind.BigEndian, true), target.Bytes()) << name;
            // For 19 characters of width 4 the tag is 76, while the value's length is 80 because
            // it includes the terminator.
            EXPECT_EQ(static_cast<int64_t>(row.Text.size()) * kind.Width, target.Data->GetTag()) << name;
        }
    }
}

TEST_F(TimestampTextTest, ApplicationTextIntoShortTargets)
{
    // 29 characters and a terminator are asked for; the narrow class gives up
    // at most the C type's precision in digits, the wide class nine.
    struct Case
    {
        uint32_t Fraction;
        // The bound on the digits the narrow class may drop. The wide class ignores it, so its
        // results are the same for 6 and 9.
        int16_t CPrecision;
        uint32_t Room;
        std::string Narrow;
        Reported NarrowExpected;
        std::string Wide;
        Reported WideExpected;
    };
    // The full text needs 30 places, so the narrow class accepts 30 minus the C precision or more,
    // and the wide class 21 or more. At precision 6 the narrow limit is 24: room 27 gives six
    // digits, room 23 is refused, while the wide class still writes ".12" there. Dropping three
    // zeros from 123456000 is clean; dropping other digits reports truncation. At room 21 the
    // point goes as well.
    const std::vector<Case> cases = {
        {123456789, 6, 30, "2016-01-02 03:00:04.123456789", CLEAN, "2016-01-02 03:00:04.123456789", CLEAN},
        // A precision of the C type below 0 gives up no digit, but takes the whole text.
        {123456789, -1, 30, "2016-01-02 03:00:04.123456789", CLEAN, "2016-01-02 03:00:04.123456789", CLEAN},
        {123456789, -1, 29, "", OUT_OF_RANGE, "2016-01-02 03:00:04.12345678", TRUNCATED},
        {123456789, 6, 27, "2016-01-02 03:00:04.123456", TRUNCATED, "2016-01-02 03:00:04.123456", TRUNCATED},
        {123456000, 6, 27, "2016-01-02 03:00:04.123456", CLEAN, "2016-01-02 03:00:04.123456", CLEAN},
        {123456789, 6, 23, "", OUT_OF_RANGE, "2016-01-02 03:00:04.12", TRUNCATED},
        {123456789, 6, 21, "", OUT_OF_RANGE, "2016-01-02 03:00:04", TRUNCATED},
        {123456789, 9, 21, "2016-01-02 03:00:04", TRUNCATED, "2016-01-02 03:00:04", TRUNCATED},
        {123456789, 9, 20, "", OUT_OF_RANGE, "", OUT_OF_RANGE},
    };
    for (const Case& row : cases)
    {
        for (const TextTarget& kind : TEXT_TARGETS)
        {
            const bool wide = 1 < kind.Width;
            const std::string& text = wide ? row.Wide : row.Narrow;
            const std::string name = std::to_string(row.Room) + " width " + std::to_string(kind.Width);
            TargetValue metadataOnly(kind.SqlType);
            metadataOnly.Metadata->m_encoding = kind.Encoding;
            CappedSqlData target(metadataOnly.Metadata.Get(), row.Room * kind.Width);
            const TDWTimestamp value = MakeFullTimestamp(2016, 1, 2, 3, 0, 4, row.Fraction);
            ExpectReported(wide ? row.WideExpected : row.NarrowExpected,
                           FromC(value, row.CPrecision, wide, target).Get(), name);
            // The tag keeps the length of the full text, 19 characters, the point and nine digits,
            // whether the text was stored whole, shortened or refused.
            EXPECT_EQ(29 * kind.Width, target.GetTag()) << name;
            if (!text.empty())
            {
                // The terminator is expected even after shortening, so digits are given up to make
                // room for it and the stored text still ends properly.
                EXPECT_EQ(Widened(text, kind.Width, kind.BigEndian, true), BytesOfData(target)) << name;
            }
            EXPECT_TRUE(target.GuardIntact()) << name;
        }
    }
}

} // namespace
