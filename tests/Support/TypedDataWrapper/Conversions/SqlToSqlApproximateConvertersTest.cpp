/*
 * Drives the conversions of approximate numbers to wider approximate and to exact types, taking
 * each value down two roads: ConvertSql reads it from an SQL record and ConvertC from an
 * application's C buffer. Widening must keep the value bit for bit. Conversion to NUMERIC and
 * DECIMAL is driven by a table whose rows hold the target's precision and scale, the expected
 * report and the expected decimal text; the two roads share the report but may differ in text.
 * ExpectStored then reads the target back, so report and stored number are checked separately. The
 * last tests cover NULL sources and parameters without a buffer.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlApproximateConverters.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlDatesBinaryTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

using RealToFloat = SqlToSqlConverter<TDW_SQL_REAL, TDW_SQL_FLOAT>;
using RealToNumeric = SqlToSqlConverter<TDW_SQL_REAL, TDW_SQL_NUMERIC>;
using FloatToNumeric = SqlToSqlConverter<TDW_SQL_FLOAT, TDW_SQL_NUMERIC>;

// Each of these pairs a conversion code with the detail that goes with it. The sign of the source
// value picks the detail: -123.456 cut to two decimals reports the negative one.
constexpr Reported FRACTION_CUT_NEGATIVE{CONV_FRACTIONAL_TRUNCATION, CONV_FRACTION_NEGATIVE};
constexpr Reported ABOVE{CONV_NUMERIC_VALUE_OUT_OF_RANGE, CONV_OVERFLOW_ABOVE_MAXIMUM};
constexpr Reported BELOW{CONV_NUMERIC_VALUE_OUT_OF_RANGE, CONV_OVERFLOW_BELOW_MINIMUM};

TEST(SqlToSqlApproximateConvertersTest, RealWidensExactly)
{
    // The list holds a value with no finite binary form (1.1f), the lowest finite float, the
    // smallest subnormal and zero. The double of 1.1f is about 1.10000002384, not 1.1, so a
    // conversion that went through decimal text would fail the exact comparison.
    for (const float value : {1.1f, -3.4028235e38f, 1e-45f, 0.0f})
    {
        for (const int16_t targetType : {SQL_FLOAT, SQL_DOUBLE})
        {
            const std::string name = std::to_string(value);
            SourceValue source = MakeRecordSource(SQL_REAL, value);
            TargetValue fromSql(targetType);
            ExpectReported(CLEAN, ConvertSql<RealToFloat>(source, fromSql).Get(), name);
            EXPECT_EQ(static_cast<double>(value), fromSql.Read<double>()) << name;
            // A stored double leaves its size in bytes, 8, in the tag, for SQL_FLOAT and
            // SQL_DOUBLE alike.
            EXPECT_EQ(8, fromSql.Data->GetTag()) << name;

            CSource c = CSource::Of(SQL_C_FLOAT, value);
            TargetValue fromC(targetType);
            ExpectReported(CLEAN, ConvertC<RealToFloat>(c, fromC).Get(), name);
            EXPECT_EQ(static_cast<double>(value), fromC.Read<double>()) << name;
            EXPECT_EQ(8, fromC.Data->GetTag()) << name;
        }
    }
}

// One row of the approximate to exact table: the source value, the shape of the target and what
// both roads must report and store.
struct ExactCase
{
    const char* Name;
    double Value;
    // When true, Value is narrowed to float first and sent through the REAL converters; otherwise
    // it goes through the FLOAT ones as a double.
    bool IsFloat;
    int16_t Precision;
    int16_t Scale;
    std::string Text; // of the stored number; empty when nothing is stored
    // Both roads must give this same report, even where their stored texts differ.
    Reported Expected;
    // When set, Scale does not shape the result: 500 into a target of scale 10 stays "500", and
    // 3.14159 into one of scale 0 keeps its five decimals.
    bool IsScaleOfValue = false;
    // A cast cuts where an application's value is rounded, and pads where
    // it keeps its scale: its text when it differs.
    const char* CastText = nullptr;
};

// Precision is tested after the value has been brought to the scale, and overflow takes the place
// of a fraction report. 123.456 to (4,2) has five digits at two decimals, so it is ABOVE with no
// word of the cut; 100 to (3,2) needs five digits as 100.00 and fails too. The float rows start
// from the float's own shortest decimal: 0.1f gives "0.1", not the 0.100000001490116... of its
// double. NaN has neither side, so it reports a plain out of range.
const std::vector<ExactCase> EXACT_CASES = {
    // The shortest decimal of the value, rounded half away from zero to the
    // scale: 2.675 is 2.675, not the 2.67499... its binary value is.
    {"123.456 to (6,2)", 123.456, false, 6, 2, "123.46", FRACTION_CUT, false, "123.45"},
    {"-123.456 to (6,2)", -123.456, false, 6, 2, "-123.46", FRACTION_CUT_NEGATIVE, false, "-123.45"},
    {"2.675 to (10,2)", 2.675, false, 10, 2, "2.68", FRACTION_CUT, false, "2.67"},
    {"0.5 to (1,0)", 0.5, false, 1, 0, "1", FRACTION_CUT, false, "0"},
    // Brought to the scale, more digits than the precision: nothing stored.
    {"12345.6 to (5,2)", 12345.6, false, 5, 2, "", ABOVE},
    {"1234.5 to (5,2)", 1234.5, false, 5, 2, "", ABOVE},
    {"-12345.6 to (5,2)", -12345.6, false, 5, 2, "", BELOW},
    {"123.456 to (4,2)", 123.456, false, 4, 2, "", ABOVE},
    {"100 to (3,2)", 100.0, false, 3, 2, "", ABOVE},
    // Fewer fraction digits than the scale: an application's value keeps
    // its own, a cast pads to it.
    {"0.1 to (20,19)", 0.1, false, 20, 19, "0.1", CLEAN, false, "0.1000000000000000000"},
    {"0.1 to (10,5)", 0.1, false, 10, 5, "0.1", CLEAN, false, "0.10000"},
    {"real 0.1 to (10,5)", 0.1, true, 10, 5, "0.1", CLEAN, false, "0.10000"},
    {"real 1.5 to (2,1)", 1.5, true, 2, 1, "1.5", CLEAN},
    {"1e20 to (18,0)", 1e20, false, 18, 0, "", ABOVE},
    {"1e20 to (21,0)", 1e20, false, 21, 0, "100000000000000000000", CLEAN},
    // A type whose values carry their own scale takes the shortest decimal
    // as it is: a whole number at scale 0, a large one in exponent form.
    {"3.14159 own scale", 3.14159, false, 38, 0, "3.14159", CLEAN, true},
    {"1e-30 own scale", 1e-30, false, 38, 10, "0.000000000000000000000000000001", CLEAN, true},
    {"500 own scale", 500.0, false, 38, 10, "500", CLEAN, true},
    {"real 0.1 own scale", 0.1, true, 38, 10, "0.1", CLEAN, true},
    {"1e300 own scale", 1e300, false, 38, 10, "1" + std::string(300, '0'), CLEAN, true},
    // A whole number is its exact integer, as a decimal compares with it:
    // the double 1e23 is 99999999999999991611392, 2^60 is itself.
    {"1e23 own scale", 1e23, false, 38, 10, "99999999999999991611392", CLEAN, true},
    {"-2^60 own scale", -0x1p60, false, 38, 10, "-1152921504606846976", CLEAN, true},
    {"2^200 own scale", 0x1p200, false, 38, 10,
     "1606938044258990275541962092341162602522202993782792835301376", CLEAN, true},
    {"1e23 to (38,0)", 1e23, false, 38, 0, "99999999999999991611392", CLEAN},
    {"real 1e20 own scale", 1e20, true, 38, 10, "100000002004087734272", CLEAN, true},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), false, 10, 2, "", OUT_OF_RANGE},
    {"+infinity", std::numeric_limits<double>::infinity(), false, 10, 2, "", ABOVE},
    {"-infinity", -std::numeric_limits<double>::infinity(), true, 10, 2, "", BELOW},
};

// Reads the target as text for comparison. The rows expect plain digits from this call, never an
// exponent, even for 1e300 with its 301 digits.
std::string StoredText(const TargetValue& target)
{
    const TDWExactNumericType number = target.Read<TDWExactNumericType>();
    std::string text;
    number.ToString(text, true);
    return text;
}

// Checks what a conversion left in the target; road is "SQL" or "C" and decides which expected
// text applies.
void ExpectStored(const ExactCase& row, const TargetValue& target, const std::string& road)
{
    // CastText counts on the SQL road alone. For 2.675 to (10,2) the cast must leave "2.67" while
    // the C road must leave "2.68"; a row without CastText expects the same text from both.
    const std::string text = ("SQL" == road && nullptr != row.CastText) ? row.CastText : row.Text;
    const std::string name = std::string(row.Name) + " from " + road;
    // The row's Text decides here, not the text chosen above: an empty one means that neither road
    // stores anything.
    if (row.Text.empty())
    {
        // A rejected value must leave the target as it was made, with tag 0 and a number that
        // reads as 0, so no half-converted digits remain.
        EXPECT_EQ(0, target.Data->GetTag()) << name;
        EXPECT_EQ("0", StoredText(target)) << name;
        return;
    }
    EXPECT_EQ(text, StoredText(target)) << name;
    // The tag of a stored exact number is 38 whatever precision the row declares; (1,0) and (21,0)
    // give the same.
    EXPECT_EQ(38, target.Data->GetTag()) << name;
}

TEST(SqlToSqlApproximateConvertersTest, ApproximateToExactBringsTheShortestDecimalToTheScale)
{
    for (const ExactCase& row : EXACT_CASES)
    {
        for (const int16_t targetType : {SQL_NUMERIC, SQL_DECIMAL})
        {
            // Precision, scale and the own-scale flag must be in the metadata before converting,
            // as the same value gives different results under different shapes. Each road gets its
            // own target, so one cannot hide a failure of the other.
            TargetValue fromSql(targetType);
            fromSql.Metadata->m_precision = row.Precision;
            fromSql.Metadata->m_scale = row.Scale;
            fromSql.Metadata->m_isScaleOfValue = row.IsScaleOfValue;
            TargetValue fromC(targetType);
            fromC.Metadata->m_precision = row.Precision;
            fromC.Metadata->m_scale = row.Scale;
            fromC.Metadata->m_isScaleOfValue = row.IsScaleOfValue;
            if (row.IsFloat)
            {
                // Narrowing changes the number the row tests: 1e20 becomes 100000002004087734272,
                // the text that its own-scale row expects. Infinity stays infinity.
                const float value = static_cast<float>(row.Value);
                SourceValue source = MakeRecordSource(SQL_REAL, value);
                ExpectReported(row.Expected, ConvertSql<RealToNumeric>(source, fromSql).Get(), row.Name);
                CSource c = CSource::Of(SQL_C_FLOAT, value);
                ExpectReported(row.Expected, ConvertC<RealToNumeric>(c, fromC).Get(), row.Name);
            }
            else
            {
                // Both source types write to the same target. The report is checked on each pass,
                // while the stored text checked below is what the last pass, SQL_DOUBLE, left.
                for (const int16_t sourceType : {SQL_FLOAT, SQL_DOUBLE})
                {
                    SourceValue source = MakeRecordSource(sourceType, row.Value);
                    ExpectReported(row.Expected, ConvertSql<FloatToNumeric>(source, fromSql).Get(), row.Name);
                }
                CSource c = CSource::Of(SQL_C_DOUBLE, row.Value);
                ExpectReported(row.Expected, ConvertC<FloatToNumeric>(c, fromC).Get(), row.Name);
            }
            ExpectStored(row, fromSql, "SQL");
            ExpectStored(row, fromC, "C");
        }
    }
}

TEST(SqlToSqlApproximateConvertersTest, NullSetsOnlyTheNullFlag)
{
    SourceValue source = MakeRecordSource(SQL_DOUBLE, 1.5);
    // The record still holds 1.5 under the null flag, so a converter that ignored the flag would
    // show up as a stored number and a changed tag.
    source.Data->SetNull(true);
    TargetValue target(SQL_NUMERIC);
    ExpectReported(CLEAN, ConvertSql<FloatToNumeric>(source, target).Get(), "SQL");
    EXPECT_TRUE(target.Data->IsNull());
    EXPECT_EQ(0, target.Data->GetTag());

    CSource c = CSource::Of(SQL_C_FLOAT, 1.5f);
    // The C side marks NULL in the wrapper, with the buffer still bound to 1.5f; the target must
    // become null and still read 0.0.
    c.Wrapper.IsNull = true;
    TargetValue real(SQL_DOUBLE);
    ExpectReported(CLEAN, ConvertC<RealToFloat>(c, real).Get(), "C");
    EXPECT_TRUE(real.Data->IsNull());
    EXPECT_EQ(0.0, real.Read<double>());
}

// A parameter bound without a buffer is invalid data, never read.
TEST(SqlToSqlApproximateConvertersTest, NoBufferIsInvalidData)
{
    CSource real = CSource::Of(SQL_C_FLOAT, 1.5f);
    // Only the buffer pointer goes; IsNull is not set. That is what separates this case from a
    // NULL parameter, which converts cleanly.
    real.Wrapper.Data = nullptr;
    CSource dbl = CSource::Of(SQL_C_DOUBLE, 1.5);
    dbl.Wrapper.Data = nullptr;
    TargetValue wide(SQL_DOUBLE);
    // Invalid data carries the detail 0, and the target keeps its initial 0.0.
    ExpectReported(Reported{CONV_INVALID_DATA, 0}, ConvertC<RealToFloat>(real, wide).Get(), "REAL to FLOAT");
    EXPECT_EQ(0.0, wide.Read<double>());
    TargetValue numeric(SQL_NUMERIC);
    ExpectReported(Reported{CONV_INVALID_DATA, 0}, ConvertC<RealToNumeric>(real, numeric).Get(), "REAL");
    ExpectReported(Reported{CONV_INVALID_DATA, 0}, ConvertC<FloatToNumeric>(dbl, numeric).Get(), "FLOAT");
}

} // namespace
