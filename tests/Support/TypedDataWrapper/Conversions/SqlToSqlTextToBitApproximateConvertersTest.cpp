/*
 * Feeds character text to the converters for BIT, REAL and FLOAT targets and checks the stored
 * value, the data length and the result. TextRoads does the work in its constructor: it encodes
 * one text four ways, fills four targets with a marker byte, converts, and leaves targets and
 * results paired by index for the test to read. The marker makes a refused conversion visible,
 * because the target must still hold it. The last two tests call the conversion helpers directly,
 * for unreadable text, odd lengths and NULL.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToBitApproximateConverters.h"
#include "tests/Support/TypedDataWrapper/Conversions/ExactBitsApproximateTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;
using namespace ExactBitsApproximateTest;

// The C WCHAR cases pass UTF-16LE bytes, so they depend on the driver manager's encoding being
// UTF-16LE while a test runs.
class SqlToSqlTextToBitApproximateConvertersTest : public DriverManagerEncodingTest
{};

// Neither 0 nor 1, so an untouched BIT target cannot be mistaken for a stored bit.
constexpr uint8_t UNSTORED = 0xA5;

// One text through the four roads of a target: SQL CHAR, SQL WCHAR
// (UTF-16BE), C CHAR and C WCHAR (the driver manager's UTF-16LE).
template <TDWType NARROW, TDWType WIDE, TDWType TARGET> struct TextRoads
{
    explicit TextRoads(int16_t targetType, const std::string& text)
        : m_targets{SqlValue(targetType), SqlValue(targetType), SqlValue(targetType), SqlValue(targetType)}
    {
        SqlValue narrow(SQL_LONGVARCHAR);
        narrow.Text(text);
        SqlValue wide(SQL_WVARCHAR, ENC_UTF16_BE);
        // Big-endian here and little-endian for the C parameter: "1" is 00 31 on this road and 31
        // 00 on the other, so a converter that assumed one byte order would fail on one of them.
        wide.Text(WideText(text, ENC_UTF16_BE));
        CParameter narrowParameter(SQL_C_CHAR, text);
        CParameter wideParameter(SQL_C_WCHAR, WideText(text, ENC_UTF16_LE));
        // The fill has to precede the conversions, or it would wipe out what they stored.
        for (SqlValue& target : m_targets)
        {
            std::memset(target.Data().GetBuffer(), UNSTORED, 8);
        }
        // The index order is what the tests print in their traces: 0 and 1 are the SQL roads, 2
        // and 3 the C ones, narrow before wide.
        m_results[0] = ConvertSql<NARROW, TARGET>(narrow, m_targets[0]);
        m_results[1] = ConvertSql<WIDE, TARGET>(wide, m_targets[1]);
        m_results[2] = ConvertC<NARROW, TARGET>(narrowParameter, m_targets[2]);
        m_results[3] = ConvertC<WIDE, TARGET>(wideParameter, m_targets[3]);
    }

    SqlValue m_targets[4];
    AutoPtr<ConversionResult> m_results[4];
};

TEST_F(SqlToSqlTextToBitApproximateConvertersTest, TextBecomesBit)
{
    // The range is checked on the value before its fraction is dropped: "-0.1" is refused although
    // it would cut to 0, while "1.9" is kept as 1. A special word may have blanks on both sides
    // here, unlike in the REAL and DOUBLE cases.
    const struct
    {
        const char* m_text;
        uint8_t m_bit;
        Expected m_result;
    } cases[] = {
        {" 1 ", 1, CLEAN},
        {"0", 0, CLEAN},
        {"1.0", 1, CLEAN},
        {"+1e0", 1, CLEAN},
        {"0.5", 0, FRACTION_NEGATIVE}, // the information is the bit kept
        {"1.9", 1, FRACTION_POSITIVE},
        {"2", UNSTORED, OUT_OF_RANGE_ABOVE},
        {"-0.1", UNSTORED, OUT_OF_RANGE_BELOW},
        // Blank text is no number.
        {"   ", UNSTORED, INVALID_TEXT},
        {"", UNSTORED, INVALID_TEXT},
        {"inf", UNSTORED, OUT_OF_RANGE_NO_SIDE},
        {" Infin ", UNSTORED, OUT_OF_RANGE_NO_SIDE},
        {"-INF", UNSTORED, OUT_OF_RANGE_NO_SIDE},
        {" nan", UNSTORED, OUT_OF_RANGE_NO_SIDE},
        {"in", UNSTORED, INVALID_TEXT},
        {"1 0", UNSTORED, INVALID_TEXT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        TextRoads<TDW_SQL_CHAR, TDW_SQL_WCHAR, TDW_SQL_BIT> roads(SQL_BIT, c.m_text);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            ExpectResult(roads.m_results[i].Get(), c.m_result);
            // The data length is expected on refused rows too, so it says nothing about whether a
            // bit was stored.
            EXPECT_EQ(1, roads.m_targets[i].Data().GetTag());
            EXPECT_EQ(c.m_bit, roads.m_targets[i].Read<uint8_t>());
        }
    }
}

// NaN compares unequal to itself; the stored bits tell.
template <typename NUMBER> void ExpectStored(NUMBER expected, NUMBER stored)
{
    if (std::isnan(expected))
    {
        EXPECT_TRUE(std::isnan(stored));
    }
    else
    {
        EXPECT_EQ(expected, stored);
        // Zeros of either sign compare equal, so the sign is checked apart. "-1e-50" into REAL
        // must give +0.0; a plain cast to float would give -0.0 and pass the comparison above.
        EXPECT_EQ(std::signbit(expected), std::signbit(stored));
    }
}

TEST_F(SqlToSqlTextToBitApproximateConvertersTest, TextBecomesRealAndDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A marker for the table, distinct from the values its rows expect; it is never written to a
    // target.
    const double unstored = 1234.5;
    // REAL and DOUBLE have separate expectations because their ranges differ: "1e39" is too large
    // for a float but fits a double. Values too small become zero without a warning: "1e-50" does
    // so for REAL alone, and "1e-320", below the smallest normal double, for both.
    const struct
    {
        const char* m_text;
        double m_real; // unstored: nothing stored
        Expected m_realResult;
        double m_double;
        Expected m_doubleResult;
    } cases[] = {
        {" 2.5 ", 2.5, CLEAN, 2.5, CLEAN},
        {"-1.5e3", -1500.0, CLEAN, -1500.0, CLEAN},
        {"0.1", static_cast<double>(0.1f), CLEAN, 0.1, CLEAN},
        {"inf", inf, CLEAN, inf, CLEAN},
        {"  INFINITY", inf, CLEAN, inf, CLEAN},
        {"-Infin", -inf, CLEAN, -inf, CLEAN},
        {"NaN", nan, CLEAN, nan, CLEAN},
        // A word followed by blanks is no word.
        {"inf ", unstored, INVALID_TEXT, unstored, INVALID_TEXT},
        {"1e39", unstored, OUT_OF_RANGE_ABOVE, 1e39, CLEAN},
        {" -1e39", unstored, OUT_OF_RANGE_BELOW, -1e39, CLEAN},
        // The largest single value is one.
        {"3.4028234663852886e38", static_cast<double>(FLT_MAX), CLEAN, 3.4028234663852886e38, CLEAN},
        {"1e-50", 0.0, CLEAN, 1e-50, CLEAN},
        {"-1e-50", 0.0, CLEAN, -1e-50, CLEAN},
        {"1e309", unstored, OUT_OF_RANGE_ABOVE, unstored, OUT_OF_RANGE_ABOVE},
        {"-1e309", unstored, OUT_OF_RANGE_BELOW, unstored, OUT_OF_RANGE_BELOW},
        {"1e-320", 0.0, CLEAN, 0.0, CLEAN},
        {"   ", unstored, INVALID_TEXT, unstored, INVALID_TEXT},
        {"", unstored, INVALID_TEXT, unstored, INVALID_TEXT},
        {"2.5x", unstored, INVALID_TEXT, unstored, INVALID_TEXT},
        {"0x10", unstored, INVALID_TEXT, unstored, INVALID_TEXT},
        {"\t1", unstored, INVALID_TEXT, unstored, INVALID_TEXT},
        {"e5", unstored, INVALID_TEXT, unstored, INVALID_TEXT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        TextRoads<TDW_SQL_CHAR, TDW_SQL_WCHAR, TDW_SQL_REAL> reals(SQL_REAL, c.m_text);
        TextRoads<TDW_SQL_CHAR, TDW_SQL_WCHAR, TDW_SQL_FLOAT> doubles(SQL_DOUBLE, c.m_text);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            ExpectResult(reals.m_results[i].Get(), c.m_realResult);
            EXPECT_EQ(4, reals.m_targets[i].Data().GetTag());
            // Exact comparison is enough, since the marker is copied and not computed. A NaN row
            // compares unequal and so goes on to ExpectStored.
            if (unstored == c.m_real)
            {
                // Read as an integer, so that the check covers the bits of all four bytes and not
                // a floating-point value.
                EXPECT_EQ(0xA5A5A5A5u, reals.m_targets[i].Read<uint32_t>());
            }
            else
            {
                // The cast loses nothing, because the finite REAL expectations in the table are
                // already exact float values.
                ExpectStored(static_cast<float>(c.m_real), reals.m_targets[i].Read<float>());
            }
            ExpectResult(doubles.m_results[i].Get(), c.m_doubleResult);
            EXPECT_EQ(8, doubles.m_targets[i].Data().GetTag());
            if (unstored == c.m_double)
            {
                EXPECT_EQ(0xA5A5A5A5A5A5A5A5u, doubles.m_targets[i].Read<uint64_t>());
            }
            else
            {
                ExpectStored(c.m_double, doubles.m_targets[i].Read<double>());
            }
        }
    }
}

TEST_F(SqlToSqlTextToBitApproximateConvertersTest, TextThatCannotBeReadIsRefused)
{
    // U+0131 has no single-byte form.
    SqlValue wide(SQL_WCHAR, ENC_UTF16_LE);
    // The explicit length keeps the zero byte inside the string. The units are U+0031 and U+0131;
    // the low byte of the second is 0x31, so a converter that merely dropped high bytes would read
    // "11" and accept it as a REAL.
    wide.Text(std::string("1\0\x31\x01", 4));
    SqlValue bit(SQL_BIT);
    ExpectResult((ConvertSql<TDW_SQL_WCHAR, TDW_SQL_BIT>(wide, bit)).Get(), INVALID_TEXT);
    EXPECT_EQ(1, bit.Data().GetTag());
    CParameter wideParameter(SQL_C_WCHAR, std::string("1\0\x31\x01", 4));
    SqlValue real(SQL_REAL);
    ExpectResult((ConvertC<TDW_SQL_WCHAR, TDW_SQL_REAL>(wideParameter, real)).Get(), INVALID_TEXT);
    EXPECT_EQ(4, real.Data().GetTag());

    // A length that is still an indicator.
    CParameter unresolved(SQL_C_CHAR, std::string("1"));
    // The text itself is a valid number, so the refusal can come from the negative length alone.
    unresolved.Wrapper().BufferLength = -3;
    SqlValue dbl(SQL_FLOAT);
    ExpectResult((ConvertC<TDW_SQL_CHAR, TDW_SQL_FLOAT>(unresolved, dbl)).Get(), INVALID_TEXT);
    EXPECT_EQ(8, dbl.Data().GetTag());

    // Bytes past the length are not the text's.
    CParameter shorter(SQL_C_CHAR, std::string("12"));
    // With one byte counted the text is "1" and fits a bit; reading both bytes would give 12,
    // which is out of range.
    shorter.Wrapper().BufferLength = 1;
    ExpectResult((ConvertC<TDW_SQL_CHAR, TDW_SQL_BIT>(shorter, bit)).Get(), CLEAN);
    EXPECT_EQ(1, bit.Read<uint8_t>());
}

TEST_F(SqlToSqlTextToBitApproximateConvertersTest, NullTextGivesNull)
{
    // The calls vary the type codes as well as the converter classes: the CHAR, VARCHAR and
    // LONGVARCHAR forms share the narrow class, their wide counterparts the wide one, and
    // SQL_DOUBLE and SQL_FLOAT both go with TDW_SQL_FLOAT.
    ExpectNullGivesNull<TDW_SQL_CHAR, TDW_SQL_BIT>(SQL_CHAR, SQL_C_CHAR, SQL_BIT);
    ExpectNullGivesNull<TDW_SQL_WCHAR, TDW_SQL_BIT>(SQL_WCHAR, SQL_C_WCHAR, SQL_BIT);
    ExpectNullGivesNull<TDW_SQL_CHAR, TDW_SQL_REAL>(SQL_VARCHAR, SQL_C_CHAR, SQL_REAL);
    ExpectNullGivesNull<TDW_SQL_WCHAR, TDW_SQL_REAL>(SQL_WVARCHAR, SQL_C_WCHAR, SQL_REAL);
    ExpectNullGivesNull<TDW_SQL_CHAR, TDW_SQL_FLOAT>(SQL_LONGVARCHAR, SQL_C_CHAR, SQL_DOUBLE);
    ExpectNullGivesNull<TDW_SQL_WCHAR, TDW_SQL_FLOAT>(SQL_WLONGVARCHAR, SQL_C_WCHAR, SQL_FLOAT);
}

} // namespace
} // namespace Support
} // namespace Orvel
