/*
 * Runs the conversion routines for hex, bit, date, time, timestamp, GUID and raw copies over
 * tables of cases and checks the bytes left in the target, the length reported and the result
 * posted. A typical case fills a buffer with MARKER, puts the byte capacity into the variable that
 * comes back as the length, calls the routine with a fresh listener and passes everything to
 * ExpectOutcome. Expected bytes include the terminator while expected lengths leave it out. Text
 * that doesn't fit is cut for hex digits and fractions, but refused as a whole for bits, dates,
 * GUIDs and the whole fields of times.
 */
#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/EncodingRegistry.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

// The four bytes give the eight digits 01AB00FF. The zero byte inside shows that the routine goes
// by the size passed in, and the leading 0x01 shows that a zero high digit is kept.
constexpr unsigned char SAMPLE[] = {0x01, 0xAB, 0x00, 0xFF};

// The fraction switches are process-wide: every test leaves the defaults.
class BinaryDateTimeRoutinesTest : public ::testing::Test
{
protected:
    // gtest calls this after a test body that failed as well, so a switch set by one case can't
    // change the text another test expects.
    void TearDown() override { ConversionTextSettings::ResetToDefaults(); }
};

// The bytes written before the first marker byte.
std::vector<unsigned char> Written(const std::vector<unsigned char>& buffer)
{
    // The scan stops at the first marker, so an untouched buffer gives an empty vector and
    // terminator zeros count as written. Expected output must not contain the MARKER byte itself,
    // since the comparison would end there.
    size_t end = 0;
    while ((end < buffer.size()) && (MARKER != buffer[end]))
    {
        ++end;
    }
    return std::vector<unsigned char>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(end));
}

// The bytes written, the length reported and the last result posted.
void ExpectOutcome(const std::vector<unsigned char>& expected, int64_t expectedLength, const Reported& result,
                   const std::vector<unsigned char>& buffer, int64_t length,
                   const LastResultListener& listener, const std::string& context)
{
    EXPECT_EQ(expected, Written(buffer)) << context;
    EXPECT_EQ(expectedLength, length) << context;
    // Where a routine posts two results, the later one is judged: a date with month 13 in a buffer
    // that is too short must end on OUT_OF_RANGE, not on the overflow posted before it.
    ExpectReported(result, listener.Last(), context);
}

// The terminator is included unless switched off, so Bytes("") is one zero byte, whereas an empty
// list in a table means that nothing at all was written. The byte order flag has no effect at
// width 1.
std::vector<unsigned char> Bytes(const std::string& text, bool terminate = true)
{
    return Widened(text, 1, false, terminate);
}

// A short buffer takes the digits that fit with the terminator, splitting a
// byte's pair where it must; a piece may go on from a byte's low digit.
TEST_F(BinaryDateTimeRoutinesTest, HexTextFillsTheBuffer)
{
    const struct
    {
        // Bytes, not characters, for wide encodings too. Seven bytes of UTF-16 hold three whole
        // units, which are two digits and the terminator, so "01" is written and the odd seventh
        // byte stays untouched.
        int64_t Capacity;
        EncodingType Encoding;
        // Starts at the low digit of the first byte: 0x01 gives "1" instead of "01", so the full
        // text is the seven digits 1AB00FF and three bytes hold "1A" and the terminator.
        bool SkipFirstDigit;
        std::vector<unsigned char> Expected;
        Reported Result;
        // The size of the full text in bytes without the terminator, however much was cut: 8
        // digits are 8, 16 or 32 bytes by unit width, and skipping the first digit takes one unit
        // off, giving 7, 14 or 28.
        int64_t Length;
    } cases[] = {
        {9, ENC_UTF8, false, Bytes("01AB00FF"), CLEAN, 8},
        {8, ENC_UTF8, false, Bytes("01AB00F"), TRUNCATED, 8},
        {2, ENC_UTF8, false, Bytes("0"), TRUNCATED, 8},
        {1, ENC_UTF8, false, Bytes(""), TRUNCATED, 8},
        {0, ENC_UTF8, false, {}, TRUNCATED, 8},
        {-20, ENC_UTF8, false, {}, TRUNCATED, 8}, // never taken by its magnitude
        {8, ENC_UTF8, true, Bytes("1AB00FF"), CLEAN, 7},
        {3, ENC_UTF8, true, Bytes("1A"), TRUNCATED, 7},
        {2, ENC_UTF8, true, Bytes("1"), TRUNCATED, 7},
        {18, ENC_UTF16_LE, false, Widened("01AB00FF", 2, false), CLEAN, 16},
        {10, ENC_UTF16_LE, false, Widened("01AB", 2, false), TRUNCATED, 16},
        {7, ENC_UTF16_LE, false, Widened("01", 2, false), TRUNCATED, 16},
        {4, ENC_UTF16_LE, false, Widened("0", 2, false), TRUNCATED, 16},
        {3, ENC_UTF16_LE, false, Widened("", 2, false), TRUNCATED, 16},
        {1, ENC_UTF16_LE, false, {}, TRUNCATED, 16}, // below one code unit: nothing
        {6, ENC_UTF16_LE, true, Widened("1A", 2, false), TRUNCATED, 14},
        {18, ENC_UTF16_BE, false, Widened("01AB00FF", 2, true), CLEAN, 16},
        {23, ENC_UTF32_BE, false, Widened("01AB", 4, true), TRUNCATED, 32},
        {36, ENC_UTF32_LE, false, Widened("01AB00FF", 4, false), CLEAN, 32},
        {12, ENC_UTF32_LE, true, Widened("1A", 4, false), TRUNCATED, 28},
        {18, ENC_LATIN1, false, Bytes("01AB00FF"), CLEAN, 8},
    };
    for (const auto& c : cases)
    {
        const std::string context = "capacity " + std::to_string(c.Capacity) + ", encoding " +
                                    std::to_string(c.Encoding) + (c.SkipFirstDigit ? ", from the low digit" : "");
        // Larger than the biggest capacity in the table, 36, so that bytes written past the
        // capacity land on markers and show up in the comparison instead of running off the
        // vector.
        std::vector<unsigned char> buffer(64, MARKER);
        LastResultListener listener;
        // One variable carries the capacity in and the length out, so it must be set again for
        // each call.
        int64_t length = c.Capacity;
        // UTF-8 goes through the char routine and everything else through the wide one. The
        // Latin-1 case therefore runs the wide routine with units of one byte.
        if (ENC_UTF8 == c.Encoding)
        {
            ConversionUtilities::BinaryToHexChar(SAMPLE, sizeof(SAMPLE), reinterpret_cast<char*>(buffer.data()),
                                                 &length, listener, c.SkipFirstDigit);
        }
        else
        {
            ConversionUtilities::BinaryToHexWChar(SAMPLE, sizeof(SAMPLE), buffer.data(), &length, c.Encoding,
                                                  listener, c.SkipFirstDigit);
        }
        ExpectOutcome(c.Expected, c.Length, c.Result, buffer, length, listener, context);
    }
}

// A source of 300 bytes makes 600 digits, or 1200 bytes in UTF-16, which checks that no digit is
// lost or doubled over a long text.
TEST_F(BinaryDateTimeRoutinesTest, LongHexTextGoesInChunks)
{
    std::vector<unsigned char> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // The cast wraps after 255, so the data holds every byte value once and then 0 to 43
        // again.
        bytes[i] = static_cast<unsigned char>(i);
    }
    std::string expected;
    for (unsigned char b : bytes)
    {
        // The expected digits are built here from the two halves of each byte, independently of
        // the routine under test: 0xAB gives A from the shift and B from the mask.
        static const char digits[] = "0123456789ABCDEF";
        expected += digits[b >> 4];
        expected += digits[b & 0x0F];
    }
    // Exactly the text and one terminator unit, 2 * 601 = 1202 bytes. One unit less would cut the
    // last digit and post a truncation.
    std::vector<unsigned char> buffer(2 * (expected.size() + 1), MARKER);
    LastResultListener listener;
    int64_t length = static_cast<int64_t>(buffer.size());
    ConversionUtilities::BinaryToHexWChar(bytes.data(), static_cast<uint32_t>(bytes.size()), buffer.data(),
                                          &length, ENC_UTF16_LE, listener);
    // The buffer has no spare byte, so it is compared whole, terminator included, and no marker
    // may be left in it.
    EXPECT_EQ(Widened(expected, 2, false), buffer);
    EXPECT_EQ(1200, length);
    EXPECT_EQ(nullptr, listener.Last());
}

TEST_F(BinaryDateTimeRoutinesTest, BitText)
{
    const struct
    {
        // The value 5 shows that a non-zero byte other than 1 is also written as "1", not as its
        // own digit.
        uint8_t Bit;
        // The digit and its terminator must both fit, which takes two units. Three bytes of UTF-16
        // hold just one, and the case is refused with nothing written rather than cut to an empty
        // text.
        int64_t Capacity;
        EncodingType Encoding;
        std::vector<unsigned char> Expected;
        Reported Result;
    } cases[] = {
        {5, 4, ENC_UTF16_LE, Widened("1", 2, false), CLEAN},
        {0, 4, ENC_UTF16_LE, Widened("0", 2, false), CLEAN},
        {1, 3, ENC_UTF16_LE, {}, OUT_OF_RANGE},
        {1, 8, ENC_UTF32_BE, Widened("1", 4, true), CLEAN},
        {1, 2, ENC_UTF8, Bytes("1"), CLEAN},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> buffer(16, MARKER);
        LastResultListener listener;
        int64_t length = c.Capacity;
        ConversionUtilities::BitToWChar(c.Bit, buffer.data(), &length, c.Encoding, listener);
        // The cast to int makes the failure message show a number, because a uint8_t would be
        // streamed as a character.
        EXPECT_EQ(c.Expected, Written(buffer)) << int(c.Bit) << " " << c.Capacity;
        // The length is that of one digit without the terminator, and it is reported for the
        // refused case as well.
        EXPECT_EQ(EncodingRegistry::GetCodeUnitWidth(c.Encoding), length);
        ExpectReported(c.Result, listener.Last(), std::to_string(c.Capacity));
    }
}

// A date is written whole or not at all, since a shortened one would read as a different date.
TEST_F(BinaryDateTimeRoutinesTest, DateText)
{
    const struct
    {
        TDWDate Date;
        // The text and its terminator must fit: "2016-01-02" has 10 characters and needs 11. A
        // negative year puts a sign before its four digits, so "-0044-03-15" needs 12. In UTF-16,
        // 21 bytes are 10 units and one too few.
        int64_t Capacity;
        EncodingType Encoding;
        // Without a buffer the call is a query for the length: a capacity of 0 is then no error
        // and nothing is posted.
        bool HasBuffer;
        std::vector<unsigned char> Expected;
        Reported Result;
        // Reported for refused dates too, so a caller can learn from the failed call how much room
        // the text takes.
        int64_t Length;
    } cases[] = {
        {MakeDate(2016, 1, 2), 11, ENC_UTF8, true, Bytes("2016-01-02"), CLEAN, 10},
        {MakeDate(2016, 1, 2), 10, ENC_UTF8, true, {}, OUT_OF_RANGE, 10},
        {MakeDate(-44, 3, 15), 12, ENC_UTF8, true, Bytes("-0044-03-15"), CLEAN, 11},
        {MakeDate(-44, 3, 15), 11, ENC_UTF8, true, {}, OUT_OF_RANGE, 11},
        {MakeDate(7, 3, 15), 11, ENC_UTF8, true, Bytes("0007-03-15"), CLEAN, 10},
        // An invalid date is still written, after the overflow was posted.
        {MakeDate(2016, 13, 2), 11, ENC_UTF8, true, Bytes("2016-13-02"), DATETIME_OVERFLOW, 10},
        {MakeDate(2016, 13, 2), 5, ENC_UTF8, true, {}, OUT_OF_RANGE, 10},
        {MakeDate(2016, 1, 2), 0, ENC_UTF8, false, {}, CLEAN, 10},
        {MakeDate(2016, 1, 2), 22, ENC_UTF16_LE, true, Widened("2016-01-02", 2, false), CLEAN, 20},
        {MakeDate(2016, 1, 2), 21, ENC_UTF16_LE, true, {}, OUT_OF_RANGE, 20},
        {MakeDate(-44, 3, 15), 48, ENC_UTF32_BE, true, Widened("-0044-03-15", 4, true), CLEAN, 44},
    };
    for (const auto& c : cases)
    {
        const std::string context = std::to_string(c.Date.Year) + "-" + std::to_string(c.Date.Month) +
                                    " capacity " + std::to_string(c.Capacity);
        std::vector<unsigned char> buffer(64, MARKER);
        LastResultListener listener;
        int64_t length = c.Capacity;
        // The null target goes through the same call as the others, and ExpectOutcome then checks
        // that the unused buffer still holds markers.
        void* target = c.HasBuffer ? buffer.data() : nullptr;
        if (ENC_UTF8 == c.Encoding)
        {
            ConversionUtilities::DateToChar(c.Date, static_cast<char*>(target), &length, listener);
        }
        else
        {
            ConversionUtilities::DateToWChar(c.Date, target, &length, c.Encoding, listener);
        }
        ExpectOutcome(c.Expected, c.Length, c.Result, buffer, length, listener, context);
    }
}

TEST_F(BinaryDateTimeRoutinesTest, TimeTextFractionDigits)
{
    const struct
    {
        // The last argument is the fraction in billionths of a second, so 120000000 is .12 and
        // prints as .120 at precision 3.
        TDWTime Time;
        // The number of fraction digits wanted. At precision 2 a lost 3 is reported as truncation,
        // but at precision 0 the fraction is left out without a result, even when it is half a
        // second.
        int16_t Precision;
        // Bytes, with one unit kept for the terminator. With 11 bytes, ten characters remain:
        // "08:05:09.5" loses two zeros and stays clean. In UTF-32, 39 bytes are nine units, enough
        // for the whole fields, while 35 bytes are eight and the time is refused.
        int64_t Capacity;
        // Decides whether a zero fraction is printed as zeros or left out with its point. It has
        // no effect at precision 0, where there are no digits to show.
        bool ShowZeroFraction;
        EncodingType Encoding;
        std::vector<unsigned char> Expected;
        Reported Result;
        // The length before any cut by the buffer: 8 characters, plus a point and the precision's
        // digits when a fraction is shown. Precision 3 gives 12, or 24 and 48 bytes in the wide
        // encodings.
        int64_t Length;
    } cases[] = {
        {MakeTime(10, 20, 30, 120000000), 3, 20, false, ENC_UTF8, Bytes("10:20:30.120"), CLEAN, 12},
        {MakeTime(10, 20, 30, 120000000), 2, 20, false, ENC_UTF8, Bytes("10:20:30.12"), CLEAN, 11},
        // A non-zero digit beyond the precision is lost.
        {MakeTime(10, 20, 30, 123000000), 2, 20, false, ENC_UTF8, Bytes("10:20:30.12"), TRUNCATED, 11},
        {MakeTime(8, 5, 9, 123456789), 3, 20, false, ENC_UTF8, Bytes("08:05:09.123"), TRUNCATED, 12},
        {MakeTime(10, 20, 30, 0), 3, 20, false, ENC_UTF8, Bytes("10:20:30"), CLEAN, 8},
        {MakeTime(10, 20, 30, 0), 3, 20, true, ENC_UTF8, Bytes("10:20:30.000"), CLEAN, 12},
        {MakeTime(10, 20, 30, 0), 0, 20, true, ENC_UTF8, Bytes("10:20:30"), CLEAN, 8},
        {MakeTime(8, 5, 9, 500000000), 3, 13, false, ENC_UTF8, Bytes("08:05:09.500"), CLEAN, 12},
        {MakeTime(8, 5, 9, 500000000), 0, 13, false, ENC_UTF8, Bytes("08:05:09"), CLEAN, 8},
        {MakeTime(8, 5, 9, 500000000), 3, 11, false, ENC_UTF8, Bytes("08:05:09.5"), CLEAN, 12},
        // No room for any digit: the point goes too, and the lost 5 is reported.
        {MakeTime(8, 5, 9, 500000000), 3, 10, false, ENC_UTF8, Bytes("08:05:09"), TRUNCATED, 12},
        // Only the whole fields must fit: the fraction and its point are cut.
        {MakeTime(8, 5, 9, 500000000), 3, 9, false, ENC_UTF8, Bytes("08:05:09"), TRUNCATED, 12},
        {MakeTime(8, 5, 9, 0), 3, 9, false, ENC_UTF8, Bytes("08:05:09"), CLEAN, 8},
        {MakeTime(8, 5, 9, 0), 3, 8, false, ENC_UTF8, {}, OUT_OF_RANGE, 8},
        {MakeTime(8, 5, 9, 0), 3, -9, false, ENC_UTF8, {}, OUT_OF_RANGE, 8},
        // Wide targets count the capacity in code units.
        {MakeTime(8, 5, 9, 500000000), 3, 23, false, ENC_UTF16_LE, Widened("08:05:09.5", 2, false), CLEAN,
         24},
        {MakeTime(8, 5, 9, 500000000), 3, 26, false, ENC_UTF16_BE, Widened("08:05:09.500", 2, true), CLEAN,
         24},
        {MakeTime(8, 5, 9, 500000000), 3, 39, false, ENC_UTF32_LE, Widened("08:05:09", 4, false), TRUNCATED,
         48},
        {MakeTime(8, 5, 9, 500000000), 3, 35, false, ENC_UTF32_LE, {}, OUT_OF_RANGE, 48},
    };
    for (const auto& c : cases)
    {
        const std::string context = "fraction " + std::to_string(c.Time.Fraction) + ", precision " +
                                    std::to_string(c.Precision) + ", capacity " + std::to_string(c.Capacity);
        // Set for every case before the call, because the value from the case before would
        // otherwise still be in force.
        ConversionTextSettings::SetShowTimeFraction(c.ShowZeroFraction);
        std::vector<unsigned char> buffer(64, MARKER);
        LastResultListener listener;
        int64_t length = c.Capacity;
        if (ENC_UTF8 == c.Encoding)
        {
            ConversionUtilities::TimeToChar(c.Time, c.Precision, reinterpret_cast<char*>(buffer.data()),
                                            &length, listener);
        }
        else
        {
            ConversionUtilities::TimeToWChar(c.Time, c.Precision, buffer.data(), &length, c.Encoding,
                                             listener);
        }
        ExpectOutcome(c.Expected, c.Length, c.Result, buffer, length, listener, context);
    }
}

TEST_F(BinaryDateTimeRoutinesTest, TimeTextWithoutBufferReportsTheLengthOnly)
{
    LastResultListener listener;
    int64_t length = 0;
    // The text would be "08:05:09.000000005", 18 characters or 36 bytes in UTF-16. The zero
    // capacity isn't held against a null target.
    ConversionUtilities::TimeToWChar(MakeTime(8, 5, 9, 5), 9, nullptr, &length, ENC_UTF16_LE, listener);
    EXPECT_EQ(36, length);
    EXPECT_EQ(nullptr, listener.Last());
}

TEST_F(BinaryDateTimeRoutinesTest, TimestampText)
{
    const struct
    {
        // MakeTimestamp takes the year, hour, minute, second and fraction; the expected texts show
        // that the day is January 2 throughout.
        TDWTimestamp Timestamp;
        int16_t Precision;
        // With 24 bytes, 23 characters remain: 19 for the whole fields, the point and three
        // digits. Cutting 000 from .123000 is clean, cutting 456 from .123456 isn't. With 21 bytes
        // just the point would fit, so it is dropped too.
        int64_t Capacity;
        bool ShowZeroFraction;
        std::vector<unsigned char> Expected;
        Reported Result;
        // 19 characters for the whole fields, or 20 with the sign of a negative year, plus the
        // point and the precision's digits if a fraction is shown: 19 + 1 + 6 = 26. Cutting or
        // refusing the text doesn't change it.
        int64_t Length;
    } cases[] = {
        {MakeTimestamp(2016, 3, 4, 5, 123000000), 6, 30, false, Bytes("2016-01-02 03:04:05.123000"), CLEAN,
         26},
        // Digits beyond the column's precision go without a result.
        {MakeTimestamp(2016, 3, 4, 5, 123456789), 6, 30, false, Bytes("2016-01-02 03:04:05.123456"), CLEAN,
         26},
        // Zero digits cut by the buffer go quietly, non-zero ones are reported.
        {MakeTimestamp(2016, 3, 4, 5, 123000000), 6, 24, false, Bytes("2016-01-02 03:04:05.123"), CLEAN, 26},
        {MakeTimestamp(2016, 3, 4, 5, 123456789), 6, 24, false, Bytes("2016-01-02 03:04:05.123"), TRUNCATED,
         26},
        {MakeTimestamp(2016, 3, 4, 5, 123456789), 6, 21, false, Bytes("2016-01-02 03:04:05"), TRUNCATED, 26},
        // Only the whole fields must fit: the fraction and its point are cut.
        {MakeTimestamp(2016, 3, 4, 5, 123456789), 6, 20, false, Bytes("2016-01-02 03:04:05"), TRUNCATED, 26},
        {MakeTimestamp(2016, 3, 4, 5, 123456789), 6, 19, false, {}, OUT_OF_RANGE, 26},
        {MakeTimestamp(2016, 3, 4, 5, 0), 6, 30, false, Bytes("2016-01-02 03:04:05"), CLEAN, 19},
        {MakeTimestamp(2016, 3, 4, 5, 0), 6, 20, false, Bytes("2016-01-02 03:04:05"), CLEAN, 19},
        {MakeTimestamp(2016, 3, 4, 5, 0), 6, 30, true, Bytes("2016-01-02 03:04:05.000000"), CLEAN, 26},
        {MakeTimestamp(2016, 3, 4, 5, 0), 0, 30, true, Bytes("2016-01-02 03:04:05"), CLEAN, 19},
        {MakeTimestamp(-44, 3, 4, 5, 0), 3, 21, false, Bytes("-0044-01-02 03:04:05"), CLEAN, 20},
        {MakeTimestamp(-44, 3, 4, 5, 0), 3, 20, false, {}, OUT_OF_RANGE, 20},
        {MakeTimestamp(-44, 3, 4, 5, 500000000), 3, 30, false, Bytes("-0044-01-02 03:04:05.500"), CLEAN, 24},
        {MakeTimestamp(-44, 3, 4, 5, 500000000), 3, 21, false, Bytes("-0044-01-02 03:04:05"), TRUNCATED, 24},
    };
    for (const auto& c : cases)
    {
        const std::string context = "fraction " + std::to_string(c.Timestamp.Fraction) + ", precision " +
                                    std::to_string(c.Precision) + ", capacity " + std::to_string(c.Capacity);
        // Timestamps have their own switch, separate from the one that governs times.
        ConversionTextSettings::SetShowTimestampFraction(c.ShowZeroFraction);
        std::vector<unsigned char> buffer(64, MARKER);
        LastResultListener listener;
        int64_t length = c.Capacity;
        ConversionUtilities::TimestampToChar(c.Timestamp, c.Precision, reinterpret_cast<char*>(buffer.data()),
                                             &length, listener);
        ExpectOutcome(c.Expected, c.Length, c.Result, buffer, length, listener, context);
    }
}

TEST_F(BinaryDateTimeRoutinesTest, WideTimestampText)
{
    const struct
    {
        int16_t Precision;
        uint32_t Fraction;
        // Bytes again: 44 bytes are 22 units, so 21 characters fit beside the terminator, which
        // are the 19 of the whole fields, the point and one digit. 39 bytes are 19 units and can't
        // hold the whole fields with a terminator.
        int64_t Capacity;
        bool HasBuffer;
        std::vector<unsigned char> Expected;
        Reported Result;
        // At precision 9 the full text has 19 + 1 + 9 = 29 characters, hence 58 bytes, also when
        // it was cut or when there is no buffer.
        int64_t Length;
    } cases[] = {
        {0, 0, 40, true, Widened("2016-01-02 03:04:05", 2, false), CLEAN, 38},
        {0, 0, 39, true, {}, OUT_OF_RANGE, 38},
        {3, 500000000, 48, true, Widened("2016-01-02 03:04:05.500", 2, false), CLEAN, 46},
        // The capacity counts code units: the fraction is cut to what fits.
        {9, 123456789, 44, true, Widened("2016-01-02 03:04:05.1", 2, false), TRUNCATED, 58},
        {3, 500000000, 40, true, Widened("2016-01-02 03:04:05", 2, false), TRUNCATED, 46},
        {3, 500000000, 39, true, {}, OUT_OF_RANGE, 46},
        {9, 123456789, 0, false, {}, CLEAN, 58},
    };
    for (const auto& c : cases)
    {
        const std::string context = "capacity " + std::to_string(c.Capacity);
        std::vector<unsigned char> buffer(80, MARKER);
        LastResultListener listener;
        int64_t length = c.Capacity;
        ConversionUtilities::TimestampToWChar(MakeTimestamp(2016, 3, 4, 5, c.Fraction), c.Precision,
                                              c.HasBuffer ? buffer.data() : nullptr, &length, ENC_UTF16_LE,
                                              listener);
        ExpectOutcome(c.Expected, c.Length, c.Result, buffer, length, listener, context);
    }
}

TEST_F(BinaryDateTimeRoutinesTest, GuidText)
{
    const char* const text = "0123ABCD-4567-89EF-0011-2233445566FF";
    // 36 is the number of characters in the text, hyphens included and the terminator left out.
    const TDWGuid guid(text, 36, true);
    const struct
    {
        int64_t Capacity;
        EncodingType Encoding;
        bool HasBuffer;
        std::vector<unsigned char> Expected;
        Reported Result;
        // Unlike the date and time routines, a refusal leaves the capacity in place: 73 bytes come
        // back as 73, whereas a successful UTF-16 call reports 72. Negative capacities also come
        // back unchanged and aren't taken by their magnitude.
        int64_t Length;
    } cases[] = {
        {37, ENC_UTF8, true, Bytes(text), CLEAN, 36},
        {36, ENC_UTF8, true, {}, OUT_OF_RANGE, 36}, // the length is left as it was
        {100, ENC_UTF8, true, Bytes(text), CLEAN, 36},
        {37, ENC_UTF8, false, {}, CLEAN, 36},
        {-37, ENC_UTF8, true, {}, OUT_OF_RANGE, -37},
        {74, ENC_UTF16_LE, true, Widened(text, 2, false), CLEAN, 72},
        {73, ENC_UTF16_LE, true, {}, OUT_OF_RANGE, 73},
        {74, ENC_UTF16_LE, false, {}, CLEAN, 72},
        {-74, ENC_UTF16_LE, true, {}, OUT_OF_RANGE, -74},
    };
    for (const auto& c : cases)
    {
        const std::string context = "capacity " + std::to_string(c.Capacity);
        std::vector<unsigned char> buffer(100, MARKER);
        LastResultListener listener;
        int64_t length = c.Capacity;
        ConversionUtilities::GuidToWChar(guid, c.HasBuffer ? buffer.data() : nullptr, &length, c.Encoding,
                                         listener);
        ExpectOutcome(c.Expected, c.Length, c.Result, buffer, length, listener, context);
    }
    // Every capacity about the text's size in every unit width: the whole
    // text or nothing.
    for (const EncodingType encoding : {ENC_UTF8, ENC_UTF16_LE, ENC_UTF32_LE})
    {
        const int width = static_cast<int>(EncodingRegistry::GetCodeUnitWidth(encoding));
        const int64_t needed = 37 * width;
        // Runs from one unit and one byte below the needed size to the same distance above it, so
        // sizes that split a unit are tried as well: for UTF-16, 71 to 77 about the needed 74.
        for (int64_t capacity = needed - width - 1; capacity <= needed + width + 1; ++capacity)
        {
            const std::string context =
                "capacity " + std::to_string(capacity) + " of width " + std::to_string(width);
            const bool fits = capacity >= needed;
            std::vector<unsigned char> buffer(200, MARKER);
            LastResultListener listener;
            int64_t length = capacity;
            ConversionUtilities::GuidToWChar(guid, buffer.data(), &length, encoding, listener);
            ExpectOutcome(fits ? Widened(text, width, false) : std::vector<unsigned char>(),
                          fits ? 36 * width : capacity, fits ? CLEAN : OUT_OF_RANGE, buffer, length, listener,
                          context);
        }
    }
}

TEST_F(BinaryDateTimeRoutinesTest, TimeOnTodaysDate)
{
    const struct
    {
        int16_t Precision;
        uint32_t Fraction;
        uint32_t Stored;
        Reported Result;
    } cases[] = {
        // Fraction 0 and no warning, whatever the time's fraction.
        {3, 123456789, 0, CLEAN},
        {9, 123456789, 0, CLEAN},
        {0, 500, 0, CLEAN},
        {6, 0, 0, CLEAN},
    };
    for (const auto& c : cases)
    {
        const std::time_t before = std::time(nullptr);
        // One byte more than the 16 of the structure, so that the marker in the last place shows a
        // write past the end.
        unsigned char buffer[17];
        std::memset(buffer, MARKER, sizeof(buffer));
        LastResultListener listener;
        int64_t length = 0;
        // The target is a structure of fixed size: the incoming length of 0 doesn't stop the
        // write, and 16 comes back.
        ConversionUtilities::TimeToCTimestamp(MakeTime(10, 20, 30, c.Fraction), buffer, &length);
        const std::time_t after = std::time(nullptr);
        CTimestampStruct value;
        // Copied out rather than read through a cast pointer, since a plain byte array need not be
        // aligned for the structure.
        std::memcpy(&value, buffer, sizeof(value));
        EXPECT_EQ(16, length);
        EXPECT_EQ(MARKER, buffer[16]);
        EXPECT_EQ(10, value.Hour);
        EXPECT_EQ(20, value.Minute);
        EXPECT_EQ(30, value.Second);
        EXPECT_EQ(c.Stored, value.Fraction) << c.Precision;
        ExpectReported(c.Result, listener.Last(), std::to_string(c.Precision));
        // Today, read around the call (a call across midnight matches either).
        bool today = false;
        for (std::time_t moment : {before, after})
        {
            std::tm local{};
            // The date is compared in local time. tm_year counts from 1900 and tm_mon from 0,
            // which is why both are adjusted before the comparison.
            localtime_r(&moment, &local);
            today = today || ((local.tm_year + 1900 == value.Year) && (local.tm_mon + 1 == value.Month) &&
                              (local.tm_mday == value.Day));
        }
        EXPECT_TRUE(today);
    }
}

TEST_F(BinaryDateTimeRoutinesTest, BinaryCopy)
{
    const unsigned char source[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const struct
    {
        // A negative length marks a source that was cut earlier, with the magnitude as its size:
        // -10 copies 10 bytes and reports truncation even though all of them fit. The smallest
        // int64_t has no positive counterpart, and the table expects no bytes and length 0 for it.
        int64_t SourceLength;
        // A negative capacity counts as no room. A missing buffer is also reported as truncation
        // here, unlike the text routines, where it is a plain query for the length.
        int64_t Capacity;
        bool HasBuffer;
        size_t Copied;
        Reported Result;
        int64_t Length;
    } cases[] = {
        {12, 20, true, 12, CLEAN, 12},     {12, 12, true, 12, CLEAN, 12},
        {12, 10, true, 10, TRUNCATED, 12}, {-10, 20, true, 10, TRUNCATED, 10}, // the source was already cut
        {12, 0, true, 0, TRUNCATED, 12},   {12, -5, true, 0, TRUNCATED, 12},
        {12, 10, false, 0, TRUNCATED, 12}, {std::numeric_limits<int64_t>::min(), 20, true, 0, TRUNCATED, 0},
        {0, 0, true, 0, CLEAN, 0},
    };
    for (const auto& c : cases)
    {
        const std::string context = std::to_string(c.SourceLength) + " into " + std::to_string(c.Capacity);
        std::vector<unsigned char> buffer(32, MARKER);
        LastResultListener listener;
        int64_t length = c.Capacity;
        ConversionUtilities::CopyBinaryData(source, c.SourceLength, c.HasBuffer ? buffer.data() : nullptr,
                                            &length, listener);
        EXPECT_EQ(0, std::memcmp(source, buffer.data(), c.Copied)) << context;
        // The marker right after the copied bytes shows both that the copy stopped in time and
        // that binary data gets no terminator.
        EXPECT_EQ(MARKER, buffer[c.Copied]) << context;
        EXPECT_EQ(c.Length, length) << context;
        ExpectReported(c.Result, listener.Last(), context);
    }
}

TEST_F(BinaryDateTimeRoutinesTest, UnicodeTextCopies)
{
    // The same bytes serve both widths, because the routines are checked as copies of whole units
    // and not for what the characters mean. The lengths used stop short of the end, so later bytes
    // must not appear in the target.
    const unsigned char text[12] = {'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 'f', 0};
    const struct
    {
        int32_t Width;
        int64_t ByteLength;
        // Whole units count, and one is kept for the terminator. At width 2, 7 bytes are three
        // units: 4 bytes of text and a terminator. At width 4, 11 bytes are two units, leaving
        // room for one.
        int64_t Capacity;
        size_t Copied; // bytes of text; a terminator unit follows unless nothing fits
        bool Terminated;
        Reported Result;
    } cases[] = {
        {2, 10, 12, 10, true, CLEAN},    {2, 10, 7, 4, true, TRUNCATED},  {2, 10, 2, 0, true, TRUNCATED},
        {2, 10, 1, 0, false, TRUNCATED}, {2, 10, 0, 0, false, TRUNCATED}, {4, 8, 12, 8, true, CLEAN},
        {4, 8, 11, 4, true, TRUNCATED},  {4, 8, 3, 0, false, TRUNCATED},
    };
    for (const auto& c : cases)
    {
        const std::string context = std::to_string(c.Width) + ": " + std::to_string(c.ByteLength) + " into " +
                                    std::to_string(c.Capacity);
        std::vector<unsigned char> buffer(32, MARKER);
        LastResultListener listener;
        // These two routines take the capacity as a separate argument, so the length is output
        // only and starts at a value that no case expects.
        int64_t length = -1;
        if (2 == c.Width)
        {
            ConversionUtilities::CopyUtf16Text(text, c.ByteLength, buffer.data(), &length, c.Capacity,
                                               listener);
        }
        else
        {
            ConversionUtilities::CopyUtf32Text(text, c.ByteLength, buffer.data(), &length, c.Capacity,
                                               listener);
        }
        std::vector<unsigned char> expected(text, text + c.Copied);
        if (c.Terminated)
        {
            expected.insert(expected.end(), static_cast<size_t>(c.Width), 0);
        }
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << context;
        EXPECT_EQ(MARKER, buffer[expected.size()]) << context;
        // The full length of the source is reported even when the copy was cut.
        EXPECT_EQ(c.ByteLength, length) << context;
        ExpectReported(c.Result, listener.Last(), context);
    }
}

} // namespace
