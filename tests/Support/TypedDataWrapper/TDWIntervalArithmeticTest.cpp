/*
 * Checks the arithmetic and ordering of the interval records: sums, in-place sums, and products
 * and quotients by integer, double and exact decimal. Expected values come from constructors or
 * from helpers that write the fields directly, and ExpectSame compares them with the result byte
 * for byte, so the sign of a zero counts too. Refused operations go through ExpectSupportError,
 * which is given the error key and in most cases its parameter. A sum past the leading limit
 * reports the record's own key with the text of the sum, while products and quotients report
 * IntervalArithOverflow with the operator.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "tests/Support/TypedDataWrapper/RecordTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using RecordTest::ExpectSupportError;

// Built from text so that a value such as 0.1 is the decimal itself and does not pass through a
// double first.
TDWExactNumericType Exact(const char16_t* text)
{
    return TDWExactNumericType(orvel_wstring(text));
}

// Records compared as bytes: fields, sign and filler.
template <typename Record> void ExpectSame(const Record& expected, const Record& actual)
{
    // The sign is printed beside the text because two records can differ in that flag alone. A
    // difference in the filler alone fails as well, but then both printed texts look the same.
    EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof(Record)))
        << "expected " << expected.ToString() << (expected.IsNegative ? " (negative)" : "") << ", got "
        << actual.ToString() << (actual.IsNegative ? " (negative)" : "");
}

// A record as a multiplication or += may leave it: fields as given, sign kept
// even for zero.
TDWDayHourInterval DayHour(uint32_t day, uint32_t hour, bool negative)
{
    // Fields are assigned one by one because the constructor with fields refuses a leading field
    // above 999999999 and clears the sign of a zero. The default constructor has already zeroed
    // the filler, which the byte comparison needs.
    TDWDayHourInterval record;
    record.Day = day;
    record.Hour = hour;
    record.IsNegative = negative;
    return record;
}

// The record does not store a precision: Fraction counts units of the precision given to the
// operation. A fraction of 2 is 0.2 s at precision 1, and 750000 is 0.75 s at precision 6.
TDWSecondInterval Seconds(uint32_t second, uint32_t fraction, bool negative)
{
    TDWSecondInterval record;
    record.Second = second;
    record.Fraction = fraction;
    record.IsNegative = negative;
    return record;
}

// Needed for results such as a negative zero, which the constructor would turn into a positive
// one.
TDWDaySecondInterval DaySecond(uint32_t day, uint32_t hour, uint32_t minute, uint32_t second,
                               uint32_t fraction, bool negative)
{
    TDWDaySecondInterval record;
    record.Day = day;
    record.Hour = hour;
    record.Minute = minute;
    record.Second = second;
    record.Fraction = fraction;
    record.IsNegative = negative;
    return record;
}

// The last argument of Add is the fractional precision, which fixes how many fraction units make a
// second: 10 at precision 1, 1000000 at precision 6. The records without Fraction use operator+
// instead.
TEST(TDWIntervalArithmeticTest, AdditionCarriesBorrowsAndSigns)
{
    // One unit of 0.000001 s on top of 1 23:59:59.999999 carries through every field up to the
    // day.
    ExpectSame(DaySecond(2, 0, 0, 0, 0, false), TDWDaySecondInterval(1, 23, 59, 59, 999999, false)
                                                    .Add(TDWDaySecondInterval(0, 0, 0, 0, 1, false), 6));
    // The reverse case: taking one unit from a whole day borrows down through hours, minutes and
    // seconds.
    ExpectSame(DaySecond(0, 23, 59, 59, 999999, false),
               TDWDaySecondInterval(1, 0, 0, 0, 0, false).Add(TDWDaySecondInterval(0, 0, 0, 0, 1, true), 6));
    // 1.2 + (-2.5) = -1.3
    ExpectSame(Seconds(1, 3, true), TDWSecondInterval(1, 2, false).Add(TDWSecondInterval(2, 5, true), 1));
    // Equal whole seconds: the larger fraction's sign.
    ExpectSame(Seconds(0, 2, true), TDWSecondInterval(3, 5, false).Add(TDWSecondInterval(3, 7, true), 1));
    // Opposite values cancel to a positive zero even though the left operand is negative.
    ExpectSame(Seconds(0, 0, false), TDWSecondInterval(3, 5, true).Add(TDWSecondInterval(3, 5, false), 1));
    // 7 + 8 tenths make 15, so 5 stay in the fraction and one second carries: 1:59:59 becomes
    // 2:00:00, and the common sign is kept.
    ExpectSame(TDWHourSecondInterval(2, 0, 0, 5, true),
               TDWHourSecondInterval(1, 59, 59, 7, true).Add(TDWHourSecondInterval(0, 0, 0, 8, true), 1));
    // At precision 0 there are no fraction units, so the borrow goes straight from the minute to
    // the second.
    ExpectSame(TDWMinuteSecondInterval(0, 59, 0, false),
               TDWMinuteSecondInterval(1, 0, 0, false).Add(TDWMinuteSecondInterval(0, 1, 0, true), 0));

    // In months: -18 + 24 = 6. The sign follows the larger magnitude, here the right operand.
    ExpectSame(TDWYearMonthInterval(0, 6, false),
               TDWYearMonthInterval(1, 6, true) + TDWYearMonthInterval(2, 0, false));
    ExpectSame(TDWDayMinuteInterval(1, 0, 0, true),
               TDWDayMinuteInterval(0, 23, 59, true) + TDWDayMinuteInterval(0, 0, 1, true));
    // 5 hours + (-5 hours): zero, not negative.
    ExpectSame(DayHour(0, 0, false), TDWDayHourInterval(0, 5, false) + TDWDayHourInterval(0, 5, true));
}

// The leading field may hold at most 999999999. The limit applies to the normalized sum, after
// carries, and the error parameter is the text of that sum.
TEST(TDWIntervalArithmeticTest, SumsBeyondTheLeadingLimitRaiseTheRecordKey)
{
    // 23 + 1 hours carry into the day and take it from 999999999 to 1000000000, one past the
    // limit.
    ExpectSupportError([] { TDWDayHourInterval(999999999, 23, false) + TDWDayHourInterval(0, 1, false); },
                       u"InvalidDayHourIntervalValue", u"1000000000 00");
    // The two halves of a second, 5 + 5 tenths, carry through every field. The fraction ends at
    // zero, so the reported text has no decimal point, but it keeps the minus sign.
    ExpectSupportError(
        [] {
            TDWDaySecondInterval(999999999, 23, 59, 59, 5, true)
                .Add(TDWDaySecondInterval(0, 0, 0, 0, 5, true), 1);
        },
        u"InvalidDaySecondIntervalValue", u"-1000000000 00:00:00");
    ExpectSupportError([] { TDWSecondInterval(999999999, 0, false).Add(TDWSecondInterval(1, 0, false), 6); },
                       u"InvalidSecondIntervalValue", u"1000000000");
    // Fields written past the limits directly still give a checked sum.
    ExpectSupportError([] { DayHour(4294967295u, 0, false) + DayHour(4294967295u, 0, false); },
                       u"InvalidDayHourIntervalValue", u"8589934590 00");
}

// Operator += leaves out two things that Add and operator+ do: it does not hold the leading field
// to 999999999 and does not clear the sign of a zero. Code that accumulates with it can therefore
// hold records that a constructor would refuse.
TEST(TDWIntervalArithmeticTest, InPlaceAdditionSkipsChecks)
{
    TDWDayHourInterval sum(0, 5, false);
    sum += TDWDayHourInterval(0, 5, true);
    ExpectSame(DayHour(0, 0, true), sum); // zero with the added operand's sign

    TDWYearMonthInterval years(999999999, 0, false);
    // The year passes 999999999 without an error, because the value still fits the 32-bit field.
    years += TDWYearMonthInterval(1, 0, false);
    EXPECT_EQ(1000000000u, years.Year);

    TDWHourMinuteInterval hours(1, 30, true);
    // In minutes: -90 + 120 = 30, so signs and borrows work as in operator+.
    hours += TDWHourMinuteInterval(2, 0, false);
    ExpectSame(TDWHourMinuteInterval(0, 30, false), hours);

    // Past 32 bits the leading field would wrap: refused, the record unchanged.
    TDWDayHourInterval huge = DayHour(4294967295u, 0, false);
    ExpectSupportError([&] { huge += TDWDayHourInterval(1, 0, false); }, u"IntervalArithOverflow", u"+");
    // 4294967295 is the largest 32-bit value. The refusal has to come before the field is written,
    // or the caller would be left with a wrapped day.
    EXPECT_EQ(4294967295u, huge.Day);
}

// A product is worked out on the whole interval and then split into fields again. One day and 12
// hours is 36 hours; times 3 that is 108 hours, or 4 days and 12 hours.
TEST(TDWIntervalArithmeticTest, IntegerMultiplication)
{
    const TDWDayHourInterval dayAndHalf(1, 12, false);
    ExpectSame(DayHour(4, 12, false), dayAndHalf * int64_t(3));
    ExpectSame(DayHour(4, 12, false), dayAndHalf * uint64_t(3));
    ExpectSame(DayHour(1, 12, true), dayAndHalf * int64_t(-1));
    // Zero keeps the sign of the value multiplied, and a negative factor still inverts it.
    ExpectSame(DayHour(0, 0, false), dayAndHalf * int64_t(0));
    // Differs from addition: a zero product is not made positive, so a negative value times 0
    // stays negative.
    ExpectSame(DayHour(0, 0, true), TDWDayHourInterval(1, 12, true) * int64_t(0));
    // The default record is a positive zero, and the factor -2 still turns its sign.
    ExpectSame(DayHour(0, 0, true), TDWDayHourInterval() * int64_t(-2));

    // 0.6 s × 2 at precision 1: the fraction carries one second.
    ExpectSame(Seconds(1, 2, false), TDWSecondInterval(0, 6, false).Multiply(int64_t(2), 1));
    // 32-bit factors are accepted as well as 64-bit ones, and the sign of the factor must survive
    // the widening.
    ExpectSame(Seconds(1, 2, true), TDWSecondInterval(0, 6, false).Multiply(int32_t(-2), 1));
    // Two halves of a second make a whole one: 1:00:00.5 × 2 = 2:00:01 with no fraction left, then
    // the sign is inverted.
    ExpectSame(TDWHourSecondInterval(2, 0, 1, 0, true),
               TDWHourSecondInterval(1, 0, 0, 500000, false).Multiply(int32_t(-2), 6));
    ExpectSame(TDWMinuteSecondInterval(3, 0, 0, false),
               TDWMinuteSecondInterval(1, 0, 0, false).Multiply(3u, 6));
    // The limit is inclusive, so 999999999 days times 1 is still a valid product.
    ExpectSame(DaySecond(999999999, 0, 0, 0, 0, false),
               TDWDaySecondInterval(999999999, 0, 0, 0, 0, false).Multiply(int64_t(1), 6));
    // 5 × 6 = 30 months, which is 2 years and 6 months.
    ExpectSame(TDWYearMonthInterval(2, 6, false), TDWYearMonthInterval(0, 5, false) * int64_t(6));
    ExpectSame(TDWSingleFieldInterval(84, true), TDWSingleFieldInterval(42, false) * int64_t(-2));
    ExpectSame(TDWHourMinuteInterval(3, 0, false), TDWHourMinuteInterval(1, 0, false) * uint64_t(3));
}

// Products past the limit are reported as IntervalArithOverflow with the operator as parameter,
// not with the record's own key as sums are.
TEST(TDWIntervalArithmeticTest, ProductsThatDoNotFitOverflow)
{
    const std::u16string key = u"IntervalArithOverflow";
    // 500000000 × 2 = 1000000000, the smallest leading value that no longer fits.
    ExpectSupportError([] { TDWDaySecondInterval(500000000, 0, 0, 0, 0, false).Multiply(int64_t(2), 6); },
                       key, u"*");
    ExpectSupportError([] { TDWDayHourInterval(500000000, 0, false) * int64_t(2); }, key, u"*");
    ExpectSupportError([] { TDWSingleFieldInterval(500000000, false) * uint64_t(2); }, key, u"*");
    // 2 s × 2^63 is 2^64: wrapped in 64 bits it would be zero.
    ExpectSupportError([] { TDWSecondInterval(2, 0, false).Multiply(uint64_t(1) << 63, 6); }, key, u"*");
    // The magnitude of the smallest 64-bit integer is 2^63, which has no positive signed
    // counterpart, so it has to be taken as unsigned before it multiplies the 60 seconds.
    ExpectSupportError(
        [] { TDWMinuteSecondInterval(1, 0, 0, false).Multiply(std::numeric_limits<int64_t>::min(), 6); }, key,
        u"*");
    // Even the smallest nonzero value overflows here: 2^64 - 1 months are about 1.5 × 10^18 years.
    ExpectSupportError([] { TDWYearMonthInterval(0, 1, false) * std::numeric_limits<uint64_t>::max(); }, key,
                       u"*");
    // Fractions alone can carry into overflow.
    ExpectSupportError([] { TDWSecondInterval(0, 999999999, false).Multiply(uint64_t(2000000000), 9); }, key,
                       u"*");
    // The most negative factor on a zero value: zero, sign inverted.
    ExpectSame(Seconds(0, 0, true), TDWSecondInterval().Multiply(std::numeric_limits<int64_t>::min(), 6));
}

// Digits below the smallest unit of the record are dropped, not rounded. For the records with a
// fraction that unit depends on the precision argument, for the others it is the last field.
TEST(TDWIntervalArithmeticTest, DoubleMultiplicationTruncates)
{
    // 1.5 days × 1.5 = 2.25 days, which is 2 days and 6 hours.
    ExpectSame(DaySecond(2, 6, 0, 0, 0, false), TDWDaySecondInterval(1, 12, 0, 0, 0, false).Multiply(1.5, 6));
    ExpectSame(Seconds(0, 750000, false), TDWSecondInterval(1, 500000, false).Multiply(0.5, 6));
    ExpectSame(Seconds(1, 2, true), TDWSecondInterval(0, 6, false).Multiply(-2.0, 1));
    ExpectSame(DayHour(0, 12, true), TDWDayHourInterval(1, 0, false) * -0.5);
    // 1.9 minutes become 1 minute; rounding would give 2.
    ExpectSame(TDWDayMinuteInterval(0, 0, 1, false), TDWDayMinuteInterval(0, 0, 1, false) * 1.9);
    // 10 × 1.5 = 15 months, or 1 year and 3 months.
    ExpectSame(TDWYearMonthInterval(1, 3, false), TDWYearMonthInterval(0, 10, false) * 1.5);
    ExpectSame(TDWSingleFieldInterval(7, false), TDWSingleFieldInterval(3, false) * 2.5);
    // The single-field form inverts the sign only for a product below zero.
    ExpectSame(TDWSingleFieldInterval(), TDWSingleFieldInterval() * -1.0);
    // The counterpart of the zero case above: the product is -3, below zero, so the sign does
    // change.
    ExpectSame(TDWSingleFieldInterval(3, true), TDWSingleFieldInterval(3, false) * -1.0);

    const std::u16string key = u"IntervalArithOverflow";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Comparisons with NaN are false, so a plain test for "greater than the limit" would let it
    // through. It has to end as an overflow.
    ExpectSupportError([&] { TDWSecondInterval(1, 0, false).Multiply(nan, 6); }, key, u"*");
    // Zero times infinity is NaN, so even a zero interval must refuse this factor.
    ExpectSupportError([&] { TDWSecondInterval(0, 0, false).Multiply(infinity, 6); }, key, u"*");
    // The whole seconds are zero, so the overflow comes from the fraction alone.
    ExpectSupportError([&] { TDWSecondInterval(0, 1, false).Multiply(1e300, 6); }, key, u"*");
    ExpectSupportError([&] { TDWDayHourInterval(1, 0, false) * 1e12; }, key, u"*");
    ExpectSupportError([&] { TDWSingleFieldInterval(1, false) * nan; }, key, u"*");
    // The limit holds for the magnitude, so a large negative product is refused as well.
    ExpectSupportError([&] { TDWSingleFieldInterval(1, false) * -1e10; }, key, u"*");
}

// Exact factors follow the rules of the double ones, with the product truncated toward zero, but
// the factor is the decimal as written.
TEST(TDWIntervalArithmeticTest, ExactMultiplication)
{
    ExpectSame(Seconds(3, 750000, false), TDWSecondInterval(1, 500000, false).Multiply(Exact(u"2.5"), 6));
    ExpectSame(DayHour(0, 12, true), TDWDayHourInterval(1, 0, false) * Exact(u"-0.5"));
    // Half of one day and 0.5 s is 12 hours and 0.25 s, which is 250000 units at precision 6. The
    // minus sign of the interval is kept.
    ExpectSame(DaySecond(0, 12, 0, 0, 250000, true),
               TDWDaySecondInterval(1, 0, 0, 0, 500000, true).Multiply(Exact(u"0.5"), 6));
    ExpectSame(TDWSingleFieldInterval(7, false), TDWSingleFieldInterval(3, false) * Exact(u"2.5"));
    // -7.5 becomes -7 and not -8: truncation goes toward zero, not down.
    ExpectSame(TDWSingleFieldInterval(7, true), TDWSingleFieldInterval(3, false) * Exact(u"-2.5"));
    ExpectSame(DayHour(0, 0, false), TDWDayHourInterval(1, 0, false) * Exact(u"0"));

    ExpectSupportError([] { TDWDaySecondInterval(500000000, 0, 0, 0, 0, false).Multiply(Exact(u"2"), 6); },
                       u"IntervalArithOverflow", u"*");
    ExpectSupportError([] { TDWSingleFieldInterval(999999999, false) * Exact(u"2"); },
                       u"IntervalArithOverflow", u"*");
}

// The quotient is cut at the given precision, or at the last field for records without a fraction.
// The sign comes from both operands and stays even when the magnitude is cut to zero.
TEST(TDWIntervalArithmeticTest, Division)
{
    // Integer divisors.
    ExpectSame(DaySecond(0, 8, 0, 0, 0, false),
               TDWDaySecondInterval(1, 0, 0, 0, 0, false).Divide(int64_t(3), 6));
    ExpectSame(DaySecond(0, 0, 0, 2, 500000, false),
               TDWDaySecondInterval(0, 0, 0, 10, 0, false).Divide(int64_t(4), 6));
    ExpectSame(DaySecond(0, 0, 0, 2, 500000, true),
               TDWDaySecondInterval(0, 0, 0, 10, 0, false).Divide(int64_t(-4), 6));
    // 3600 / 7 = 514.2857... s. The whole 514 s are 8 minutes and 34 seconds, and precision 3
    // keeps 285 of the fraction.
    ExpectSame(TDWHourSecondInterval(0, 8, 34, 285, false),
               TDWHourSecondInterval(1, 0, 0, 0, false).Divide(uint64_t(7), 3));
    // 1440 / 7 = 205.7... minutes, cut to 205, which is 3 hours and 25 minutes.
    ExpectSame(TDWDayMinuteInterval(0, 3, 25, false), TDWDayMinuteInterval(1, 0, 0, false) / int64_t(7));
    // A zero quotient keeps the sign.
    ExpectSame(TDWMinuteSecondInterval(0, 0, 0, false),
               TDWMinuteSecondInterval(0, 0, 0, false).Divide(int64_t(5), 0));
    // 0.3 s / 5 = 0.06 s, less than one unit at precision 1, so the fields are zero but the record
    // stays negative.
    ExpectSame(DaySecond(0, 0, 0, 0, 0, true),
               TDWDaySecondInterval(0, 0, 0, 0, 3, true).Divide(int64_t(5), 1));
    // 1 s is 1000000 units, and dividing by 2^63 leaves zero. The negative divisor still inverts
    // the sign.
    ExpectSame(DaySecond(0, 0, 0, 0, 0, true),
               TDWDaySecondInterval(0, 0, 0, 1, 0, false).Divide(std::numeric_limits<int64_t>::min(), 6));
    // Division by zero has no key of its own: it is reported as an overflow of "/".
    ExpectSupportError([] { TDWDaySecondInterval(1, 0, 0, 0, 0, false).Divide(int64_t(0), 6); },
                       u"IntervalArithOverflow", u"/");

    // Double divisors.
    ExpectSame(Seconds(3, 0, false), TDWSecondInterval(1, 500000, false).Divide(0.5, 6));
    ExpectSame(DaySecond(0, 0, 0, 2, 500000, true),
               TDWDaySecondInterval(0, 0, 0, 10, 0, false).Divide(-4.0, 6));
    ExpectSame(DayHour(0, 12, false), TDWDayHourInterval(1, 0, false) / 2.0);
    // A divisor below 1 enlarges the value: 12 months / 0.5 = 24 months.
    ExpectSame(TDWYearMonthInterval(2, 0, false), TDWYearMonthInterval(1, 0, false) / 0.5);
    // The quotient is about 10^300 seconds, far beyond what any integer field could hold.
    ExpectSupportError([] { TDWSecondInterval(1, 0, false).Divide(1e-300, 6); }, u"IntervalArithOverflow",
                       u"/");
    ExpectSupportError([] { TDWHourMinuteInterval(1, 0, false) / std::numeric_limits<double>::quiet_NaN(); },
                       u"IntervalArithOverflow", u"/");

    // Exact divisors.
    ExpectSame(Seconds(2, 500000, false), TDWSecondInterval(10, 0, false).Divide(Exact(u"4"), 6));
    ExpectSame(DaySecond(0, 8, 0, 0, 0, false),
               TDWDaySecondInterval(1, 0, 0, 0, 0, false).Divide(Exact(u"3"), 6));
    ExpectSame(Seconds(3, 0, true), TDWSecondInterval(1, 500000, false).Divide(Exact(u"-0.5"), 6));
    // -2.5 is cut to -2, toward zero.
    ExpectSame(TDWSingleFieldInterval(2, true), TDWSingleFieldInterval(10, false) / Exact(u"-4"));
    ExpectSame(TDWYearMonthInterval(2, 0, false), TDWYearMonthInterval(1, 0, false) / Exact(u"0.5"));
    // 999999999 / 0.5 = 1999999998, so a quotient can pass the leading limit too.
    ExpectSupportError([] { TDWSingleFieldInterval(999999999, false) / Exact(u"0.5"); },
                       u"IntervalArithOverflow", u"/");
}

// Every overflow is the interval's own, whatever form the other operand has:
// also where the whole part would not fit the exact numeric's 64-bit getter.
TEST(TDWIntervalArithmeticTest, EveryOverflowIsIntervalArithOverflow)
{
    // Each lambda captures nothing and so converts to a plain function pointer, which lets one
    // table hold operations on different records.
    const struct
    {
        void (*m_operation)();
        // The operator the error must name: "*" for products, "/" for quotients.
        const char16_t* m_parameter;
    } cases[] = {
        {[] { TDWHourMinuteInterval(1, 0, false) * Exact(u"1E30"); }, u"*"},
        {[] { TDWDaySecondInterval(1, 0, 0, 0, 0, false).Multiply(Exact(u"1E30"), 9); }, u"*"},
        {[] { TDWSingleFieldInterval(1, false) * Exact(u"1E30"); }, u"*"},
        {[] { TDWSingleFieldInterval(1, false) * Exact(u"-5E9"); }, u"*"},
        {[] { TDWSingleFieldInterval(1, false) / Exact(u"1E-30"); }, u"/"},
        {[] { TDWSecondInterval(999999999, 0, false).Divide(Exact(u"0.5"), 9); }, u"/"},
        {[] { TDWDayHourInterval(1, 0, false) / Exact(u"1E-20"); }, u"/"},
        // Beyond what the exact numeric holds: its own error once escaped.
        {[] { TDWDaySecondInterval(9, 0, 0, 0, 1, false).Multiply(Exact(u"9E8000"), 9); }, u"*"},
        {[] {
             // Builds a factor of 72 nines. The temporary string lives until the end of the whole
             // expression, so the pointer from c_str() stays valid while the factor is built.
             TDWDaySecondInterval(9, 0, 0, 0, 1, false)
                 .Multiply(Exact((u"9" + std::u16string(71, u'9')).c_str()), 9);
         },
         u"*"},
        {[] { TDWSecondInterval(1, 0, false).Divide(Exact(u"1E-8000"), 6); }, u"/"},
        {[] { TDWSecondInterval(999999999, 0, false).Multiply(int64_t(2), 9); }, u"*"},
        {[] { TDWSecondInterval(999999999, 0, false).Multiply(2.0, 9); }, u"*"},
        {[] { TDWSecondInterval(999999999, 0, false).Divide(0.5, 9); }, u"/"},
    };
    for (const auto& c : cases)
    {
        // The key is the same for every row, so an error raised by the exact numeric itself under
        // another key would fail here.
        ExpectSupportError(c.m_operation, u"IntervalArithOverflow", c.m_parameter);
    }
}

// A divisor that is not exact in binary: the quotient is taken once, in units
// of the fraction, so a whole result is not counted twice (1 s / 0.1 once
// gave 10.999999 s). Each quotient equals the decimal one truncated.
TEST(TDWIntervalArithmeticTest, DivisionByDecimalFractions)
{
    // The double 0.1 lies slightly above one tenth, so the true quotient is just under 10 s.
    // Splitting off whole seconds first would give 9 and a remainder. Taken once in units it has
    // to come out as 10000000 units, which is 10 s.
    ExpectSame(Seconds(10, 0, false), TDWSecondInterval(1, 0, false).Divide(0.1, 6));
    ExpectSame(DaySecond(10, 0, 0, 0, 0, false), TDWDaySecondInterval(1, 0, 0, 0, 0, false).Divide(0.1, 6));
    // 1 / 0.3 = 3.333333..., cut after six digits, with the sign of the dividend.
    ExpectSame(DaySecond(0, 0, 0, 3, 333333, true), TDWDaySecondInterval(0, 0, 0, 1, 0, true).Divide(0.3, 6));
    ExpectSame(TDWDayHourInterval(10, 0, false), TDWDayHourInterval(1, 0, false) / 0.1);
    // Exact divisors: the fraction of the dividend is divided with the whole part.
    ExpectSame(Seconds(15, 0, false), TDWSecondInterval(1, 500000000, false).Divide(Exact(u"0.1"), 9));
    // The whole second gives 10 s and the half second 5 s; dividing only the whole part would lose
    // the 5.
    ExpectSame(DaySecond(0, 0, 0, 15, 0, false),
               TDWDaySecondInterval(0, 0, 0, 1, 500000000, false).Divide(Exact(u"0.1"), 9));
    ExpectSame(Seconds(1, 500000000, false),
               TDWSecondInterval(0, 150000000, false).Multiply(Exact(u"10"), 9));

    // t = 1..100 s by 0.1..0.9, at precisions 6 and 9, double and exact.
    for (int16_t precision : {int16_t(6), int16_t(9)})
    {
        // Fraction units in one second, 10 to the power of the precision.
        const uint64_t scale = (6 == precision) ? 1000000u : 1000000000u;
        for (uint32_t seconds = 1; seconds <= 100; ++seconds)
        {
            for (uint32_t tenths = 1; tenths <= 9; ++tenths)
            {
                // The expected quotient uses integers only, so it is truncated without any
                // rounding error. The largest product is 100 × 10^9 × 10 = 10^12, well within 64
                // bits. For 1 s by 0.3 at precision 6 it is 10000000 / 3 = 3333333 units.
                const uint64_t units = seconds * scale * 10 / tenths;
                // Splits the units into fields: 3333333 gives 3 s and a fraction of 333333.
                const TDWSecondInterval expected(static_cast<uint32_t>(units / scale),
                                                 static_cast<uint32_t>(units % scale), false);
                const TDWSecondInterval dividend(seconds, 0, false);
                // Gives "0.1" to "0.9". Adding tenths to the character '0' works because tenths
                // stays a single digit.
                const std::u16string divisor = u"0." + std::u16string(1, char16_t(u'0' + tenths));
                // Dividing by 10.0 gives the double nearest to the decimal, the same value a
                // literal such as 0.3 has.
                ExpectSame(expected, dividend.Divide(tenths / 10.0, precision));
                ExpectSame(expected, dividend.Divide(Exact(divisor.c_str()), precision));
            }
        }
    }
}

// The integer quotients of every record and the sums of the records that
// had only an in-place one: the shared rule, truncating toward zero.
TEST(TDWIntervalArithmeticTest, IntegerQuotientsAndSumsOfEveryRecord)
{
    // 12 months / -5 = -2.4, cut to -2 months.
    ExpectSame(TDWYearMonthInterval(0, 2, true), TDWYearMonthInterval(1, 0, false) / int64_t(-5));
    ExpectSame(TDWYearMonthInterval(0, 2, false), TDWYearMonthInterval(1, 0, false) / uint64_t(5));
    ExpectSame(TDWDayHourInterval(0, 4, false), TDWDayHourInterval(1, 0, false) / int64_t(5));
    ExpectSame(TDWDayHourInterval(0, 4, false), TDWDayHourInterval(1, 0, false) / uint64_t(5));
    ExpectSame(TDWDayMinuteInterval(0, 12, 0, false), TDWDayMinuteInterval(1, 0, 0, false) / uint64_t(2));
    // 60 minutes / -4 = -15 minutes: the leading hour is broken down into minutes before the
    // division.
    ExpectSame(TDWHourMinuteInterval(0, 15, true), TDWHourMinuteInterval(1, 0, false) / int64_t(-4));
    ExpectSame(TDWHourMinuteInterval(0, 15, false), TDWHourMinuteInterval(1, 0, false) / uint64_t(4));
    ExpectSame(TDWSingleFieldInterval(3, true), TDWSingleFieldInterval(7, false) / int64_t(-2));
    ExpectSame(TDWSingleFieldInterval(0, false),
               TDWSingleFieldInterval(7, false) / std::numeric_limits<uint64_t>::max());
    ExpectSame(TDWSingleFieldInterval(3, false), TDWSingleFieldInterval(7, false) / 2.0);
    // 80000000 minutes are 4800000000 seconds, more than 32 bits can hold, so the total has to be
    // kept in a wider type.
    ExpectSame(TDWMinuteSecondInterval(40000000, 0, 0, false),
               TDWMinuteSecondInterval(80000000, 0, 0, false).Divide(uint64_t(2), 0));
    ExpectSame(TDWSecondInterval(3, 3, false), TDWSecondInterval(10, 0, false).Divide(int64_t(3), 1));
    // The divisor is 2^32. Cut to 32 bits it would be zero and the division would be refused, but
    // the right result is a zero quotient.
    ExpectSame(TDWSecondInterval(0, 0, false),
               TDWSecondInterval(5, 0, false).Divide(uint64_t(4294967296), 6));

    ExpectSame(TDWHourMinuteInterval(12, 15, false),
               TDWHourMinuteInterval(10, 30, false) + TDWHourMinuteInterval(1, 45, false));
    // 5 - 7 = -2: the single-field record needs no carry, but it follows the same sign rule.
    ExpectSame(TDWSingleFieldInterval(2, true),
               TDWSingleFieldInterval(5, false) + TDWSingleFieldInterval(7, true));
    ExpectSame(TDWSingleFieldInterval(0, false),
               TDWSingleFieldInterval(5, false) + TDWSingleFieldInterval(5, true));
    ExpectSupportError([] { TDWSingleFieldInterval(999999999, false) + TDWSingleFieldInterval(1, false); },
                       u"InvalidSingleFieldIntervalValue");
    // 59 + 1 minutes carry into the hour and push it past 999999999. Only the key is given here,
    // not the parameter.
    ExpectSupportError(
        [] { TDWHourMinuteInterval(999999999, 59, false) + TDWHourMinuteInterval(0, 1, false); },
        u"InvalidHourMinuteIntervalValue");
}

// Records are ordered by signed value: the sign counts first, and between two negative records the
// larger magnitude is the smaller value.
TEST(TDWIntervalArithmeticTest, Ordering)
{
    const TDWDayHourInterval minusOne(0, 1, true);
    const TDWDayHourInterval zero(0, 0, false);
    const TDWDayHourInterval one(0, 1, false);
    const TDWDayHourInterval minusTwo(0, 2, true);
    EXPECT_TRUE(minusOne < zero);
    EXPECT_TRUE(zero < one);
    EXPECT_TRUE(minusTwo < minusOne);
    EXPECT_TRUE(minusOne > minusTwo);
    // Both operators are strict, so a record is neither less nor greater than itself.
    EXPECT_FALSE(one < one);
    EXPECT_FALSE(one > one);
    // The leading field decides before the lower ones: 1 day against 23 hours, although 23 is the
    // larger number.
    EXPECT_TRUE(TDWDayHourInterval(1, 0, false) > TDWDayHourInterval(0, 23, false));
    EXPECT_TRUE(TDWDaySecondInterval(0, 0, 0, 1, 5, false) > TDWDaySecondInterval(0, 0, 0, 1, 4, false));
    // With equal whole seconds the fraction decides, and the minus sign turns the order round: -1
    // s with fraction 5 is below -1 s with fraction 4.
    EXPECT_TRUE(TDWDaySecondInterval(0, 0, 0, 1, 5, true) < TDWDaySecondInterval(0, 0, 0, 1, 4, true));
    // The whole second is zero on both sides, so the comparison has to take in the sign and the
    // fraction.
    EXPECT_TRUE(TDWSecondInterval(0, 1, true) < TDWSecondInterval(0, 0, false));
    EXPECT_TRUE(TDWYearMonthInterval(1, 0, false) > TDWYearMonthInterval(0, 11, false));
    EXPECT_TRUE(TDWMinuteSecondInterval(2, 0, 0, true) < TDWMinuteSecondInterval(1, 59, 0, true));
    EXPECT_TRUE(TDWHourMinuteInterval(1, 0, false) > TDWHourMinuteInterval(0, 59, false));
    EXPECT_TRUE(TDWHourSecondInterval(0, 0, 0, 1, false) > TDWHourSecondInterval(0, 0, 0, 0, false));
    EXPECT_TRUE(TDWDayMinuteInterval(0, 0, 1, true) < TDWDayMinuteInterval(0, 0, 0, false));
}

} // namespace
} // namespace Support
} // namespace Orvel
