/*
 * Runs conversions among bits, approximate and exact numbers through the SQL and the C side of
 * each converter and expects the same outcome from both. ConvertBothWays marks two targets, then
 * leaves the SQL result at index 0 and the C result at index 1, which the tests walk in a loop.
 * The case tables pair a source value with the stored value and the report. A value out of range
 * is treated differently by target: a bit is left unstored, while a real receives an infinity.
 * NULL and unbound sources come last.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/SqlToSqlBitApproximateConverters.h"
#include "tests/Support/TypedDataWrapper/Conversions/ExactBitsApproximateTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;
using namespace ExactBitsApproximateTest;

// Neither 0 nor 1, so a bit target that still holds it was not written.
constexpr uint8_t UNSTORED = 0xA5;

// A number through the SQL side and the C side of a class.
template <TDWType SOURCE, TDWType TARGET, typename NUMBER>
void ConvertBothWays(int16_t sqlType, int16_t cType, NUMBER value, SqlValue (&targets)[2],
                     AutoPtr<ConversionResult> (&results)[2])
{
    SqlValue source(sqlType);
    source.Record(value);
    CParameter parameter(cType, value);
    for (SqlValue& target : targets)
    {
        // Must come before the conversions: without the marker, a converter that stored nothing
        // could not be told from one that stored 0.
        std::memset(target.Data().GetBuffer(), UNSTORED, 8);
    }
    results[0] = ConvertSql<SOURCE, TARGET>(source, targets[0]);
    results[1] = ConvertC<SOURCE, TARGET>(parameter, targets[1]);
}

TEST(SqlToSqlBitApproximateConvertersTest, ApproximateNumbersBecomeBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The range is judged on the whole value before the fraction is cut. So 1.9999 gives 1 with a
    // fraction report, but -0.5 is below the range although cutting it would give 0, and 2.0 is
    // the first value listed above it. Negative zero counts as zero.
    const struct
    {
        double m_value;
        uint8_t m_bit;
        Expected m_result;
    } cases[] = {
        {0.0, 0, CLEAN},
        {-0.0, 0, CLEAN},
        {1.0, 1, CLEAN},
        // Every cut fraction of an approximate number has information 1.
        {0.5, 0, FRACTION_POSITIVE},
        {1.5, 1, FRACTION_POSITIVE},
        {1.9999, 1, FRACTION_POSITIVE},
        {2.0, UNSTORED, OUT_OF_RANGE_ABOVE},
        {inf, UNSTORED, OUT_OF_RANGE_ABOVE},
        {-0.5, UNSTORED, OUT_OF_RANGE_BELOW},
        {-inf, UNSTORED, OUT_OF_RANGE_BELOW},
        {std::numeric_limits<double>::quiet_NaN(), UNSTORED, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        SqlValue fromDouble[2] = {SqlValue(SQL_BIT), SqlValue(SQL_BIT)};
        AutoPtr<ConversionResult> doubleResults[2];
        ConvertBothWays<TDW_SQL_FLOAT, TDW_SQL_BIT>(SQL_DOUBLE, SQL_C_DOUBLE, c.m_value, fromDouble,
                                                    doubleResults);
        SqlValue fromReal[2] = {SqlValue(SQL_BIT), SqlValue(SQL_BIT)};
        AutoPtr<ConversionResult> realResults[2];
        // Narrowing keeps each case on its side of the limits: 1.9999 is still below 2 as a float,
        // and infinities and NaN stay what they are.
        ConvertBothWays<TDW_SQL_REAL, TDW_SQL_BIT>(SQL_REAL, SQL_C_FLOAT, static_cast<float>(c.m_value),
                                                   fromReal, realResults);
        for (int i = 0; i < 2; ++i)
        {
            ExpectResult(doubleResults[i].Get(), c.m_result);
            // The tag is 1 in each case, even where the value was out of range and the marker is
            // still in the buffer.
            EXPECT_EQ(1, fromDouble[i].Data().GetTag());
            EXPECT_EQ(c.m_bit, fromDouble[i].Read<uint8_t>());
            ExpectResult(realResults[i].Get(), c.m_result);
            EXPECT_EQ(1, fromReal[i].Data().GetTag());
            EXPECT_EQ(c.m_bit, fromReal[i].Read<uint8_t>());
        }
    }
}

TEST(SqlToSqlBitApproximateConvertersTest, DoublesBecomeReals)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Rounding to the nearest float is not reported, so 0.1 is clean. Neither is underflow: 1e-300
    // becomes zero and keeps its sign. An infinite source counts as out of range although the
    // target can hold infinity, while NaN passes cleanly.
    const struct
    {
        double m_value;
        float m_real;
        Expected m_result;
    } cases[] = {
        {0.1, 0.1f, CLEAN},
        {-2.5, -2.5f, CLEAN},
        {static_cast<double>(FLT_MAX), FLT_MAX, CLEAN},
        {1e-300, 0.0f, CLEAN},
        {-1e-300, -0.0f, CLEAN},
        // Beyond the single range the target holds the infinity of that side.
        {1e300, inf, OUT_OF_RANGE_ABOVE},
        {-1e300, -inf, OUT_OF_RANGE_BELOW},
        {std::numeric_limits<double>::infinity(), inf, OUT_OF_RANGE_ABOVE},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), CLEAN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        SqlValue targets[2] = {SqlValue(SQL_REAL), SqlValue(SQL_REAL)};
        AutoPtr<ConversionResult> results[2];
        ConvertBothWays<TDW_SQL_FLOAT, TDW_SQL_REAL>(SQL_FLOAT, SQL_C_DOUBLE, c.m_value, targets, results);
        for (int i = 0; i < 2; ++i)
        {
            ExpectResult(results[i].Get(), c.m_result);
            EXPECT_EQ(4, targets[i].Data().GetTag());
            const float stored = targets[i].Read<float>();
            // NaN is unequal to itself, so it needs a test of its own.
            if (std::isnan(c.m_real))
            {
                EXPECT_TRUE(std::isnan(stored));
            }
            else
            {
                EXPECT_EQ(c.m_real, stored);
                // 0.0f and -0.0f compare equal; only the sign bit shows that -1e-300 became
                // negative zero.
                EXPECT_EQ(std::signbit(c.m_real), std::signbit(stored));
            }
        }
    }
}

TEST(SqlToSqlBitApproximateConvertersTest, BitsBecomeExactNumbers)
{
    // Any bit byte other than zero counts as one: 7 and 0xFF must both give the number 1.
    for (const uint8_t bit : {uint8_t{0}, uint8_t{1}, uint8_t{7}, uint8_t{0xFF}})
    {
        SCOPED_TRACE(static_cast<int>(bit));
        SqlValue targets[2] = {SqlValue(SQL_NUMERIC), SqlValue(SQL_DECIMAL)};
        AutoPtr<ConversionResult> results[2];
        ConvertBothWays<TDW_SQL_BIT, TDW_SQL_NUMERIC>(SQL_BIT, SQL_C_BIT, bit, targets, results);
        for (int i = 0; i < 2; ++i)
        {
            // Success here is a null result pointer, with no result object to look into.
            EXPECT_TRUE(results[i].IsNull());
            EXPECT_EQ(38, targets[i].Data().GetTag());
            const TDWExactNumericType value = targets[i].Read<TDWExactNumericType>();
            EXPECT_EQ(0, value.IsInvalid);
            EXPECT_EQ(0, value.Exponent);
            // The count is 2 for the value 0 as well as for 1, and the second word must be
            // cleared, as the targets are filled with the marker beforehand.
            EXPECT_EQ(2, value.WordCount);
            EXPECT_EQ(0 == bit ? 0 : 1, value.Words[0]);
            EXPECT_EQ(0, value.Words[1]);
        }
    }
}

TEST(SqlToSqlBitApproximateConvertersTest, NullAndUnboundSources)
{
    ExpectNullGivesNull<TDW_SQL_REAL, TDW_SQL_BIT>(SQL_REAL, SQL_C_FLOAT, SQL_BIT);
    ExpectNullGivesNull<TDW_SQL_FLOAT, TDW_SQL_BIT>(SQL_DOUBLE, SQL_C_DOUBLE, SQL_BIT);
    ExpectNullGivesNull<TDW_SQL_FLOAT, TDW_SQL_REAL>(SQL_FLOAT, SQL_C_DOUBLE, SQL_REAL);
    ExpectNullGivesNull<TDW_SQL_BIT, TDW_SQL_NUMERIC>(SQL_BIT, SQL_C_BIT, SQL_DECIMAL);

    SqlValue target(SQL_REAL);
    CParameter unbound(SQL_C_DOUBLE, 1.0);
    // The buffer is taken away but the parameter is not marked null, so the conversion reports a
    // missing value and the target does not become null.
    unbound.Wrapper().Data = nullptr;
    ExpectResult((ConvertC<TDW_SQL_FLOAT, TDW_SQL_REAL>(unbound, target)).Get(), NO_VALUE);
    EXPECT_FALSE(target.Data().IsNull());
    // The tag is set even though there was no value to store, to 4 for a real and, below, to 38
    // for a numeric.
    EXPECT_EQ(4, target.Data().GetTag());
    SqlValue exact(SQL_NUMERIC);
    CParameter unboundBit(SQL_C_BIT, uint8_t{1});
    unboundBit.Wrapper().Data = nullptr;
    ExpectResult((ConvertC<TDW_SQL_BIT, TDW_SQL_NUMERIC>(unboundBit, exact)).Get(), NO_VALUE);
    EXPECT_EQ(38, exact.Data().GetTag());
}

} // namespace
} // namespace Support
} // namespace Orvel
