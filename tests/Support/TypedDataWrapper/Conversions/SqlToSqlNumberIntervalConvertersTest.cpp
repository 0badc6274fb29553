/*
 * Checks the conversion of integers, floating-point and exact numbers into ODBC interval records,
 * covering range limits, lost fractions, signs and NULL. Tables of rows are built by small helpers
 * that pair a converter class with a source value, a target type, the record bytes expected and
 * the result expected. RunCases drives each row through the SQL road, the C road or both, with a
 * fresh stale target for each road. The last two tests bypass those tables and call RunSql and
 * RunC directly, because they check a target state that ExpectStored does not accept: NULL, or
 * left entirely alone.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumberIntervalConverters.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlNumbersTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace SqlNumbersTest;
using NumericsTest::CLEAN;
using NumericsTest::Exact;
using NumericsTest::ExpectResult;
using NumericsTest::FRACTION_NEGATIVE;
using NumericsTest::FRACTION_POSITIVE;
using NumericsTest::INTERVAL_ABOVE;
using NumericsTest::INTERVAL_BELOW;
using NumericsTest::INTERVAL_NO_SIDE;
using NumericsTest::OUT_OF_RANGE_NO_SIDE;

// The zero means that no C type is bound, which is fine because these types serve only as targets.
// The last number is the record size in bytes: it decides how much Stale fills and which data
// length a conversion must report. A single-field interval takes 8 bytes, SECOND takes 12 because
// it also carries a fraction.
constexpr TypeOf YEAR{SQL_INTERVAL_YEAR, false, 0, 8};
constexpr TypeOf MONTH{SQL_INTERVAL_MONTH, false, 0, 8};
constexpr TypeOf DAY{SQL_INTERVAL_DAY, false, 0, 8};
constexpr TypeOf HOUR{SQL_INTERVAL_HOUR, false, 0, 8};
constexpr TypeOf MINUTE{SQL_INTERVAL_MINUTE, false, 0, 8};
constexpr TypeOf SECOND{SQL_INTERVAL_SECOND, false, 0, 12};

// These are doubles, so they suit only sources with an 8-byte record. The REAL row builds its own
// float NaN, since Set copies as many bytes as the value has and REAL's record has 4.
const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
const double INFINITY_VALUE = std::numeric_limits<double>::infinity();

// The expected record of a one-field interval. The magnitude and the sign are separate, so -42 is
// written Whole(42, true). ExpectStored compares raw bytes, which means a wrong sign fails just as
// a wrong number does.
Bytes Whole(uint32_t value, bool negative)
{
    return Of(TDWSingleFieldInterval(value, negative));
}

// The fraction is a count of units of the row's fractional precision, not a fixed unit: .75 is 75
// at precision 2, .5 is 500 at precision 3, and .2345 is 234500 at precision 6. Change a row's
// fractional precision and its expected fraction must change with it.
Bytes Seconds(uint32_t second, uint32_t fraction, bool negative)
{
    return Of(TDWSecondInterval(second, fraction, negative));
}

// A row for a class reached from both tables, so RunCases runs it twice with the same
// expectations. S and T choose only the converter class; the metadata comes from source and
// target. That is why rows may pair the TDW_SQL_INTERVAL_DAY class with HOUR or MONTH, or the
// TDW_SQL_BIT class with UTINYINT. The value must have the width of the source type, because its
// bytes are copied as they are into the source record.
template <TDWType S, TDWType T>
CastCase Both(TypeOf source, Bytes value, TypeOf target, int64_t leading, int16_t fractional, Bytes stored,
              Expected expected)
{
    // CastCase is filled by position, and its order differs from the parameters: both precisions
    // come last here, though callers give them right after the target.
    return {SQL<S, T>, FROM_C<S, T>, source, value, target, stored, expected, leading, fractional};
}

// A leading precision of n admits n digits, so at 2 the value 42 is stored and 100 is refused,
// with the result naming the side it fell on. A refused row expects the record bytes to stay
// stale, yet the target must still be non-NULL and carry the full record size. SECOND does not
// carry into minutes: 90 stays 90 seconds.
TEST(SqlToSqlNumberIntervalConvertersTest, IntegersFillTheFieldWithinTheLeadingPrecision)
{
    // A failure is reported by its row number, counted from zero, so inserting a row shifts the
    // numbers after it. The minimum values matter because their magnitude does not fit the signed
    // type they come from: -128 must be stored as 128 with the negative sign, and the smallest
    // 64-bit value must be refused as below, not wrap round to something that fits.
    RunCases({
        Both<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>(SINTEGER, Of<int32_t>(42), DAY, 2, 0, Whole(42, false),
                                                     CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>(SINTEGER, Of<int32_t>(-42), DAY, 2, 0, Whole(42, true),
                                                     CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>(SINTEGER, Of<int32_t>(100), DAY, 2, 0, NOTHING,
                                                     INTERVAL_ABOVE),
        Both<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>(SINTEGER, Of<int32_t>(-100), DAY, 2, 0, NOTHING,
                                                     INTERVAL_BELOW),
        Both<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>(SINTEGER, Of<int32_t>(0), HOUR, 1, 0, Whole(0, false),
                                                     CLEAN),
        Both<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>(SINTEGER, Of<int32_t>(-2147483647 - 1), MINUTE, 9, 0,
                                                     NOTHING, INTERVAL_BELOW),
        Both<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_DAY>(SBIGINT, Of<int64_t>(999999999), MONTH, 9, 0,
                                                    Whole(999999999, false), CLEAN),
        Both<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_DAY>(SBIGINT, Of<int64_t>(1000000000), DAY, 9, 0, NOTHING,
                                                    INTERVAL_ABOVE),
        Both<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_DAY>(SBIGINT, Of<int64_t>(-1000000000), DAY, 9, 0, NOTHING,
                                                    INTERVAL_BELOW),
        // A leading precision beyond nine digits still keeps the field's limit.
        Both<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_DAY>(SBIGINT, Of<int64_t>(-1000000000), DAY, 12, 0, NOTHING,
                                                    INTERVAL_BELOW),
        Both<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_DAY>(SBIGINT, Of(std::numeric_limits<int64_t>::min()), DAY, 9,
                                                    0, NOTHING, INTERVAL_BELOW),
        Both<TDW_SQL_UBIGINT, TDW_SQL_INTERVAL_DAY>(UBIGINT, Of(std::numeric_limits<uint64_t>::max()), MINUTE,
                                                    9, 0, NOTHING, INTERVAL_ABOVE),
        Both<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY>(BIT, Of<uint8_t>(1), YEAR, 2, 0, Whole(1, false), CLEAN),
        Both<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY>(UTINYINT, Of<uint8_t>(0xFF), DAY, 2, 0, NOTHING,
                                                INTERVAL_ABOVE),
        Both<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY>(UTINYINT, Of<uint8_t>(0xFF), DAY, 3, 0, Whole(255, false),
                                                CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_INTERVAL_DAY>(STINYINT, Of<int8_t>(-128), HOUR, 3, 0, Whole(128, true),
                                                     CLEAN),
        Both<TDW_SQL_SSMALLINT, TDW_SQL_INTERVAL_DAY>(SSMALLINT, Of<int16_t>(-32768), MINUTE, 4, 0, NOTHING,
                                                      INTERVAL_BELOW),
        Both<TDW_SQL_USMALLINT, TDW_SQL_INTERVAL_DAY>(USMALLINT, Of<uint16_t>(65535), YEAR, 5, 0,
                                                      Whole(65535, false), CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_INTERVAL_DAY>(UINTEGER, Of<uint32_t>(4294967295u), MONTH, 9, 0,
                                                     NOTHING, INTERVAL_ABOVE),
        // SECOND: the whole number as seconds, the fraction cleared.
        Both<TDW_SQL_SSMALLINT, TDW_SQL_INTERVAL_SECOND>(SSMALLINT, Of<int16_t>(90), SECOND, 2, 6,
                                                         Seconds(90, 0, false), CLEAN),
        Both<TDW_SQL_STINYINT, TDW_SQL_INTERVAL_SECOND>(STINYINT, Of<int8_t>(-5), SECOND, 2, 6,
                                                        Seconds(5, 0, true), CLEAN),
        Both<TDW_SQL_BIT, TDW_SQL_INTERVAL_SECOND>(BIT, Of<uint8_t>(1), SECOND, 1, 0, Seconds(1, 0, false),
                                                   CLEAN),
        Both<TDW_SQL_USMALLINT, TDW_SQL_INTERVAL_SECOND>(USMALLINT, Of<uint16_t>(100), SECOND, 2, 6, NOTHING,
                                                         INTERVAL_ABOVE),
        Both<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_SECOND>(SINTEGER, Of<int32_t>(-999999999), SECOND, 9, 9,
                                                        Seconds(999999999, 0, true), CLEAN),
        Both<TDW_SQL_UINTEGER, TDW_SQL_INTERVAL_SECOND>(UINTEGER, Of<uint32_t>(1000000000u), SECOND, 9, 0,
                                                        NOTHING, INTERVAL_ABOVE),
        Both<TDW_SQL_SBIGINT, TDW_SQL_INTERVAL_SECOND>(SBIGINT, Of<int64_t>(-10), SECOND, 1, 0, NOTHING,
                                                       INTERVAL_BELOW),
        Both<TDW_SQL_UBIGINT, TDW_SQL_INTERVAL_SECOND>(UBIGINT, Of<uint64_t>(7), SECOND, 1, 3,
                                                       Seconds(7, 0, false), CLEAN),
    });
}

// The target decides what happens to a fraction. Whole-unit fields drop it and report the side:
// 2.75 days stores 2 with FRACTION_POSITIVE. SECOND keeps as many digits as its precision allows,
// and for floating-point sources the digits cut off are not reported: 2.75 at precision 1 stores 2
// and 7 with a clean result.
TEST(SqlToSqlNumberIntervalConvertersTest, ApproximateNumbersKeepOrReportTheirFraction)
{
    // Fractions expected to survive, such as .75 and .5, are exact in binary, so the rows do not
    // depend on rounding. At nine digits 999999999.0 seconds is stored but 999999999.5 is refused,
    // although its whole part has nine digits. The sign follows what is stored, while the result
    // follows the source: -0.5 days stores a zero that is not negative and still reports
    // FRACTION_NEGATIVE, whereas -0.5 seconds at precision 3 stores 500 and stays negative.
    RunCases({
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(2.75), SECOND, 2, 2, Seconds(2, 75, false),
                                                     CLEAN),
        // Digits beyond the fractional precision are cut without a result.
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(2.75), SECOND, 2, 1, Seconds(2, 7, false),
                                                     CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(FLOAT, Of(-2.75), SECOND, 2, 2, Seconds(2, 75, true),
                                                     CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(-0.5), SECOND, 2, 3, Seconds(0, 500, true),
                                                     CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(999999999.0), SECOND, 9, 6,
                                                     Seconds(999999999, 0, false), CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(999999999.5), SECOND, 9, 6, NOTHING,
                                                     INTERVAL_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(-1e12), SECOND, 9, 6, NOTHING,
                                                     INTERVAL_BELOW),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(123.0), SECOND, 2, 6, NOTHING,
                                                     INTERVAL_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(2.75), DAY, 2, 0, Whole(2, false),
                                                  FRACTION_POSITIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(-2.75), DAY, 2, 0, Whole(2, true),
                                                  FRACTION_NEGATIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(3.0), MONTH, 2, 0, Whole(3, false), CLEAN),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(99.9), YEAR, 2, 0, Whole(99, false),
                                                  FRACTION_POSITIVE),
        // The test is on the whole part: 99.9 has two digits, 100.0 three.
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(100.0), YEAR, 2, 0, NOTHING, INTERVAL_ABOVE),
        // NaN and the infinities are out of range, nothing stored.
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(NAN_VALUE), HOUR, 9, 0, NOTHING,
                                                  INTERVAL_NO_SIDE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(NAN_VALUE), SECOND, 9, 6, NOTHING,
                                                     INTERVAL_NO_SIDE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(INFINITY_VALUE), MINUTE, 9, 0, NOTHING,
                                                  INTERVAL_ABOVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(-INFINITY_VALUE), SECOND, 9, 6, NOTHING,
                                                     INTERVAL_BELOW),
        // Single precision: 999999999 is the float 1000000000, above the limit.
        Both<TDW_SQL_REAL, TDW_SQL_INTERVAL_SECOND>(REAL, Of(999999999.0f), SECOND, 9, 0, NOTHING,
                                                    INTERVAL_ABOVE),
        Both<TDW_SQL_REAL, TDW_SQL_INTERVAL_DAY>(REAL, Of(-999999999.0f), DAY, 9, 0, NOTHING, INTERVAL_BELOW),
        Both<TDW_SQL_REAL, TDW_SQL_INTERVAL_SECOND>(REAL, Of(2.5f), SECOND, 2, 3, Seconds(2, 500, false),
                                                    CLEAN),
        Both<TDW_SQL_REAL, TDW_SQL_INTERVAL_DAY>(REAL, Of(-1.5f), DAY, 1, 0, Whole(1, true),
                                                 FRACTION_NEGATIVE),
        Both<TDW_SQL_REAL, TDW_SQL_INTERVAL_DAY>(REAL, Of(std::numeric_limits<float>::quiet_NaN()), DAY, 2, 0,
                                                 NOTHING, INTERVAL_NO_SIDE),
        // A negative value below one second that keeps no digit is a zero
        // interval, and a zero interval is not negative.
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_DAY>(DOUBLE, Of(-0.5), DAY, 2, 0, Whole(0, false),
                                                  FRACTION_NEGATIVE),
        Both<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>(DOUBLE, Of(-0.05), SECOND, 2, 1, Seconds(0, 0, false),
                                                     CLEAN),
    });
}

// The classes of exact numbers: NUMERIC and DECIMAL from the SQL-to-SQL
// table, the application's C NUMERIC from the C-to-SQL table.
template <TDWType T>
CastCase FromExact(const char* value, TypeOf target, int64_t leading, int16_t fractional, Bytes stored,
                   Expected expected)
{
    // The null C creator makes RunCases skip the C road. Of copies the parsed number byte by byte,
    // so its type must fit the array in Bytes, which a static_assert checks.
    return {SQL<TDW_SQL_NUMERIC, T>,
            nullptr,
            NUMERIC,
            Of(Exact(value)),
            target,
            stored,
            expected,
            leading,
            fractional};
}

// The counterpart of FromExact for the C road alone. NUMERIC is passed as the source for its C
// type, SQL_C_NUMERIC, from which RunCases builds the application's buffer.
template <TDWType T>
CastCase FromCNumeric(CNumericStruct value, TypeOf target, int64_t leading, int16_t fractional, Bytes stored,
                      Expected expected)
{
    return {nullptr,   C_ONLY<TDW_C_NUMERIC, T>, NUMERIC, Of(value), target, stored, expected, leading,
            fractional};
}

// Unlike floating-point sources, exact ones report digits cut from SECOND: 12.345 at precision 2
// stores 12 and 34 with FRACTION_POSITIVE. The spelling of the number does not matter, so "12.000"
// and "1.2E1" both give a clean 12.
TEST(SqlToSqlNumberIntervalConvertersTest, ExactNumbersKeepTheirIntegerPartAndFractionDigits)
{
    // CNumeric takes precision, scale, sign and magnitude, where sign 1 is positive and 0
    // negative. So (3, 2, 0, 725) is -7.25, and a negative scale multiplies: (2, -1, 1, 5) is 50.
    // The last two rows carry a sign of 7 and a scale of 40, and expect OUT_OF_RANGE_NO_SIDE
    // instead of one of the interval results.
    RunCases({
        FromExact<TDW_SQL_INTERVAL_DAY>("-7.25", DAY, 2, 0, Whole(7, true), FRACTION_NEGATIVE),
        FromExact<TDW_SQL_INTERVAL_HOUR>("123", HOUR, 2, 0, NOTHING, INTERVAL_ABOVE),
        FromExact<TDW_SQL_INTERVAL_HOUR>("-123", HOUR, 2, 0, NOTHING, INTERVAL_BELOW),
        FromExact<TDW_SQL_INTERVAL_MINUTE>("999999999", MINUTE, 9, 0, Whole(999999999, false), CLEAN),
        FromExact<TDW_SQL_INTERVAL_MINUTE>("1000000000", MINUTE, 9, 0, NOTHING, INTERVAL_ABOVE),
        FromExact<TDW_SQL_INTERVAL_MONTH>("-99999999999999999999.5", MONTH, 9, 0, NOTHING, INTERVAL_BELOW),
        FromExact<TDW_SQL_INTERVAL_YEAR>("12.000", YEAR, 2, 0, Whole(12, false), CLEAN),
        FromExact<TDW_SQL_INTERVAL_YEAR>("1.2E1", YEAR, 2, 0, Whole(12, false), CLEAN),
        FromExact<TDW_SQL_INTERVAL_DAY>("-0.5", DAY, 2, 0, Whole(0, false), FRACTION_NEGATIVE),
        FromExact<TDW_SQL_INTERVAL_SECOND>("0.000", SECOND, 2, 6, Seconds(0, 0, false), CLEAN),
        FromExact<TDW_SQL_INTERVAL_SECOND>("0.0000001", SECOND, 2, 6, Seconds(0, 0, false),
                                           FRACTION_POSITIVE),
        FromExact<TDW_SQL_INTERVAL_SECOND>("12.345", SECOND, 2, 2, Seconds(12, 34, false), FRACTION_POSITIVE),
        FromExact<TDW_SQL_INTERVAL_SECOND>("-12.345", SECOND, 2, 2, Seconds(12, 34, true), FRACTION_NEGATIVE),
        FromExact<TDW_SQL_INTERVAL_SECOND>("12.5", SECOND, 2, 3, Seconds(12, 500, false), CLEAN),
        // Only digits that are not zero are lost by the cut.
        FromExact<TDW_SQL_INTERVAL_SECOND>("1.500", SECOND, 2, 1, Seconds(1, 5, false), CLEAN),
        FromExact<TDW_SQL_INTERVAL_SECOND>("1.501", SECOND, 2, 1, Seconds(1, 5, false), FRACTION_POSITIVE),
        FromExact<TDW_SQL_INTERVAL_SECOND>("100.5", SECOND, 2, 1, NOTHING, INTERVAL_ABOVE),
        FromExact<TDW_SQL_INTERVAL_SECOND>("-1E10", SECOND, 9, 1, NOTHING, INTERVAL_BELOW),
        // C NUMERIC: the magnitude scaled by the structure's own scale byte.
        FromCNumeric<TDW_SQL_INTERVAL_DAY>(CNumeric(3, 2, 0, 725), DAY, 2, 0, Whole(7, true),
                                           FRACTION_NEGATIVE),
        FromCNumeric<TDW_SQL_INTERVAL_HOUR>(CNumeric(3, 0, 1, 123), HOUR, 2, 0, NOTHING, INTERVAL_ABOVE),
        FromCNumeric<TDW_SQL_INTERVAL_MINUTE>(CNumeric(2, -1, 1, 5), MINUTE, 2, 0, Whole(50, false), CLEAN),
        FromCNumeric<TDW_SQL_INTERVAL_MONTH>(CNumeric(10, 0, 1, 1000000000), MONTH, 9, 0, NOTHING,
                                             INTERVAL_ABOVE),
        FromCNumeric<TDW_SQL_INTERVAL_YEAR>(CNumeric(1, 0, 1, 9), YEAR, 1, 0, Whole(9, false), CLEAN),
        FromCNumeric<TDW_SQL_INTERVAL_SECOND>(CNumeric(3, 2, 0, 725), SECOND, 2, 1, Seconds(7, 2, true),
                                              FRACTION_NEGATIVE),
        FromCNumeric<TDW_SQL_INTERVAL_SECOND>(CNumeric(5, 4, 1, 12345), SECOND, 2, 6,
                                              Seconds(1, 234500, false), CLEAN),
        // A broken structure is refused before it is read as a number.
        FromCNumeric<TDW_SQL_INTERVAL_DAY>(CNumeric(3, 0, 7, 1), DAY, 2, 0, NOTHING, OUT_OF_RANGE_NO_SIDE),
        FromCNumeric<TDW_SQL_INTERVAL_SECOND>(CNumeric(3, 40, 1, 1), SECOND, 2, 6, NOTHING,
                                              OUT_OF_RANGE_NO_SIDE),
    });
}

// A NULL source yields no result object, a NULL target and the target's record size as data
// length, with the record itself untouched. The source is an integer even for the FLOAT and
// NUMERIC classes, so the outcome must not depend on the source's type.
TEST(SqlToSqlNumberIntervalConvertersTest, ANullSourceStillGetsTheRecordSize)
{
    struct Class
    {
        SqlCreator m_sql;
        CCreator m_c;
        TypeOf m_target;
    };
    const Class classes[] = {
        {SQL<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>, FROM_C<TDW_SQL_SINTEGER, TDW_SQL_INTERVAL_DAY>, DAY},
        {SQL<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>, FROM_C<TDW_SQL_FLOAT, TDW_SQL_INTERVAL_SECOND>, SECOND},
        {SQL<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_HOUR>, C_ONLY<TDW_C_NUMERIC, TDW_SQL_INTERVAL_HOUR>, HOUR},
        {SQL<TDW_SQL_NUMERIC, TDW_SQL_INTERVAL_SECOND>, C_ONLY<TDW_C_NUMERIC, TDW_SQL_INTERVAL_SECOND>,
         SECOND},
    };
    for (const Class& c : classes)
    {
        SqlValue source(SINTEGER);
        source.Data().SetNull(true);
        SqlValue target(c.m_target);
        // Stale already marks the target NULL and sets its tag to -7, so the change of the tag to
        // the record size is what shows that the converter acted.
        target.Stale(c.m_target.m_size);
        // A null pointer here means a clean conversion. RunSql also returns one when no converter
        // could be built, but it has recorded a failure by then.
        EXPECT_TRUE(RunSql(c.m_sql, source, target).IsNull());
        EXPECT_TRUE(target.Data().IsNull());
        EXPECT_EQ(static_cast<int64_t>(c.m_target.m_size), target.Data().GetTag());
        EXPECT_EQ(STALE, target.Record()[0]);

        CValue cSource(SQL_C_SLONG);
        cSource.Wrapper().IsNull = true;
        // With no buffer behind it, a converter that read the value before looking at the NULL
        // flag would read through a null pointer.
        cSource.Wrapper().Data = nullptr;
        // The SQL road has just set the tag to the expected size. Without a second reset the C
        // road's checks could pass on what was left over.
        target.Stale(c.m_target.m_size);
        EXPECT_TRUE(RunC(c.m_c, cSource, target).IsNull());
        EXPECT_TRUE(target.Data().IsNull());
        EXPECT_EQ(static_cast<int64_t>(c.m_target.m_size), target.Data().GetTag());
        EXPECT_EQ(STALE, target.Record()[0]);
    }
}

// An interval of several fields has no single field for a number to fill, so the class refuses
// before it looks at NULL. The target is not touched at all: its tag keeps the -7 from Stale,
// whereas a value refused for its range still gets the record size.
TEST(SqlToSqlNumberIntervalConvertersTest, MultiFieldIntervalsRefuseEveryNumberNullOrNot)
{
    const TypeOf dayToHour{SQL_INTERVAL_DAY_TO_HOUR, false, 0, 12};
    for (const bool isNull : {false, true})
    {
        SqlValue source(SINTEGER);
        source.Set(Of<int32_t>(5));
        // This must follow Set, which clears the NULL flag; in the other order both passes would
        // test a value that is not NULL.
        source.Data().SetNull(isNull);
        SqlValue target(dayToHour);
        target.Stale(dayToHour.m_size);
        // One class serves these targets whatever the source: the same TDW_SQL_BIT pair gets an
        // integer here and a double on the C road below. The temporary that holds the result lives
        // until the end of the statement, so the raw pointer stays valid during the check.
        ExpectResult(RunSql(SQL<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR>, source, target).Get(),
                     INTERVAL_NO_SIDE);
        EXPECT_EQ(-7, target.Data().GetTag());
        EXPECT_EQ(STALE, target.Record()[0]);

        CValue cSource(SQL_C_DOUBLE);
        cSource.Set(Of(5.0));
        cSource.Wrapper().IsNull = isNull;
        // The target is not made stale again, because the checks above require the SQL road to
        // have left its tag and first byte as they were.
        ExpectResult(RunC(FROM_C<TDW_SQL_BIT, TDW_SQL_INTERVAL_DAY_TO_HOUR>, cSource, target).Get(),
                     INTERVAL_NO_SIDE);
        EXPECT_EQ(-7, target.Data().GetTag());
        EXPECT_EQ(STALE, target.Record()[0]);
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
