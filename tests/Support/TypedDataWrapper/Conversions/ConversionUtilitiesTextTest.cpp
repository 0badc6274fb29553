/*
 * Drives the routines that turn character data into dates, times, GUIDs, bits, integers,
 * floating-point and exact numbers, plus text transcoding and one binary time image. The table
 * tests walk an array of rows: a row gives the text and switches, the routine writes to
 * caller-owned outputs and posts to a ConversionResultCollector, and ExpectPosted compares what
 * was posted with the row. Outputs are preset to known values before the call, so a refused text
 * can be told from a stored result. The later tests run single calls in sequence and share one
 * collector and, for transcoding, one cached converter.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Support/EncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/Support/TypedDataWrapper/Conversions/CharacterConversionTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::CharacterConversionTest;

namespace {

// The routines take a byte count instead of looking for a terminator. size() also counts embedded
// zero bytes, so the five-byte text "12 \0\0" in the numeric table arrives with both of its
// trailing zeros.
uint64_t Length(const std::string& text)
{
    return text.size();
}

} // namespace

// A date may stand alone, inside a {d} or {ts} escape, or in front of a time. A midnight time is
// dropped without a result, while 10:00:00 would lose information and is reported.
TEST(ConversionUtilitiesTextTest, CharToDate)
{
    // The refused rows cover a day that does not exist (2021-02-29), year zero, a time without a
    // date, a month with one digit and an escape that is not closed. A negative year such as -0044
    // is accepted and stored as -44.
    const struct
    {
        std::string m_text;
        // Decides how a lost time part is reported: a truncation result when false,
        // DATETIME_OVERFLOW when true. The date is stored in both cases.
        bool m_strict;
        Expected m_expected;
        int16_t m_year;
        uint16_t m_month;
        uint16_t m_day;
    } cases[] = {
        {"2020-02-29", false, CLEAN, 2020, 2, 29},
        {"  2020-02-29  ", false, CLEAN, 2020, 2, 29},
        {"{d '2020-02-29'}", false, CLEAN, 2020, 2, 29},
        {"{ts '2020-02-29 00:00:00'}", false, CLEAN, 2020, 2, 29},
        {"-0044-03-15", false, CLEAN, -44, 3, 15},
        {"2020-01-01 10:00:00", false, FractionalTrunc(1), 2020, 1, 1},
        {"2020-01-01 10:00:00", true, DATETIME_OVERFLOW, 2020, 1, 1},
        {"2021-02-29", false, INVALID, 0, 0, 0},
        {"0000-01-01", false, INVALID, 0, 0, 0},
        {"10:00:00", false, INVALID, 0, 0, 0},
        {"2020-1-01", false, INVALID, 0, 0, 0},
        // An escape is recognised only at the very first character.
        {" {d '2020-02-29'}", false, INVALID, 0, 0, 0},
        // Blank text is no date, whether from SQL or from C (22018).
        {"", false, INVALID, 0, 0, 0},
        {"   ", false, INVALID, 0, 0, 0},
        {"", true, INVALID, 0, 0, 0},
        {"{d '2020-02-29'", false, INVALID, 0, 0, 0},
        {"{x}", true, INVALID, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // A new collector for each row keeps the result of one text from being counted for the
        // next.
        ConversionResultCollector collector;
        // No accepted row has a zero year, month or day, so zeros after the call mean that nothing
        // was stored.
        int16_t year = 0;
        uint16_t month = 0;
        uint16_t day = 0;
        ConversionUtilities::CharToDate(c.m_text.data(), Length(c.m_text), c.m_strict, &year, &month, &day,
                                        collector);
        ExpectPosted(collector, c.m_expected, c.m_text);
        // The source text is streamed into the failure message because it is what identifies the
        // row in a loop.
        EXPECT_EQ(c.m_year, year) << c.m_text;
        EXPECT_EQ(c.m_month, month) << c.m_text;
        EXPECT_EQ(c.m_day, day) << c.m_text;
    }
}

// The reverse of the date rule: a date in front of the time is dropped without a result. It is
// still checked first, so 2020-02-30 10:00:00 is refused although only its time is wanted. Blanks
// before an escape are accepted here, unlike in CharToDate.
TEST(ConversionUtilitiesTextTest, CharToTime)
{
    // Second 61 is accepted and hour 24 is refused. A date without a time is refused too; it does
    // not become midnight.
    const struct
    {
        std::string m_text;
        // With precision 2, "10:00:00.123" is cut to .12 with a truncation result when this is
        // false. When true, DATETIME_OVERFLOW is posted and the uncut .123 is stored.
        bool m_strict;
        // The number of fraction digits the target keeps. Digits past it matter only when they are
        // not zero: .500 at precision 1 is clean, .5 at precision 0 is a truncation.
        int16_t m_precision;
        Expected m_expected;
        uint16_t m_hour;
        uint16_t m_minute;
        uint16_t m_second;
        // Counted in billionths of a second, whatever the precision: .5 is 500000000 and .12 is
        // 120000000.
        uint32_t m_fraction;
    } cases[] = {
        {"23:59:61", false, 0, CLEAN, 23, 59, 61, 0},
        {"  {t '12:34:56'}", false, 0, CLEAN, 12, 34, 56, 0},
        {"{ts '2020-01-01 12:34:56'}", false, 0, CLEAN, 12, 34, 56, 0},
        {"2020-01-01 00:00:00", false, 0, CLEAN, 0, 0, 0, 0},
        {"10:00:00.123", false, 2, FractionalTrunc(1), 10, 0, 0, 120000000},
        {"10:00:00.123", true, 2, DATETIME_OVERFLOW, 10, 0, 0, 123000000},
        {"12:00:00.5", false, 0, FractionalTrunc(1), 12, 0, 0, 0},
        {"12:00:00.500", false, 1, CLEAN, 12, 0, 0, 500000000},
        {"24:00:00", false, 0, INVALID, 0, 0, 0, 0},
        {"2020-01-01", false, 0, INVALID, 0, 0, 0, 0},
        {"2020-02-30 10:00:00", false, 0, INVALID, 0, 0, 0, 0},
        {"{x '12:34:56'}", false, 0, INVALID, 0, 0, 0, 0},
        {"", false, 0, INVALID, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        // Midnight and a refused text both end with zeros here, so the posted result is what tells
        // those rows apart.
        uint16_t hour = 0;
        uint16_t minute = 0;
        uint16_t second = 0;
        uint32_t fraction = 0;
        ConversionUtilities::CharToTime(c.m_text.data(), Length(c.m_text), c.m_strict, c.m_precision, &hour,
                                        &minute, &second, &fraction, collector);
        ExpectPosted(collector, c.m_expected, c.m_text);
        EXPECT_EQ(c.m_hour, hour) << c.m_text;
        EXPECT_EQ(c.m_minute, minute) << c.m_text;
        EXPECT_EQ(c.m_second, second) << c.m_text;
        EXPECT_EQ(c.m_fraction, fraction) << c.m_text;
    }
}

// Unlike the two routines above, this one keeps both parts: a date alone is completed with
// midnight. A time alone takes the current date, which cannot stand in a fixed table and has its
// own test below.
TEST(ConversionUtilitiesTextTest, CharToTimestamp)
{
    const struct
    {
        std::string m_text;
        bool m_strict;
        // At precision 3 the fraction .123456 becomes .123. In the strict row all six digits are
        // kept and DATETIME_OVERFLOW is posted, as with CharToTime.
        int16_t m_precision;
        Expected m_expected;
        std::string m_stored; // text form at precision 9 (no fraction when 0); empty when nothing is stored
    } cases[] = {
        {"2020-02-29 10:11:12.123456", false, 3, FractionalTrunc(1), "2020-02-29 10:11:12.123000000"},
        {"2020-02-29 10:11:12.123456", true, 3, DATETIME_OVERFLOW, "2020-02-29 10:11:12.123456000"},
        {"2020-02-29 10:11:12.1", false, 3, CLEAN, "2020-02-29 10:11:12.100000000"},
        {"2020-02-29", false, 6, CLEAN, "2020-02-29 00:00:00"},
        {"{ts '2020-02-29 10:11:12'}", false, 6, CLEAN, "2020-02-29 10:11:12"},
        // A short braced text is left to the parser, which refuses it.
        {"{d '2020-02-29'}", false, 6, INVALID, ""},
        {"{xx '2020-02-29 10:11:12'}", false, 6, INVALID, ""},
        {"2020-02-30 00:00:00", false, 6, INVALID, ""},
        {"2020-02-29 10:11:62", false, 6, INVALID, ""},
        {"", false, 6, INVALID, ""},
        {" ", true, 6, INVALID, ""},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        TDWTimestamp stored;
        // With the year set to 1, an untouched value prints as 0001-01-01 00:00:00, which is the
        // text the check below expects for rows with an empty m_stored.
        stored.Year = 1;
        ConversionUtilities::CharToTimestamp(c.m_text.data(), Length(c.m_text), c.m_strict, c.m_precision,
                                             &stored, collector);
        ExpectPosted(collector, c.m_expected, c.m_text);
        // Comparing the printed form checks all the fields at once, and nine fraction digits show
        // any digit that should have been cut.
        EXPECT_EQ(c.m_stored.empty() ? std::string("0001-01-01 00:00:00") : c.m_stored, stored.ToString(9))
            << c.m_text;
    }
}

TEST(ConversionUtilitiesTextTest, CharToTimestampOfATimeTakesTodaysDate)
{
    ConversionResultCollector collector;
    TDWTimestamp stored;
    const std::string text = "10:11:12";
    // The expected date comes from the clock in local time, not UTC, so near midnight the two
    // could differ by a day.
    const time_t now = time(nullptr);
    struct tm local = {};
    // localtime_r fills the caller's structure, so a later use of the time functions inside the
    // conversion cannot change the expected values.
    localtime_r(&now, &local);
    ConversionUtilities::CharToTimestamp(text.data(), Length(text), false, 0, &stored, collector);
    ExpectPosted(collector, CLEAN, text);
    // The C library counts years from 1900 and months from 0: tm_year 120 with tm_mon 1 stands for
    // February 2020.
    EXPECT_EQ(local.tm_year + 1900, stored.Year);
    EXPECT_EQ(local.tm_mon + 1, stored.Month);
    EXPECT_EQ(local.tm_mday, stored.Day);
    EXPECT_EQ(10, stored.Hour);
}

TEST(ConversionUtilitiesTextTest, CharToGuid)
{
    // The third group is in upper case and the others in lower case, so one text covers both forms
    // of the hex digits.
    const std::string guid = "01234567-89ab-CDEF-0123-456789abcdef";
    const struct
    {
        std::string m_text;
        Expected m_expected;
        // Shows how far a refused text got. A text one digit short still has the length set to 16,
        // while the empty text and the unknown escape word fail earlier and leave the preset -1.
        int64_t m_length;
    } cases[] = {
        {guid, CLEAN, 16},
        {"  {" + guid + "}  ", CLEAN, 16},
        {"{guid '" + guid + "'}", CLEAN, 16},
        // Text that is not a GUID: 22018.
        {guid.substr(1), INVALID, 16},
        {"", INVALID, -1},
        {"{gxid '" + guid + "'}", INVALID, -1},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        CGuidStruct stored = {};
        int64_t length = -1;
        ConversionUtilities::CharToGuid(c.m_text.data(), Length(c.m_text), &stored, length, collector);
        ExpectPosted(collector, c.m_expected, c.m_text);
        EXPECT_EQ(c.m_length, length) << c.m_text;
        // An expectation without a key is a clean one. The stored fields are compared only then,
        // since the refused rows make no promise about them.
        if (nullptr == c.m_expected.Key)
        {
            // The first three groups are compared as numbers, so the check does not depend on how
            // the machine orders their bytes.
            EXPECT_EQ(0x01234567u, stored.Data1);
            EXPECT_EQ(0x89ab, stored.Data2);
            EXPECT_EQ(0xcdef, stored.Data3);
            // The last two text groups, 0123 and 456789abcdef, form eight single bytes in the
            // order they are written.
            const uint8_t data4[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
            EXPECT_EQ(0, std::memcmp(data4, stored.Data4, 8)) << c.m_text;
        }
    }
}

// The number is cut to 0 or 1, but its range is judged before the cut. So 0.5 stores 0 with a
// truncation result, while -0.5 is out of range although it would also cut to 0.
TEST(ConversionUtilitiesTextTest, CharToBit)
{
    // OutOfRange takes 0 for a value above the range, 1 for one below it and 2 for infinity and
    // NaN. The integer table differs: there the infinities count as above or below and only NaN
    // gives 2.
    const struct
    {
        std::string m_text;
        Expected m_expected;
        uint8_t m_stored; // 7 when nothing is stored
    } cases[] = {
        {"0", CLEAN, 0},
        {"1", CLEAN, 1},
        {"  0  ", CLEAN, 0},
        {"1.0", CLEAN, 1},
        {"1e0", CLEAN, 1},
        {"0.5", FractionalTrunc(0), 0},
        {"1.5", FractionalTrunc(1), 1},
        {"2", OutOfRange(0), 7},
        {"-1", OutOfRange(1), 7},
        {"-0.5", OutOfRange(1), 7},
        {"inf", OutOfRange(2), 7},
        {"NaN", OutOfRange(2), 7},
        {"", INVALID, 7},
        {"yes", INVALID, 7},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        uint8_t stored = 7;
        ConversionUtilities::CharToBit(c.m_text.data(), Length(c.m_text), &stored, collector);
        ExpectPosted(collector, c.m_expected, c.m_text);
        EXPECT_EQ(c.m_stored, stored) << c.m_text;
    }
}

namespace {

// Selects one of the eight integer routines, so that a single table can cover them all although
// their output types differ.
enum class Width
{
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64
};

// Runs the routine of a width; the stored value as text, "-" when untouched.
std::string RunCharToInteger(Width width, const std::string& text, bool fractionIsError,
                             IConversionListener& listener)
{
    const char* data = text.data();
    const uint64_t length = text.size();
    switch (width)
    {
    case Width::Int8:
    {
        // 99 fits the narrowest type, and no row expects it as a result, so finding it after the
        // call means nothing was written. The other cases use the same mark.
        int8_t v = 99;
        ConversionUtilities::CharToInt8(data, length, fractionIsError, &v, listener);
        // std::to_string promotes the one-byte types to int, which gives digits and not a
        // character.
        return (99 == v) ? "-" : std::to_string(v);
    }
    case Width::UInt8:
    {
        uint8_t v = 99;
        ConversionUtilities::CharToUInt8(data, length, fractionIsError, &v, listener);
        return (99 == v) ? "-" : std::to_string(v);
    }
    case Width::Int16:
    {
        int16_t v = 99;
        ConversionUtilities::CharToInt16(data, length, fractionIsError, &v, listener);
        return (99 == v) ? "-" : std::to_string(v);
    }
    case Width::UInt16:
    {
        uint16_t v = 99;
        ConversionUtilities::CharToUInt16(data, length, fractionIsError, &v, listener);
        return (99 == v) ? "-" : std::to_string(v);
    }
    case Width::Int32:
    {
        int32_t v = 99;
        ConversionUtilities::CharToInt32(data, length, fractionIsError, &v, listener);
        return (99 == v) ? "-" : std::to_string(v);
    }
    case Width::UInt32:
    {
        uint32_t v = 99;
        ConversionUtilities::CharToUInt32(data, length, fractionIsError, &v, listener);
        return (99 == v) ? "-" : std::to_string(v);
    }
    case Width::Int64:
    {
        int64_t v = 99;
        ConversionUtilities::CharToInt64(data, length, fractionIsError, &v, listener);
        return (99 == v) ? "-" : std::to_string(v);
    }
    case Width::UInt64:
    {
        uint64_t v = 99;
        ConversionUtilities::CharToUInt64(data, length, fractionIsError, &v, listener);
        return (99 == v) ? "-" : std::to_string(v);
    }
    }
    // Reached only for a value outside the enumeration, since the eight cases all return.
    return "?";
}

} // namespace

// Rows sit on the limits of the types: -128 and 255 are stored, -32769 and 65536 are one step
// outside. The limit applies to the whole part, so 127.9 still fits an int8_t as 127.
TEST(ConversionUtilitiesTextTest, CharToIntegers)
{
    // Blanks around the number are skipped but one inside it is refused. The words for infinity
    // and NaN must be complete and stand alone: "inf" is out of range, while "in" and "INFINITYX"
    // are not numbers at all.
    const struct
    {
        Width m_width;
        std::string m_text;
        // Picks the result posted for a lost fraction: a fractional truncation when false,
        // STR_TRUNC_ERR when true. For "12.5" the value 12 is stored either way.
        bool m_fractionIsError;
        Expected m_expected;
        // Kept as text because no single integer type holds both -9223372036854775808 and
        // 18446744073709551615.
        std::string m_stored;
    } cases[] = {
        {Width::Int32, "  42  ", false, CLEAN, "42"},
        {Width::Int32, "4 2", false, INVALID, "-"},
        {Width::Int32, "", false, INVALID, "-"},
        {Width::Int32, "   ", false, INVALID, "-"},
        {Width::Int64, "inf", false, OutOfRange(0), "-"},
        {Width::Int64, "Infinity", false, OutOfRange(0), "-"},
        {Width::Int64, "-inf", false, OutOfRange(1), "-"},
        {Width::Int64, "nan", false, OutOfRange(2), "-"},
        {Width::Int64, "in", false, INVALID, "-"},
        {Width::Int64, "INFINITYX", false, INVALID, "-"},
        {Width::Int8, "300", false, OutOfRange(0), "-"},
        {Width::Int8, "-300", false, OutOfRange(1), "-"},
        {Width::Int8, "-128", false, CLEAN, "-128"},
        {Width::Int8, "127.9", false, FractionalTrunc(1), "127"},
        {Width::UInt8, "-1", false, OutOfRange(1), "-"},
        {Width::UInt8, "255", false, CLEAN, "255"},
        {Width::Int16, "-32769", false, OutOfRange(1), "-"},
        {Width::UInt16, "65535", false, CLEAN, "65535"},
        {Width::UInt16, "65536", false, OutOfRange(0), "-"},
        {Width::Int32, "12.5", false, FractionalTrunc(1), "12"},
        {Width::Int32, "-12.5", false, FractionalTrunc(0), "-12"},
        {Width::Int32, "-0.5", false, FractionalTrunc(0), "0"},
        {Width::Int32, "12.0", false, CLEAN, "12"},
        {Width::Int32, "12.5", true, STR_TRUNC_ERR, "12"},
        {Width::Int32, "1e3", false, CLEAN, "1000"},
        {Width::UInt32, "4294967296", false, OutOfRange(0), "-"},
        {Width::Int64, "-9223372036854775808", false, CLEAN, "-9223372036854775808"},
        {Width::Int64, "9223372036854775808", false, OutOfRange(0), "-"},
        {Width::UInt64, "18446744073709551615", false, CLEAN, "18446744073709551615"},
        {Width::UInt64, "18446744073709551616", false, OutOfRange(0), "-"},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        // This comparison runs the conversion and so fills the collector; the check of the posted
        // result has to come after it.
        EXPECT_EQ(c.m_stored, RunCharToInteger(c.m_width, c.m_text, c.m_fractionIsError, collector))
            << c.m_text;
        ExpectPosted(collector, c.m_expected, c.m_text);
    }
}

// Results too large are refused, but results too small for a normal number are stored as zero
// without a result: 1e-320 for double and 1e-40 for float. Only blanks are skipped around the
// number, so a leading tab makes the text invalid.
TEST(ConversionUtilitiesTextTest, CharToDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        std::string m_text;
        // Chooses an eight-byte double or a four-byte float as the target. The same size of value
        // can differ between them: 3.5e38 is beyond a float but within a double.
        bool m_isDouble;
        Expected m_expected;
        double m_stored; // 7 when nothing is stored
    } cases[] = {
        {"1.5", true, CLEAN, 1.5},
        {"  -2.25  ", true, CLEAN, -2.25},
        {"+.5e1", true, CLEAN, 5.0},
        {"INFINITY", true, CLEAN, inf},
        {"-INF", false, CLEAN, -inf},
        {"1e400", true, OutOfRange(0), 7},
        {"-1e400", true, OutOfRange(1), 7},
        {"1e-320", true, CLEAN, 0.0},
        {"3.4028234663852886e38", false, CLEAN, static_cast<double>(FLT_MAX)},
        {"3.5e38", false, OutOfRange(0), 7},
        {"-3.5e38", false, OutOfRange(1), 7},
        {"1e-40", false, CLEAN, 0.0},
        {"1.5x", true, INVALID, 7},
        {"\t1", true, INVALID, 7},
        {"inf5", true, INVALID, 7},
        {"", true, INVALID, 7},
        {"   ", false, INVALID, 7},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        double storedDouble = 7;
        float storedFloat = 7;
        // Both variables start at 7, and only the one behind this pointer is passed on. The size
        // and the flag given to the call must agree with it.
        void* target = c.m_isDouble ? static_cast<void*>(&storedDouble) : static_cast<void*>(&storedFloat);
        ConversionUtilities::CharToDouble(c.m_text.data(), Length(c.m_text), target, c.m_isDouble ? 8 : 4,
                                          collector, c.m_isDouble);
        ExpectPosted(collector, c.m_expected, c.m_text);
        // Widening a float to double is exact, so the float rows can be compared for equality with
        // the expected double.
        EXPECT_EQ(c.m_stored, c.m_isDouble ? storedDouble : static_cast<double>(storedFloat)) << c.m_text;
    }

    // NaN is unequal to itself, so it cannot be a row of the table, which compares with EXPECT_EQ.
    ConversionResultCollector collector;
    float nan = 0;
    ConversionUtilities::CharToDouble("nAn", 3, &nan, 4, collector, false);
    ExpectPosted(collector, CLEAN, "nAn");
    EXPECT_TRUE(std::isnan(nan));
}

TEST(ConversionUtilitiesTextTest, CharToDoubleReadsOnlyTheGivenLength)
{
    // The source is not terminated: the digits past the length are old bytes.
    const char buffer[] = {'1', '2', '3', '4', '5'};
    ConversionResultCollector collector;
    double stored = 0;
    // With a length of 2 the result has to be 12; a reader that ran on through the digits would
    // give 12345.
    ConversionUtilities::CharToDouble(buffer, 2, &stored, sizeof(stored), collector, true);
    ExpectPosted(collector, CLEAN, "12");
    EXPECT_EQ(12.0, stored);

    // The text has 506 characters: 300 blanks, a 1 with 200 zeros, and an exponent of -200 that
    // brings the value back to exactly 1. Cutting it anywhere would lose the exponent or some of
    // the zeros.
    const std::string longText = std::string(300, ' ') + "1" + std::string(200, '0') + "e-200";
    ConversionUtilities::CharToDouble(longText.data(), Length(longText), &stored, sizeof(stored), collector,
                                      true);
    ExpectPosted(collector, CLEAN, "long text");
    EXPECT_EQ(1.0, stored);
}

// The value is stored as an unsigned whole number scaled by a power of ten: 123.4 at scale 3
// becomes 123400. Digits past the scale are reported only if they are not zero, so 123.450 at
// scale 2 is clean.
TEST(ConversionUtilitiesTextTest, CharToCNumeric)
{
    const struct
    {
        std::string m_text;
        int16_t m_sourcePrecision;
        int16_t m_precision;
        int16_t m_scale;
        Expected m_expected;
        // 1 for positive, 0 for negative, and 0xAB where the record must stay untouched. A finite
        // number that is too large, such as 1e40, still writes the sign, the precision and the
        // scale with a zero value, while "inf" writes nothing.
        uint8_t m_sign;
        uint64_t m_value; // low 64 bits of the magnitude
    } cases[] = {
        {"123.45", 1, 10, 2, CLEAN, 1, 12345},
        {"  123.456  ", 1, 10, 2, FractionalTrunc(1), 1, 12345},
        {"123.450", 1, 10, 2, CLEAN, 1, 12345},
        {"-123.456", 1, 10, 2, FractionalTrunc(0), 0, 12345},
        {"123.4", 1, 10, 3, CLEAN, 1, 123400},
        {std::string("12 \0\0", 5), 1, 10, 0, CLEAN, 1, 12},
        {"0", 1, 10, 0, CLEAN, 1, 0},
        {"18446744073709551615", 1, 38, 0, CLEAN, 1, UINT64_MAX},
        {"1e40", 1, 38, 0, OutOfRange(0), 1, 0},
        {"-1e40", 1, 38, 0, OutOfRange(1), 0, 0},
        {"123", 5, 2, 0, OutOfRange(0), 1, 0},
        {"12", 5, 2, 0, CLEAN, 1, 12},
        {"inf", 1, 10, 0, OutOfRange(0), 0xAB, 0},
        {"", 1, 10, 0, INVALID, 0xAB, 0},
        {"1.2.3", 1, 10, 0, INVALID, 0xAB, 0},
    };
    for (const auto& c : cases)
    {
        ConversionResultCollector collector;
        CNumericStruct stored;
        // The fill pattern is neither a valid sign nor an expected value, so fields that were not
        // written can be recognised.
        std::memset(&stored, 0xAB, sizeof(stored));
        int64_t length = 0;
        ConversionUtilities::CharToCNumeric(c.m_text.data(), Length(c.m_text), c.m_sourcePrecision, &stored,
                                            length, c.m_precision, c.m_scale, collector);
        ExpectPosted(collector, c.m_expected, c.m_text);
        // Three single bytes and a sixteen-byte value make 19. The length is reported even for
        // refused texts.
        EXPECT_EQ(19, length) << c.m_text;
        EXPECT_EQ(c.m_sign, stored.Sign) << c.m_text;
        if (0xAB != c.m_sign)
        {
            uint64_t value = 0;
            // Value holds its lowest byte first, so on a little-endian machine the first eight
            // bytes are the low 64 bits.
            std::memcpy(&value, stored.Value, sizeof(value));
            EXPECT_EQ(c.m_value, value) << c.m_text;
            EXPECT_EQ(c.m_precision, stored.Precision) << c.m_text;
            EXPECT_EQ(c.m_scale, stored.Scale) << c.m_text;
        }
    }
}

// The count is 4 for "-12.34e5": the digits before and after the point, without the sign, the
// point or the exponent. The value itself is -12.34 times 100000, which is -1234000.
TEST(ConversionUtilitiesTextTest, CharToExactNumericCountsLeadingDigits)
{
    ConversionResultCollector collector;
    TDWExactNumericType number;
    int16_t digits = 0;
    const std::string text = " -12.34e5 ";
    EXPECT_TRUE(
        ConversionUtilities::CharToExactNumeric(text.data(), Length(text), &number, &digits, collector));
    ExpectPosted(collector, CLEAN, text);
    EXPECT_EQ(4, digits);
    EXPECT_TRUE(number == TDWExactNumericType(static_cast<int32_t>(-1234000)));
    // Infinity has no exact form, so the return value is false and the reason is posted.
    EXPECT_FALSE(ConversionUtilities::CharToExactNumeric("-INF", 4, &number, &digits, collector));
    ExpectPosted(collector, OutOfRange(1), "-INF");
}

TEST(ConversionUtilitiesTextTest, WideFormsNarrowTheTextFirst)
{
    // One collector serves all the steps, so a result from one step must not count again in the
    // next. The clean big-endian step directly after a refused text depends on that.
    ConversionResultCollector collector;
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    int64_t length = -1;
    const std::string date = Utf16Le(u"2020-02-29");
    ConversionUtilities::WCharToDate(date.data(), Length(date), ENC_UTF16_LE, &year, &month, &day, length,
                                     collector);
    ExpectPosted(collector, CLEAN, "UTF-16LE date");
    // Three 16-bit fields make six bytes; the length describes the C date and not the twenty bytes
    // of source text.
    EXPECT_EQ(6, length);
    EXPECT_EQ(2020, year);

    // A character above U+00FF: refused, the length left as it was.
    const std::string wide = Utf16Le(u"2020-02-29\u0100");
    // Set back to -1 because the call before left 6 here, which would hide whether the refused
    // call wrote it.
    length = -1;
    ConversionUtilities::WCharToDate(wide.data(), Length(wide), ENC_UTF16_LE, &year, &month, &day, length,
                                     collector);
    ExpectPosted(collector, INVALID, "U+0100");
    EXPECT_EQ(-1, length);

    // Big-endian units keep their character in the last byte.
    const std::string bigEndian("\0"
                                "4\0"
                                "2",
                                4);
    int32_t value = 0;
    // The source bytes are 00 34 00 32. Its literal is written in pieces because "\0" directly
    // followed by a digit would be read as one octal escape.
    ConversionUtilities::WCharToInt32(bigEndian.data(), Length(bigEndian), &value, length, ENC_UTF16_BE,
                                      collector);
    ExpectPosted(collector, CLEAN, "UTF-16BE 42");
    EXPECT_EQ(42, value);
    EXPECT_EQ(4, length);

    // UTF-32 with a trailing partial unit, which is ignored.
    const std::string utf32("7\0\0\0"
                            "5\0\0\0"
                            "\0",
                            9);
    uint8_t small = 0;
    // Eight of the nine bytes form the two units for 7 and 5; the ninth must neither spoil the
    // number nor be read as a third character.
    ConversionUtilities::WCharToUInt8(utf32.data(), Length(utf32), &small, length, ENC_UTF32_LE, collector);
    ExpectPosted(collector, CLEAN, "UTF-32LE 75");
    EXPECT_EQ(75, small);
    EXPECT_EQ(1, length);

    // No target: the checks run, the length is set, nothing is stored.
    const std::string text = Utf16Le(u"abc");
    // "abc" narrows without trouble and is then refused as a number, which shows that the text is
    // parsed even when there is nowhere to store it.
    ConversionUtilities::WCharToInt64(text.data(), Length(text), nullptr, length, ENC_UTF16_LE, collector);
    ExpectPosted(collector, INVALID, "no target");
    EXPECT_EQ(8, length);

    double number = 0;
    const std::string latin1 = Utf16Le(u"1.5\u00e9");
    // U+00E9 is within the range that can be narrowed, so it is the number parser that refuses
    // this text. U+0100 above already failed in the narrowing.
    ConversionUtilities::WCharToDouble(latin1.data(), Length(latin1), ENC_UTF16_LE, &number, 8, collector,
                                       true);
    ExpectPosted(collector, INVALID, "1.5 and a Latin-1 letter");
}

// The two counts are bytes of the target encoding without the terminator. The number written says
// what reached the buffer; the total says what the whole text would need.
TEST(ConversionUtilitiesTextTest, CopyCharDataTranscodesAndTotals)
{
    // The converter made by the first call stays in this pointer, and the later calls are handed
    // the same pointer.
    AutoPtr<EncodingConverter> cache;
    const std::string source = "h\xc3\xa9llo"; // five characters in UTF-8
    ConversionResultCollector collector;

    char target[32];
    uint64_t written = 0;
    uint64_t total = 0;
    ConversionUtilities::CopyCharData(source.data(), static_cast<int64_t>(source.size()), ENC_UTF8, target,
                                      sizeof(target), ENC_UTF16_LE, &written, &total, cache, collector);
    ExpectPosted(collector, CLEAN, "fits");
    EXPECT_EQ(10u, written);
    EXPECT_EQ(10u, total);
    // Twelve bytes are compared: ten of text and a two-byte terminator, which the counts leave
    // out.
    EXPECT_EQ(Utf16Le(u"h\u00e9llo") + std::string(2, '\0'), std::string(target, 12));
    // The address is remembered so that the next call can be shown to use this converter again and
    // not a new one.
    EncodingConverter* const first = cache.Get();
    ASSERT_NE(nullptr, first);

    // Room for two characters and the terminator: cut on a character, the
    // total still the full length; the cached converter is reused.
    ConversionUtilities::CopyCharData(source.data(), static_cast<int64_t>(source.size()), ENC_UTF8, target, 6,
                                      ENC_UTF16_LE, &written, &total, cache, collector);
    ExpectPosted(collector, STR_TRUNC, "short");
    // Of six bytes, two go to the terminator, which leaves four for "h" and the accented letter.
    EXPECT_EQ(4u, written);
    EXPECT_EQ(10u, total);
    EXPECT_EQ(first, cache.Get());

    // No target: nothing written, the total measured.
    ConversionUtilities::CopyCharData(source.data(), static_cast<int64_t>(source.size()), ENC_UTF8, nullptr,
                                      0, ENC_UTF16_LE, &written, &total, cache, collector);
    // Asking only for the size is no truncation, so nothing is posted although no text was
    // delivered.
    ExpectPosted(collector, CLEAN, "no target");
    EXPECT_EQ(0u, written);
    EXPECT_EQ(10u, total);

    // A negative length is no room at all.
    ConversionUtilities::CopyCharData(source.data(), static_cast<int64_t>(source.size()), ENC_UTF8, target,
                                      -5, ENC_UTF16_LE, &written, nullptr, cache, collector);
    ExpectPosted(collector, STR_TRUNC, "negative length");
    EXPECT_EQ(0u, written);

    // Several scratch rounds; another pair of encodings replaces the converter.
    const std::string longText(3000, 'a');
    ConversionUtilities::CopyCharData(longText.data(), static_cast<int64_t>(longText.size()), ENC_US_ASCII,
                                      target, 10, ENC_UTF32_LE, &written, &total, cache, collector);
    ExpectPosted(collector, STR_TRUNC, "long");
    // Ten bytes hold two whole UTF-32 units. One is the terminator, so a single character of four
    // bytes is written, out of 3000 characters times 4 bytes.
    EXPECT_EQ(4u, written);
    EXPECT_EQ(12000u, total);
}

TEST(ConversionUtilitiesTextTest, TimeToCBinary)
{
    TDWTime time;
    time.Hour = 1;
    time.Minute = 2;
    time.Second = 3;
    // The four bytes of the fraction are all different, so a wrong byte order would show in the
    // image.
    time.Fraction = 0x04050607;
    ConversionResultCollector collector;
    unsigned char target[12];
    std::memset(target, 0xAB, sizeof(target));
    int64_t length = 0;
    ConversionUtilities::TimeToCBinary(12, time, target, length, collector);
    ExpectPosted(collector, CLEAN, "fits");
    EXPECT_EQ(10, length);
    // Hour, minute and second take two bytes each and the fraction four, lowest byte first. The
    // final 0xAB shows that writing stopped after ten bytes although twelve were available.
    const unsigned char expected[] = {1, 0, 2, 0, 3, 0, 7, 6, 5, 4, 0xAB};
    EXPECT_EQ(0, std::memcmp(expected, target, sizeof(expected)));

    ConversionUtilities::TimeToCBinary(9, time, target, length, collector);
    ExpectPosted(collector, OutOfRange(2), "short");
    // When the image does not fit, the reported length is the nine bytes of the buffer and not the
    // ten that are needed.
    EXPECT_EQ(9, length);
}
