/*
 * Covers the functions that take parts and names from a timestamp and those that report the
 * current time. The parts and names are table driven, with one timestamp for each row and the
 * outcome compared as text. The clock functions cannot be compared with fixed values, so a helper
 * opens a node, reads it twice and hands back both records for checks on sameness, validity and
 * fraction. The cutting of fractions is also tested on its own with a known number.
 */
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SQLEngine/Executor/ETree/Value/ETDateTimeFn.h"
#include "SQLEngine/Executor/ETree/Value/ETDateTimeFnOperations.h"
#include "tests/SQLEngine/Executor/ETree/Value/ScalarFnTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

using Support::AutoPtr;
using Support::orvel_wstring;
using Support::SharedPtr;
using Support::SqlTypeMetadata;
using Support::TDWTime;
using Support::TDWTimestamp;

using Call = std::string (*)(const std::string&, const std::vector<FnArgument>&);

// The typed constant lets a table row or an argument carry a null text where a string literal
// would otherwise stand.
constexpr const char* NUL = nullptr;
const char* const TS = "TIMESTAMP";

// One timestamp part: the function, the timestamp's text, the outcome.
struct PartRow
{
    Call m_call;
    const char* m_label;
    const char* m_timestamp;
    const char* m_expected;
};

// Weekdays count from Sunday as 1 to Saturday as 7. The first of March is day 31 + 29 + 1 = 61 in
// a leap year and 60 otherwise; 1900 has no leap day, and the year -4 has one.
TEST(ETDateTimeFnTest, PartsOfATimestamp)
{
    // WEEK starts a new week on each Sunday and puts January 1 in week 1. In 2000 that day is a
    // Saturday, so January 2 opens week 2 and December 31, 52 weeks later, falls in week 54.
    // WEEK_ISO goes by the Thursday of a week starting on Monday: 2021-01-01 is a Friday whose
    // Thursday lies in 2020, hence 53, while the Thursday after 2024-12-30 is in 2025, hence 1.
    const PartRow rows[] = {
        {&CallFn<ETDayOfWeekFn>, "DAYOFWEEK Monday", "2024-01-01 00:00:00", "2"},
        {&CallFn<ETDayOfWeekFn>, "DAYOFWEEK Sunday", "2023-12-31 23:59:59", "1"},
        {&CallFn<ETDayOfWeekFn>, "DAYOFWEEK Saturday", "2000-01-01 00:00:00", "7"},
        {&CallFn<ETDayOfWeekFn>, "DAYOFWEEK year 1", "0001-01-01 00:00:00", "2"},
        {&CallFn<ETDayOfWeekFn>, "DAYOFWEEK NULL", NUL, "NULL"},
        {&CallFn<ETDayOfYearFn>, "DAYOFYEAR leap", "2024-03-01 00:00:00", "61"},
        {&CallFn<ETDayOfYearFn>, "DAYOFYEAR common", "2023-03-01 00:00:00", "60"},
        {&CallFn<ETDayOfYearFn>, "DAYOFYEAR last", "2024-12-31 00:00:00", "366"},
        {&CallFn<ETDayOfYearFn>, "DAYOFYEAR 1900", "1900-12-31 00:00:00", "365"},
        {&CallFn<ETDayOfYearFn>, "DAYOFYEAR before the era", "-0004-12-31 00:00:00", "366"},
        {&CallFn<ETQuarterFn>, "QUARTER 3", "2024-09-30 00:00:00", "3"},
        {&CallFn<ETQuarterFn>, "QUARTER 1", "2024-03-31 00:00:00", "1"},
        {&CallFn<ETQuarterFn>, "QUARTER 4", "2024-10-01 00:00:00", "4"},
        {&CallFn<ETWeekFn>, "WEEK Sunday first", "2023-01-01 00:00:00", "1"},
        {&CallFn<ETWeekFn>, "WEEK 53", "2023-12-31 00:00:00", "53"},
        {&CallFn<ETWeekFn>, "WEEK 54", "2000-12-31 00:00:00", "54"},
        {&CallFn<ETWeekFn>, "WEEK after a Saturday start", "2000-01-02 00:00:00", "2"},
        {&CallFn<ETWeekIsoFn>, "WEEK_ISO belongs to last year", "2021-01-01 00:00:00", "53"},
        {&CallFn<ETWeekIsoFn>, "WEEK_ISO belongs to next year", "2024-12-30 00:00:00", "1"},
        {&CallFn<ETWeekIsoFn>, "WEEK_ISO Thursday start", "2026-01-01 00:00:00", "1"},
        {&CallFn<ETWeekIsoFn>, "WEEK_ISO Sunday", "2016-01-03 00:00:00", "53"},
        {&CallFn<ETWeekIsoFn>, "WEEK_ISO mid-year", "2024-06-15 00:00:00", "24"},
        {&CallFn<ETWeekIsoFn>, "WEEK_ISO year 1", "0001-01-01 00:00:00", "1"},
        {&CallFn<ETWeekIsoFn>, "WEEK_ISO NULL", NUL, "NULL"},
        {&CallFn<ETYearFn>, "YEAR before the era", "-0044-03-15 00:00:00", "-44"},
        {&CallFn<ETYearFn>, "YEAR", "9999-12-31 23:59:59", "9999"},
        {&CallFn<ETMonthFn>, "MONTH", "2024-07-04 13:45:59", "7"},
        {&CallFn<ETDayOfMonthFn>, "DAYOFMONTH", "2024-07-04 13:45:59", "4"},
        {&CallFn<ETHourFn>, "HOUR", "2024-07-04 13:45:59", "13"},
        {&CallFn<ETMinuteFn>, "MINUTE", "2024-07-04 13:45:59", "45"},
        {&CallFn<ETSecondFn>, "SECOND", "2024-07-04 13:45:59.75", "59"},
        {&CallFn<ETSecondFn>, "SECOND NULL", NUL, "NULL"},
    };
    for (const PartRow& row : rows)
    {
        EXPECT_EQ(row.m_expected, row.m_call("INTEGER", {{TS, row.m_timestamp}})) << row.m_label;
    }
}

TEST(ETDateTimeFnTest, NamesAreEnglishWhateverTheLocale)
{
    const PartRow rows[] = {
        {&CallFn<ETDayNameFn>, "DAYNAME", "2024-01-01 00:00:00", "Monday"},
        {&CallFn<ETDayNameFn>, "DAYNAME Sunday", "2023-12-31 00:00:00", "Sunday"},
        {&CallFn<ETDayNameFn>, "DAYNAME before the era", "-0044-03-15 00:00:00", "Saturday"},
        {&CallFn<ETDayNameFn>, "DAYNAME NULL", NUL, "NULL"},
        {&CallFn<ETMonthNameFn>, "MONTHNAME", "2024-02-10 00:00:00", "February"},
        {&CallFn<ETMonthNameFn>, "MONTHNAME December", "2024-12-10 00:00:00", "December"},
        {&CallFn<ETMonthNameFn>, "MONTHNAME NULL", NUL, "NULL"},
    };
    for (const PartRow& row : rows)
    {
        // Each name is asked for in both character types, since wide and narrow text are written
        // to the holder differently and must read the same.
        EXPECT_EQ(row.m_expected, row.m_call("WVARCHAR", {{TS, row.m_timestamp}})) << row.m_label;
        EXPECT_EQ(row.m_expected, row.m_call("VARCHAR", {{TS, row.m_timestamp}})) << row.m_label;
    }
}

// Evaluates an opened node twice: both values, as record bytes.
template <typename R>
std::pair<R, R> TwoRows(ETValueExpr& node, const char* resultType, bool* isNull = nullptr)
{
    // R must be the record type that belongs to resultType, because its bytes are copied straight
    // out of the holder.
    AutoPtr<SqlTypeMetadata> type = MakeType(resultType);
    ETDataRequest request(type.Get(), false);
    request.SetMaxSize(-1);
    // The node is opened once for both reads, so a function that takes its time at opening has to
    // return the same record twice.
    node.Open();
    R first;
    R second;
    node.RetrieveData(request);
    // The first record is copied out before the next read, which writes into the same holder. The
    // null state reported at the end is that of the second read.
    std::memcpy(&first, request.GetData()->GetBuffer(), sizeof(R));
    node.RetrieveData(request);
    std::memcpy(&second, request.GetData()->GetBuffer(), sizeof(R));
    if (nullptr != isNull)
    {
        *isNull = request.GetData()->IsNull();
    }
    node.Close();
    return {first, second};
}

// Compares all bytes, so the fraction counts as well as the date and the time of day.
bool SameTimestamp(const TDWTimestamp& a, const TDWTimestamp& b)
{
    return 0 == std::memcmp(&a, &b, sizeof(a));
}

TEST(ETDateTimeFnTest, CurrentTimeIsOneReadingPerOpening)
{
    // The clock is read before the node is opened, and its local year is what the node's record is
    // compared with.
    const time_t before = time(nullptr);
    ETNowFn now;
    const auto rows = TwoRows<TDWTimestamp>(now, TS);
    EXPECT_TRUE(SameTimestamp(rows.first, rows.second));
    // Without a precision argument the time comes in whole seconds.
    EXPECT_EQ(0u, rows.first.Fraction);
    struct tm local = {};
    localtime_r(&before, &local);
    EXPECT_EQ(local.tm_year + 1900, rows.first.Year);
    EXPECT_TRUE(rows.first.IsValid());

    ETCurTimestampFn timestamp;
    EXPECT_EQ(0u, TwoRows<TDWTimestamp>(timestamp, TS).first.Fraction);
    ETCurDateFn date;
    const auto dates = TwoRows<Support::TDWDate>(date, "DATE");
    EXPECT_TRUE(dates.first.IsValid());
    EXPECT_EQ(rows.first.Year, dates.first.Year);
    ETCurTimeFn time;
    const auto times = TwoRows<TDWTime>(time, "TIME");
    EXPECT_TRUE(times.first.IsValid());
    EXPECT_EQ(0u, times.first.Fraction);

    // Asking for 9 or 12 digits gives no more than 3 do: the fraction, counted in billionths of a
    // second, stays a multiple of 1000000.
    for (const char* precision : {"3", "9", "12"})
    {
        FnArguments call(std::vector<FnArgument>{{"INTEGER", precision}});
        ETCurTimestamp1Fn fn(call.m_metadata, std::move(call.m_list));
        const auto values = TwoRows<TDWTimestamp>(fn, TS);
        EXPECT_TRUE(SameTimestamp(values.first, values.second));
        EXPECT_EQ(0u, values.first.Fraction % 1000000) << precision; // whole milliseconds
    }
    // A negative precision is treated like 0 and leaves no fraction, rather than being an error.
    for (const char* precision : {"0", "-5"})
    {
        FnArguments call(std::vector<FnArgument>{{"INTEGER", precision}});
        ETCurrentTime1Fn fn(call.m_metadata, std::move(call.m_list));
        EXPECT_EQ(0u, TwoRows<TDWTime>(fn, "TIME").first.Fraction) << precision;
    }
    FnArguments call(std::vector<FnArgument>{{"INTEGER", NUL}});
    // A NULL precision makes the whole result NULL instead of falling back to a default.
    ETCurTimestamp1Fn fn(call.m_metadata, std::move(call.m_list));
    bool isNull = false;
    TwoRows<TDWTimestamp>(fn, TS, &isNull);
    EXPECT_TRUE(isNull);
}

// A precision of p keeps the first p of nine decimal places and zeroes the rest without rounding:
// 234000000 becomes 200000000 for 1 and 230000000 for 2. Nine or more places change nothing, zero
// or fewer leave 0, and the extreme values show that no power of ten is computed out of range.
TEST(ETDateTimeFnTest, FractionIsCutToThePrecision)
{
    // 12:00:01.234
    const uint32_t fraction = 234000000;
    EXPECT_EQ(0u, ETDateTimeFnOperations::CutFraction(fraction, 0));
    EXPECT_EQ(200000000u, ETDateTimeFnOperations::CutFraction(fraction, 1));
    EXPECT_EQ(230000000u, ETDateTimeFnOperations::CutFraction(fraction, 2));
    EXPECT_EQ(234000000u, ETDateTimeFnOperations::CutFraction(fraction, 3));
    EXPECT_EQ(234000000u, ETDateTimeFnOperations::CutFraction(fraction, 9));
    EXPECT_EQ(234000000u, ETDateTimeFnOperations::CutFraction(fraction, 2147483647));
    EXPECT_EQ(0u, ETDateTimeFnOperations::CutFraction(fraction, -2147483647));
}

// A function without arguments counts as open without a call to Open, while one that takes a
// timestamp reports its argument as its single child.
TEST(ETDateTimeFnTest, NullaryNodesHaveNoChildren)
{
    ETNowFn now;
    EXPECT_EQ(0u, now.GetChildCount());
    EXPECT_TRUE(now.IsOpen());
    EXPECT_EQ(orvel_wstring(u"ETNowFn"), now.GetLogString());
    FnArguments call(std::vector<FnArgument>{{TS, "2024-01-01 00:00:00"}});
    ETWeekIsoFn week(call.m_metadata, std::move(call.m_list));
    EXPECT_EQ(orvel_wstring(u"ETWeekIsoFn"), week.GetLogString());
    EXPECT_EQ(1u, week.GetChildCount());
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
