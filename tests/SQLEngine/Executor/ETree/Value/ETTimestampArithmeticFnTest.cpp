/*
 * Checks adding to a timestamp and taking the difference of two against tables of rows written as
 * text. The rows go through CallFn, which runs the SQL function on typed text arguments and yields
 * text, so one string comparison covers a value, NULL ("NULL") and an error ("!" plus its message
 * key). Two tests call ETDateTimeFnOperations directly instead: one reads the year carried as an
 * error parameter, the other passes a date whose fields are set by hand. The tests share no
 * mutable state and can run in any order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Executor/ETree/Value/ETDateTimeFnOperations.h"
#include "SQLEngine/Executor/ETree/Value/ETTimestampArithmeticFn.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::TDWTimestamp;

// A null pointer stands for a NULL argument. The empty string is different: it reaches the
// function as a unit name and is refused with an error.
constexpr const char* NUL = nullptr;
const char* const V = "VARCHAR";
const char* const TS = "TIMESTAMP";

// One call and its outcome. The count is decimal text so that a row can hold NUL as well as the
// 64-bit limits. m_expected is compared exactly, so a nonzero fraction needs all nine digits and a
// zero fraction is left out.
struct AddRow
{
    const char* m_unit;
    const char* m_count;
    const char* m_timestamp;
    const char* m_expected;
};

std::string Add(const AddRow& row)
{
    return CallFn<ETTimestampAddFn>(TS, {{V, row.m_unit}, {"BIGINT", row.m_count}, {TS, row.m_timestamp}});
}

TEST(ETTimestampArithmeticFnTest, AddCarriesAndClampsTheDay)
{
    // Years, quarters and months move the month first and then cut the day to the month's length:
    // 2023-11-30 plus one quarter would be 30 February 2024 and becomes the 29th. There is no year
    // 0, so one year before 0001 is -0001, and two years after -0001 is 0002. Weeks and smaller
    // units carry through the calendar: 2024-02-20 plus 14 days passes the 29th and gives 5 March.
    // Unit names match regardless of letter case.
    const AddRow rows[] = {
        {"SQL_TSI_MONTH", "1", "2024-01-31 00:00:00", "2024-02-29 00:00:00"},
        {"SQL_TSI_MONTH", "12", "2023-12-15 00:00:00", "2024-12-15 00:00:00"},
        {"SQL_TSI_MONTH", "-13", "2024-01-15 00:00:00", "2022-12-15 00:00:00"},
        {"SQL_TSI_MONTH", "-1", "2024-01-15 08:00:00", "2023-12-15 08:00:00"},
        {"SQL_TSI_QUARTER", "1", "2023-11-30 10:00:00", "2024-02-29 10:00:00"},
        {"SQL_TSI_YEAR", "1", "2024-02-29 00:00:00", "2025-02-28 00:00:00"},
        {"SQL_TSI_YEAR", "-1", "0001-06-01 00:00:00", "-0001-06-01 00:00:00"},
        {"SQL_TSI_YEAR", "2", "-0001-06-01 00:00:00", "0002-06-01 00:00:00"},
        {"SQL_TSI_MONTH", "1", "-0001-12-05 00:00:00", "0001-01-05 00:00:00"},
        {"SQL_TSI_DAY", "-1", "2024-03-01 00:00:00", "2024-02-29 00:00:00"},
        {"SQL_TSI_DAY", "1", "-0001-12-31 00:00:00", "0001-01-01 00:00:00"},
        {"SQL_TSI_DAY", "366", "2024-01-01 12:00:00", "2025-01-01 12:00:00"},
        {"SQL_TSI_WEEK", "2", "2024-02-20 00:00:00", "2024-03-05 00:00:00"},
        {"SQL_TSI_HOUR", "-1", "2024-01-01 00:30:00", "2023-12-31 23:30:00"},
        {"SQL_TSI_HOUR", "48", "2024-02-28 01:00:00", "2024-03-01 01:00:00"},
        {"SQL_TSI_SECOND", "-1", "2024-01-01 00:00:00", "2023-12-31 23:59:59"},
        {"SQL_TSI_FRAC_SECOND", "1500000000", "2024-01-01 00:00:00", "2024-01-01 00:00:01.500000000"},
        {"SQL_TSI_FRAC_SECOND", "-1", "2024-01-01 00:00:00", "2023-12-31 23:59:59.999999999"},
        {"sql_tsi_minute", "90", "2024-12-31 23:00:00", "2025-01-01 00:30:00"},
        {"Sql_Tsi_Day", "0", "2024-12-31 23:00:00.5", "2024-12-31 23:00:00.500000000"},
        // Errors come after the NULL test.
        {NUL, "1", "2024-01-01 00:00:00", "NULL"},
        {"DAY", NUL, "2024-01-01 00:00:00", "NULL"},
        {"DAY", "1", NUL, "NULL"},
        {"DAY", "1", "2024-01-01 00:00:00", "!InvalidFirstArgForTSAddFn"},
        {"", "1", "2024-01-01 00:00:00", "!InvalidFirstArgForTSAddFn"},
        // Leaving the year range, also with counts whose product or sum would
        // wrap 64 bits.
        {"SQL_TSI_YEAR", "1", "9999-01-01 00:00:00", "!ScalarFnYearRangeError"},
        {"SQL_TSI_DAY", "1", "9999-12-31 00:00:00", "!ScalarFnYearRangeError"},
        {"SQL_TSI_SECOND", "-1", "-4713-01-01 00:00:00", "!ScalarFnYearRangeError"},
        {"SQL_TSI_WEEK", "9223372036854775807", "2024-01-01 00:00:00", "!ScalarFnYearRangeError"},
        {"SQL_TSI_QUARTER", "9223372036854775807", "2024-01-01 00:00:00", "!ScalarFnYearRangeError"},
        {"SQL_TSI_YEAR", "-9223372036854775808", "2024-01-01 00:00:00", "!ScalarFnYearRangeError"},
        {"SQL_TSI_HOUR", "9223372036854775807", "2024-01-01 00:00:00", "!ScalarFnYearRangeError"},
        // -2^63 nanoseconds, about 292 years, stay inside the range.
        {"SQL_TSI_FRAC_SECOND", "-9223372036854775808", "2024-01-01 00:00:00",
         "1731-09-22 00:12:43.145224192"},
    };
    for (const AddRow& row : rows)
    {
        // Names the failing row in the message; a NUL field is replaced by text so that no null
        // pointer is streamed.
        const char* unit = (nullptr == row.m_unit) ? "NULL" : row.m_unit;
        const char* count = (nullptr == row.m_count) ? "NULL" : row.m_count;
        EXPECT_EQ(row.m_expected, Add(row)) << unit << " " << count;
    }
}

// The year named by ScalarFnYearRangeError.
std::string YearReached(ETTimestampUnit unit, int64_t count, const char* timestamp)
{
    try
    {
        ETDateTimeFnOperations::AddToTimestamp(
            unit, count, TDWTimestamp(Support::orvel_wstring::FromAscii(timestamp), true));
    }
    catch (const SESqlErrorException& e)
    {
        // A wrong key is recorded as a failure but does not stop the helper, so the caller still
        // compares the year.
        EXPECT_EQ(Support::orvel_wstring(u"ScalarFnYearRangeError"), e.GetMessageKey());
        return e.GetMessageParameters().at(0).ToUtf8String();
    }
    // Equals none of the expected years, so a call that returns normally fails the caller's
    // comparison.
    return "no error";
}

TEST(ETTimestampArithmeticFnTest, YearRangeErrorNamesTheYearReached)
{
    EXPECT_EQ("10000", YearReached(TSI_YEAR, 1, "9999-01-01 00:00:00"));
    EXPECT_EQ("10000", YearReached(TSI_DAY, 1, "9999-12-31 00:00:00"));
    EXPECT_EQ("-4714", YearReached(TSI_DAY, -1, "-4713-01-01 00:00:00"));
    // Thirteen months after December 9999 is January 10001: the error names the year reached, not
    // the first one out of range.
    EXPECT_EQ("10001", YearReached(TSI_MONTH, 13, "9999-12-01 00:00:00"));
    // 3652425 days are 25 cycles of 146097 days, exactly 10000 Gregorian years, so 2024 becomes
    // 12024.
    EXPECT_EQ("12024", YearReached(TSI_DAY, 3652425, "2024-01-01 00:00:00"));
    // 2024 - 2^63 is -9223372036854773784; the year named is one lower because the numbering skips
    // year 0.
    EXPECT_EQ("-9223372036854773785", YearReached(TSI_YEAR, INT64_MIN, "2024-01-01 00:00:00"));
}

// The expected count is positive when m_to is the later timestamp and negative when it is the
// earlier.
struct DiffRow
{
    const char* m_unit;
    const char* m_from;
    const char* m_to;
    const char* m_expected;
};

TEST(ETTimestampArithmeticFnTest, DiffCountsCompleteUnits)
{
    // Incomplete units are dropped toward zero in both directions: 10:59 back to 08:00 is 179
    // minutes and gives -2 hours. The day is not clamped as in addition, so 31 January to 29
    // February counts 0 months although adding one month gives that date. A quarter needs three
    // complete months: 15 January to 14 July holds five, hence 1. SQL_TSI_SECOND ignores the
    // fractions, so 00.9 to 01.1 gives 1.
    const DiffRow rows[] = {
        {"SQL_TSI_DAY", "2024-01-01 12:00:00", "2024-01-02 11:59:59", "0"},
        {"SQL_TSI_DAY", "2024-01-02 11:59:59", "2024-01-01 12:00:00", "0"},
        {"SQL_TSI_DAY", "2024-01-01 12:00:00", "2024-01-02 12:00:00", "1"},
        {"SQL_TSI_DAY", "2024-01-02 12:00:00", "2024-01-01 12:00:00", "-1"},
        {"SQL_TSI_WEEK", "2024-01-01 00:00:00", "2024-01-15 00:00:00", "2"},
        {"SQL_TSI_WEEK", "2024-01-15 00:00:00", "2024-01-01 00:00:01", "-1"},
        {"SQL_TSI_MONTH", "2024-01-31 00:00:00", "2024-02-29 00:00:00", "0"},
        {"SQL_TSI_MONTH", "2024-01-31 00:00:00", "2024-03-31 00:00:00", "2"},
        {"SQL_TSI_MONTH", "2024-03-31 00:00:00", "2024-01-31 00:00:01", "-1"},
        {"SQL_TSI_QUARTER", "2024-01-15 00:00:00", "2024-07-14 00:00:00", "1"},
        {"SQL_TSI_YEAR", "2020-02-29 00:00:00", "2024-02-28 23:59:59", "3"},
        {"SQL_TSI_YEAR", "2020-02-29 00:00:00", "2024-02-29 00:00:00", "4"},
        {"SQL_TSI_YEAR", "-0001-06-01 00:00:00", "0001-06-01 00:00:00", "1"},
        {"SQL_TSI_YEAR", "0001-06-01 00:00:00", "-0001-06-01 00:00:00", "-1"},
        {"SQL_TSI_SECOND", "2024-01-01 00:00:00.9", "2024-01-01 00:00:01.1", "1"},
        {"SQL_TSI_FRAC_SECOND", "2024-01-01 00:00:00.9", "2024-01-01 00:00:01.1", "200000000"},
        {"SQL_TSI_HOUR", "2024-01-01 10:59:00", "2024-01-01 08:00:00", "-2"},
        {"SQL_TSI_MINUTE", "2024-01-01 10:59:59", "2024-01-01 11:01:00", "1"},
        {"SQL_TSI_SECOND", "-4713-01-01 00:00:00", "9999-12-31 23:59:59", "464265734399"},
        {"sql_tsi_second", "2024-01-01 00:00:00", "2024-01-01 00:00:00", "0"},
        {NUL, "2024-01-01 00:00:00", "2024-01-02 00:00:00", "NULL"},
        {"SQL_TSI_DAY", NUL, "2024-01-02 00:00:00", "NULL"},
        {"x", NUL, "2024-01-02 00:00:00", "NULL"},
        {"SQL_TSI_DAYS", "2024-01-01 00:00:00", "2024-01-02 00:00:00", "!InvalidFirstArgForTSDiffFn"},
        // Nanoseconds over the whole range do not fit 64 bits.
        {"SQL_TSI_FRAC_SECOND", "-4713-01-01 00:00:00", "9999-12-31 00:00:00", "!ScalarFnRangeError"},
        {"SQL_TSI_FRAC_SECOND", "1900-01-01 00:00:00", "2150-01-01 00:00:00", "7889270400000000000"},
    };
    for (const DiffRow& row : rows)
    {
        EXPECT_EQ(row.m_expected,
                  CallFn<ETTimestampDiffFn>("BIGINT", {{V, row.m_unit}, {TS, row.m_from}, {TS, row.m_to}}))
            << (row.m_unit ? row.m_unit : "NULL") << " " << (row.m_from ? row.m_from : "NULL");
    }
}

TEST(ETTimestampArithmeticFnTest, DiffRefusesAnInvalidDate)
{
    // Setting the fields directly forms 30 February, a date that must raise an error rather than
    // be counted from.
    TDWTimestamp invalid;
    invalid.Year = 2023;
    invalid.Month = 2;
    invalid.Day = 30;
    EXPECT_EQ("!InvalidDatetimeValue", Outcome([&]() {
                  return std::to_string(
                      ETDateTimeFnOperations::DiffTimestamps(TSI_DAY, invalid, TDWTimestamp()));
              }));
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
