/*
 * Checks how exact numeric values turn into text, into a CNumericStruct, into a bit and into C
 * intervals, and how the plain text writers beside them behave. Most tests walk a table: a row
 * gives the input, the room and what must come out, and the loop converts into a prefilled buffer
 * or variable with a RecordingListener, then compares the length, the bytes and the last result.
 * For text the length argument carries the room in bytes in and the full text's length, without
 * terminator, out, even when the text was cut or refused. The leading-zero and lone-zero switches
 * are set through static calls and hold until set again, so tests that vary them set them before
 * converting. Two tests compare conversion paths with each other instead of with literals.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AutoByteArray.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "tests/Support/TypedDataWrapper/Conversions/NumericsTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using namespace NumericsTest;
using Kind = CIntervalType;

// Tests that do not set a switch themselves still rest on its state: "-1.5" and "7" read the same
// either way, but "-0.001" as five characters needs the leading zero off, and "0.000" as five
// characters also needs the lone zero on.
class ExactNumericToTextTest : public TextSwitchesTest
{
};

// Text forms, the two switches, and buffers that cut the fraction, drop the
// point or cannot take the integer part.
TEST_F(ExactNumericToTextTest, NarrowTextAndBuffers)
{
    // A text is cut only in its fraction, and a point left at the end is dropped. "-123.45" into 6
    // bytes has room for five characters and the terminator, which would be "-123.", so "-123" is
    // written. The length is still 7, the whole text, so a caller can ask again with 8 bytes.
    const struct
    {
        const char* m_value;
        // Decides whether a magnitude below one gets a zero before the point: "0.05" becomes
        // "0.05" or ".05".
        bool m_leadingZero;
        // Matters for a value that is zero while the leading zero is off: "0.00" stays "0.00" with
        // it and becomes ".00" without. "0E2" has no fraction digits and stays "0" even with both
        // switches off, since otherwise no digit would be left.
        bool m_loneZero;
        // Room in bytes, terminator included: "0" fits into 2 and is refused at 1.
        int64_t m_bufferLength;
        const char* m_text; // nullptr: nothing written
        // Length of the uncut text without its terminator, expected also where the text is cut or
        // nothing is written.
        int64_t m_length;
        Expected m_result;
    } cases[] = {
        {"0.05", false, true, 10, ".05", 3, CLEAN},
        {"0.05", true, true, 10, "0.05", 4, CLEAN},
        {"-0.05", false, true, 10, "-.05", 4, CLEAN},
        {"-0.05", true, true, 10, "-0.05", 5, CLEAN},
        {"0.00", false, true, 10, "0.00", 4, CLEAN},
        {"0.00", false, false, 10, ".00", 3, CLEAN},
        {"0.00", true, false, 10, "0.00", 4, CLEAN},
        {"0E2", false, false, 10, "0", 1, CLEAN},
        {"0", false, true, 2, "0", 1, CLEAN},
        {"0", false, true, 1, nullptr, 1, OUT_OF_RANGE_NO_SIDE},
        {"1E2", false, true, 10, "100", 3, CLEAN},
        {"1.50", false, true, 10, "1.50", 4, CLEAN},
        {"12.34", false, true, 10, "12.34", 5, CLEAN},
        {"-123.45", false, true, 8, "-123.45", 7, CLEAN},
        {"-123.45", false, true, 7, "-123.4", 7, STRING_CUT},
        {"-123.45", false, true, 6, "-123", 7, STRING_CUT},
        // Only the sign and the integer digits must fit; the point goes with the
        // last fraction digit.
        {"-123.45", false, true, 5, "-123", 7, STRING_CUT},
        {"-123.45", false, true, 4, nullptr, 7, OUT_OF_RANGE_NO_SIDE},
        {"1.5", false, true, 2, "1", 3, STRING_CUT},
        {"1.5", false, true, 1, nullptr, 3, OUT_OF_RANGE_NO_SIDE},
        {"12345678901234567890.5", false, true, 21, "12345678901234567890", 22, STRING_CUT},
        // Without integer digits only the sign must fit: the fraction is cut.
        {"-0.5", false, false, 4, "-.5", 3, CLEAN},
        {"-0.55", false, false, 4, "-.5", 4, STRING_CUT},
        {"-0.5", false, false, 3, "-", 3, STRING_CUT},
        {"-0.001", false, true, 2, "-", 5, STRING_CUT},
        {"-0.001", false, true, 1, nullptr, 5, OUT_OF_RANGE_NO_SIDE},
        {"0.5", false, true, 2, "", 2, STRING_CUT},
        {"0.5", false, true, 1, "", 2, STRING_CUT},
        {"0.5", true, true, 2, "0", 3, STRING_CUT},
        {"0.5", true, true, 1, nullptr, 3, OUT_OF_RANGE_NO_SIDE},
        {"12.345", false, true, 7, "12.345", 6, CLEAN},
        {"12.345", false, true, 5, "12.3", 6, STRING_CUT},
        {"12.345", false, true, 4, "12", 6, STRING_CUT},
        {"12.345", false, true, 3, "12", 6, STRING_CUT},
        {"12.345", false, true, 2, nullptr, 6, OUT_OF_RANGE_NO_SIDE},
        {"0.25", true, true, 3, "0", 4, STRING_CUT},
        {"123", false, true, 3, nullptr, 3, OUT_OF_RANGE_NO_SIDE},
        {"12345678901234567890123456789012345678", false, true, 39, "12345678901234567890123456789012345678",
         38, CLEAN},
        {"-0.0000000001", false, true, 20, "-.0000000001", 12, CLEAN},
        // Up to 19 fraction digits of a 64-bit magnitude, and one more.
        {"-1.8446744073709551615", false, true, 30, "-1.8446744073709551615", 22, CLEAN},
        {"0.0000000000000000007", true, true, 30, "0.0000000000000000007", 21, CLEAN},
        {"0.00000000000000000007", true, true, 30, "0.00000000000000000007", 22, CLEAN},
        // Around the 64- and 128-bit bounds and the 19-digit blocks of the digits.
        {"18446744073709551615", false, true, 21, "18446744073709551615", 20, CLEAN},
        {"-18446744073709551616", false, true, 22, "-18446744073709551616", 21, CLEAN},
        {"1000000000000000000.0000000000000000001", false, true, 40,
         "1000000000000000000.0000000000000000001", 39, CLEAN},
        {"-340282366920938463463374607431768211455", false, true, 41,
         "-340282366920938463463374607431768211455", 40, CLEAN},
        {"34028236692093846346337460743176821145.6", false, true, 41,
         "34028236692093846346337460743176821145.6", 40, CLEAN},
        // Leading blocks of 17, 19 and 20 digits; 2^127 either side of the
        // sign; 2^128 and -2^128 no longer fit 128 bits.
        {"-99999999999999999.999999999999999999", false, true, 40, "-99999999999999999.999999999999999999", 37,
         CLEAN},
        {"1000000000000000000000000000000000000", false, true, 40, "1000000000000000000000000000000000000", 37,
         CLEAN},
        {"99999999999999999999999999999999999999", false, true, 40, "99999999999999999999999999999999999999", 38,
         CLEAN},
        {"-1000000000000000000000000000.0000000000", false, true, 41, "-1000000000000000000000000000.0000000000", 40,
         CLEAN},
        {"12345678901234567890.1234567890123456789", false, true, 41, "12345678901234567890.1234567890123456789", 40,
         CLEAN},
        {"-184467440737095516159999999999999999999", false, true, 41, "-184467440737095516159999999999999999999", 40,
         CLEAN},
        {"-170141183460469231731687303715884105728", false, true, 41, "-170141183460469231731687303715884105728", 40,
         CLEAN},
        {"170141183460469231731687303715884105728", false, true, 41, "170141183460469231731687303715884105728", 39,
         CLEAN},
        {"340282366920938463463374607431768211456", false, true, 41, "340282366920938463463374607431768211456", 39,
         CLEAN},
        {"-340282366920938463463374607431768211456", false, true, 41, "-340282366920938463463374607431768211456", 40,
         CLEAN},
        {"-0.000123456789012345678901234", true, true, 40, "-0.000123456789012345678901234", 30, CLEAN},
        {"0.000123456789012345678901234", false, true, 40, ".000123456789012345678901234", 28, CLEAN},
        {"123456789012345678901234E2", false, true, 40, "12345678901234567890123400", 26, CLEAN},
        {"100000000000000000000000000000000000000000000000000000000000000000000001", false, true, 80,
         "100000000000000000000000000000000000000000000000000000000000000000000001", 72, CLEAN},
        // A negative length is no room at all.
        {"1.5", false, true, -10, nullptr, 3, OUT_OF_RANGE_NO_SIDE},
        {"0", false, true, -10, nullptr, 1, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " into " << c.m_bufferLength);
        // Both switches are set for each row, because a value set by the previous row would still
        // be in force.
        ConversionTextSettings::SetExactNumericLeadingZero(c.m_leadingZero);
        ConversionTextSettings::SetExactNumericLoneZero(c.m_loneZero);
        // A negative room cannot size a buffer, so the buffer is empty, while the conversion below
        // is still given the negative number itself.
        TargetBuffer buffer(c.m_bufferLength > 0 ? static_cast<size_t>(c.m_bufferLength) : 0);
        RecordingListener listener;
        int64_t length = c.m_bufferLength;
        ConversionUtilities::ExactNumericToChar(Exact(c.m_value), reinterpret_cast<char*>(buffer.Bytes()), length,
                                                listener);
        // The conversion has replaced the room by the full length, so this holds for cut and
        // refused rows as well.
        EXPECT_EQ(c.m_length, length);
        ExpectResult(listener.Last(), c.m_result);
        // A cut or a refusal is reported once; clean rows report nothing, hence at most one rather
        // than exactly one.
        EXPECT_LE(listener.Count(), 1u);
        if (nullptr == c.m_text)
        {
            // A refusal leaves even the first byte alone, so no empty string is stored in its
            // place.
            EXPECT_TRUE(buffer.IsUntouched());
        }
        else
        {
            // The comparison stops at the terminator, so a cut text must be terminated too. For
            // "0.5" into 1 byte that terminator is all that is written.
            EXPECT_STREQ(c.m_text, buffer.Text());
        }
        EXPECT_TRUE(buffer.GuardIntact());
    }
}

// A null target asks for the length. "1E3" counts four characters, since the exponent is written
// out as zeros.
TEST_F(ExactNumericToTextTest, WithoutTargetOnlyTheLength)
{
    const struct
    {
        const char* m_value;
        int64_t m_length;
    } cases[] = {{"12.345", 6}, {"0", 1}, {"-0.5", 3}, {"1E3", 4}};
    for (const auto& c : cases)
    {
        RecordingListener listener;
        // As a buffer size 2 would be too small for "12.345", which the table above shows being
        // refused at that room. Without a target the incoming number must not lead to any result.
        int64_t length = 2;
        ConversionUtilities::ExactNumericToChar(Exact(c.m_value), nullptr, length, listener);
        EXPECT_EQ(c.m_length, length) << c.m_value;
        EXPECT_EQ(0u, listener.Count());
    }
}

// Exponents far beyond the digits the value holds: the zeros have to be produced by the
// conversion, on either side of the point.
TEST_F(ExactNumericToTextTest, HugeExponentsLeaveTheStack)
{
    RecordingListener listener;
    TargetBuffer buffer(400);
    int64_t length = 400;
    ConversionUtilities::ExactNumericToChar(Exact("1E300"), reinterpret_cast<char*>(buffer.Bytes()), length,
                                            listener);
    // The digit 1 and 300 zeros; the 400 bytes leave room for the terminator.
    EXPECT_EQ(301, length);
    EXPECT_EQ("1" + std::string(300, '0'), std::string(buffer.Text()));

    TargetBuffer fraction(400);
    length = 400;
    ConversionUtilities::ExactNumericToChar(Exact("-3E-300"), reinterpret_cast<char*>(fraction.Bytes()), length,
                                            listener);
    // Sign, point, 299 zeros and the 3. The first fraction digit stands for 10^-1, so the digit
    // for 10^-300 has 299 zeros before it. With the leading zero on, the text would be one longer.
    EXPECT_EQ(302, length);
    EXPECT_EQ("-." + std::string(299, '0') + "3", std::string(fraction.Text()));
    // One listener served both conversions, so a result from either would show here.
    EXPECT_EQ(0u, listener.Count());
}

// The same rules counted in code units of each encoding.
TEST_F(ExactNumericToTextTest, WideTextInEveryUnitWidth)
{
    // Room and length are in bytes, while cutting works in whole code units. "12.345" in UTF-16
    // into 10 bytes has five units, four characters and the terminator: "12.3". Into 9 bytes only
    // four units are usable, which would end in the point, so "12" is written. The length is 6
    // units of 2 bytes, 12, in both cases.
    const struct
    {
        const char* m_value;
        EncodingType m_encoding;
        int64_t m_bufferLength;
        const char* m_text; // nullptr: nothing written
        // Bytes of the full text without the terminator, which itself takes 1, 2 or 4 bytes
        // depending on the encoding.
        int64_t m_length;
        Expected m_result;
    } cases[] = {
        {"-1.5", ENC_UTF8, 5, "-1.5", 4, CLEAN},
        {"-1.5", ENC_UTF16_LE, 10, "-1.5", 8, CLEAN},
        {"-1.5", ENC_UTF16_BE, 10, "-1.5", 8, CLEAN},
        {"-1.5", ENC_UTF32_LE, 20, "-1.5", 16, CLEAN},
        {"-1.5", ENC_UTF32_BE, 20, "-1.5", 16, CLEAN},
        {"12.345", ENC_UTF16_LE, 10, "12.3", 12, STRING_CUT},
        {"12.345", ENC_UTF16_LE, 9, "12", 12, STRING_CUT},
        {"12.345", ENC_UTF16_LE, 6, "12", 12, STRING_CUT},
        {"12.345", ENC_UTF16_LE, 5, nullptr, 12, OUT_OF_RANGE_NO_SIDE},
        {"12.345", ENC_UTF16_LE, 14, "12.345", 12, CLEAN},
        {"12.345", ENC_UTF16_LE, 13, "12.34", 12, STRING_CUT},
        {"-9223372036854775808", ENC_UTF16_LE, 100, "-9223372036854775808", 40, CLEAN},
        {"-0.0000000000000000000000000001", ENC_UTF16_LE, 100, "-.0000000000000000000000000001", 60, CLEAN},
        {"0.000", ENC_UTF16_LE, 4, "0", 10, STRING_CUT},
        {"0.000", ENC_UTF16_LE, 3, nullptr, 10, OUT_OF_RANGE_NO_SIDE},
        {"12.345", ENC_UTF32_BE, 20, "12.3", 24, STRING_CUT},
        {"0.000", ENC_UTF32_LE, 8, "0", 20, STRING_CUT},
        {"0.000", ENC_UTF32_LE, 7, nullptr, 20, OUT_OF_RANGE_NO_SIDE},
        {"7", ENC_UTF16_BE, 3, nullptr, 2, OUT_OF_RANGE_NO_SIDE},
        {"-0.001", ENC_UTF16_LE, 4, "-", 10, STRING_CUT},
        {"-0.001", ENC_UTF16_LE, 3, nullptr, 10, OUT_OF_RANGE_NO_SIDE},
        {"0.5", ENC_UTF16_LE, 2, "", 4, STRING_CUT},
        {"7", ENC_UTF16_BE, -4, nullptr, 2, OUT_OF_RANGE_NO_SIDE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " encoding " << c.m_encoding << " into "
                                          << c.m_bufferLength);
        // A negative room makes an empty buffer here, but is passed on unchanged as the length.
        const size_t size = c.m_bufferLength > 0 ? static_cast<size_t>(c.m_bufferLength) : 0;
        TargetBuffer buffer(size);
        RecordingListener listener;
        int64_t length = c.m_bufferLength;
        ConversionUtilities::ExactNumericToWChar(Exact(c.m_value), buffer.Bytes(), length, c.m_encoding, listener);
        EXPECT_EQ(c.m_length, length);
        ExpectResult(listener.Last(), c.m_result);
        // A null text in the row means that the buffer must still be as it was before the
        // conversion.
        ExpectWrittenText(buffer, c.m_text, c.m_encoding);
    }

    RecordingListener listener;
    int64_t length = 0;
    ConversionUtilities::ExactNumericToWChar(Exact("-1.25"), nullptr, length, ENC_UTF32_BE, listener);
    // Five characters of four bytes; the incoming length of 0 is no error when there is no target.
    EXPECT_EQ(20, length);
    EXPECT_EQ(0u, listener.Count());
}

// What one conversion into text left: the buffer, the length and the results.
struct TextOutcome
{
    // As many bytes as the capacity, including those the conversion left alone, so that comparing
    // two outcomes also shows a write behind the terminator.
    std::vector<unsigned char> m_bytes;
    // The length as the conversion returned it, in bytes of the encoding.
    int64_t m_length;
    size_t m_resultCount;
    // Message key of the last result, or empty when nothing was reported. Together with the count
    // it lets two outcomes be compared without keeping the listener.
    std::string m_lastResult;
};

// Runs one conversion with a fresh buffer and listener, so no outcome depends on an earlier one.
// It does not touch the two switches: the caller sets them first. UTF-8 goes through the same
// function as the wide encodings.
TextOutcome ConvertToText(const char* value, int64_t capacity, EncodingType encoding)
{
    TargetBuffer buffer(capacity > 0 ? static_cast<size_t>(capacity) : 0);
    RecordingListener listener;
    int64_t length = capacity;
    ConversionUtilities::ExactNumericToWChar(Exact(value), buffer.Bytes(), length, encoding, listener);
    // The bytes are copied out because the buffer ends with this function. A capacity of zero or
    // below gives an empty vector.
    return {std::vector<unsigned char>(buffer.Bytes(), buffer.Bytes() + (capacity > 0 ? capacity : 0)), length,
            listener.Count(), (nullptr == listener.Last()) ? "" : listener.Last()->MessageKey.ToUtf8String()};
}

// Values the 64-bit text path writes (scale 0, scale above the digit count,
// signs, zeros, the 64-bit extremes, 19 fraction digits) and a few beyond
// it: in UTF-16LE at every byte length, odd ones included, the text is the
// one-byte text for half the room, widened, at twice the length, with the
// same results; a one-byte buffer roomy enough to be written in place gives
// the text of one that just holds it.
TEST_F(ExactNumericToTextTest, WideAndInPlaceTextMatchTheOneByteText)
{
    const char* const values[] = {"0", "7", "-7", "12345.67", "-12345.67", "0.05", "-0.05", "0.00",
                                  "0.0000000000000000007", "-1.8446744073709551615", "18446744073709551615",
                                  "-18446744073709551615", "9223372036854775807", "-9223372036854775808",
                                  "123.4500", "1E2", "18446744073709551616", "-0.00000000000000000001"};
    for (const bool leadingZero : {false, true})
    {
        for (const bool loneZero : {false, true})
        {
            ConversionTextSettings::SetExactNumericLeadingZero(leadingZero);
            ConversionTextSettings::SetExactNumericLoneZero(loneZero);
            for (const char* value : values)
            {
                SCOPED_TRACE(::testing::Message() << value << " leading zero " << leadingZero << " lone zero "
                                                  << loneZero);
                // With no room nothing is written, but the length still comes back. It depends on
                // the switches, so it is asked anew for each combination: "0.05" has 3 or 4
                // characters.
                const int64_t length = ConvertToText(value, 0, ENC_UTF8).m_length;
                // 100 bytes are well above the longest of these texts, 23 characters with the
                // leading zero.
                const TextOutcome inPlace = ConvertToText(value, 100, ENC_UTF8);
                // The smallest buffer that takes the whole text and its terminator.
                const TextOutcome held = ConvertToText(value, length + 1, ENC_UTF8);
                EXPECT_EQ(length, inPlace.m_length);
                EXPECT_EQ(0u, inPlace.m_resultCount);
                // Compares the text and its terminator but nothing behind them, so the roomy
                // buffer is not required to be untouched beyond the text.
                EXPECT_EQ(0, std::memcmp(held.m_bytes.data(), inPlace.m_bytes.data(), length + 1));
                // The whole wide text needs 2 * length + 2 bytes. The loop starts at a negative
                // room and ends three bytes past that point, so refusals, cuts and the full text
                // are met at even and odd sizes.
                for (int64_t capacity = -1; capacity <= 2 * length + 5; ++capacity)
                {
                    SCOPED_TRACE(::testing::Message() << "into " << capacity);
                    // Half the bytes give the same number of characters. For "12345.67" a wide
                    // room of 15 bytes holds seven units and is matched with 7 narrow bytes; both
                    // give "12345".
                    const TextOutcome narrow = ConvertToText(value, std::max<int64_t>(capacity, 0) / 2, ENC_UTF8);
                    const TextOutcome wide = ConvertToText(value, capacity, ENC_UTF16_LE);
                    // Starting from untouched bytes makes the odd last byte of the wide buffer
                    // part of the check: no pair below reaches it, so it must stay as it was.
                    std::vector<unsigned char> expected(wide.m_bytes.size(), UNTOUCHED);
                    for (size_t i = 0; i < narrow.m_bytes.size(); ++i)
                    {
                        // A narrow byte that was not written stands for two wide bytes that must
                        // not be written either. Widening it like a character would wrongly expect
                        // a zero in the second one.
                        if (UNTOUCHED != narrow.m_bytes[i])
                        {
                            // Little-endian order puts the character in the first byte of the
                            // pair. The narrow buffer has half the wide size, rounded down, so 2 *
                            // i + 1 stays inside.
                            expected[2 * i] = narrow.m_bytes[i];
                            expected[2 * i + 1] = 0;
                        }
                    }
                    EXPECT_EQ(expected, wide.m_bytes);
                    EXPECT_EQ(2 * narrow.m_length, wide.m_length);
                    // A cut or refusal must be reported as often, and with the same key, as for
                    // the one-byte text.
                    EXPECT_EQ(narrow.m_resultCount, wide.m_resultCount);
                    EXPECT_EQ(narrow.m_lastResult, wide.m_lastResult);
                }
            }
        }
    }
}

// Whole texts of up to eight digits with one to seven fraction digits
// (composed in one word) and their neighbours outside that range, with and
// without the leading zero, narrow and wide.
TEST_F(ExactNumericToTextTest, WholeTextsAboutEightDigits)
{
    // The input doubles as the expected output, trailing zeros included, as in "-0.50". None of
    // the values is zero, so the lone-zero switch has no influence and is not set.
    const char* const texts[] = {"9999999.9", "0.9999999", "-0.0000001", "1234567.8", "9.9999999", "-99999.999",
                                 "10.5",      "0.1",       "1000000.0",  "0.01",      "-0.50",     "99999999",
                                 "0.00000001", "100000000.5", "12.34567890"};
    for (const bool leadingZero : {false, true})
    {
        ConversionTextSettings::SetExactNumericLeadingZero(leadingZero);
        for (const char* text : texts)
        {
            std::string expected = text;
            // Position of the first digit, behind the sign if there is one.
            const size_t zero = ('-' == expected[0]) ? 1 : 0;
            // Both characters are compared, so only a whole integer part of zero loses its digit:
            // "-0.50" becomes "-.50", while "10.5" is kept.
            if (!leadingZero && (0 == expected.compare(zero, 2, "0.")))
            {
                expected.erase(zero, 1);
            }
            SCOPED_TRACE(::testing::Message() << text << " leading zero " << leadingZero);
            TDWExactNumericType value;
            value.Parse(text, std::strlen(text), true);
            char narrow[64];
            int64_t length = 0;
            // The array starts uninitialised, so the test must stop here if the text was not
            // written; the lines below would otherwise read undefined content.
            ASSERT_TRUE(ConversionUtilities::ExactNumericToWholeText(value, narrow, sizeof(narrow), ENC_UTF8, length));
            EXPECT_EQ(expected, std::string(narrow, static_cast<size_t>(length)));
            // The returned length leaves the terminator out, so it also serves as the terminator's
            // index.
            EXPECT_EQ('\0', narrow[length]);
            char16_t wide[64];
            // The room is given in bytes, 128 for the 64 units, not in characters.
            ASSERT_TRUE(ConversionUtilities::ExactNumericToWholeText(value, wide, sizeof(wide), ENC_UTF16_LE, length));
            // The length is in bytes again and is halved to count units. Copying the characters
            // one by one widens them correctly because they are plain ASCII. Reading the UTF-16LE
            // bytes as char16_t presumes a little-endian host.
            EXPECT_EQ(std::u16string(expected.begin(), expected.end()),
                      std::u16string(wide, static_cast<size_t>(length / 2)));
        }
    }
}

// A value record read in place gives what the record's value gives, byte
// for byte: the usual records (parsed, as StoreInt64 writes them) and the
// odd ones it must leave to the value (damaged and non-minimal word counts,
// -2^64 in five words, exponents out of the small range), at lengths about
// the text's, in both encodings, into another encoding and into no target.
TEST_F(ExactNumericToTextTest, RecordsReadInPlaceGiveTheValuesText)
{
    // Collects the inputs from three sources: parsed texts, 64-bit integers stored with an
    // exponent, and records filled in by hand. The loops below treat them alike.
    std::vector<TDWExactNumericType> records;
    for (const char* text : {"0", "7", "-7", "12345.67", "-0.05", "0.00", "0.0000000000000000007",
                             "-1.8446744073709551615", "18446744073709551615", "-18446744073709551615",
                             "-9223372036854775808", "1E2", "18446744073709551616", "123.4500"})
    {
        TDWExactNumericType value;
        value.Parse(text, std::strlen(text), true);
        records.push_back(value);
    }
    // The 64-bit extremes, both signs of the exponent, and zero with and without one. Exponents
    // -19 and -20 lie on either side of the 19 fraction digits tested above.
    const struct
    {
        int64_t m_value;
        int16_t m_exponent;
    } stored[] = {{INT64_MIN, -2}, {INT64_MAX, 0}, {-1, -19}, {-1, -20}, {0, 0}, {0, -3}, {5, 1}, {100007, -2}};
    for (const auto& row : stored)
    {
        TDWExactNumericType value;
        TDWExactNumericType::StoreInt64(&value, row.m_value, row.m_exponent);
        records.push_back(value);
    }
    // Fills the fields directly instead of parsing, so that the word count and the words may
    // disagree. The list must not be longer than the record's Words array, as the copy does not
    // check it.
    const auto made = [&records](uint16_t count, std::vector<uint16_t> words, int16_t exponent) {
        TDWExactNumericType value;
        // Clears the words that the list does not give as well as the remaining bytes, so that the
        // damaged records are the same in each run.
        std::memset(static_cast<void*>(&value), 0, sizeof(value));
        value.WordCount = count;
        value.Exponent = exponent;
        // Copies the whole list whatever the count says; this is how words beyond the count get a
        // nonzero value.
        std::copy(words.begin(), words.end(), value.Words);
        records.push_back(value);
    };
    // No words counted, yet the words behind the count are not zero.
    made(0, {5, 0xFFFF}, -1);
    // One word is counted and a second one is present but lies outside the count.
    made(1, {5, 0}, 0);
    // Words run from the lowest up in two's complement. 0xFFFF in the fifth word is -1 times 2^64,
    // and with the four words below it zero the value is -2^64, just beyond what a 64-bit
    // magnitude can hold.
    made(5, {0, 0, 0, 0, 0xFFFF}, 0);
    // Six words for a number that needs one; the upper five add nothing.
    made(6, {42, 0, 0, 0, 0, 0}, -1);
    // A count of three with all three words in use: 7 + 9 * 65536 + 1 * 2^32 = 4295557127.
    made(3, {7, 9, 1}, -2);
    for (const bool loneZero : {false, true})
    {
        ConversionTextSettings::SetExactNumericLoneZero(loneZero);
        for (const TDWExactNumericType& value : records)
        {
            for (const EncodingType encoding : {ENC_UTF8, ENC_UTF16_LE, ENC_UTF32_LE})
            {
                // The arrays below have 96 bytes and the room ends at 90, so at least six bytes
                // behind the room are always compared as well.
                for (int64_t capacity = 0; capacity <= 90; ++capacity)
                {
                    SCOPED_TRACE(::testing::Message() << value.WordCount << " words, exponent " << value.Exponent
                                                      << ", encoding " << encoding << ", into " << capacity
                                                      << ", lone zero " << loneZero);
                    unsigned char expected[96];
                    unsigned char actual[96];
                    // Both arrays get the same fill, so bytes that neither call writes compare
                    // equal and a byte written by just one of them does not.
                    std::memset(expected, UNTOUCHED, sizeof(expected));
                    std::memset(actual, UNTOUCHED, sizeof(actual));
                    // Both lengths start with the same odd number. If one call leaves its length
                    // alone and the other sets it, the comparison below fails.
                    int64_t expectedLength = -5;
                    int64_t actualLength = -5;
                    // The return values must agree whether they are true or false, so a record
                    // path that declines where the value path succeeds, or the reverse, is caught.
                    EXPECT_EQ(
                        ConversionUtilities::ExactNumericToWholeText(value, expected, capacity, encoding,
                                                                     expectedLength),
                        ConversionUtilities::ExactNumericRecordToWholeText(&value, actual, capacity, encoding,
                                                                           actualLength));
                    EXPECT_EQ(expectedLength, actualLength);
                    // Covers the whole arrays: the text, the terminator and everything that had to
                    // stay untouched.
                    EXPECT_EQ(0, std::memcmp(expected, actual, sizeof(expected)));
                }
            }
            int64_t length = -5;
            // Without a target the record path returns false and does not set the length, although
            // the room of 90 would be enough. It is no way to ask for a length.
            EXPECT_FALSE(ConversionUtilities::ExactNumericRecordToWholeText(&value, nullptr, 90, ENC_UTF8, length));
            EXPECT_EQ(-5, length);
        }
    }
}

// Reads the first eight bytes of the magnitude, whose lowest byte comes first; on a little-endian
// host they form the number directly. The copy avoids any demand on the array's alignment.
uint64_t LowValue(const CNumericStruct& numeric)
{
    uint64_t value = 0;
    std::memcpy(&value, numeric.Value, sizeof(value));
    return value;
}

// Completes LowValue: it looks at the bytes from the ninth on, so that a magnitude compared by its
// low 64 bits cannot hide something above them.
bool HighValueIsZero(const CNumericStruct& numeric)
{
    for (size_t i = 8; i < CNumericStruct::VALUE_BYTES; ++i)
    {
        if (0 != numeric.Value[i])
        {
            return false;
        }
    }
    return true;
}

// The value is moved to the wanted scale and digits beyond it are cut, not rounded. 123.456 at
// scale 2 becomes 12345 with a fraction result. At scale 4 it would be 1234560, seven digits,
// which is out of range for a precision of 6. A negative scale drops integer digits: 12345 at
// scale -2 is 123, with 45 lost.
TEST(ExactNumericToCNumericTest, RescalingAndLimits)
{
    const struct
    {
        const char* m_value;
        // Digit count handed to the conversion by the caller. The row that claims 3 digits for
        // 99999 passes with precision 3, so a count that is too low lets a larger value through.
        int32_t m_digitCount; // -1: the value's own
        int16_t m_precision;
        int16_t m_scale;
        uint64_t m_low; // the magnitude's low 64 bits; the others 0
        // 1 for positive values and zero, 0 for negative ones; it is expected for out-of-range
        // rows as well.
        uint8_t m_sign;
        Expected m_result;
    } cases[] = {
        {"123.456", 6, 5, 2, 12345, 1, FRACTION_POSITIVE},
        {"-123.456", 6, 5, 2, 12345, 0, FRACTION_NEGATIVE},
        {"123.456", 6, 7, 4, 1234560, 1, CLEAN},
        {"123.456", 6, 6, 4, 0, 1, OUT_OF_RANGE_ABOVE},
        {"-123.456", 6, 6, 4, 0, 0, OUT_OF_RANGE_BELOW},
        {"-123.45", 5, 5, 1, 1234, 0, FRACTION_NEGATIVE},
        {"12345", 5, 5, -2, 123, 1, FRACTION_POSITIVE},
        {"12300", 5, 5, -2, 123, 1, CLEAN},
        {"123.400", -1, 10, 1, 1234, 1, CLEAN},
        {"0", -1, 1, 0, 0, 1, CLEAN},
        {"0.000", -1, 38, 2, 0, 1, CLEAN},
        {"18446744073709551615", -1, 20, 0, 18446744073709551615ull, 1, CLEAN},
        // Digit count at or below the precision: no count is made.
        {"99999", 3, 3, 0, 99999, 1, CLEAN},
        {"1", -1, 38, 127, 0, 1, OUT_OF_RANGE_ABOVE},
        {"-1", -1, 38, 127, 0, 0, OUT_OF_RANGE_BELOW},
        {"0.0000001", -1, 38, 2, 0, 1, FRACTION_POSITIVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " (" << c.m_precision << "," << c.m_scale << ")");
        const TDWExactNumericType value = Exact(c.m_value);
        CNumericStruct numeric;
        // Prefilled so that a field the conversion leaves out shows up. Out-of-range rows must
        // still have precision, scale and sign set and a magnitude of zero.
        std::memset(&numeric, 0xA5, sizeof(numeric));
        RecordingListener listener;
        ConversionUtilities::ExactNumericToCNumeric(value, c.m_digitCount < 0 ? value.GetPrecision() : c.m_digitCount,
                                                    &numeric, c.m_precision, c.m_scale, listener);
        ExpectResult(listener.Last(), c.m_result);
        // The parameters are 16 bits wide and the fields 8, so the expected values are narrowed in
        // the same way.
        EXPECT_EQ(static_cast<uint8_t>(c.m_precision), numeric.Precision);
        EXPECT_EQ(static_cast<int8_t>(c.m_scale), numeric.Scale);
        EXPECT_EQ(c.m_sign, numeric.Sign);
        EXPECT_EQ(c.m_low, LowValue(numeric));
        EXPECT_TRUE(HighValueIsZero(numeric));

        // No target: the same result from a private structure.
        RecordingListener scratch;
        ConversionUtilities::ExactNumericToCNumeric(value, c.m_digitCount < 0 ? value.GetPrecision() : c.m_digitCount,
                                                    nullptr, c.m_precision, c.m_scale, scratch);
        ExpectResult(scratch.Last(), c.m_result);
    }
}

TEST(ExactNumericToCNumericTest, AllSixteenValueBytes)
{
    // 2^128 - 1 fills the magnitude; 2^128 does not fit.
    const TDWExactNumericType largest = Exact("340282366920938463463374607431768211455");
    CNumericStruct numeric;
    RecordingListener listener;
    // Both numbers here have 39 digits. A precision of 39 keeps the digit limit out of play, so
    // the size of the magnitude alone decides.
    ConversionUtilities::ExactNumericToCNumeric(largest, largest.GetPrecision(), &numeric, 39, 0, listener);
    EXPECT_EQ(0u, listener.Count());
    for (uint8_t byte : numeric.Value)
    {
        EXPECT_EQ(0xFF, byte);
    }

    const TDWExactNumericType beyond = Exact("-340282366920938463463374607431768211456");
    // The structure still holds sixteen bytes of 0xFF from the first conversion, so the zero
    // expected below must have been written by this one.
    ConversionUtilities::ExactNumericToCNumeric(beyond, beyond.GetPrecision(), &numeric, 39, 0, listener);
    ExpectResult(listener.Last(), OUT_OF_RANGE_BELOW);
    EXPECT_EQ(0, numeric.Sign);
    EXPECT_EQ(0u, LowValue(numeric));
}

// The structure keeps its scale in a signed byte, which ends at 127, so 200 cannot be stored.
// Scale 127 is still accepted in the table above, where 1 fails by its size instead. Here the
// refusal comes before any field is written, so the prefilled precision stays.
TEST(ExactNumericToCNumericTest, ScaleBeyondTheStructureIsRefused)
{
    CNumericStruct numeric;
    std::memset(&numeric, 0xA5, sizeof(numeric));
    RecordingListener listener;
    ConversionUtilities::ExactNumericToCNumeric(Exact("1.5"), 2, &numeric, 38, 200, listener);
    ExpectResult(listener.Last(), OUT_OF_RANGE_NO_SIDE);
    EXPECT_EQ(0xA5, numeric.Precision);
}

// Values from zero up to but not including two are stored as their integer part, without rounding:
// 0.7 gives 0. The result tells which side of one a lost fraction was on, negative below one and
// positive above it. Anything below zero or from two on stores nothing.
TEST(ExactNumericToBitTest, ComparesWithZeroOneAndTwo)
{
    const struct
    {
        const char* m_value;
        int m_bit; // -1: nothing stored
        Expected m_result;
    } cases[] = {
        {"0", 0, CLEAN},          {"0.000", 0, CLEAN},      {"1", 1, CLEAN},
        {"1.00", 1, CLEAN},       {"0.4", 0, FRACTION_NEGATIVE}, {"0.7", 0, FRACTION_NEGATIVE},
        {"1.2", 1, FRACTION_POSITIVE}, {"1.999", 1, FRACTION_POSITIVE}, {"2", -1, OUT_OF_RANGE_ABOVE},
        {"2.000", -1, OUT_OF_RANGE_ABOVE}, {"1E5", -1, OUT_OF_RANGE_ABOVE}, {"-0.1", -1, OUT_OF_RANGE_BELOW},
        {"-1", -1, OUT_OF_RANGE_BELOW},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_value);
        uint8_t bit = UNTOUCHED;
        RecordingListener listener;
        ConversionUtilities::ExactNumericToBit(Exact(c.m_value), &bit, listener);
        // A bit of -1 in the row means that the starting value must have survived.
        EXPECT_EQ(c.m_bit < 0 ? UNTOUCHED : c.m_bit, bit);
        ExpectResult(listener.Last(), c.m_result);
    }
}

// The same limits for a structure that the application filled in. The magnitude is divided by ten
// to the power of the scale: 15 at scale 1 is 1.5 and gives 1 with a fraction lost, while 1 at
// scale -1 is 10 and out of range.
TEST(ExactNumericToBitTest, FromAnApplicationsCNumeric)
{
    const struct
    {
        int8_t m_scale;
        // 1 is positive and 0 negative. A zero magnitude with sign 0 still counts as zero, not as
        // a value below it.
        uint8_t m_sign;
        uint16_t m_value;
        int m_bit;
        Expected m_result;
    } cases[] = {
        {1, 1, 5, 0, FRACTION_NEGATIVE},  {1, 0, 5, -1, OUT_OF_RANGE_BELOW}, {0, 1, 1, 1, CLEAN},
        {0, 0, 0, 0, CLEAN},              {1, 1, 15, 1, FRACTION_POSITIVE}, {1, 1, 20, -1, OUT_OF_RANGE_ABOVE},
        {-1, 1, 1, -1, OUT_OF_RANGE_ABOVE}, {3, 1, 1000, 1, CLEAN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " scale " << int(c.m_scale) << " sign " << int(c.m_sign));
        // Zeroing the structure matters: just two magnitude bytes are set below and the others
        // count as higher digits.
        CNumericStruct numeric = {};
        numeric.Precision = 10;
        numeric.Scale = c.m_scale;
        numeric.Sign = c.m_sign;
        // Lowest byte first: 1000 is 0x03E8 and is stored as 0xE8, 0x03.
        numeric.Value[0] = static_cast<uint8_t>(c.m_value & 0xFF);
        numeric.Value[1] = static_cast<uint8_t>(c.m_value >> 8);
        uint8_t bit = UNTOUCHED;
        RecordingListener listener;
        ConversionUtilities::CNumericToBit(numeric, &bit, listener);
        EXPECT_EQ(c.m_bit < 0 ? UNTOUCHED : c.m_bit, bit);
        ExpectResult(listener.Last(), c.m_result);
    }
}

// Byte offset of the leading field inside the 28-byte interval structure. The fields follow the
// kind and the sign. Year and day share one place, as do month and hour, since a year-month and a
// day-time interval overlay each other.
size_t FieldOffset(Kind kind)
{
    switch (kind)
    {
    case C_IS_YEAR:
    case C_IS_DAY:
        return 8;
    case C_IS_MONTH:
    case C_IS_HOUR:
        return 12;
    case C_IS_MINUTE:
        return 16;
    // No kind in the table below comes here; 20 is where the seconds test finds the second.
    default:
        return 20;
    }
}

TEST(ExactNumericToCIntervalTest, LeadingFieldOfEachKind)
{
    const struct
    {
        Kind m_kind;
        const char* m_value;
        // Most integer digits allowed. Beyond nine it gives no more room: 1000000000 is refused
        // even with a precision of 10, while 999999999 passes with 9.
        uint64_t m_leadingPrecision;
        int16_t m_sign;
        int64_t m_field; // -1: not written
        Expected m_result;
    } cases[] = {
        {C_IS_DAY, "12.5", 2, 0, 12, FRACTION_POSITIVE},
        {C_IS_DAY, "123", 2, 0, -1, INTERVAL_ABOVE},
        {C_IS_DAY, "-1000000000", 10, 1, -1, INTERVAL_BELOW},
        {C_IS_DAY, "-99999999999", 12, 1, -1, INTERVAL_BELOW},
        {C_IS_DAY, "999999999", 9, 0, 999999999, CLEAN},
        {C_IS_YEAR, "-7", 2, 1, 7, CLEAN},
        {C_IS_MONTH, "3", 2, 0, 3, CLEAN},
        {C_IS_HOUR, "-4.25", 2, 1, 4, FRACTION_NEGATIVE},
        {C_IS_MINUTE, "25.75", 2, 0, 25, FRACTION_POSITIVE},
        {C_IS_MINUTE, "100", 2, 0, -1, INTERVAL_ABOVE},
        // Zero counts as one digit.
        {C_IS_MINUTE, "0", 0, 0, -1, INTERVAL_ABOVE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " kind " << c.m_kind);
        TargetBuffer buffer(28);
        RecordingListener listener;
        // Starts at 0 and the structure is written all the same, so this conversion does not take
        // the length as room. It returns 28 even when the value was refused.
        int64_t length = 0;
        ConversionUtilities::ExactNumericToCInterval(c.m_kind, Exact(c.m_value), buffer.Bytes(), length,
                                                     c.m_leadingPrecision, listener);
        EXPECT_EQ(28, length);
        ExpectResult(listener.Last(), c.m_result);
        // A delivered value writes the whole structure, a failure nothing.
        ExpectCInterval(buffer.Bytes(), c.m_kind, c.m_sign, FieldOffset(c.m_kind), c.m_field, -1);

        RecordingListener noTarget;
        ConversionUtilities::ExactNumericToCInterval(c.m_kind, Exact(c.m_value), nullptr, length,
                                                     c.m_leadingPrecision, noTarget);
        // The checks run without a target too, so a caller sees the same result as with one.
        ExpectResult(noTarget.Last(), c.m_result);
    }
}

// The fraction is counted in units set by the fractional precision: .5 is 5 at precision 1, 500000
// at 6 and 500000000 at nine. Digits beyond the precision are cut and reported when one of them is
// not zero.
TEST(ExactNumericToCIntervalTest, SecondsAndTheirFraction)
{
    const struct
    {
        const char* m_value;
        int16_t m_fractionalPrecision;
        int16_t m_sign;
        uint32_t m_second;
        // Leading zeros of the fraction vanish in this number: 0.001 is 1 at precision 3 and 0 at
        // precision 2, there with a result.
        uint32_t m_fraction;
        Expected m_result;
    } cases[] = {
        // Only digits that are not zero are cut.
        {"12.50", 1, 0, 12, 5, CLEAN},
        {"12.51", 1, 0, 12, 5, FRACTION_POSITIVE},
        {"0.0000000000", 6, 0, 0, 0, CLEAN},
        {"0.5000000000", 6, 0, 0, 500000, CLEAN},
        {"-1.5000000000", 6, 1, 1, 500000, CLEAN},
        {"1.5000000001", 6, 0, 1, 500000, FRACTION_POSITIVE},
        {"12.5", 6, 0, 12, 500000, CLEAN},
        {"1.1234567", 6, 0, 1, 123456, FRACTION_POSITIVE},
        {"-3.25", 2, 1, 3, 25, CLEAN},
        {"-3.256", 2, 1, 3, 25, FRACTION_NEGATIVE},
        {"5", 3, 0, 5, 0, CLEAN},
        {"5E1", 3, 0, 50, 0, CLEAN},
        {"0.001", 2, 0, 0, 0, FRACTION_POSITIVE},
        {"0.001", 3, 0, 0, 1, CLEAN},
        {"7.5", 0, 0, 7, 0, FRACTION_POSITIVE},
        // A precision beyond nine digits is taken as nine.
        {"1.5", 12, 0, 1, 500000000, CLEAN},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_value << " precision " << c.m_fractionalPrecision);
        TargetBuffer buffer(28);
        RecordingListener listener;
        int64_t length = 0;
        // The 2 is the leading precision, so up to two digits of whole seconds pass; 5E1 counts as
        // 50 and fits.
        ConversionUtilities::ExactNumericToCIntervalSecond(Exact(c.m_value), buffer.Bytes(), length,
                                                           c.m_fractionalPrecision, 2, listener);
        EXPECT_EQ(28, length);
        ExpectResult(listener.Last(), c.m_result);
        EXPECT_EQ(6, ReadAt<int32_t>(buffer.Bytes(), 0));
        EXPECT_EQ(c.m_sign, ReadAt<int16_t>(buffer.Bytes(), 4));
        EXPECT_EQ(c.m_second, ReadAt<uint32_t>(buffer.Bytes(), 20));
        EXPECT_EQ(c.m_fraction, ReadAt<uint32_t>(buffer.Bytes(), 24));
    }

    // Overflow ends the conversion before the fraction.
    TargetBuffer buffer(28);
    RecordingListener listener;
    int64_t length = 0;
    ConversionUtilities::ExactNumericToCIntervalSecond(Exact("100.5"), buffer.Bytes(), length, 6, 2, listener);
    ExpectResult(listener.Last(), INTERVAL_ABOVE);
    // 100.5 has three integer digits and a fraction, yet the overflow is the one thing reported.
    EXPECT_EQ(1u, listener.Count());
    EXPECT_EQ(0xA5A5A5A5u, ReadAt<uint32_t>(buffer.Bytes(), 24));
}

// This writer never cuts: the text goes in whole with its terminator or not at all. "AB" in UTF-16
// needs 6 bytes, so 5 are refused. The length becomes 4 either way.
TEST(TextWritersTest, WriteTextInEncoding)
{
    const struct
    {
        EncodingType m_encoding;
        int64_t m_bufferLength;
        // The return value is true for a refusal, not for success.
        bool m_refused;
        int64_t m_length;
    } cases[] = {
        {ENC_UTF8, 3, false, 2},      {ENC_UTF8, 2, true, 2},       {ENC_UTF16_LE, 6, false, 4},
        {ENC_UTF16_BE, 6, false, 4},  {ENC_UTF16_BE, 5, true, 4},   {ENC_UTF32_LE, 12, false, 8},
        {ENC_UTF32_BE, 11, true, 8},  {ENC_LATIN1, 3, false, 2},    {ENC_UTF16_LE, -6, true, 4},
        {ENC_UTF16_LE, 5, true, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "encoding " << c.m_encoding << " into " << c.m_bufferLength);
        TargetBuffer buffer(c.m_bufferLength > 0 ? static_cast<size_t>(c.m_bufferLength) : 0);
        int64_t length = c.m_bufferLength;
        EXPECT_EQ(c.m_refused, ConversionUtilities::WriteTextInEncoding("AB", 2, buffer.Bytes(), length, c.m_encoding));
        EXPECT_EQ(c.m_length, length);
        if (c.m_refused)
        {
            EXPECT_TRUE(buffer.IsUntouched());
        }
        else
        {
            const std::string expected = Widen("AB", c.m_encoding);
            // Widen includes the terminator, so comparing its full size checks that as well.
            EXPECT_EQ(expected, std::string(buffer.Text(), expected.size()));
        }
        EXPECT_TRUE(buffer.GuardIntact());
    }
    int64_t length = 0;
    // A missing target is not a refusal, even with a length of 0: the call just reports three
    // units of four bytes.
    EXPECT_FALSE(ConversionUtilities::WriteTextInEncoding("ABC", 3, nullptr, length, ENC_UTF32_LE));
    EXPECT_EQ(12, length);
}

// All or nothing again: "abc" needs 4 bytes, and at 3 nothing is written instead of "ab", because
// plain text has no fraction that could be given up.
TEST(TextWritersTest, StdStringToChar)
{
    const struct
    {
        int64_t m_bufferLength;
        bool m_written;
    } cases[] = {{5, true}, {4, true}, {3, false}, {1, false}, {0, false}, {-8, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_bufferLength);
        TargetBuffer buffer(c.m_bufferLength > 0 ? static_cast<size_t>(c.m_bufferLength) : 0);
        RecordingListener listener;
        int64_t length = c.m_bufferLength;
        ConversionUtilities::StdStringToChar("abc", reinterpret_cast<char*>(buffer.Bytes()), length, listener);
        EXPECT_EQ(3, length);
        if (c.m_written)
        {
            EXPECT_STREQ("abc", buffer.Text());
            EXPECT_EQ(0u, listener.Count());
        }
        else
        {
            EXPECT_TRUE(buffer.IsUntouched());
            ExpectResult(listener.Last(), OUT_OF_RANGE_NO_SIDE);
        }
        EXPECT_TRUE(buffer.GuardIntact());
    }
    // Without a target the length is returned and the missing room is not reported.
    RecordingListener listener;
    int64_t length = 0;
    ConversionUtilities::StdStringToChar("abcdef", nullptr, length, listener);
    EXPECT_EQ(6, length);
    EXPECT_EQ(0u, listener.Count());
}

// The UTF-16 input is encoded before it is measured. An accented letter takes two bytes in UTF-8,
// so that row comes to 5. The character beyond 16 bits is two units in the input but a single
// four-byte unit in UTF-32.
TEST(TextWritersTest, WStringToWChar)
{
    const struct
    {
        const char16_t* m_text;
        EncodingType m_encoding;
        int64_t m_bufferLength;
        // The byte strings are built with an explicit size, as they contain zeros that would end
        // them early. An empty text still expects its two-byte terminator here, which keeps it
        // apart from a row where nothing is written.
        std::string m_bytes; // with the terminator; empty: nothing written
        int64_t m_length;
    } cases[] = {
        {u"NaN", ENC_UTF16_BE, 8, Widen("NaN", ENC_UTF16_BE), 6},
        {u"NaN", ENC_UTF16_BE, 7, "", 6},
        {u"INFINITY", ENC_UTF32_LE, 36, Widen("INFINITY", ENC_UTF32_LE), 32},
        {u"-INFINITY", ENC_UTF8, 10, Widen("-INFINITY", ENC_UTF8), 9},
        {u"", ENC_UTF16_LE, 2, std::string(2, '\0'), 0},
        // Lengths count the encoded bytes, not UTF-16 units.
        {u"\u00e9t\u00e9", ENC_UTF8, 6, std::string("\xc3\xa9t\xc3\xa9\0", 6), 5},
        {u"\u00e9t\u00e9", ENC_UTF8, 5, "", 5},
        {u"\U0001F600", ENC_UTF32_LE, 8, std::string("\x00\xf6\x01\x00\0\0\0\0", 8), 4},
        {u"\u00e9", ENC_UTF16_LE, 4, std::string("\xe9\x00\x00\x00", 4), 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "encoding " << c.m_encoding << " into " << c.m_bufferLength);
        TargetBuffer buffer(static_cast<size_t>(c.m_bufferLength));
        RecordingListener listener;
        int64_t length = c.m_bufferLength;
        ConversionUtilities::WStringToWChar(orvel_wstring(c.m_text), buffer.Bytes(), length, c.m_encoding,
                                            listener);
        EXPECT_EQ(c.m_length, length);
        if (c.m_bytes.empty())
        {
            EXPECT_TRUE(buffer.IsUntouched());
            ExpectResult(listener.Last(), OUT_OF_RANGE_NO_SIDE);
        }
        else
        {
            // Takes the size from the expected bytes, so embedded zeros and the terminator are
            // compared too.
            EXPECT_EQ(c.m_bytes, std::string(buffer.Text(), c.m_bytes.size()));
            EXPECT_EQ(0u, listener.Count());
        }
        EXPECT_TRUE(buffer.GuardIntact());
    }
}

// Each code unit becomes one byte with the same number, so 0xE9 in UTF-32 gives the byte 0xE9. The
// unit 0x0101 does not fit into a byte, and the whole text is refused.
TEST(TextWritersTest, TranscodeToNarrowText)
{
    const struct
    {
        std::string m_bytes;
        EncodingType m_encoding;
        std::string m_narrow; // with the terminator; empty: refused
    } cases[] = {
        {std::string("a\0b\0", 4), ENC_UTF16_LE, std::string("ab\0", 3)},
        {std::string("\0a\0b", 4), ENC_UTF16_BE, std::string("ab\0", 3)},
        {std::string("\x01\x01", 2), ENC_UTF16_LE, ""},
        {std::string("\0\0\0\xe9", 4), ENC_UTF32_BE, std::string("\xe9\0", 2)},
        {std::string("\xe9x", 2), ENC_LATIN1, std::string("\xe9x\0", 3)},
        // A trailing part of a code unit is not read.
        {std::string("a\0b", 3), ENC_UTF16_LE, std::string("a\0", 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "encoding " << c.m_encoding);
        const AutoByteArray narrow = ConversionUtilities::TranscodeToNarrowText(
            c.m_bytes.data(), static_cast<int64_t>(c.m_bytes.size()), c.m_encoding);
        // The array's length counts the terminator: "ab" gives 3 and a refusal gives 0.
        EXPECT_EQ(c.m_narrow.size(), narrow.GetLength());
        if (c.m_narrow.empty())
        {
            EXPECT_EQ(nullptr, narrow.Get());
        }
        else
        {
            // Must stop the test on null, because the next line reads through the pointer.
            ASSERT_NE(nullptr, narrow.Get());
            EXPECT_EQ(c.m_narrow, std::string(reinterpret_cast<const char*>(narrow.Get()), narrow.GetLength()));
        }
    }
    // A negative length is treated as an empty text. The outcome is an array with just the
    // terminator, which a caller can tell from the null array of a refusal.
    const AutoByteArray empty = ConversionUtilities::TranscodeToNarrowText(nullptr, -5, ENC_UTF16_LE);
    ASSERT_EQ(1u, empty.GetLength());
    EXPECT_EQ(0, empty.Get()[0]);
    // An empty value of an attached holder has no buffer at all.
    const AutoByteArray none = ConversionUtilities::TranscodeToNarrowText(nullptr, 0, ENC_UTF8);
    ASSERT_EQ(1u, none.GetLength());
    EXPECT_EQ(0, none.Get()[0]);
}

} // namespace
} // namespace Support
} // namespace Orvel
