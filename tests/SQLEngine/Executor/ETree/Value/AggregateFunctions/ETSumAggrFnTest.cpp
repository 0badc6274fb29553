/*
 * Checks SUM, AVG and COUNT over numbers, exact numerics and intervals through tables for
 * RunCases. An entry names the function, the operand and result types, the rows and the expected
 * text, where a leading exclamation mark stands for an error. The result type matters as much as
 * the operand: the same integers are rounded to a DOUBLE or kept exact in a BIGINT or DECIMAL. SUM
 * refuses a total that does not fit, while AVG rounds numbers and cuts intervals.
 */
#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/ETree/Value/AggregateFunctions/AggregateTestSupport.h"

namespace Orvel {
namespace SQLEngine {
namespace ETreeTest {
namespace {

// A group without a non-null value sums to NULL and not to 0, while values that cancel out give a
// real 0. Interval fields carry into each other: 1-11 plus 0-2 is 23 + 2 = 25 months, or 2-01, and
// 1 20 minus 21 hours is 44 - 21 = 23 hours.
TEST(ETSumAggrFnTest, SumsEveryTypeSkippingNulls)
{
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even
    // 9007199254740992; adding row by row in doubles would end at 9007199254740991. Likewise 1,
    // 2^53, 1 would lose both ones and miss the expected 9007199254740994. For DAY(2), 60 + 39 =
    // 99 is the largest total that fits, and 110 is an error. In the 72-digit decimals 3 + 1E-60
    // takes 61 digits and is kept, but 3 + 1E-80 would take 81 and is refused instead of rounded.
    RunCases({
        {"SUM", "INTEGER", "DOUBLE", {}, "NULL"},
        {"SUM", "INTEGER", "DOUBLE", {nullptr, nullptr}, "NULL"},
        {"SUM", "INTEGER", "DOUBLE", {"1", nullptr, "2"}, "3"},
        {"SUM", "TINYINT", "DOUBLE", {"-128", "-1"}, "-129"},
        {"SUM", "UTINYINT", "DOUBLE", {"255", "255"}, "510"},
        {"SUM", "BIT", "DOUBLE", {"1", "0", "1"}, "2"},
        {"SUM", "SMALLINT", "DOUBLE", {"-32768", "32767"}, "-1"},
        {"SUM", "USMALLINT", "DOUBLE", {"65535", "1"}, "65536"},
        {"SUM", "UINTEGER", "DOUBLE", {"4294967295", "4294967295"}, "8589934590"},
        {"SUM", "UBIGINT", "DOUBLE", {"18446744073709551615"}, "18446744073709551616"},
        // Integers add exactly and round once: the order of the rows does not
        // matter, also past 2^53 and past the 64-bit range.
        {"SUM", "BIGINT", "DOUBLE", {"9007199254740993", "1", "-1"}, "9007199254740992"},
        {"SUM",
         "BIGINT",
         "DOUBLE",
         {"9223372036854775807", "9223372036854775807", "-9223372036854775807"},
         "9223372036854775808"},
        {"SUM", "BIGINT", "DOUBLE", {"1", "9007199254740992", "1"}, "9007199254740994"},
        {"SUM", "REAL", "DOUBLE", {"0.5", "0.25"}, "0.75"},
        {"SUM", "DOUBLE", "DOUBLE", {"1e308", "1e308"}, "inf"},
        {"SUM", "DECIMAL(10,2)", "DECIMAL(38,2)", {"1.5", "2.25"}, "3.75"},
        {"SUM", "DECIMAL(10,2)", "DECIMAL(38,2)", {nullptr}, "NULL"},
        {"SUM", "NUMERIC(10,0)", "NUMERIC(38,0)", {"-5", "3"}, "-2"},
        {"SUM", "DAY(2)", "DAY(2)", {"5", "-7"}, "-2"},
        {"SUM", "DAY(2)", "DAY(2)", {"2", "-2"}, "0"},
        {"SUM", "DAY(2)", "DAY(2)", {"60", "39"}, "99"},
        {"SUM", "DAY(2)", "DAY(2)", {"60", "50"}, "!LeadingPrecisionExceeded"},
        // The order of the rows never changes the outcome: an intermediate
        // total beyond the record is fine when the group's total fits.
        {"SUM", "DAY(9)", "DAY(9)", {"999999999", "999999999", "-999999999"}, "999999999"},
        {"SUM", "DAY(9)", "DAY(9)", {"999999999", "1"}, "!InvalidSingleFieldIntervalValue"},
        {"SUM", "YEAR TO MONTH(3)", "YEAR TO MONTH(3)", {"1-11", "0-2"}, "2-01"},
        {"SUM", "DAY TO HOUR(3)", "DAY TO HOUR(3)", {"1 20", "-0 21"}, "0 23"},
        {"SUM", "HOUR TO MINUTE(3)", "HOUR TO MINUTE(3)", {"1:50", "0:15"}, "2:05"},
        {"SUM", "DAY TO MINUTE(3)", "DAY TO MINUTE(3)", {"0 23:59", "0 0:01"}, "1 00:00"},
        {"SUM", "SECOND(3,6)", "SECOND(3,6)", {"1.999999", "0.000001"}, "2"},
        {"SUM", "MINUTE TO SECOND(3,2)", "MINUTE TO SECOND(3,2)", {"1:59.99", "-0:00.01", "0:00.02"}, "2:00"},
        {"SUM", "DAY TO SECOND(3,1)", "DAY TO SECOND(3,1)", {"0 23:59:59.9", "0 00:00:00.1"}, "1 00:00:00"},
        {"SUM", "HOUR TO SECOND(3,0)", "HOUR TO SECOND(3,0)", {"1:00:00", "-2:00:00"}, "-1:00:00"},
        // Exact sums of integers in the result's exact type.
        {"SUM", "INTEGER", "BIGINT", {"2147483647", "2147483647"}, "4294967294"},
        {"SUM", "UINTEGER", "BIGINT", {"4294967295", "1"}, "4294967296"},
        {"SUM", "BIGINT", "DECIMAL(38,0)", {"9007199254740993"}, "9007199254740993"},
        {"SUM",
         "BIGINT",
         "DECIMAL(38,0)",
         {"9223372036854775807", "9223372036854775807", "-1"},
         "18446744073709551613"},
        {"SUM", "BIGINT", "DECIMAL(38,0)", {"-9223372036854775808", "-9223372036854775808"}, "-18446744073709551616"},
        {"SUM", "UBIGINT", "DECIMAL(38,0)", {"18446744073709551615", "18446744073709551615"}, "36893488147419103230"},
        // An exact sum is exact, or out of range: never other digits, never
        // longer than the result's precision.
        {"SUM", "DECIMAL(38,10)*", "DECIMAL(72,10)*", {"1E-60", "3"},
         "3.000000000000000000000000000000000000000000000000000000000001"},
        {"SUM", "DECIMAL(38,10)*", "DECIMAL(72,10)*", {"1E-80", "3"}, "!TDWNumericArithmeticError"},
        {"SUM", "DECIMAL(38,10)*", "DECIMAL(72,10)*", {"1E-71", "1E-73", "-1E-71"}, "!TDWNumericArithmeticError"},
    });
}

// The divisor is the number of non-null rows, so 1, NULL, 2 averages to 3 / 2 = 1.5. The sum must
// not wrap on the way: the two UBIGINT rows add up to nearly 2^65, yet their average is right.
TEST(ETAvgAggrFnTest, AveragesEveryType)
{
    // Decimals round half away from zero at the result's scale: 1.5 becomes 2 and -1.5 becomes -2.
    // Intervals are cut toward zero in their smallest unit: -7 / 2 days gives -3, and 1-01 with
    // 2-02 is 39 / 2 = 19 months, or 1-07. Of the two very long decimals, the first has a quotient
    // ending in .75 with room for one place, so .8; the second ends in .5 with room for none, so
    // its last whole digit goes up to 1.
    RunCases({
        {"AVG", "INTEGER", "DOUBLE", {}, "NULL"},
        {"AVG", "INTEGER", "DOUBLE", {nullptr}, "NULL"},
        {"AVG", "INTEGER", "DOUBLE", {"1", nullptr, "2"}, "1.5"},
        {"AVG",
         "UBIGINT",
         "DOUBLE",
         {"18446744073709551615", "18446744073709551613"},
         "18446744073709551616"},
        {"AVG", "DOUBLE", "DOUBLE", {"0.5", "1.5", "4"}, "2"},
        {"AVG", "DECIMAL(10,0)", "DECIMAL(38,11)", {"1", "2"}, "1.50000000000"},
        {"AVG", "DECIMAL(10,0)", "DECIMAL(38,0)", {"1", "2"}, "2"},
        {"AVG", "DECIMAL(10,0)", "DECIMAL(38,0)", {"-1", "-2"}, "-2"},
        {"AVG", "DECIMAL(10,2)", "DECIMAL(38,13)", {"1.00", "2.00", "2.00"}, "1.6666666666667"},
        // Values that carry their own scale: every fractional digit of
        // theirs, the exact quotient where it ends.
        {"AVG", "DECIMAL(38,10)*", "DECIMAL(72,21)*", {"1E-30"}, "0.000000000000000000000000000001"},
        {"AVG", "DECIMAL(38,10)*", "DECIMAL(72,21)*", {"1E-30", "4E-11"}, "0.0000000000200000000000000000005"},
        {"AVG", "DECIMAL(38,10)*", "DECIMAL(72,21)*", {"1.5", "2.5"}, "2.0"},
        {"AVG", "DECIMAL(38,10)*", "DECIMAL(72,21)*", {"1", "2", "2"}, "1.666666666666666666667"},
        {"AVG", "DECIMAL(38,10)*", "DECIMAL(72,21)*", {"1E-30", "1", "1"}, "0.666666666666666666666666666667"},
        {"AVG", "DECIMAL(38,10)*", "DECIMAL(72,21)*", {"-1", "-2", "-2"}, "-1.666666666666666666667"},
        {"AVG", "DECIMAL(38,10)*", "DECIMAL(72,21)*", {"7", "1"}, "4"},
        // Whole digits that leave one place, or none, still round half away
        // from zero there.
        {"AVG", "DECIMAL(38,0)*", "DECIMAL(72,18)*", {"99999999999999999999999999999999999999999999999999999999999999999999999", "99999999999999999999999999999999999999999999999999999999999999999999999", "99999999999999999999999999999999999999999999999999999999999999999999999", "2"},
         "74999999999999999999999999999999999999999999999999999999999999999999999.8"},
        {"AVG", "DECIMAL(38,0)*", "DECIMAL(72,18)*", {"-500000000000000000000000000000000000000000000000000000000000000000000000", "-1"}, "-250000000000000000000000000000000000000000000000000000000000000000000001"},
        {"AVG", "DAY(2)", "DAY(2)", {"1", "2"}, "1"},
        {"AVG", "DAY(2)", "DAY(2)", {"-3", "-4"}, "-3"},
        {"AVG", "DAY TO HOUR(2)", "DAY TO HOUR(2)", {"1 02", "3 04"}, "2 03"},
        {"AVG", "YEAR TO MONTH(2)", "YEAR TO MONTH(2)", {"1-01", "2-02"}, "1-07"},
        {"AVG", "SECOND(2,6)", "SECOND(2,6)", {"1.000001", "2.000000"}, "1.500000"},
        {"AVG", "DAY TO SECOND(2,0)", "DAY TO SECOND(2,0)", {"1 00:00:00", "2 00:00:00"}, "1 12:00:00"},
        {"AVG", "MINUTE TO SECOND(2,2)", "MINUTE TO SECOND(2,2)", {"1:00.00", "1:00.00", "1:00.01"}, "1:00"},
        // Averages are never checked against the leading precision.
        {"AVG", "DAY(9)", "DAY(2)", {"999999999", "999999999"}, "999999999"},
    });
}

TEST(ETCountAggrFnTest, CountsNonNullValues)
{
    // Only NULL is left out: 0 and the empty string count, and equal dates count twice. An empty
    // group gives 0, where SUM and AVG give NULL.
    RunCases({
        {"COUNT", "INTEGER", "BIGINT", {}, "0"},
        {"COUNT", "INTEGER", "BIGINT", {nullptr, nullptr}, "0"},
        {"COUNT", "INTEGER", "BIGINT", {"0", nullptr, "2"}, "2"},
        {"COUNT", "VARCHAR", "BIGINT", {"", nullptr}, "1"},
        {"COUNT", "DATE", "BIGINT", {"2020-01-01", "2020-01-01"}, "2"},
    });
}

} // namespace
} // namespace ETreeTest
} // namespace SQLEngine
} // namespace Orvel
