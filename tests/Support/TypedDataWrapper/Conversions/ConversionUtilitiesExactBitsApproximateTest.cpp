/*
 * Checks how exact numbers become text in short targets, how damaged records are refused, and how
 * a target type's precision and scale are applied. The targets start with known contents, 'x'
 * characters or the number 8, so a refused conversion can be seen to have left them alone. The
 * tables pair each input with the text or number expected, the result posted and, for text, the
 * length, which stays that of the full text except where a bare point was dropped.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "tests/Support/TypedDataWrapper/Conversions/ExactBitsApproximateTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;
using namespace ExactBitsApproximateTest;

class ConversionUtilitiesExactBitsApproximateTest : public TextSwitchesTest
{};

// The value is the magnitude divided by ten to the scale: scale 3 and 123456 make 123.456.
CNumericStruct PositiveRecord(int8_t scale, uint64_t magnitude)
{
    CNumericStruct record;
    // The copy below fills just the first eight bytes of Value, so the rest must be zero or they
    // would add to the number.
    std::memset(&record, 0, sizeof(record));
    record.Precision = 20;
    record.Scale = scale;
    record.Sign = 1;
    // Puts the low byte first on a little-endian host, which is the order an ODBC numeric record
    // uses.
    std::memcpy(record.Value, &magnitude, sizeof(magnitude));
    return record;
}

// Text with a NUL into a capacity: fraction digits give way first, a bare
// point goes with the last of them, the integer digits never.
TEST_F(ConversionUtilitiesExactBitsApproximateTest, NumericRecordTextInShortBuffers)
{
    const struct
    {
        // Includes the NUL. With 5 the text would be "123.", whose bare point is dropped, making
        // the length 6. With 4, "123" and a NUL would fit, yet the call is refused: the place of
        // the point is required as well.
        int64_t m_capacity;
        const char* m_text; // nullptr: nothing written
        int64_t m_length;
        Expected m_result;
    } cases[] = {
        {8, "123.456", 7, CLEAN},
        {7, "123.45", 7, STRING_CUT},
        {6, "123.4", 7, STRING_CUT},
        {5, "123", 6, STRING_CUT},
        {4, nullptr, 7, OUT_OF_RANGE_NO_SIDE},
        {0, nullptr, 7, OUT_OF_RANGE_NO_SIDE},
        {-8, nullptr, 7, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_capacity);
        char buffer[16];
        std::memset(buffer, 'x', sizeof(buffer));
        int64_t length = -1;
        RecordingListener listener;
        ConversionUtilities::CNumericToChar(PositiveRecord(3, 123456), buffer, c.m_capacity, length,
                                            listener);
        ExpectResult(listener.Last(), c.m_result);
        EXPECT_EQ(c.m_length, length);
        if (nullptr == c.m_text)
        {
            // The whole buffer is compared, so that even a lone NUL written by a refused call
            // would be noticed.
            EXPECT_EQ(std::string(16, 'x'), std::string(buffer, 16));
        }
        else
        {
            EXPECT_STREQ(c.m_text, buffer);
        }
    }
}

// A target limited to L characters, no terminator; the data length stays the
// full length but for a dropped bare point.
TEST_F(ConversionUtilitiesExactBitsApproximateTest, ExactNumberTextInLimitedTargets)
{
    const struct
    {
        const char* m_value;
        // Whether a zero gets a digit before its point: "0.000" with the rule, ".000" without.
        // Other values below one have no such digit even with it, so -0.25 becomes "-.25".
        bool m_loneZero;
        uint32_t m_limit;
        const char* m_text; // nullptr: nothing written
        // For "0.000" in two characters, "0." loses its point and the length drops from 5 to 4.
        // Without the lone zero, ".0" keeps its point and the length is the 4 of ".000".
        int64_t m_dataLength;
        Expected m_result;
    } cases[] = {
        {"123.456", true, 128, "123.456", 7, CLEAN},
        {"123.456", true, 5, "123.4", 7, STRING_CUT},
        {"123.456", true, 4, "123", 6, STRING_CUT},
        {"123.456", true, 3, nullptr, 7, OUT_OF_RANGE_NO_SIDE},
        {"-0.25", true, 128, "-.25", 4, CLEAN},
        {"12E2", true, 128, "1200", 4, CLEAN},
        // A zero keeps its scale; the lone-zero rule gives it its "0".
        {"0.000", true, 128, "0.000", 5, CLEAN},
        {"0.000", true, 2, "0", 4, STRING_CUT},
        {"0", true, 1, "0", 1, CLEAN},
        {"0.000", false, 128, ".000", 4, CLEAN},
        {"0.000", false, 2, ".0", 4, STRING_CUT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        ConversionTextSettings::SetExactNumericLoneZero(c.m_loneZero);
        SqlValue source(SQL_NUMERIC);
        source.Exact(c.m_value);
        SqlValue target(SQL_VARCHAR);
        // The filler does two jobs: its length sets the limit, and it shows whether a refused
        // conversion touched the target.
        target.Text(std::string(c.m_limit, 'x'));
        RecordingListener listener;
        ConversionUtilities::ExactNumericToSqlChar(source.Data(), target.Data(), listener);
        ExpectResult(listener.Last(), c.m_result);
        EXPECT_LE(listener.Count(), 1u);
        EXPECT_EQ(c.m_dataLength, target.Data().GetTag());
        EXPECT_EQ(nullptr == c.m_text ? std::string(c.m_limit, 'x') : std::string(c.m_text), target.Bytes());
    }
}

TEST_F(ConversionUtilitiesExactBitsApproximateTest, DamagedExactRecordsAreOutOfRange)
{
    TDWExactNumericType invalid;
    invalid.IsInvalid = 1;
    TDWExactNumericType badCount = Exact("5");
    // The value is otherwise a valid 5; the word count alone makes the record unacceptable.
    badCount.WordCount = 17;
    for (const TDWExactNumericType& value : {invalid, badCount})
    {
        RecordingListener listener;
        TDWExactNumericType target = Exact("8");
        ConversionUtilities::ExactNumericToExactNumeric(value, 10, &target, 10, 2, listener);
        ExpectResult(listener.Last(), OUT_OF_RANGE_NO_SIDE);
        // A refused conversion must leave the earlier 8 in the target, not a zero or a partial
        // number.
        EXPECT_EQ(Exact("8"), target);

        SqlValue source(SQL_DECIMAL);
        source.Record(value);
        SqlValue text(SQL_CHAR);
        text.Text("x");
        ConversionUtilities::ExactNumericToSqlChar(source.Data(), text.Data(), listener);
        ExpectResult(listener.Last(), OUT_OF_RANGE_NO_SIDE);
        EXPECT_EQ("x", text.Bytes());
    }
}

// A type whose values carry their own scale takes every value as it is: no
// rounding, no padding and no precision limit; the same type without that
// takes its precision and scale.
TEST_F(ConversionUtilitiesExactBitsApproximateTest, ExactNumbersKeepTheirScaleInATypeOfValueScales)
{
    const struct
    {
        const char* m_value;
        // With the flag set, 1.01 stays 1.01 and 12E2 keeps its positive exponent. Without it,
        // 1.01 is padded to ten fraction digits, and a 1 in the thirtieth place is rounded away
        // and reported as a lost positive fraction.
        bool m_isScaleOfValue;
        const char* m_expected; // the digits and scale, or nullptr for none
        Expected m_result;
    } cases[] = {
        {"0.000000000000000000000000000001", true, "0.000000000000000000000000000001", CLEAN},
        {"1.01", true, "1.01", CLEAN},
        {"-7.000", true, "-7.000", CLEAN},
        {"12E2", true, "12E2", CLEAN},
        {"123456789012345678901234567890123456789012.5", true, "123456789012345678901234567890123456789012.5", CLEAN},
        {"0.000000000000000000000000000001", false, "0.0000000000", FRACTION_POSITIVE},
        {"1.01", false, "1.0100000000", CLEAN},
        {"123456789012345678901234567890123456789012.5", false, nullptr, OUT_OF_RANGE_ABOVE},
    };
    AutoPtr<SqlTypeMetadata> type = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_DECIMAL, false, 0);
    // Precision 38 with scale 10 leaves 28 integer digits, so the value with 42 of them is out of
    // range unless the flag lifts the limit.
    type->SetPrecision(38);
    type->SetScale(10);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_value) + (c.m_isScaleOfValue ? " (value scales)" : ""));
        // One type object serves all cases, so the flag is set again before each conversion.
        type->m_isScaleOfValue = c.m_isScaleOfValue;
        const TDWExactNumericType value = Exact(c.m_value);
        RecordingListener listener;
        TDWExactNumericType target = Exact("8");
        ConversionUtilities::ExactNumericToType(value, 45, &target, *type, listener);
        ExpectResult(listener.Last(), c.m_result);
        const TDWExactNumericType expected = Exact((nullptr == c.m_expected) ? "8" : c.m_expected);
        EXPECT_EQ(expected, target);
        // 1.01 and 1.0100000000 are the same number at different scales, so the exponent is
        // compared separately to prove the scale as well as the value.
        EXPECT_EQ(expected.Exponent, target.Exponent);
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
