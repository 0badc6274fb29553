/*
 * Checks how interval text turns into numeric fields and then into a CIntervalStruct. The tests go
 * from the two parsers, which split text into fields and return a status code, through the folding
 * routines, which carry those fields into a smaller set of units, to the step that posts a status
 * to a listener and the conversion as a whole. The status codes are common ground: 0 is success, 1
 * malformed text, 2 to 4 overflow and 5 or 6 a cut remainder. Tables hold the expected outcomes,
 * and RunCharToCInterval picks the template instance a row needs.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "tests/Support/TypedDataWrapper/Conversions/CharacterConversionTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::CharacterConversionTest;

namespace {

// Equals four 0xAB bytes, so it is what a 32-bit slot reads as after the memset with 0xAB in the
// CharToCInterval test.
constexpr uint32_t UNTOUCHED = 0xABABABABu;

// Runs the member of a kind; a switch, since the kind is a template argument.
void RunCharToCInterval(int32_t kind, const std::string& text, CIntervalStruct* target, int64_t& length,
                        int16_t fractionalPrecision, uint64_t leadingPrecision, IConversionListener& listener)
{
    // The text goes over as pointer and byte count, so an empty row arrives as a size of 0 with a
    // pointer that is not null.
    const char* data = text.data();
    const uint64_t size = text.size();
    switch (kind)
    {
    case C_IS_YEAR:
        // The conversion returns void, so returning its call is legal and also ends the case
        // without a break.
        return ConversionUtilities::CharToCInterval<C_IS_YEAR>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_MONTH:
        return ConversionUtilities::CharToCInterval<C_IS_MONTH>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_YEAR_TO_MONTH:
        return ConversionUtilities::CharToCInterval<C_IS_YEAR_TO_MONTH>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_DAY:
        return ConversionUtilities::CharToCInterval<C_IS_DAY>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_HOUR:
        return ConversionUtilities::CharToCInterval<C_IS_HOUR>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_MINUTE:
        return ConversionUtilities::CharToCInterval<C_IS_MINUTE>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_SECOND:
        return ConversionUtilities::CharToCInterval<C_IS_SECOND>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_DAY_TO_HOUR:
        return ConversionUtilities::CharToCInterval<C_IS_DAY_TO_HOUR>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_DAY_TO_MINUTE:
        return ConversionUtilities::CharToCInterval<C_IS_DAY_TO_MINUTE>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_DAY_TO_SECOND:
        return ConversionUtilities::CharToCInterval<C_IS_DAY_TO_SECOND>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_HOUR_TO_MINUTE:
        return ConversionUtilities::CharToCInterval<C_IS_HOUR_TO_MINUTE>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    case C_IS_HOUR_TO_SECOND:
        return ConversionUtilities::CharToCInterval<C_IS_HOUR_TO_SECOND>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    // C_IS_MINUTE_TO_SECOND has no case of its own and lands here. So would a kind newly added to
    // the table, which needs its own case above or it is converted as minute to second.
    default:
        return ConversionUtilities::CharToCInterval<C_IS_MINUTE_TO_SECOND>(
            data, size, target, length, fractionalPrecision, leadingPrecision, listener);
    }
}

} // namespace

// Status and sign are compared for refused text as well: "-1234567890" must come back as status 3
// and negative, and a lone "-" as status 1 and negative.
TEST(ConversionUtilitiesIntervalTextTest, ParseDayTimeIntervalText)
{
    const struct
    {
        std::string m_text;
        // Fraction digits the caller wants. Shorter fractions are scaled up to it, so ".5" at 3
        // becomes 500, but longer ones are not cut at this stage: ".123456789" at 3 stays
        // 123456789.
        int16_t m_precision;
        // A ten-digit leading number gives 4, or 3 with a minus sign, and a ten-digit fraction
        // gives 2. Too many digits in a later field, as in "1 123", is malformed text instead and
        // gives 1.
        int32_t m_status;
        // The separators decide which slots are filled. "12:30" is hour and minute, but "12:30.25"
        // is minute and second, because a fraction can follow only seconds; a lone "5" is a day
        // and "7.25" a second.
        uint32_t m_fields[5]; // day, hour, minute, second, fraction
        // Counts the fraction as a field, so "12:30.25" has three. A trailing colon adds none: "1
        // 2:" has two.
        int32_t m_fieldCount;
        bool m_negative;
    } cases[] = {
        {"1 02:03:04.5", 3, 0, {1, 2, 3, 4, 500}, 5, false},
        {"-1 02:03:04.123456789", 3, 0, {1, 2, 3, 4, 123456789}, 5, true},
        {"12:30", 0, 0, {0, 12, 30, 0, 0}, 2, false},
        {"12:30:15", 0, 0, {0, 12, 30, 15, 0}, 3, false},
        {"12:30.25", 2, 0, {0, 0, 12, 30, 25}, 3, false},
        {"7.25", 2, 0, {0, 0, 0, 7, 25}, 2, false},
        {"1 2:3", 0, 0, {1, 2, 3, 0, 0}, 3, false},
        {"5  ", 0, 0, {5, 0, 0, 0, 0}, 1, false},
        {"1 2:", 0, 0, {1, 2, 0, 0, 0}, 2, false},
        {"1 123", 0, 1, {}, 0, false},
        {"1234567890 10", 0, 4, {}, 0, false},
        {"-1234567890", 0, 3, {}, 0, true},
        {"1.1234567890", 0, 2, {}, 0, false},
        {"1.12x", 0, 1, {}, 0, false},
        // A lone field followed by its separator does not say which field it is.
        {"5:", 0, 1, {}, 0, false},
        {"5.", 0, 1, {}, 0, false},
        {"1 02:03:04.", 0, 1, {}, 0, false},
        {"1:2:3:4", 0, 1, {}, 0, false},
        {"1-2", 0, 1, {}, 0, false},
        {"", 0, 1, {}, 0, false},
        {"-", 0, 1, {}, 0, true},
        {" 5", 0, 1, {}, 0, false},
        {"+5", 0, 1, {}, 0, false},
    };
    for (const auto& c : cases)
    {
        ConversionUtilities::DayTimeIntervalText fields;
        const int32_t status = ConversionUtilities::ParseDayTimeIntervalText(c.m_text.data(), c.m_text.size(),
                                                                             &fields, c.m_precision);
        EXPECT_EQ(c.m_status, status) << c.m_text;
        EXPECT_EQ(c.m_negative, fields.IsNegative) << c.m_text;
        // Refused rows carry placeholder zeros for fields and count, so these are compared only
        // after a successful parse.
        if (0 == c.m_status)
        {
            // Puts the named members in the order of m_fields so that both can be compared by
            // index.
            const uint32_t actual[5] = {fields.Day, fields.Hour, fields.Minute, fields.Second,
                                        fields.Fraction};
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ(c.m_fields[i], actual[i]) << c.m_text << " field " << i;
            }
            EXPECT_EQ(c.m_fieldCount, fields.FieldCount) << c.m_text;
        }
    }
}

// Trailing blanks are accepted and leading ones refused, as in the day-time parser. Months stop at
// 11, so "2-12" is malformed rather than carried into three years. A ten-digit year gives the same
// 3 or 4 as a ten-digit day.
TEST(ConversionUtilitiesIntervalTextTest, ParseYearMonthIntervalText)
{
    const struct
    {
        std::string m_text;
        int32_t m_status;
        uint32_t m_year;
        uint32_t m_month;
        // A lone number is stored as the year with month 0; this flag is what tells "7" from
        // year-month text.
        bool m_single;
        bool m_negative;
    } cases[] = {
        {"2-11", 0, 2, 11, false, false},
        {"-3-6 ", 0, 3, 6, false, true},
        {"7", 0, 7, 0, true, false},
        {"2-12", 1, 0, 0, false, false},
        {"2-", 1, 0, 0, false, false},
        {"2-123", 1, 0, 0, false, false},
        {" 2", 1, 0, 0, false, false},
        {"2:3", 1, 0, 0, false, false},
        {"", 1, 0, 0, false, false},
        {"1234567890", 4, 0, 0, false, false},
        {"-1234567890-1", 3, 0, 0, false, true},
    };
    for (const auto& c : cases)
    {
        ConversionUtilities::YearMonthIntervalText fields;
        EXPECT_EQ(c.m_status,
                  ConversionUtilities::ParseYearMonthIntervalText(c.m_text.data(), c.m_text.size(), &fields))
            << c.m_text;
        EXPECT_EQ(c.m_negative, fields.IsNegative) << c.m_text;
        if (0 == c.m_status)
        {
            EXPECT_EQ(c.m_year, fields.Year) << c.m_text;
            EXPECT_EQ(c.m_month, fields.Month) << c.m_text;
            EXPECT_EQ(c.m_single, fields.IsSingleNumber) << c.m_text;
        }
    }
}

TEST(ConversionUtilitiesIntervalTextTest, FoldingRoutines)
{
    // One object serves all calls below, so each check of its members belongs to the call just
    // before it and must stay in that order.
    ConversionUtilities::FoldedIntervalText folded;
    // Folding to days keeps the 1 and drops the 12 hours. The drop is reported as 6 for a positive
    // interval and 5 for a negative one, while the kept value is still stored.
    EXPECT_EQ(6, ConversionUtilities::IntervalTextToDays("1 12", 4, &folded));
    EXPECT_EQ(1u, folded.Leading);
    EXPECT_EQ(5, ConversionUtilities::IntervalTextToDays("-1 12", 5, &folded));
    EXPECT_TRUE(folded.IsNegative);
    // Nothing is dropped here: 1 day and 12 hours fold to 24 + 12 = 36 hours.
    EXPECT_EQ(0, ConversionUtilities::IntervalTextToHours("1 12", 4, &folded));
    EXPECT_EQ(36u, folded.Leading);
    EXPECT_EQ(6, ConversionUtilities::IntervalTextToHours("1:30", 4, &folded));
    // A lone number counts as the leading unit, here hours, and is not carried into days.
    EXPECT_EQ(0, ConversionUtilities::IntervalTextToHourMinute("90", 2, &folded));
    EXPECT_EQ(90u, folded.Leading);
    EXPECT_EQ(0u, folded.Lower);
    // The 75 minutes carry one hour and leave 15, so the hours are 24 + 1 + 1 = 26.
    EXPECT_EQ(0, ConversionUtilities::IntervalTextToHourMinute("1 1:75", 6, &folded));
    EXPECT_EQ(26u, folded.Leading);
    EXPECT_EQ(15u, folded.Lower);
    // The target decides what two fields mean: here they are minute and second, although the plain
    // parser reads the same "12:30" as hour and minute.
    EXPECT_EQ(0, ConversionUtilities::IntervalTextToMinuteSecond("12:30", 5, 0, &folded));
    EXPECT_EQ(12u, folded.Leading);
    EXPECT_EQ(30u, folded.Lower);
    // One day and one minute make 1440 + 1 = 1441 minutes, and ".5" at two digits becomes 50.
    EXPECT_EQ(0, ConversionUtilities::IntervalTextToMinuteSecond("1 00:01:02.5", 12, 2, &folded));
    EXPECT_EQ(1441u, folded.Leading);
    EXPECT_EQ(2u, folded.Lower);
    EXPECT_EQ(50u, folded.Fraction);
    // Large carries are 64-bit: no wrap.
    EXPECT_EQ(0, ConversionUtilities::IntervalTextToHours("999999999 23", 12, &folded));
    // 999999999 * 24 + 23 is far beyond what 32 bits can hold.
    EXPECT_EQ(23999999999ull, folded.Leading);
    EXPECT_EQ(1, ConversionUtilities::IntervalTextToDays("5:", 2, &folded));
}

// The side passed with a result differs by kind: FieldOverflow takes 0 for positive and 1 for
// negative, while FractionalTrunc takes 1 for positive and 0 for negative. Status 2 concerns the
// fraction and uses 2. A code past the known ones, such as 7, is expected to behave like 0.
TEST(ConversionUtilitiesIntervalTextTest, PostIntervalParseStatus)
{
    const struct
    {
        int32_t m_status;
        Expected m_expected;
    } cases[] = {
        {0, CLEAN},
        {1, INVALID},
        {2, FieldOverflow(2)},
        {3, FieldOverflow(1)},
        {4, FieldOverflow(0)},
        {5, FractionalTrunc(0)},
        {6, FractionalTrunc(1)},
        {7, CLEAN},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        ConversionUtilities::PostIntervalParseStatus(c.m_status, collector);
        ExpectPosted(collector, c.m_expected, std::to_string(c.m_status));
    }
}

TEST(ConversionUtilitiesIntervalTextTest, CharToCInterval)
{
    const uint32_t U = UNTOUCHED;
    const struct
    {
        int32_t m_kind;
        std::string m_text;
        // Fraction digits to store. At 3, "1.12345" stores 123 and reports a cut; "1.00012" stores
        // 0 and still reports one, since the lost digits are not zero.
        int16_t m_fractionalPrecision;
        // Digits allowed in the leading field, tested after folding: "1:30:00" is 5400 seconds,
        // which fits 9 digits but not 2.
        uint64_t m_leadingPrecision;
        Expected m_expected;
        int16_t m_sign;       // -1 when nothing is written
        // Day-time kinds use the slots as day, hour, minute, second and fraction; year-month kinds
        // use the first two, so "1-11" as months puts 12 + 11 = 23 in the second. Carries run
        // upwards: "1 25:61:61" leaves 1 second, 2 minutes and 2 hours and ends at day 2.
        uint32_t m_fields[5]; // the structure's five slots afterwards (other kinds' slots are 0)
    } cases[] = {
        {C_IS_DAY, "5", 0, 2, CLEAN, 0, {5, 0, 0, 0, 0}},
        {C_IS_DAY, "-5", 0, 2, CLEAN, 1, {5, 0, 0, 0, 0}},
        {C_IS_DAY, "5  ", 0, 2, CLEAN, 0, {5, 0, 0, 0, 0}},
        {C_IS_DAY, " 5", 0, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_DAY, "", 0, 2, INVALID, -1, {U, U, U, U, U}},
        // Several fields must start at the kind's leading field or above it.
        {C_IS_DAY, "36:00", 0, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_DAY, "-36:00", 0, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_DAY, "12:34:56", 0, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_HOUR, "12:34:56", 0, 2, FractionalTrunc(1), 0, {0, 12, 0, 0, 0}},
        {C_IS_DAY, "123", 0, 2, FieldOverflow(0), -1, {U, U, U, U, U}},
        {C_IS_DAY, "-123", 0, 2, FieldOverflow(1), -1, {U, U, U, U, U}},
        // A dropped hour skips the leading-precision test.
        {C_IS_DAY, "123 05", 0, 2, FractionalTrunc(1), 0, {123, 0, 0, 0, 0}},
        {C_IS_DAY, "1234567890", 0, 9, FieldOverflow(0), -1, {U, U, U, U, U}},
        {C_IS_HOUR, "1 12", 0, 2, CLEAN, 0, {0, 36, 0, 0, 0}},
        {C_IS_HOUR, "5:", 0, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_MINUTE, "2:05", 0, 3, CLEAN, 0, {0, 0, 125, 0, 0}},
        // Carries are 64-bit: a leading field past nine digits is refused, not wrapped.
        {C_IS_MINUTE, "999999999 23:59", 0, 9, FieldOverflow(0), -1, {U, U, U, U, U}},
        {C_IS_MINUTE, "999999999 23:59:30", 0, 9, INVALID, -1, {U, U, U, U, U}},
        {C_IS_HOUR_TO_MINUTE, "90", 0, 2, CLEAN, 0, {0, 90, 0, 0, 0}},
        {C_IS_HOUR_TO_MINUTE, "1:75", 0, 2, CLEAN, 0, {0, 2, 15, 0, 0}},
        {C_IS_DAY_TO_HOUR, "1 123", 0, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_DAY_TO_HOUR, "1 30", 0, 2, CLEAN, 0, {2, 6, 0, 0, 0}},
        {C_IS_DAY_TO_MINUTE, "1 23:59:59", 0, 2, FractionalTrunc(1), 0, {1, 23, 59, 0, 0}},
        {C_IS_SECOND, "1:30", 0, 9, CLEAN, 0, {0, 0, 0, 90, 0}},
        {C_IS_SECOND, "1:30:00", 0, 9, CLEAN, 0, {0, 0, 0, 5400, 0}},
        {C_IS_SECOND, "1:30:00", 0, 2, FieldOverflow(0), -1, {U, U, U, U, U}},
        // Day 0 and 5 hours is not minutes and seconds.
        {C_IS_SECOND, "0 5", 0, 9, CLEAN, 0, {0, 0, 0, 18000, 0}},
        {C_IS_SECOND, "1.5", 3, 2, CLEAN, 0, {0, 0, 0, 1, 500}},
        {C_IS_SECOND, "1.12345", 3, 2, FractionalTrunc(1), 0, {0, 0, 0, 1, 123}},
        {C_IS_SECOND, "-1.12345", 3, 2, FractionalTrunc(0), 1, {0, 0, 0, 1, 123}},
        {C_IS_SECOND, "1.00012", 3, 2, FractionalTrunc(1), 0, {0, 0, 0, 1, 0}},
        // Only zeros cut: nothing lost, no warning.
        {C_IS_SECOND, "1.500000", 3, 2, CLEAN, 0, {0, 0, 0, 1, 500}},
        {C_IS_SECOND, "1.1234567890", 3, 2, FieldOverflow(2), -1, {U, U, U, U, U}},
        {C_IS_SECOND, ".5", 3, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_SECOND, "5.", 3, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_MINUTE_TO_SECOND, "1:30", 6, 2, CLEAN, 0, {0, 0, 1, 30, 0}},
        {C_IS_MINUTE_TO_SECOND, "7", 6, 2, CLEAN, 0, {0, 0, 7, 0, 0}},
        {C_IS_MINUTE_TO_SECOND, "5:", 6, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_HOUR_TO_SECOND, "1 01:02:03.4", 1, 2, CLEAN, 0, {0, 25, 2, 3, 4}},
        {C_IS_DAY_TO_SECOND, "1 25:61:61", 6, 2, CLEAN, 0, {2, 2, 2, 1, 0}},
        {C_IS_DAY_TO_SECOND, "1 02:03:04.1234567", 6, 9, FractionalTrunc(1), 0, {1, 2, 3, 4, 123456}},
        {C_IS_MONTH, "1-11", 0, 2, CLEAN, 0, {0, 23, 0, 0, 0}},
        {C_IS_MONTH, "1-12", 0, 2, INVALID, -1, {U, U, U, U, U}},
        {C_IS_YEAR, "2-6", 0, 2, FractionalTrunc(1), 0, {2, 0, 0, 0, 0}},
        {C_IS_YEAR, "2-0", 0, 2, FractionalTrunc(1), 0, {2, 0, 0, 0, 0}},
        {C_IS_YEAR, "-1234567890", 0, 9, FieldOverflow(1), -1, {U, U, U, U, U}},
        {C_IS_YEAR_TO_MONTH, "7", 0, 2, CLEAN, 0, {7, 0, 0, 0, 0}},
        {C_IS_YEAR_TO_MONTH, "-7-11", 0, 2, CLEAN, 1, {7, 11, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // Names the kind as well as the text, because the same text appears under several kinds
        // with different outcomes.
        const std::string context = std::to_string(c.m_kind) + " '" + c.m_text + "'";
        ConversionResultCollector collector;
        CIntervalStruct target;
        // The pattern makes both outcomes visible: refused text must leave every slot as it was,
        // and accepted text must set the unused slots to 0. A zeroed target could show neither.
        std::memset(&target, 0xAB, sizeof(target));
        int64_t length = 0;
        RunCharToCInterval(c.m_kind, c.m_text, &target, length, c.m_fractionalPrecision, c.m_leadingPrecision,
                           collector);
        ExpectPosted(collector, c.m_expected, context);
        // The length is reported for refused text too, so it does not tell whether the structure
        // was filled.
        EXPECT_EQ(28, length) << context;
        if (c.m_sign < 0)
        {
            EXPECT_EQ(static_cast<int32_t>(U), target.IntervalType) << context;
        }
        else
        {
            EXPECT_EQ(c.m_kind, target.IntervalType) << context;
            EXPECT_EQ(c.m_sign, target.IntervalSign) << context;
        }
        // Runs for refused rows as well, whose expected slots all hold the pattern.
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(c.m_fields[i], target.Value.Fields[i]) << context << " slot " << i;
        }
    }
}

TEST(ConversionUtilitiesIntervalTextTest, WideAndTargetlessForms)
{
    ConversionResultCollector collector;
    CIntervalStruct target = {};
    int64_t length = 0;
    // The size passed on is in bytes, two for each of these characters, so 24 for this text of 12.
    const std::string text = Utf16Le(u"1 02:03:04.5");
    ConversionUtilities::WCharToCInterval<C_IS_DAY_TO_SECOND>(text.data(), text.size(), ENC_UTF16_LE,
                                                                   &target, length, 3, 2, collector);
    ExpectPosted(collector, CLEAN, "wide");
    EXPECT_EQ(28, length);
    EXPECT_EQ(500u, target.Value.Fields[4]);

    // A value no conversion reports, so the check below can tell that this refusal leaves the
    // length alone, unlike refused narrow text, which still reports 28.
    length = -1;
    // The digit is followed by U+2003, a space outside ASCII, which is refused although plain
    // trailing blanks are accepted.
    const std::string refused = Utf16Le(u"1\u2003");
    ConversionUtilities::WCharToCInterval<C_IS_DAY>(refused.data(), refused.size(), ENC_UTF16_LE,
                                                         &target, length, 0, 2, collector);
    ExpectPosted(collector, INVALID, "U+2003");
    EXPECT_EQ(-1, length);

    // No target: the same results, nothing stored.
    ConversionUtilities::CharToCInterval<C_IS_YEAR>("2-6", 3, nullptr, length, 0, 2, collector);
    ExpectPosted(collector, FractionalTrunc(1), "no target");
    // The length was still -1 before this call, so 28 shows that it is set even without a target.
    EXPECT_EQ(28, length);
}
