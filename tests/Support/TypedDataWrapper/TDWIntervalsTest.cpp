/*
 * Checks how the interval records are laid out, read from text, validated and written back. Tables
 * of rows run through templates that take each text along two routes, Parse on a narrow buffer and
 * the constructor from orvel_wstring, and require the same record or the same error from both.
 * HasFraction selects the calls for records with and without a fractional precision, so one table
 * format serves them all. The remaining tests cover the byte layout, the checks in the
 * constructors and the digits that ToString writes.
 */
#include "Support/TypedDataWrapper/TDWIntervals.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/Support/TypedDataWrapper/RecordTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using RecordTest::ExpectSupportError;

// A common form for the fields of every record, so that one EXPECT_EQ compares them all and prints
// both lists on failure. The sign is not part of it and is checked separately.
typedef std::vector<uint32_t> Fields;

// Magnitude fields in order, Fraction last where there is one.
Fields Of(const TDWYearMonthInterval& r)
{
    return {r.Year, r.Month};
}
Fields Of(const TDWDayHourInterval& r)
{
    return {r.Day, r.Hour};
}
Fields Of(const TDWDayMinuteInterval& r)
{
    return {r.Day, r.Hour, r.Minute};
}
Fields Of(const TDWDaySecondInterval& r)
{
    return {r.Day, r.Hour, r.Minute, r.Second, r.Fraction};
}
Fields Of(const TDWHourMinuteInterval& r)
{
    return {r.Hour, r.Minute};
}
Fields Of(const TDWHourSecondInterval& r)
{
    return {r.Hour, r.Minute, r.Second, r.Fraction};
}
Fields Of(const TDWMinuteSecondInterval& r)
{
    return {r.Minute, r.Second, r.Fraction};
}
Fields Of(const TDWSecondInterval& r)
{
    return {r.Second, r.Fraction};
}
Fields Of(const TDWSingleFieldInterval& r)
{
    // This overload set has to cover each record passed to CheckParses, and the order must match
    // m_fields in the rows.
    return {r.Value};
}

// The records with Fraction take a fractional precision everywhere.
template <typename Record>
using HasFraction = std::is_constructible<Record, const orvel_wstring&, int64_t, int16_t>;

// Text form at the precision for the records that have one.
template <typename Record> std::string TextOf(const Record& record, uint16_t precision)
{
    // The branch not taken is discarded for the given Record, so the call with a precision need
    // not compile for records that lack it. A plain if would not build.
    if constexpr (!HasFraction<Record>::value)
    {
        (void)precision;
        return record.ToString();
    }
    else
    {
        return record.ToString(precision);
    }
}

// Takes the narrow route. The text is passed with its length, so an embedded zero character
// reaches the parser and does not end the text.
template <typename Record> Record ParseRecord(const std::string& text, int64_t leading, int16_t fraction)
{
    Record record;
    if constexpr (!HasFraction<Record>::value)
    {
        (void)fraction;
        record.Parse(text.data(), text.size(), leading);
    }
    else
    {
        record.Parse(text.data(), text.size(), leading, fraction);
    }
    return record;
}

// Takes the wide route through the constructor. The text is converted first and keeps its full
// length, so both routes see the same characters.
template <typename Record> Record FromWide(const std::string& text, int64_t leading, int16_t fraction)
{
    if constexpr (!HasFraction<Record>::value)
    {
        (void)fraction;
        return Record(orvel_wstring(text), leading);
    }
    else
    {
        return Record(orvel_wstring(text), leading, fraction);
    }
}

// One accepted text with the precisions to read it at and the record and text expected from it.
struct ParseRow
{
    std::string m_text;
    // The number of digits allowed in the leading field: 2 accepts up to 99, and "100" needs 3.
    int64_t m_leading;
    // The number of fraction digits allowed, and also the scale of the stored Fraction. It is
    // ignored for records without one.
    int16_t m_fraction;
    Fields m_fields;
    // The sign after parsing, which is false for a zero even when the text starts with a minus.
    bool m_negative;
    std::string m_written; // ToString at m_fraction
};

// Reads each row by both routes. The fields, sign and text are checked on the first record, and
// the byte comparison then extends those checks to the second one.
template <typename Record> void CheckParses(const std::vector<ParseRow>& rows)
{
    for (const ParseRow& row : rows)
    {
        // Adds the text of the row to a failure message, since all rows share the same source
        // lines.
        SCOPED_TRACE("'" + row.m_text + "'");
        const Record record = ParseRecord<Record>(row.m_text, row.m_leading, row.m_fraction);
        EXPECT_EQ(row.m_fields, Of(record));
        EXPECT_EQ(row.m_negative, record.IsNegative);
        EXPECT_EQ(row.m_written, TextOf(record, static_cast<uint16_t>(row.m_fraction)));
        const Record wide = FromWide<Record>(row.m_text, row.m_leading, row.m_fraction);
        EXPECT_EQ(0, std::memcmp(&record, &wide, sizeof(Record)));
    }
}

// The records are used as raw bytes, so their size, field offsets and filler matter and not just
// their values. Moving or adding a field has to show up here.
TEST(TDWIntervalsTest, RecordsAreBytesWithZeroFiller)
{
    static_assert(std::is_trivially_copyable<TDWDaySecondInterval>::value, "copied byte for byte");
    static_assert(std::is_standard_layout<TDWDaySecondInterval>::value, "exposed as bytes");
    // Five 4-byte fields come before the sign, which puts it at offset 20.
    EXPECT_EQ(20u, offsetof(TDWDaySecondInterval, IsNegative));
    EXPECT_EQ(4u, offsetof(TDWSingleFieldInterval, IsNegative));
    EXPECT_EQ(8u, offsetof(TDWYearMonthInterval, IsNegative));

    // 24 bytes are 20 for the fields, one for the sign and three of filler, the size of the
    // largest record.
    const unsigned char zero[24] = {};
    const TDWDaySecondInterval defaulted;
    EXPECT_EQ(0, std::memcmp(zero, &defaulted, sizeof(defaulted)));
    const TDWDaySecondInterval built(1, 2, 3, 4, 5, true);
    // The three bytes are combined with OR, so the result is zero exactly when each of them is
    // zero.
    EXPECT_EQ(0, built.Filler[0] | built.Filler[1] | built.Filler[2]);
    const TDWSingleFieldInterval parsed(orvel_wstring(u"-42"), 2);
    EXPECT_EQ(0, parsed.Filler[0] | parsed.Filler[1] | parsed.Filler[2]);
}

TEST(TDWIntervalsTest, ParseEveryRecord)
{
    // Fraction digits are scaled to the precision: ".5" at 6 is stored as 500000 and ".000001" as
    // 1. A zero fraction is written without a decimal point. A plus sign is accepted in an inner
    // field, a minus on a zero value is dropped, and "-0 00:45:00" stays negative because its
    // minutes are not zero.
    CheckParses<TDWDaySecondInterval>({
        {"1 02:03:04", 2, 6, {1, 2, 3, 4, 0}, false, "1 02:03:04"},
        {"-1 02:03:04.5", 2, 6, {1, 2, 3, 4, 500000}, true, "-1 02:03:04.500000"},
        {"1 02:03:04.000001", 2, 6, {1, 2, 3, 4, 1}, false, "1 02:03:04.000001"},
        {"1 +02:03:04", 2, 6, {1, 2, 3, 4, 0}, false, "1 02:03:04"},
        {"-0 00:00:00", 2, 6, {0, 0, 0, 0, 0}, false, "0 00:00:00"},
        {"+0 00:00:00.000", 2, 6, {0, 0, 0, 0, 0}, false, "0 00:00:00"},
        {"999999999 23:59:59.999999999",
         9,
         9,
         {999999999, 23, 59, 59, 999999999},
         false,
         "999999999 23:59:59.999999999"},
        {"0 00:00:00.1", 0, 1, {0, 0, 0, 0, 1}, false, "0 00:00:00.1"},
        {"-0 00:45:00", 0, 6, {0, 0, 45, 0, 0}, true, "-0 00:45:00"},
    });
    CheckParses<TDWHourSecondInterval>({
        {"1:02:03.5", 2, 3, {1, 2, 3, 500}, false, "1:02:03.500"},
        {"-100:00:00", 3, 3, {100, 0, 0, 0}, true, "-100:00:00"},
    });
    // 61 is valid here because the minute is the leading field, bounded by the leading precision
    // and not by 60.
    CheckParses<TDWMinuteSecondInterval>({
        {"1:02.5", 2, 2, {1, 2, 50}, false, "1:02.50"},
        {"-61:59", 2, 2, {61, 59, 0}, true, "-61:59"},
    });
    // One sign is taken off the front and the number itself may still carry a plus, so "++5" reads
    // as 5.
    CheckParses<TDWSecondInterval>({
        {"5", 2, 6, {5, 0}, false, "5"},
        {"5.25", 2, 3, {5, 250}, false, "5.250"},
        {"++5", 2, 6, {5, 0}, false, "5"},
        {"-0.000", 2, 6, {0, 0}, false, "0"},
    });
    // The hyphen is both sign and separator: the first one in "-1-06" is the sign, the next one
    // separates years from months. A one-digit month is accepted but written with two digits.
    CheckParses<TDWYearMonthInterval>({
        {"-1-06", 2, 0, {1, 6}, true, "-1-06"},
        {"10-1", 2, 0, {10, 1}, false, "10-01"},
    });
    CheckParses<TDWDayHourInterval>(
        {{"3 04", 2, 0, {3, 4}, false, "3 04"}, {"-3 4", 2, 0, {3, 4}, true, "-3 04"}});
    CheckParses<TDWDayMinuteInterval>({{"3 04:05", 2, 0, {3, 4, 5}, false, "3 04:05"}});
    CheckParses<TDWHourMinuteInterval>({{"1:02", 2, 0, {1, 2}, false, "1:02"}});
    CheckParses<TDWSingleFieldInterval>({
        {"42", 2, 0, {42}, false, "42"},
        {"-42", 2, 0, {42}, true, "-42"},
        {"0", 2, 0, {0}, false, "0"},
        {"-0", 2, 0, {0}, false, "0"},
        {"999999999", 9, 0, {999999999}, false, "999999999"},
    });
}

// One refused text with the key and parameter of the error it must raise.
struct ErrorRow
{
    std::string m_text;
    int64_t m_leading;
    int16_t m_fraction;
    std::u16string m_key;
    // For a precision error this is the allowed number of digits. For a bad value it is the text
    // without its leading sign.
    std::u16string m_parameter;
};

// Both routes must fail with the same key and parameter, so callers can switch between them
// without new error handling.
template <typename Record> void CheckRefuses(const std::vector<ErrorRow>& rows)
{
    for (const ErrorRow& row : rows)
    {
        SCOPED_TRACE("'" + row.m_text + "'");
        ExpectSupportError([&] { ParseRecord<Record>(row.m_text, row.m_leading, row.m_fraction); }, row.m_key,
                           row.m_parameter);
        ExpectSupportError([&] { FromWide<Record>(row.m_text, row.m_leading, row.m_fraction); }, row.m_key,
                           row.m_parameter);
    }
}

TEST(TDWIntervalsTest, ParseRefusesBadTextAndPrecisions)
{
    const std::u16string daySecond = u"InvalidDaySecondIntervalValue";
    // Leading precision 0 refuses a day of 1, although a day of 0 is accepted at that precision.
    // Spaces at either end are not trimmed. "-1 02:03" is reported without its minus. The last row
    // gives an explicit length of 11, which is ten characters and a zero character, so the zero is
    // part of the text and makes it invalid.
    CheckRefuses<TDWDaySecondInterval>({
        {"1 02:03:04.1234567", 2, 6, u"FractionalPrecisionExceeded", u"6"},
        {"100 02:03:04", 2, 6, u"LeadingPrecisionExceeded", u"2"},
        {"1 02:03:04", 0, 6, u"LeadingPrecisionExceeded", u"0"},
        {"1 24:00:00", 2, 6, daySecond, u"1 24:00:00"},
        {"1 02:60:00", 2, 6, daySecond, u"1 02:60:00"},
        {"1 02:03:60", 2, 6, daySecond, u"1 02:03:60"},
        {"1 02:03", 2, 6, daySecond, u"1 02:03"},
        {"-1 02:03", 2, 6, daySecond, u"1 02:03"},
        {"1 02:x3:04", 2, 6, daySecond, u"1 02:x3:04"},
        {"1 -02:03:04", 2, 6, daySecond, u"1 -02:03:04"},
        {"1 02:03:04 ", 2, 6, daySecond, u"1 02:03:04 "},
        {" 1 02:03:04", 2, 6, daySecond, u" 1 02:03:04"},
        {"1 02:03:04.", 2, 6, daySecond, u"1 02:03:04."},
        {"1 02:03:04.5.6", 2, 6, daySecond, u"1 02:03:04.5.6"},
        {"1 02:03:04:05", 2, 6, daySecond, u"1 02:03:04:05"},
        {"-", 2, 6, daySecond, u""},
        {"", 2, 6, daySecond, u""},
        {std::string("1 02:03:04\0", 11), 2, 6, daySecond, std::u16string(u"1 02:03:04\0", 11)},
    });
    CheckRefuses<TDWHourMinuteInterval>({
        {"1:02:03", 2, 0, u"InvalidHourMinuteIntervalValue", u"1:02:03"},
        {"1:60", 2, 0, u"InvalidHourMinuteIntervalValue", u"1:60"},
        {"102", 2, 0, u"InvalidHourMinuteIntervalValue", u"102"},
    });
    // In "+-5" the plus is taken as the sign and "-5" is left, which is refused and reported. At
    // precision 0 even a single fraction digit is too many.
    CheckRefuses<TDWSecondInterval>({
        {"5.", 2, 6, u"InvalidSecondIntervalValue", u"5."},
        {"+-5", 2, 6, u"InvalidSecondIntervalValue", u"-5"},
        {"5.1234", 2, 3, u"FractionalPrecisionExceeded", u"3"},
        {"5.5", 2, 0, u"FractionalPrecisionExceeded", u"0"},
        {"123", 2, 6, u"LeadingPrecisionExceeded", u"2"},
    });
    // Months run from 0 to 11, so 12 is refused and not carried into the year.
    CheckRefuses<TDWYearMonthInterval>({
        {"1-12", 2, 0, u"InvalidYearMonthIntervalValue", u"1-12"},
        {"1", 2, 0, u"InvalidYearMonthIntervalValue", u"1"},
        {"1-0-6", 2, 0, u"InvalidYearMonthIntervalValue", u"1-0-6"},
    });
    CheckRefuses<TDWDayHourInterval>({{"1 24", 2, 0, u"InvalidDayHourIntervalValue", u"1 24"}});
    CheckRefuses<TDWDayMinuteInterval>({{"1 23:60", 2, 0, u"InvalidDayMinuteIntervalValue", u"1 23:60"}});
    CheckRefuses<TDWHourSecondInterval>({{"1:60:00", 2, 6, u"InvalidHourSecondIntervalValue", u"1:60:00"}});
    CheckRefuses<TDWMinuteSecondInterval>({{"1:60", 2, 6, u"InvalidMinuteSecondIntervalValue", u"1:60"}});
    // 1000000000 fits 32 bits, so it gets as far as the precision check and fails on its ten
    // digits. 4294967296 is 2^32 and no longer fits, so it is refused as a value before the
    // precision counts.
    CheckRefuses<TDWSingleFieldInterval>({
        {"1000000000", 9, 0, u"LeadingPrecisionExceeded", u"9"},
        {"4294967296", 9, 0, u"InvalidSingleFieldIntervalValue", u"4294967296"},
        {"-", 2, 0, u"InvalidSingleFieldIntervalValue", u""},
        {"1 2", 2, 0, u"InvalidSingleFieldIntervalValue", u"1 2"},
    });
}

TEST(TDWIntervalsTest, FailedParseLeavesTheRecordUnchanged)
{
    TDWDaySecondInterval record(1, 2, 3, 4, 5, true);
    const TDWDaySecondInterval before = record;
    // Only the last field is wrong. A parser that stored each field as it read it would already
    // have changed the day, hour and minute.
    const std::string text = "7 08:09:60";
    ExpectSupportError([&] { record.Parse(text.data(), text.size(), 2, 6); },
                       u"InvalidDaySecondIntervalValue");
    EXPECT_EQ(0, std::memcmp(&before, &record, sizeof(record)));
}

// The constructors with fields apply the same ranges as the parser but report the offending fields
// as text, sign included.
TEST(TDWIntervalsTest, ConstructorsValidateFields)
{
    ExpectSupportError([] { TDWDaySecondInterval(1, 25, 0, 0, 0, false); }, u"InvalidDaySecondIntervalValue",
                       u"1 25:00:00");
    // No precision is known here, so the fraction 5 is written as its plain digits, ".5".
    ExpectSupportError([] { TDWDaySecondInterval(1000000000, 0, 0, 0, 5, true); },
                       u"InvalidDaySecondIntervalValue", u"-1000000000 00:00:00.5");
    ExpectSupportError([] { TDWYearMonthInterval(1, 12, false); }, u"InvalidYearMonthIntervalValue", u"1-12");
    ExpectSupportError([] { TDWDayHourInterval(1000000000, 0, false); }, u"InvalidDayHourIntervalValue",
                       u"1000000000 00");
    ExpectSupportError([] { TDWDayMinuteInterval(0, 0, 60, false); }, u"InvalidDayMinuteIntervalValue",
                       u"0 00:60");
    ExpectSupportError([] { TDWHourMinuteInterval(0, 60, false); }, u"InvalidHourMinuteIntervalValue",
                       u"0:60");
    ExpectSupportError([] { TDWHourSecondInterval(1, 60, 0, 5, true); }, u"InvalidHourSecondIntervalValue",
                       u"-1:60:00.5");
    // The largest 32-bit value must be refused and printed as it is. Read as signed it would be -1
    // and slip under an upper limit of 59.
    ExpectSupportError([] { TDWMinuteSecondInterval(0, 4294967295u, 0, false); },
                       u"InvalidMinuteSecondIntervalValue", u"0:4294967295");
    ExpectSupportError([] { TDWSecondInterval(1000000000, 0, false); }, u"InvalidSecondIntervalValue",
                       u"1000000000");
    ExpectSupportError([] { TDWSingleFieldInterval(1000000000, true); }, u"InvalidSingleFieldIntervalValue",
                       u"-1000000000");

    // A zero is never negative; Fraction is not range-checked.
    EXPECT_FALSE(TDWDaySecondInterval(0, 0, 0, 0, 0, true).IsNegative);
    // A single fraction unit is enough to make the value nonzero, so the sign stays.
    EXPECT_TRUE(TDWDaySecondInterval(0, 0, 0, 0, 1, true).IsNegative);
    EXPECT_FALSE(TDWSingleFieldInterval(0, true).IsNegative);
    EXPECT_FALSE(TDWYearMonthInterval(0, 0, true).IsNegative);
    // 4000000000 has more digits than a nine-digit fraction can have, yet it is stored as given.
    // ToString has to cope with such values.
    EXPECT_EQ(4000000000u, TDWSecondInterval(1, 4000000000u, false).Fraction);
    // 999999999 is itself still allowed in the leading field.
    EXPECT_TRUE(TDWDayHourInterval(999999999, 23, true).IsNegative);
}

TEST(TDWIntervalsTest, FractionTextAtAGivenPrecision)
{
    const TDWDaySecondInterval record(1, 2, 3, 4, 5, false);
    // The stored 5 counts units of the given precision, so it is padded with zeros on the left to
    // six digits. The same record at precision 3 ends in ".005".
    EXPECT_EQ("1 02:03:04.000005", record.ToString(6));
    EXPECT_EQ("1 02:03:04.5", record.ToString());
    EXPECT_EQ("1 02:03:04.005", TDWDaySecondInterval(1, 2, 3, 4, 5, false).ToString(3));
    // More digits than the precision: the last ones are cut.
    const TDWSecondInterval wide(7, 1234567, true);
    // Seven digits at precision 3: 1234567 keeps its first three, 123, without rounding.
    EXPECT_EQ("-7.123", wide.ToString(3));
    EXPECT_EQ("-7.1234567", wide.ToString());
    // At precision 0 the decimal point goes together with the digits.
    EXPECT_EQ("-7", wide.ToString(0));
    // A zero fraction is left out at any precision, so a whole value prints no trailing zeros.
    EXPECT_EQ("7", TDWSecondInterval(7, 0, false).ToString(6));
    EXPECT_EQ("0:05.000000004", TDWMinuteSecondInterval(0, 5, 4, false).ToString(9));
    EXPECT_EQ("12:00:00", TDWHourSecondInterval(12, 0, 0, 0, false).ToString());
}

} // namespace
} // namespace Support
} // namespace Orvel
