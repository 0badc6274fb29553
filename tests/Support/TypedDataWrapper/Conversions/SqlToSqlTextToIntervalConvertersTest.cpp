/*
 * Checks how character text is converted into the ODBC interval types, from single fields such as
 * DAY to ranges such as DAY TO SECOND. Run builds a target with the row's two precisions, converts
 * the text on every road through ConvertInterval and finds the record's layout from the target's
 * type. With that layout it checks the length, the fields, the sign and the filler, or, after an
 * error, that the buffer is unchanged. The separate tests cover the precisions a target has by
 * default, wide characters beyond one byte, parameter lengths and null input.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntervalConverters.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToSqlTextInTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::TextInTesting;

namespace {

// The leading field is too large for its precision; the text's sign chooses between the two, so
// "1234567890" is above and "-1234567890" below.
constexpr Expected ABOVE = FieldOverflow(CONV_OVERFLOW_ABOVE_MAXIMUM);
constexpr Expected BELOW = FieldOverflow(CONV_OVERFLOW_BELOW_MINIMUM);
// For text that can be read but not held by the target, such as the 12 hours left over when "2 12"
// goes into DAY, and for NaN, which has no side.
constexpr Expected REFUSED = FieldOverflow(CONV_INFO_UNSPECIFIED);

// The class each interval type reaches, chosen by the target's ODBC type.
AutoPtr<ConversionResult> ConvertInterval(Road road, const std::string& bytes, SqlTarget& target)
{
    // Takes bytes already encoded for the road, so callers pass text through BytesFor or Utf16Le
    // first. The switch turns the run-time type into the template argument that selects the
    // converter.
    switch (target.Metadata->GetSqlType())
    {
    case SQL_INTERVAL_YEAR:
        return ConvertBytes<TDW_SQL_INTERVAL_YEAR>(road, bytes, target);
    case SQL_INTERVAL_MONTH:
        return ConvertBytes<TDW_SQL_INTERVAL_MONTH>(road, bytes, target);
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return ConvertBytes<TDW_SQL_INTERVAL_YEAR_TO_MONTH>(road, bytes, target);
    case SQL_INTERVAL_DAY:
        return ConvertBytes<TDW_SQL_INTERVAL_DAY>(road, bytes, target);
    case SQL_INTERVAL_HOUR:
        return ConvertBytes<TDW_SQL_INTERVAL_HOUR>(road, bytes, target);
    case SQL_INTERVAL_MINUTE:
        return ConvertBytes<TDW_SQL_INTERVAL_MINUTE>(road, bytes, target);
    case SQL_INTERVAL_SECOND:
        return ConvertBytes<TDW_SQL_INTERVAL_SECOND>(road, bytes, target);
    case SQL_INTERVAL_DAY_TO_HOUR:
        return ConvertBytes<TDW_SQL_INTERVAL_DAY_TO_HOUR>(road, bytes, target);
    case SQL_INTERVAL_DAY_TO_MINUTE:
        return ConvertBytes<TDW_SQL_INTERVAL_DAY_TO_MINUTE>(road, bytes, target);
    case SQL_INTERVAL_DAY_TO_SECOND:
        return ConvertBytes<TDW_SQL_INTERVAL_DAY_TO_SECOND>(road, bytes, target);
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return ConvertBytes<TDW_SQL_INTERVAL_HOUR_TO_MINUTE>(road, bytes, target);
    case SQL_INTERVAL_HOUR_TO_SECOND:
        return ConvertBytes<TDW_SQL_INTERVAL_HOUR_TO_SECOND>(road, bytes, target);
    // MINUTE TO SECOND is the one ODBC interval type not listed above; any other type would also
    // end up here.
    default:
        return ConvertBytes<TDW_SQL_INTERVAL_MINUTE_TO_SECOND>(road, bytes, target);
    }
}

// Both precisions have to be in place before the conversion, which tests the leading field against
// one and cuts the fraction to the other. A target built without this function keeps the
// precisions it was created with.
SqlTarget MakeIntervalTarget(int16_t sqlType, int64_t leadingPrecision, int16_t fractionalPrecision)
{
    SqlTarget target(sqlType);
    target.Metadata->m_lengthOrIntervalPrecision = leadingPrecision;
    target.Metadata->m_precision = fractionalPrecision;
    return target;
}

struct IntervalCase
{
    int16_t Type;
    std::string Text;
    // The number of decimal digits the leading field may have, counted after carries: 2 admits 99
    // and refuses 100.
    int64_t LeadingPrecision;
    int16_t FractionalPrecision;
    std::vector<uint32_t> Whole; // leading first; checked unless the text is refused
    // Counted in units of the target's fractional precision, not in billionths: half a second is
    // 500 with precision 3 and 500000 with precision 6.
    uint32_t Fraction;
    // The sign is kept apart from the unsigned fields, so "-5" is {5} with true, and "-0" is {0}
    // with true.
    bool IsNegative;
    // One result serves the four roads: unlike date or integer targets, an interval reports a cut
    // fraction the same way in a cast and in a parameter.
    Expected Result;
};

class SqlToSqlTextToIntervalConvertersTest : public TextInTest
{
protected:
    // Every row on the four roads: the text reads the same from a value and
    // from a parameter. A refused text stores nothing; an accepted one writes
    // every field of the record.
    static void Run(const std::vector<IntervalCase>& cases)
    {
        for (const IntervalCase& row : cases)
        {
            for (const Road road : ALL_ROADS)
            {
                const std::string context = "'" + row.Text + "' into " + std::to_string(row.Type) + " (" +
                                            std::to_string(row.LeadingPrecision) + ", " +
                                            std::to_string(row.FractionalPrecision) + ") from " +
                                            NameOf(road);
                SqlTarget target =
                    MakeIntervalTarget(row.Type, row.LeadingPrecision, row.FractionalPrecision);
                // A copy of the whole buffer, with its length given so that zero bytes do not end
                // it. It is compared after a refusal to show that no field was written.
                const std::string before(static_cast<const char*>(target.Data->GetBuffer()),
                                         target.Data->GetLength());
                ExpectResult(ConvertInterval(road, BytesFor(road, row.Text), target).Detach(), row.Result,
                             context);
                // The layout gives the record's size and the fields it has, so one body of checks
                // fits all interval types.
                const IntervalLayout& layout = IntervalLayout::OfTypeId(target.Metadata->m_tdwType);
                EXPECT_EQ(static_cast<int64_t>(layout.RecordSize()), target.Data->GetTag()) << context;
                EXPECT_FALSE(target.Data->IsNull()) << context;
                // A cut fraction is a warning rather than an error, so CUT rows go on to the field
                // checks.
                if (IsError(row.Result))
                {
                    EXPECT_EQ(before, std::string(static_cast<const char*>(target.Data->GetBuffer()),
                                                  target.Data->GetLength()))
                        << context;
                    continue;
                }
                const IntervalValue value = layout.Read(target.Data->GetBuffer());
                // A wrong number of fields is a mistake in the row itself. ASSERT leaves Run at
                // once, so the rest of the table is not run either.
                ASSERT_EQ(layout.WholeFieldCount, row.Whole.size()) << context;
                // Only the first WholeFieldCount entries belong to this type, so the comparison
                // stops there.
                EXPECT_EQ(row.Whole, std::vector<uint32_t>(value.Whole, value.Whole + layout.WholeFieldCount))
                    << context;
                // A type without seconds has no fraction to read, and its rows must then list 0.
                EXPECT_EQ(row.Fraction, layout.HasFraction ? value.Fraction : 0u) << context;
                EXPECT_EQ(row.IsNegative, value.IsNegative) << context;
                // The filler after the sign byte is zero.
                const unsigned char* bytes = static_cast<const unsigned char*>(target.Data->GetBuffer());
                // The filler is the last three bytes of the record, hence the offset of
                // RecordSize() - 3.
                EXPECT_EQ(std::string(3, '\0'),
                          std::string(reinterpret_cast<const char*>(bytes) + layout.RecordSize() - 3, 3))
                    << context;
            }
        }
    }
};

// The rules are stricter than for integers: blanks may follow the text but not precede it, a plus
// sign is refused, and the INTERVAL literal form is not accepted. A minus needs a number behind
// it.
TEST_F(SqlToSqlTextToIntervalConvertersTest, TextRules)
{
    Run({
        {SQL_INTERVAL_DAY, "5", 9, 0, {5}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY, "-5", 9, 0, {5}, 0, true, CLEAN},
        {SQL_INTERVAL_DAY, "-0", 9, 0, {0}, 0, true, CLEAN},
        {SQL_INTERVAL_DAY, "5   ", 9, 0, {5}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY, " 5", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "+5", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "   ", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "-", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "INTERVAL '5' DAY", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "5 :30", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "5 123", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "5x", 9, 0, {}, 0, false, INVALID},
        // A first field of ten digits, by sign.
        {SQL_INTERVAL_DAY, "1234567890", 9, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_DAY, "-1234567890", 9, 0, {}, 0, false, BELOW},
        // A lone field followed by its separator says nothing of its field.
        {SQL_INTERVAL_DAY, "5:", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_HOUR, "5:", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_SECOND, "90.", 9, 6, {}, 0, false, INVALID},
        {SQL_INTERVAL_HOUR, "90.", 9, 0, {}, 0, false, INVALID},
        // The infinity and NaN words are out of range, not malformed.
        {SQL_INTERVAL_DAY, "inf", 9, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_SECOND, "Infinity  ", 9, 6, {}, 0, false, ABOVE},
        {SQL_INTERVAL_HOUR_TO_MINUTE, "-INFINITY", 9, 0, {}, 0, false, BELOW},
        {SQL_INTERVAL_YEAR_TO_MONTH, "NaN", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_DAY, "nanx", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY, "-in", 9, 0, {}, 0, false, INVALID},
    });
}

// Fields below the target's are carried upward, and what is left must be zero: "2 48" into DAY is
// 2 + 48/24 = 4 days, while "2 12" leaves 12 hours and is refused. In "1 25:61:61" the 61 seconds
// give 1 minute and 1 second, the then 62 minutes give 1 hour and 2 minutes, and the then 26 hours
// give 1 day and 2 hours, so the fields are {2, 2, 2, 1}. Fields above the target's are multiplied
// down: "5 03" into HOUR is 5 * 24 + 3 = 123.
TEST_F(SqlToSqlTextToIntervalConvertersTest, CarriesAndRefusedParts)
{
    // What two numbers mean depends on the target: "1:30" into MINUTE is hours and minutes, 90 in
    // all, while "10:20" into MINUTE TO SECOND is minutes and seconds. Years and months follow
    // other rules: "1-11" into MONTH is 12 + 11 = 23, but a month of 12 is malformed instead of
    // carried, and YEAR refuses even "2-0", although DAY accepts a time of zeros.
    Run({
        {SQL_INTERVAL_DAY, "2 48", 9, 0, {4}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY, "2 12", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_DAY, "5 00:00:00.000", 9, 0, {5}, 0, false, CLEAN},
        // Seconds are no count of days.
        {SQL_INTERVAL_DAY, "5.5", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY_TO_HOUR, "2 12", 9, 0, {2, 12}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY_TO_HOUR, "2 99", 9, 0, {6, 3}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY_TO_HOUR, "-5", 9, 0, {5, 0}, 0, true, CLEAN},
        {SQL_INTERVAL_DAY_TO_HOUR, "2 12:30", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_DAY_TO_MINUTE, "1 02:03", 9, 0, {1, 2, 3}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY_TO_MINUTE, "1 23:120", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY_TO_MINUTE, "1 23:59:60", 9, 0, {2, 0, 0}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY_TO_MINUTE, "1 2:3:4", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_DAY_TO_SECOND, "1 25:61:61", 9, 6, {2, 2, 2, 1}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY_TO_SECOND, "-1 12:30:00.25", 9, 6, {1, 12, 30, 0}, 250000, true, CLEAN},
        {SQL_INTERVAL_HOUR, "10:20", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_HOUR, "10:00", 9, 0, {10}, 0, false, CLEAN},
        {SQL_INTERVAL_HOUR, "36", 9, 0, {36}, 0, false, CLEAN},
        {SQL_INTERVAL_HOUR, "5 03", 3, 0, {123}, 0, false, CLEAN},
        {SQL_INTERVAL_HOUR, "5 03", 2, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_HOUR_TO_MINUTE, "10:20", 9, 0, {10, 20}, 0, false, CLEAN},
        {SQL_INTERVAL_HOUR_TO_MINUTE, "90", 2, 0, {90, 0}, 0, false, CLEAN},
        {SQL_INTERVAL_HOUR_TO_MINUTE, "1 02:03", 9, 0, {26, 3}, 0, false, CLEAN},
        {SQL_INTERVAL_HOUR_TO_MINUTE, "10:20:30", 9, 0, {}, 0, false, REFUSED},
        // A single number leaves the lower fields 0, whatever the target held.
        {SQL_INTERVAL_HOUR_TO_SECOND, "5", 9, 3, {5, 0, 0}, 0, false, CLEAN},
        {SQL_INTERVAL_HOUR_TO_SECOND, "1:2:3.5", 9, 3, {1, 2, 3}, 500, false, CLEAN},
        {SQL_INTERVAL_HOUR_TO_SECOND, "1 00:00:00.000001", 9, 6, {24, 0, 0}, 1, false, CLEAN},
        {SQL_INTERVAL_MINUTE, "1:30", 9, 0, {90}, 0, false, CLEAN},
        {SQL_INTERVAL_MINUTE, "1:30:15", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_MINUTE, "1:30:00.5", 9, 0, {}, 0, false, REFUSED},
        // The total has 13 digits.
        {SQL_INTERVAL_MINUTE, "999999999 00:00", 9, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "10:20", 9, 6, {10, 20}, 0, false, CLEAN},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "1:30.5", 9, 6, {1, 30}, 500000, false, CLEAN},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "1 00:00:01", 9, 6, {1440, 1}, 0, false, CLEAN},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "7", 9, 6, {7, 0}, 0, false, CLEAN},
        {SQL_INTERVAL_YEAR, "7", 9, 0, {7}, 0, false, CLEAN},
        {SQL_INTERVAL_YEAR, "-7", 9, 0, {7}, 0, true, CLEAN},
        {SQL_INTERVAL_YEAR, "2-6", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_YEAR, "2-0", 9, 0, {}, 0, false, REFUSED},
        {SQL_INTERVAL_MONTH, "1-11", 9, 0, {23}, 0, false, CLEAN},
        {SQL_INTERVAL_MONTH, "18", 9, 0, {18}, 0, false, CLEAN},
        {SQL_INTERVAL_MONTH, "1-12", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_YEAR_TO_MONTH, "7", 9, 0, {7, 0}, 0, false, CLEAN},
        {SQL_INTERVAL_YEAR_TO_MONTH, "3-06", 9, 0, {3, 6}, 0, false, CLEAN},
        {SQL_INTERVAL_YEAR_TO_MONTH, "-3-6  ", 9, 0, {3, 6}, 0, true, CLEAN},
        {SQL_INTERVAL_YEAR_TO_MONTH, "3-", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_YEAR_TO_MONTH, "3-123", 9, 0, {}, 0, false, INVALID},
        {SQL_INTERVAL_YEAR_TO_MONTH, "3-6-1", 9, 0, {}, 0, false, INVALID},
    });
}

// The digits are counted on the final leading field, not on the text. "1:30:00" into SECOND is
// 5400, four digits, which passes with precision 9 and fails with 2; "99 24" carries to 100 days
// and fails where "99 23" passes. In the last row 999999999 days are 23999999976 hours, more than
// a 32-bit field holds, and the text is invalid rather than above the maximum.
TEST_F(SqlToSqlTextToIntervalConvertersTest, LeadingPrecision)
{
    Run({
        {SQL_INTERVAL_SECOND, "1:30", 9, 0, {90}, 0, false, CLEAN},
        {SQL_INTERVAL_SECOND, "1:30:00", 9, 0, {5400}, 0, false, CLEAN},
        {SQL_INTERVAL_SECOND, "1:30:00", 2, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_SECOND, "-1:30:00", 2, 0, {}, 0, false, BELOW},
        {SQL_INTERVAL_DAY, "123", 2, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_DAY, "-123", 2, 0, {}, 0, false, BELOW},
        {SQL_INTERVAL_DAY, "99", 2, 0, {99}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY, "999999999", 9, 0, {999999999}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY_TO_HOUR, "99 23", 2, 0, {99, 23}, 0, false, CLEAN},
        {SQL_INTERVAL_DAY_TO_HOUR, "99 24", 2, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_YEAR_TO_MONTH, "-100-0", 2, 0, {}, 0, false, BELOW},
        {SQL_INTERVAL_MONTH, "8-4", 2, 0, {}, 0, false, ABOVE},
        // 0 has one digit: a leading precision of 0 (or less) takes nothing.
        {SQL_INTERVAL_DAY, "0", 0, 0, {}, 0, false, ABOVE},
        {SQL_INTERVAL_DAY, "0", -1, 0, {}, 0, false, ABOVE},
        // Beyond nine digits only the record's limit holds.
        {SQL_INTERVAL_HOUR, "999999999 00", 12, 0, {}, 0, false, INVALID},
    });
}

// The kept digits are scaled to the target's precision: ".5" with 3 is 500, and ".56789" with 2 is
// 56 with a loss. A loss is reported even if the kept part is 0, as for "1.00012". Digits beyond
// the precision are cut, but a tenth digit refuses the text altogether, and a fraction needs a
// whole number before it.
TEST_F(SqlToSqlTextToIntervalConvertersTest, FractionalPrecision)
{
    Run({
        {SQL_INTERVAL_SECOND, "1.5", 9, 3, {1}, 500, false, CLEAN},
        {SQL_INTERVAL_SECOND, "1.500", 9, 3, {1}, 500, false, CLEAN},
        {SQL_INTERVAL_SECOND, "1.12345", 9, 3, {1}, 123, false, CUT},
        {SQL_INTERVAL_SECOND, "1.00012", 9, 3, {1}, 0, false, CUT},
        {SQL_INTERVAL_SECOND, "-1.12345", 9, 3, {1}, 123, true, CUT_NEGATIVE},
        // Cut digits are not rounded, and zeros cut lose nothing.
        {SQL_INTERVAL_SECOND, "1.9999", 9, 3, {1}, 999, false, CUT},
        {SQL_INTERVAL_SECOND, "1.5000", 9, 3, {1}, 500, false, CLEAN},
        {SQL_INTERVAL_SECOND, "1.5", 9, 0, {1}, 0, false, CUT},
        {SQL_INTERVAL_SECOND, "1.123456789", 9, 9, {1}, 123456789, false, CLEAN},
        {SQL_INTERVAL_SECOND, "5.1234567891", 9, 9, {}, 0, false, REFUSED},
        {SQL_INTERVAL_SECOND, "5.12x", 9, 3, {}, 0, false, INVALID},
        {SQL_INTERVAL_SECOND, ".5", 9, 3, {}, 0, false, INVALID},
        {SQL_INTERVAL_DAY_TO_SECOND, "1 02:03:04.56789", 9, 2, {1, 2, 3, 4}, 56, false, CUT},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "-2:03.4", 9, 6, {2, 3}, 400000, true, CLEAN},
        {SQL_INTERVAL_MINUTE_TO_SECOND, "-2:03.4567", 9, 2, {2, 3}, 45, true, CUT_NEGATIVE},
        {SQL_INTERVAL_HOUR_TO_SECOND, "1:02:03.999", 9, 1, {1, 2, 3}, 9, false, CUT},
        {SQL_INTERVAL_HOUR_TO_SECOND, "1:02:03.999", 2, 0, {1, 2, 3}, 0, false, CUT},
    });
}

// An interval type described by the factory allows two leading digits and,
// with seconds, six fraction digits.
TEST_F(SqlToSqlTextToIntervalConvertersTest, FactoryDescribedTarget)
{
    // Built without MakeIntervalTarget, so the precisions stay as the factory set them.
    SqlTarget target(SQL_INTERVAL_DAY_TO_SECOND);
    ExpectResult(ConvertInterval(Road::SqlNarrow, "99 23:59:59.1234567", target).Detach(), CUT, "99 days");
    const IntervalValue value = IntervalLayout::Of(C_IS_DAY_TO_SECOND).Read(target.Data->GetBuffer());
    EXPECT_EQ(99u, value.Whole[0]);
    // Seven digits were given and six are kept, without rounding.
    EXPECT_EQ(123456u, value.Fraction);

    SqlTarget longer(SQL_INTERVAL_DAY_TO_SECOND);
    // The 24 hours carry into a hundredth day, and three digits exceed the default leading
    // precision.
    ExpectResult(ConvertInterval(Road::SqlNarrow, "99 24:00:00", longer).Detach(), ABOVE, "100 days");
}

// Wide text reads one byte per code unit; a character above U+00FF refuses
// the text before any field is read, and leaves the data length alone.
TEST_F(SqlToSqlTextToIntervalConvertersTest, WideText)
{
    for (const Road road : {Road::SqlWide, Road::CWide})
    {
        SqlTarget target = MakeIntervalTarget(SQL_INTERVAL_DAY_TO_HOUR, 9, 0);
        ExpectResult(ConvertInterval(road, Utf16Le(u"1 02"), target).Detach(), CLEAN, NameOf(road));
        // 12 bytes: two four-byte fields, the sign byte and three bytes of filler.
        EXPECT_EQ(12, target.Data->GetTag()) << NameOf(road);
        const IntervalValue value = IntervalLayout::Of(C_IS_DAY_TO_HOUR).Read(target.Data->GetBuffer());
        EXPECT_EQ(1u, value.Whole[0]) << NameOf(road);
        EXPECT_EQ(2u, value.Whole[1]) << NameOf(road);

        // A second target, so that the length set by the accepted text cannot hide what the
        // refused one does.
        SqlTarget refused = MakeIntervalTarget(SQL_INTERVAL_DAY_TO_HOUR, 9, 0);
        ExpectResult(ConvertInterval(road, Utf16Le(u"1 0\u20AC"), refused).Detach(), INVALID, NameOf(road));
        // -7 is the length the target held before the conversion. Malformed text that passes the
        // character check behaves differently: Run expects the record's size even then.
        EXPECT_EQ(-7, refused.Data->GetTag()) << NameOf(road);
    }
}

TEST_F(SqlToSqlTextToIntervalConvertersTest, ParameterLength)
{
    SqlTarget target = MakeIntervalTarget(SQL_INTERVAL_DAY, 9, 0);
    // The length admits "12" of "12345", so the day field is 12; reading the whole buffer would
    // store 12345, which also fits the precision.
    ExpectResult(ConvertBytes<TDW_SQL_INTERVAL_DAY>(Road::CNarrow, "12345", target, 2).Detach(), CLEAN,
                 "2 of 5");
    EXPECT_EQ(12u, IntervalLayout::Of(C_IS_DAY).Read(target.Data->GetBuffer()).Whole[0]);

    SqlTarget negative = MakeIntervalTarget(SQL_INTERVAL_DAY, 9, 0);
    // The same digits convert with a valid length, so the refusal comes from the negative one.
    ExpectResult(ConvertBytes<TDW_SQL_INTERVAL_DAY>(Road::CNarrow, "12345", negative, -3).Detach(), INVALID,
                 "negative length");
}

TEST_F(SqlToSqlTextToIntervalConvertersTest, NullSetsOnlyTheNullFlag)
{
    // One type without a fraction, one with seconds and one of years and months stand for the
    // different record layouts.
    ExpectNullPassesThrough<TDW_SQL_INTERVAL_DAY>(SQL_INTERVAL_DAY);
    ExpectNullPassesThrough<TDW_SQL_INTERVAL_DAY_TO_SECOND>(SQL_INTERVAL_DAY_TO_SECOND);
    ExpectNullPassesThrough<TDW_SQL_INTERVAL_YEAR_TO_MONTH>(SQL_INTERVAL_YEAR_TO_MONTH);
}

} // namespace
