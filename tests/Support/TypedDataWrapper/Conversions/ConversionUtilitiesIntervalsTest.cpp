/*
 * Checks the interval routines that work on values already split into fields: formatting a leading
 * field as text, moving one interval type into another's C structure, and storing seconds as a
 * 64-bit integer. Targets are filled with a known pattern or framed by guard bytes first, so the
 * tests see what was written and also what was left alone. Results go to a collector and are taken
 * from it for comparison, and a null result means nothing was reported. The padding setting is
 * shared state, which the fixture resets after each test.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/NumberConversionException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "tests/Support/TypedDataWrapper/Conversions/IntervalConvertersTestSupport.h"

namespace Orvel {
namespace Support {
namespace IntervalConvertersTest {
namespace {

class IntervalUtilitiesTest : public ::testing::Test
{
protected:
    // The padding set by a test would otherwise carry over into later tests of the same process;
    // TearDown also runs when a check has failed.
    void TearDown() override { ConversionTextSettings::ResetToDefaults(); }
};

// The field ends just before the NUL in the last byte of its width; nothing
// before the returned start is touched, and a field that needs more than
// width - 1 bytes raises.
TEST_F(IntervalUtilitiesTest, FormatIntervalLeadingField)
{
    // At precision 2 the width is 4, which leaves three characters before the NUL: "123" fits,
    // "-123" and "1234" do not. Padding fills up to the precision, not counting the sign, and does
    // not shorten longer values, so 12345 at precision 4 stays whole.
    const struct
    {
        uint32_t Value;
        bool IsNegative;
        int64_t LeadingPrecision;
        bool Padding;
        const char* Expected; // null: raises
    } rows[] = {
        // clang-format off
        {5, false, 2, false, "5"},
        {5, true, 2, false, "-5"},
        {0, false, 2, false, "0"},
        {123, false, 2, false, "123"},
        {123, true, 2, false, nullptr},
        {1234, false, 2, false, nullptr},
        {5, false, 4, true, "0005"},
        {5, true, 4, true, "-0005"},
        {0, false, 2, true, "00"},
        {12345, false, 4, true, "12345"},
        {12345, true, 4, true, nullptr},
        {999999999, true, 9, false, "-999999999"},
        {4294967295u, false, 9, false, "4294967295"},
        {4294967295u, true, 9, false, nullptr},
        {7, false, 0, true, "7"},
        // clang-format on
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.Value << (row.IsNegative ? " negative" : "") << " precision "
                                          << row.LeadingPrecision << (row.Padding ? " padded" : ""));
        // Set for every row, false included, because the value from the row before would still be
        // in force.
        ConversionTextSettings::SetIntervalLeadingFieldPadding(row.Padding);
        // Two bytes beyond the digits: one for a sign and one for the NUL. A positive value may
        // use the sign's byte for a further digit.
        const uint16_t width = static_cast<uint16_t>(row.LeadingPrecision + 2);
        // Guard bytes on both sides of the field's width.
        std::vector<char> scratch(width + 8, '#');
        // Skips the four leading guard bytes; the other four of the eight extra bytes follow the
        // field.
        char* field = scratch.data() + 4;
        if (nullptr == row.Expected)
        {
            EXPECT_THROW(ConversionUtilities::FormatIntervalLeadingField(row.Value, row.IsNegative,
                                                                         row.LeadingPrecision, field, width),
                         NumberConversionInvalidDataException);
        }
        else
        {
            const char* start = ConversionUtilities::FormatIntervalLeadingField(
                row.Value, row.IsNegative, row.LeadingPrecision, field, width);
            EXPECT_EQ(std::string(row.Expected), std::string(start));
            // The text is right-aligned: "5" in a width of 4 starts at offset 2, with its NUL at
            // offset 3. The returned pointer points into the field, so it is valid only as long as
            // scratch is.
            EXPECT_EQ(field + width - 1, start + std::strlen(row.Expected));
            EXPECT_EQ(std::string(4, '#'), std::string(scratch.data(), 4));
            EXPECT_EQ(std::string(4, '#'), std::string(field + width, 4));
        }
    }
}

// Carries the filled structure together with the reported result, which has to outlive the
// collector local to ToCInterval.
struct CIntervalCase
{
    SQL_INTERVAL_STRUCT Written;
    AutoPtr<ConversionResult> Result;
};

// Source and target kinds are template arguments, so they must be constants at the call; the
// record type is deduced from the value.
template <int32_t SOURCE, int32_t TARGET, typename Record> CIntervalCase ToCInterval(const Record& value)
{
    CIntervalCase conversion;
    // Fills the plain structure only; overwriting the whole case would destroy the smart pointer
    // beside it.
    std::memset(&conversion.Written, 0xAB, sizeof(conversion.Written));
    ConversionResultCollector collector;
    ConversionUtilities::IntervalToCInterval<SOURCE, TARGET>(value, &conversion.Written, collector);
    conversion.Result.Reset(collector.TakeResult());
    return conversion;
}

// The routines that block converters call for single interval pairs; the
// structure's unused fields keep what they held.
TEST_F(IntervalUtilitiesTest, IntervalToCIntervalMembers)
{
    const uint32_t untouched = 0xABABABABu;
    {
        // 2881 minutes are 2 * 1440 + 1, so two days are stored and the odd minute is reported as
        // cut.
        CIntervalCase c =
            ToCInterval<TDW_SQL_INTERVAL_MINUTE, SQL_IS_DAY>(TDWSingleFieldInterval(2881, false));
        EXPECT_EQ(SQL_IS_DAY, c.Written.interval_type);
        EXPECT_EQ(0, c.Written.interval_sign);
        EXPECT_EQ(2u, c.Written.intval.day_second.day);
        EXPECT_EQ(untouched, c.Written.intval.day_second.hour);
        ExpectResult(FRACTION_CUT_POSITIVE, c.Result.Get());
    }
    {
        // 1500 minutes are 1440 + 60, exactly one day and one hour, so nothing is reported. The
        // sign is kept apart from the fields, which stay positive.
        CIntervalCase c =
            ToCInterval<TDW_SQL_INTERVAL_MINUTE, SQL_IS_DAY_TO_HOUR>(TDWSingleFieldInterval(1500, true));
        EXPECT_EQ(SQL_IS_DAY_TO_HOUR, c.Written.interval_type);
        EXPECT_EQ(1, c.Written.interval_sign);
        EXPECT_EQ(1u, c.Written.intval.day_second.day);
        EXPECT_EQ(1u, c.Written.intval.day_second.hour);
        EXPECT_EQ(untouched, c.Written.intval.day_second.minute);
        EXPECT_TRUE(c.Result.IsNull());
    }
    {
        // 90061 seconds are 86400 + 3600 + 60 + 1; the last second has no field here and is
        // reported as cut.
        CIntervalCase c =
            ToCInterval<TDW_SQL_INTERVAL_SECOND, SQL_IS_DAY_TO_MINUTE>(TDWSecondInterval(90061, 0, false));
        EXPECT_EQ(SQL_IS_DAY_TO_MINUTE, c.Written.interval_type);
        EXPECT_EQ(1u, c.Written.intval.day_second.day);
        EXPECT_EQ(1u, c.Written.intval.day_second.hour);
        EXPECT_EQ(1u, c.Written.intval.day_second.minute);
        EXPECT_EQ(untouched, c.Written.intval.day_second.second);
        ExpectResult(FRACTION_CUT_POSITIVE, c.Result.Get());
    }
    {
        // 7260 seconds are exactly 2 hours and 1 minute, so the fraction of 5 alone causes the
        // report, on the negative side.
        CIntervalCase c =
            ToCInterval<TDW_SQL_INTERVAL_SECOND, SQL_IS_HOUR_TO_MINUTE>(TDWSecondInterval(7260, 5, true));
        EXPECT_EQ(SQL_IS_HOUR_TO_MINUTE, c.Written.interval_type);
        EXPECT_EQ(1, c.Written.interval_sign);
        EXPECT_EQ(untouched, c.Written.intval.day_second.day);
        EXPECT_EQ(2u, c.Written.intval.day_second.hour);
        EXPECT_EQ(1u, c.Written.intval.day_second.minute);
        ExpectResult(FRACTION_CUT_NEGATIVE, c.Result.Get());
    }
    {
        // 1440 minutes without seconds make one whole day, so there is nothing to report.
        CIntervalCase c = ToCInterval<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, SQL_IS_DAY>(
            TDWMinuteSecondInterval(1440, 0, 0, false));
        EXPECT_EQ(1u, c.Written.intval.day_second.day);
        EXPECT_TRUE(c.Result.IsNull());
    }
    {
        // No target: the results only.
        ConversionResultCollector collector;
        // Of 61 minutes and 1 second only the hour fits, so the cut must be reported even though
        // there is no structure to fill.
        ConversionUtilities::IntervalToCInterval<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, SQL_IS_DAY_TO_HOUR>(
            TDWMinuteSecondInterval(61, 1, 0, false), nullptr, collector);
        AutoPtr<ConversionResult> result(collector.TakeResult());
        ExpectResult(FRACTION_CUT_POSITIVE, result.Get());
    }
}

TEST_F(IntervalUtilitiesTest, SecondIntervalToInt64)
{
    const struct
    {
        TDWSecondInterval Value;
        // Room in bytes. At least 8 are needed, so 7 is refused, and -8 must be refused too, which
        // takes a signed comparison.
        int64_t TargetLength;
        bool Written;
        int64_t Stored;
        ExpectedResult Result;
    } rows[] = {
        {TDWSecondInterval(7, 25, false), 8, true, 7, FRACTION_CUT_POSITIVE},
        {TDWSecondInterval(7, 25, true), 8, true, -7, FRACTION_CUT_NEGATIVE},
        {TDWSecondInterval(999999999, 0, true), 16, true, -999999999, NO_RESULT},
        {TDWSecondInterval(7, 0, false), 7, false, 0, OUT_OF_RANGE_NO_SIDE},
        {TDWSecondInterval(7, 0, false), -8, false, 0, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.Value.Second << " into " << row.TargetLength << " bytes");
        // Two bytes longer than the integer, to show that 8 bytes are written even when the stated
        // room is 16.
        unsigned char target[10];
        std::memset(target, UNTOUCHED, sizeof(target));
        unsigned char expected[10];
        std::memset(expected, UNTOUCHED, sizeof(expected));
        if (row.Written)
        {
            std::memcpy(expected, &row.Stored, sizeof(row.Stored));
        }
        ConversionResultCollector collector;
        ConversionUtilities::SecondIntervalToInt64(row.Value, target, row.TargetLength, collector);
        AutoPtr<ConversionResult> result(collector.TakeResult());
        // Compares the whole buffer, so it covers the stored value, the bytes behind it and, for
        // refused rows, a target left as it was.
        EXPECT_EQ(0, std::memcmp(expected, target, sizeof(target)));
        ExpectResult(row.Result, result.Get());
    }
}

// The single-field text of the block converters takes its room from its
// settings.
TEST_F(IntervalUtilitiesTest, SingleFieldTextFromSettings)
{
    char target[8];
    std::memset(target, UNTOUCHED, sizeof(target));
    int64_t length = 0;
    ConversionResultCollector collector;
    // A room of 3 is just enough for "12" and its NUL.
    ConversionUtilities::IntervalToChar(ConversionUtilities::IntervalTextSettings{2, 3},
                                        TDWSingleFieldInterval(12, false), target, length, collector);
    EXPECT_EQ(2, length);
    EXPECT_STREQ("12", target);
    EXPECT_FALSE(collector.HasResult());

    // "-12" does not fit into a room of 2. The length still tells the 3 characters needed, and the
    // target keeps the "12" of the first call instead of a shortened text.
    ConversionUtilities::IntervalToChar(ConversionUtilities::IntervalTextSettings{2, 2},
                                        TDWSingleFieldInterval(12, true), target, length, collector);
    EXPECT_EQ(3, length);
    // The first call left the collector empty, so this result can come only from the second.
    AutoPtr<ConversionResult> result(collector.TakeResult());
    ExpectResult(OUT_OF_RANGE_NO_SIDE, result.Get());
    EXPECT_STREQ("12", target);
}

} // namespace
} // namespace IntervalConvertersTest
} // namespace Support
} // namespace Orvel
