#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlext.h>

#include "Support/EncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterCopyConverters.h"
#include "tests/Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeTestSupport.h"

using namespace Orvel::Support;
using namespace Orvel::Support::ConversionTesting;

namespace {

constexpr unsigned char FILL = 0xAB; // the same byte in either byte order
constexpr size_t BUFFER_SIZE = 160;

// What one conversion left: the buffer, the byte counts and the warning.
struct Converted
{
    std::vector<unsigned char> Buffer = std::vector<unsigned char>(BUFFER_SIZE, FILL);
    uint64_t Written = 0;
    uint64_t Total = 0;
    bool Truncated = false;
};

// The general converter (ICU) into the big-endian twin of a little-endian
// encoding, with every code unit of the buffer swapped afterwards: the
// little-endian result the direct copy must give.
Converted ThroughGeneralConverter(const std::string& text, int64_t capacity, bool hasBuffer, int32_t width)
{
    Converted converted;
    AutoPtr<EncodingConverter> cache;
    ConversionResultCollector collector;
    ConversionUtilities::CopyCharData(text.data(), static_cast<int64_t>(text.size()), ENC_UTF8,
                                      hasBuffer ? converted.Buffer.data() : nullptr, capacity,
                                      (2 == width) ? ENC_UTF16_BE : ENC_UTF32_BE, &converted.Written,
                                      &converted.Total, cache, collector);
    converted.Truncated = collector.HasResult();
    for (size_t unit = 0; unit < BUFFER_SIZE; unit += static_cast<size_t>(width))
    {
        std::reverse(converted.Buffer.begin() + unit, converted.Buffer.begin() + unit + width);
    }
    return converted;
}

// a, e acute, euro sign, G clef: 1 to 4 bytes in UTF-8.
const std::string MIXED = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";

const std::vector<std::string>& WellFormedTexts()
{
    static const std::vector<std::string> texts = {
        "",
        "a",
        "Cassandra ODBC rows.", // ASCII, longer than one eight-byte step
        MIXED,
        MIXED + "0123456789abcdef" + MIXED,
        std::string("nul\0inside", 10),
        "\xEF\xBB\xBF"
        "bom",                              // a byte-order mark is a character like any other
        "\x7F\xC2\x80\xDF\xBF",             // the ends of the one- and two-byte forms
        "\xE0\xA0\x80\xED\x9F\xBF",         // U+0800 and U+D7FF, next to the surrogates
        "\xEE\x80\x80\xEF\xBF\xBF",         // U+E000 and the non-character U+FFFF
        "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", // U+10000 and U+10FFFF
        std::string(40, 'x') + "\xD0\xB0",
        "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5z\xD0\xB6", // a run of two-byte characters
    };
    return texts;
}

// ASCII runs about the widening steps' sizes (4, 8 and 16 bytes, with
// overlapping tails), whole and with one character of two or three bytes
// at each position.
const std::vector<std::string>& AsciiRunTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> result;
        for (const size_t length : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 33})
        {
            std::string run;
            for (size_t i = 0; i < length; ++i)
            {
                run += static_cast<char>('a' + i % 26);
            }
            result.push_back(run);
            for (size_t position = 0; position < length; ++position)
            {
                result.push_back(run.substr(0, position) + ((0 == position % 2) ? "\xC3\xA9" : "\xE2\x82\xAC") +
                                 run.substr(position + 1));
            }
        }
        return result;
    }();
    return texts;
}

const std::vector<std::string>& IllFormedTexts()
{
    static const std::vector<std::string> texts = {
        "a\x80z",                      // a lone trail byte
        "a\xC0\xAFz",                  // overlong
        "\xD0\xB0\xC1\xBFz",             // overlong, after a two-byte character
        "\xD0\xB0\xDF\xC0z",             // a lead byte where its trail byte should be
        "a\xE0\x80\xAFz",              // overlong
        "a\xED\xA0\x80z",              // a surrogate
        "a\xF4\x90\x80\x80z",          // above U+10FFFF
        "a\xF5\x80\x80\x80z",          // no such lead byte
        "abc\xE2\x82",                 // cut short at the end
        "ab\xC3",                      // cut short at the end
        "\xD0\xB0\xD0(z",              // a lead byte without its trail byte
        std::string(30, 'y') + "\xFF", // ill-formed after what fits
    };
    return texts;
}

// Every capacity from negative to more than the text needs, and no buffer.
std::vector<std::pair<int64_t, bool>> Capacities(const std::string& text, int32_t width)
{
    std::vector<std::pair<int64_t, bool>> capacities = {{-3, true}, {16, false}};
    const int64_t most = std::min<int64_t>(static_cast<int64_t>(text.size() + 2) * width, BUFFER_SIZE);
    for (int64_t capacity = 0; capacity <= most; ++capacity)
    {
        capacities.emplace_back(capacity, true);
    }
    return capacities;
}

} // namespace

// Well-formed text gives, byte for byte, what the general converter gives.
TEST(Utf8WideTranscoderTest, MatchesTheGeneralConverter)
{
    for (const int32_t width : {2, 4})
    {
        const EncodingType encoding = (2 == width) ? ENC_UTF16_LE : ENC_UTF32_LE;
        EXPECT_TRUE(Utf8WideTranscoder::Serves(ENC_UTF8, encoding));
        std::vector<std::string> texts = WellFormedTexts();
        texts.insert(texts.end(), AsciiRunTexts().begin(), AsciiRunTexts().end());
        for (const std::string& text : texts)
        {
            for (const auto& [capacity, hasBuffer] : Capacities(text, width))
            {
                const std::string context = std::to_string(text.size()) + " bytes into " +
                                            std::to_string(capacity) + (hasBuffer ? "" : " (no buffer)") +
                                            " of width " + std::to_string(width);
                const Converted expected = ThroughGeneralConverter(text, capacity, hasBuffer, width);
                Converted direct;
                Utf8WideTranscoder::Outcome outcome;
                ASSERT_TRUE(Utf8WideTranscoder::Copy(text.data(), static_cast<int64_t>(text.size()),
                                                     hasBuffer ? direct.Buffer.data() : nullptr, capacity,
                                                     encoding, outcome))
                    << context;
                EXPECT_EQ(expected.Buffer, direct.Buffer) << context;
                EXPECT_EQ(expected.Written, outcome.Written) << context;
                EXPECT_EQ(expected.Total, outcome.TotalLength) << context;
                EXPECT_EQ(expected.Truncated, outcome.Truncated) << context;
            }
        }
    }
    EXPECT_FALSE(Utf8WideTranscoder::Serves(ENC_UTF8, ENC_UTF16_BE));
    EXPECT_FALSE(Utf8WideTranscoder::Serves(ENC_LATIN1, ENC_UTF16_LE));
}

// Ill-formed text is refused, and the converter class then gives the general
// converter's substitutions.
TEST(Utf8WideTranscoderTest, IllFormedTextTakesTheGeneralPath)
{
    using Transcoder = SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>;
    for (const std::string& text : IllFormedTexts())
    {
        Utf8WideTranscoder::Outcome outcome;
        unsigned char buffer[BUFFER_SIZE];
        EXPECT_FALSE(Utf8WideTranscoder::Copy(text.data(), static_cast<int64_t>(text.size()), buffer,
                                              sizeof(buffer), ENC_UTF16_LE, outcome))
            << text;
        EXPECT_FALSE(Utf8WideTranscoder::Copy(text.data(), static_cast<int64_t>(text.size()), nullptr, 0,
                                              ENC_UTF32_LE, outcome))
            << text;

        for (const int64_t capacity : {int64_t{8}, int64_t{100}})
        {
            const std::string context = text + " into " + std::to_string(capacity);
            const Converted expected = ThroughGeneralConverter(text, capacity, true, 2);
            SourceValue source = MakeSource(SQL_VARCHAR, text.data(), text.size());
            source.Metadata->m_encoding = ENC_UTF8;
            TargetBuffer target(SQL_C_WCHAR, capacity);
            target.Wrapper.Metadata->m_encoding = ENC_UTF16_LE;
            AutoPtr<ConversionResult> result = ConvertOnce<Transcoder>(source, target);
            const size_t written = static_cast<size_t>(expected.Written) + 2;
            EXPECT_EQ(std::string(expected.Buffer.begin(), expected.Buffer.begin() + written),
                      target.Text(written))
                << context;
            EXPECT_EQ(static_cast<int64_t>(expected.Total), target.Wrapper.OutputLength) << context;
            EXPECT_EQ(expected.Truncated, !result.IsNull()) << context;
        }
    }
}

// Bytes of any value become the low bytes of their units, for every count
// about the widening steps' sizes; nothing after the last unit is written.
TEST(Utf8WideTranscoderTest, WidensBytesIntoUtf16Units)
{
    std::string bytes;
    for (int i = 0; i < 40; ++i)
    {
        bytes += static_cast<char>((0 == i % 5) ? 0x80 + i * 3 : 'A' + i);
    }
    for (size_t count = 0; count <= bytes.size(); ++count)
    {
        std::vector<unsigned char> buffer(2 * bytes.size() + 4, FILL);
        Utf8WideTranscoder::WidenToUtf16(bytes.data(), count, buffer.data());
        std::vector<unsigned char> expected(buffer.size(), FILL);
        for (size_t i = 0; i < count; ++i)
        {
            expected[2 * i] = static_cast<unsigned char>(bytes[i]);
            expected[2 * i + 1] = 0;
        }
        EXPECT_EQ(expected, buffer) << count;
    }
}
