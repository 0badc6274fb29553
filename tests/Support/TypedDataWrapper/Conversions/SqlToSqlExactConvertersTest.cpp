#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlExactConverters.h"
#include "tests/Support/TypedDataWrapper/Conversions/ExactBitsApproximateTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;
using namespace ExactBitsApproximateTest;

class SqlToSqlExactConvertersTest : public DriverManagerEncodingTest
{};

// 72 nines: as many digits as a record holds.
const std::string WIDEST = std::string(72, '9');
const std::string NEGATIVE_WIDEST = "-" + WIDEST;

TEST_F(SqlToSqlExactConvertersTest, ExactNumbersAreRescaled)
{
    const struct
    {
        const char* m_value;
        int16_t m_sourcePrecision;
        int16_t m_precision;
        int16_t m_scale;
        const char* m_stored; // nullptr: nothing checked
        Expected m_result;
    } cases[] = {
        {"12.345", 10, 10, 1, "12.3", FRACTION_POSITIVE},
        {"-12.345", 10, 10, 1, "-12.3", FRACTION_NEGATIVE},
        {"12.300", 10, 10, 1, "12.3", CLEAN},
        {"-0.001", 10, 10, 0, "0", FRACTION_NEGATIVE},
        {"7", 10, 10, 3, "7.000", CLEAN},
        // A precision of at least the source's holds the value as rescaled.
        {"12345", 5, 5, 2, "12345.00", CLEAN},
        // A narrower one counts the digits.
        {"1234", 10, 4, 0, "1234", CLEAN},
        {"123456", 10, 4, 0, nullptr, OUT_OF_RANGE_ABOVE},
        {"-123456", 10, 4, 0, nullptr, OUT_OF_RANGE_BELOW},
        {"123.456", 10, 4, 1, "123.4", FRACTION_POSITIVE},
        {"1234", 10, 10, -2, "1200", FRACTION_POSITIVE},
        // No record holds these digits at a larger scale.
        {WIDEST.c_str(), 38, 38, 2, nullptr, OUT_OF_RANGE_ABOVE},
        {NEGATIVE_WIDEST.c_str(), 38, 38, 2, nullptr, OUT_OF_RANGE_BELOW},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        SqlValue source(SQL_NUMERIC);
        source.PrecisionScale(c.m_sourcePrecision, 0).Exact(c.m_value);
        SqlValue target(SQL_DECIMAL);
        target.PrecisionScale(c.m_precision, c.m_scale);
        AutoPtr<ConversionResult> result = ConvertSql<TDW_SQL_NUMERIC, TDW_SQL_NUMERIC>(source, target);
        ExpectResult(result.Get(), c.m_result);
        EXPECT_EQ(38, target.Data().GetTag());
        EXPECT_FALSE(target.Data().IsNull());
        if (nullptr != c.m_stored)
        {
            EXPECT_EQ(c.m_stored, target.ExactText());
        }
    }
}

TEST_F(SqlToSqlExactConvertersTest, NullGivesNullOnEveryRoad)
{
    ExpectNullGivesNull<TDW_SQL_NUMERIC, TDW_SQL_NUMERIC>(SQL_DECIMAL, 0, SQL_NUMERIC);
    ExpectNullGivesNull<TDW_SQL_CHAR, TDW_SQL_NUMERIC>(SQL_CHAR, SQL_C_CHAR, SQL_DECIMAL);
    ExpectNullGivesNull<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>(SQL_WCHAR, SQL_C_WCHAR, SQL_NUMERIC);
}

// Every text road: SQL CHAR, SQL WCHAR (UTF-16BE), C CHAR and C WCHAR (the
// driver manager's encoding). SQL text is brought to the type's scale, cut
// toward zero; a parameter's text keeps its own digits and scale whatever
// the declared scale (never rounded to it), and its whole digits must fit.
TEST_F(SqlToSqlExactConvertersTest, TextIsParsedThenFitted)
{
    const struct
    {
        const char* m_text;
        int16_t m_precision;
        int16_t m_scale;
        const char* m_stored;
        Expected m_sqlResult;
        Expected m_cResult;
        const char* m_cStored; // when it differs from m_stored; "" for nothing
    } cases[] = {
        {" 123.45 ", 5, 2, "123.45", CLEAN, CLEAN, nullptr},
        {"-1.5E2", 5, 0, "-150", CLEAN, CLEAN, nullptr},
        {"1.5", 10, 3, "1.500", CLEAN, CLEAN, "1.5"},
        {"5E2", 10, 2, "500.00", CLEAN, CLEAN, "500"},
        // Three digits typed, but the rescaled value has two; a parameter
        // keeps them (DBD::ODBC declares every decimal with 0 digits).
        {"12.5", 2, 0, "12", FRACTION_POSITIVE, CLEAN, "12.5"},
        {"-12.5", 2, 0, "-12", FRACTION_NEGATIVE, CLEAN, "-12.5"},
        {"2.675", 38, 0, "2", FRACTION_POSITIVE, CLEAN, "2.675"},
        {"1E-30", 38, 0, "0", FRACTION_POSITIVE, CLEAN, "0.000000000000000000000000000001"},
        {"123.456", 5, 2, "123.45", FRACTION_POSITIVE, CLEAN, "123.456"},
        {"1234.5", 5, 2, "1234.50", CLEAN, OUT_OF_RANGE_ABOVE, ""},
        {"12345.6", 4, 0, nullptr, OUT_OF_RANGE_ABOVE, OUT_OF_RANGE_ABOVE, nullptr},
        {"-12345", 4, 0, nullptr, OUT_OF_RANGE_BELOW, OUT_OF_RANGE_BELOW, nullptr},
        // Four digits typed fit a precision of 4 in a cast; a parameter's
        // three whole digits do not fit DECIMAL(4,2).
        {"123.4", 4, 2, "123.40", CLEAN, OUT_OF_RANGE_ABOVE, ""},
        {"12a", 5, 0, nullptr, INVALID_TEXT, INVALID_TEXT, nullptr},
        {"   ", 5, 0, nullptr, INVALID_TEXT, INVALID_TEXT, nullptr},
        {"", 5, 0, nullptr, INVALID_TEXT, INVALID_TEXT, nullptr},
        // The words are out of range on both roads, never a truncation.
        {"inf", 5, 0, nullptr, OUT_OF_RANGE_ABOVE, OUT_OF_RANGE_ABOVE, nullptr},
        {" -INFIN ", 5, 0, nullptr, OUT_OF_RANGE_BELOW, OUT_OF_RANGE_BELOW, nullptr},
        {"NaN", 5, 0, nullptr, OUT_OF_RANGE_NO_SIDE, OUT_OF_RANGE_NO_SIDE, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        SqlValue narrow(SQL_VARCHAR);
        narrow.Text(c.m_text);
        SqlValue wide(SQL_WLONGVARCHAR, ENC_UTF16_BE);
        wide.Text(WideText(c.m_text, ENC_UTF16_BE));
        CParameter narrowParameter(SQL_C_CHAR, std::string(c.m_text));
        CParameter wideParameter(SQL_C_WCHAR, WideText(c.m_text, ENC_UTF16_LE));

        SqlValue targets[4] = {SqlValue(SQL_NUMERIC), SqlValue(SQL_DECIMAL), SqlValue(SQL_NUMERIC),
                               SqlValue(SQL_DECIMAL)};
        for (SqlValue& target : targets)
        {
            target.PrecisionScale(c.m_precision, c.m_scale);
        }
        AutoPtr<ConversionResult> results[4] = {
            ConvertSql<TDW_SQL_CHAR, TDW_SQL_NUMERIC>(narrow, targets[0]),
            ConvertSql<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>(wide, targets[1]),
            ConvertC<TDW_SQL_CHAR, TDW_SQL_NUMERIC>(narrowParameter, targets[2]),
            ConvertC<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>(wideParameter, targets[3]),
        };
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            ExpectResult(results[i].Get(), i < 2 ? c.m_sqlResult : c.m_cResult);
            EXPECT_EQ(38, targets[i].Data().GetTag());
            const char* stored = (i >= 2 && nullptr != c.m_cStored) ? c.m_cStored : c.m_stored;
            if (nullptr != stored && '\0' != stored[0])
            {
                EXPECT_EQ(stored, targets[i].ExactText());
            }
        }
    }
}

TEST_F(SqlToSqlExactConvertersTest, ParametersAreReadWhereAndAsTheyAreBound)
{
    // The binding offset is added; the bytes past the length are not read.
    CParameter offset(SQL_C_CHAR, std::string("xx42.5!!"));
    offset.Wrapper().DataOffset = 2;
    offset.Wrapper().BufferLength = 4;
    SqlValue target(SQL_NUMERIC);
    target.PrecisionScale(10, 1);
    ExpectResult((ConvertC<TDW_SQL_CHAR, TDW_SQL_NUMERIC>(offset, target)).Get(), CLEAN);
    EXPECT_EQ("42.5", target.ExactText());

    // C WCHAR text is in the driver manager's encoding, whatever the column's.
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF32_LE);
    CParameter wide(SQL_C_WCHAR, WideText("-7", ENC_UTF32_LE));
    ExpectResult((ConvertC<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>(wide, target)).Get(), CLEAN);
    EXPECT_EQ("-7", target.ExactText());

    // A length that is still an indicator is not a byte count.
    for (int64_t indicator : {int64_t{-3}, int64_t{-1}, int64_t{-100}})
    {
        CParameter unresolved(SQL_C_CHAR, std::string("1"));
        unresolved.Wrapper().BufferLength = indicator;
        SqlValue other(SQL_NUMERIC);
        ExpectResult((ConvertC<TDW_SQL_CHAR, TDW_SQL_NUMERIC>(unresolved, other)).Get(), INVALID_TEXT);
        EXPECT_EQ(38, other.Data().GetTag());
    }
    CParameter unbound(SQL_C_CHAR, std::string("1"));
    unbound.Wrapper().Data = nullptr;
    ExpectResult((ConvertC<TDW_SQL_CHAR, TDW_SQL_NUMERIC>(unbound, target)).Get(), INVALID_TEXT);
}

TEST_F(SqlToSqlExactConvertersTest, WideTextBeyondOneByteIsRefused)
{
    SqlValue wide(SQL_WCHAR, ENC_UTF16_LE);
    wide.Text(std::string("1\0\0\x01", 4)); // "1" and U+0100
    SqlValue target(SQL_NUMERIC);
    target.PrecisionScale(10, 0);
    ExpectResult((ConvertSql<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>(wide, target)).Get(), INVALID_TEXT);

    CParameter parameter(SQL_C_WCHAR, std::string("1\0\0\x01", 4));
    ExpectResult((ConvertC<TDW_SQL_WCHAR, TDW_SQL_NUMERIC>(parameter, target)).Get(), INVALID_TEXT);
}

} // namespace
} // namespace Support
} // namespace Orvel
