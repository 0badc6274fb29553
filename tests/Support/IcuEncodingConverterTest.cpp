#include "Support/IcuEncodingConverter.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/EncodingConverterFactory.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "tests/Support/EncodingTestText.h"

using namespace Orvel::Support;
using Orvel::Support::Testing::Decode;
using Orvel::Support::Testing::DecodesCleanly;
using Orvel::Support::Testing::Encode;

namespace
{

constexpr EncodingType ENC_SJIS = 18;
constexpr EncodingType ENC_ISO_2022_JP = 24;
constexpr EncodingType ENC_HZ = 67;
constexpr EncodingType ENC_WINDOWS_936 = 113;
constexpr EncodingType ENC_IBM037 = 41;

struct Streamed
{
    std::string bytes;               // the pieces joined, terminators left out
    std::vector<std::string> pieces; // what each target received
    bool complete = false;           // the whole value came out
};

// Feeds the chunks and drains the converter into targets of targetSize bytes,
// the way a caller fetching a value in pieces does. Checks that every target
// ends with its terminator (when the converter writes one) and that nothing
// is written past a target's end.
Streamed Stream(IEncodingConverter& converter, const std::vector<std::string>& chunks, int64_t targetSize,
                bool terminated, size_t width)
{
    Streamed result;
    std::string target(static_cast<size_t>(targetSize) + 8, '\x7F');
    converter.SetTarget(target.data(), targetSize);
    int stalled = 0;
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        const bool last = (i + 1 == chunks.size());
        converter.SetSource(chunks[i].data(), static_cast<int64_t>(chunks[i].size()));
        while (true)
        {
            const int32_t n = converter.Convert(last);
            if (-1 == n)
            {
                break; // the same target goes on with the next chunk
            }
            EXPECT_LE(n, targetSize);
            EXPECT_EQ(std::string(8, '\x7F'), target.substr(static_cast<size_t>(targetSize))) << "overrun";
            if (terminated && (static_cast<size_t>(targetSize) >= width))
            {
                EXPECT_EQ(std::string(width, '\0'), target.substr(static_cast<size_t>(n), width))
                    << "terminator";
            }
            result.pieces.push_back(target.substr(0, static_cast<size_t>(n)));
            result.bytes += result.pieces.back();
            if (last && !converter.HasMoreInput())
            {
                result.complete = true;
                return result;
            }
            stalled = (0 == n) ? stalled + 1 : 0;
            if (stalled > 3)
            {
                return result; // a character that no target of this size can take
            }
            target.assign(static_cast<size_t>(targetSize) + 8, '\x7F');
            converter.SetTarget(target.data(), targetSize);
        }
    }
    return result;
}

struct StreamCase
{
    EncodingType source;
    EncodingType target;
    std::u16string text;
    bool stateful; // the target encoding shifts: its pieces decode only together
};

const StreamCase STREAM_CASES[] = {
    {ENC_UTF16_LE, ENC_UTF8, u"a\u20AC\U0001F600b\u00E9", false},
    {ENC_UTF8, ENC_UTF16_LE, u"a\u20AC\U0001F600b\u00E9", false},
    {ENC_UTF8, ENC_UTF8, u"a\u20AC\U0001F600b\u00E9", false},
    {ENC_UTF16_LE, ENC_UTF16_LE, u"a\U0001F600b\U0001F601", false},
    {ENC_UTF32_BE, ENC_UTF16_BE, u"a\U0001F600b\U0001F601", false},
    {ENC_UTF8, ENC_SJIS, u"a\u3042b\u65E5\u672C\uFF71", false},
    {ENC_SJIS, ENC_UTF8, u"a\u3042b\u65E5\u672C\uFF71", false},
    {ENC_SJIS, ENC_SJIS, u"a\u3042b\u65E5\u672C\uFF71", false},
    {ENC_UTF8, ENC_WINDOWS_936, u"x\u4E2D\u6587y\u4E2D", false},
    {ENC_UTF8, ENC_ISO_2022_JP, u"ab\u65E5\u672Ccd\u8A9E", true},
    {ENC_ISO_2022_JP, ENC_UTF16_BE, u"ab\u65E5\u672Ccd\u8A9E", false},
    {ENC_ISO_2022_JP, ENC_ISO_2022_JP, u"ab\u65E5\u672Ccd\u8A9E", true},
    {ENC_UTF16_LE, ENC_HZ, u"a\u4E2D\u6587b", true},
    {ENC_US_ASCII, ENC_LATIN1, u"plain text", false},
    {ENC_US_ASCII, ENC_IBM037, u"plain text", false},
    {ENC_UTF8, ENC_UTF32_LE, u"a\U0001F600\u00E9", false},
};

} // namespace

// Every target size, with and without terminator: the joined pieces are the
// one-shot conversion (a stateful target ends in its initial state), and each
// piece of a stateless target decodes on its own, so no character is split.
TEST(IcuEncodingConverterTest, StreamsIntoTargetsOfEverySize)
{
    EncodingConverterFactory factory;
    for (const StreamCase& c : STREAM_CASES)
    {
        const std::string source = Encode(c.text, c.source);
        const std::string expected = Encode(c.text, c.target);
        const size_t width = static_cast<size_t>(EncodingRegistry::GetCodeUnitWidth(c.target));
        for (bool terminated : {false, true})
        {
            AutoPtr<EncodingConverter> converter = factory.Create(c.source, c.target, terminated);
            for (int64_t size = 1; size <= static_cast<int64_t>(expected.size() + 2 * width); ++size)
            {
                converter->ClearPending();
                const Streamed streamed = Stream(*converter, {source}, size, terminated, width);
                // A target that holds any character (shift sequences included) and its terminator completes.
                if (size >= static_cast<int64_t>(8 + width))
                {
                    EXPECT_TRUE(streamed.complete) << c.source << "->" << c.target << " size " << size;
                }
                if (streamed.complete)
                {
                    EXPECT_EQ(expected, streamed.bytes)
                        << c.source << "->" << c.target << " size " << size << " terminated " << terminated;
                }
                for (const std::string& piece : streamed.pieces)
                {
                    if (!c.stateful)
                    {
                        EXPECT_TRUE(DecodesCleanly(piece, c.target))
                            << c.source << "->" << c.target << " size " << size << " terminated "
                            << terminated;
                    }
                }
            }
        }
    }
}

// The source cut at every byte (inside characters too) and fed in two chunks.
TEST(IcuEncodingConverterTest, ChunkedSourceSplitAnywhere)
{
    EncodingConverterFactory factory;
    for (const StreamCase& c : STREAM_CASES)
    {
        const std::string source = Encode(c.text, c.source);
        const std::string expected = Encode(c.text, c.target);
        const size_t width = static_cast<size_t>(EncodingRegistry::GetCodeUnitWidth(c.target));
        for (bool terminated : {false, true})
        {
            AutoPtr<EncodingConverter> converter = factory.Create(c.source, c.target, terminated);
            for (size_t split = 0; split <= source.size(); ++split)
            {
                for (int64_t size : {int64_t(9), int64_t(13), int64_t(200)})
                {
                    converter->ClearPending();
                    const Streamed streamed = Stream(
                        *converter, {source.substr(0, split), source.substr(split)}, size, terminated, width);
                    EXPECT_TRUE(streamed.complete);
                    EXPECT_EQ(expected, streamed.bytes)
                        << c.source << "->" << c.target << " split " << split << " size " << size;
                }
            }
        }
    }
}

TEST(IcuEncodingConverterTest, TextLongerThanThePivot)
{
    std::u16string text;
    for (int i = 0; text.size() < 3 * IcuEncodingConverter::PIVOT_CAPACITY; ++i)
    {
        text += (0 == i % 3) ? u"\U0001F600" : (1 == i % 3) ? u"\u65E5a" : u"\u00E9";
    }
    const std::string source = Encode(text, ENC_UTF8);
    for (EncodingType target : {ENC_UTF16_LE, ENC_ISO_2022_JP, ENC_UTF32_BE})
    {
        const std::string expected = Encode(text, target);
        const size_t width = static_cast<size_t>(EncodingRegistry::GetCodeUnitWidth(target));
        for (int64_t size : {int64_t(4099), int64_t(expected.size() + width)})
        {
            IcuEncodingConverter converter(ENC_UTF8, target, true);
            const Streamed streamed = Stream(converter, {source}, size, true, width);
            EXPECT_TRUE(streamed.complete);
            EXPECT_TRUE(expected == streamed.bytes) << target << " size " << size;
        }
    }
}

// UTF-8 that begins with ASCII is widened without the decoder until its first
// other character: ASCII runs longer than the pivot, in one chunk or cut
// inside the character that follows, come out as the decoder gives them.
TEST(IcuEncodingConverterTest, LongAsciiRunThenOtherCharacters)
{
    const std::u16string text =
        std::u16string(IcuEncodingConverter::PIVOT_CAPACITY + 5, u'x') + u"\u20AC" + std::u16string(70000, u'y');
    const std::string source = Encode(text, ENC_UTF8);
    const std::string expected = Encode(text, ENC_UTF16_LE);
    const size_t euro = IcuEncodingConverter::PIVOT_CAPACITY + 5;
    for (size_t split : {size_t(0), euro, euro + 1, euro + 2, source.size()})
    {
        IcuEncodingConverter converter(ENC_UTF8, ENC_UTF16_LE, true);
        const Streamed streamed =
            Stream(converter, {source.substr(0, split), source.substr(split)}, 50001, true, 2);
        EXPECT_TRUE(streamed.complete);
        EXPECT_TRUE(expected == streamed.bytes) << "split " << split;
    }
}

// Into UTF-16LE the pivot's units are copied as they are: a surrogate pair
// that the end of the pivot splits (whichever prefix puts it there) still
// comes out whole, in targets of odd and even sizes.
TEST(IcuEncodingConverterTest, SurrogatePairAtTheEndOfThePivotIntoUtf16)
{
    for (const char16_t* prefix : {u"", u"a", u"ab", u"abc"})
    {
        std::u16string text = prefix;
        while (text.size() < 2 * IcuEncodingConverter::PIVOT_CAPACITY + 10)
        {
            text += u"\U0001F600";
        }
        text += u"z";
        const std::string source = Encode(text, ENC_UTF8);
        const std::string expected = Encode(text, ENC_UTF16_LE);
        for (int64_t size : {int64_t(7), int64_t(4098), int64_t(expected.size() + 2)})
        {
            IcuEncodingConverter converter(ENC_UTF8, ENC_UTF16_LE, true);
            const Streamed streamed = Stream(converter, {source}, size, true, 2);
            EXPECT_TRUE(streamed.complete);
            EXPECT_TRUE(expected == streamed.bytes) << "prefix " << std::char_traits<char16_t>::length(prefix)
                                                    << " size " << size;
            for (const std::string& piece : streamed.pieces)
            {
                const std::u16string units = Decode(piece, ENC_UTF16_LE);
                EXPECT_TRUE(units.empty() || !((units.back() >= 0xD800) && (units.back() <= 0xDBFF)))
                    << "a piece ends inside a pair";
            }
        }
    }
}

TEST(IcuEncodingConverterTest, CharacterThatDoesNotFitIsCarriedWhole)
{
    IcuEncodingConverter converter(ENC_UTF16_LE, ENC_UTF8, true);
    const std::string source = Encode(u"a\u20AC", ENC_UTF16_LE);
    char target[4];
    converter.SetSource(source.data(), static_cast<int64_t>(source.size()));
    converter.SetTarget(target, 3);
    EXPECT_EQ(1, converter.Convert(true));
    EXPECT_EQ(0, std::memcmp(target, "a", 2));
    EXPECT_TRUE(converter.HasMoreInput());
    converter.SetTarget(target, 4);
    EXPECT_EQ(3, converter.Convert(true));
    EXPECT_EQ(0, std::memcmp(target, "\xE2\x82\xAC", 4));
    EXPECT_FALSE(converter.HasMoreInput());
}

TEST(IcuEncodingConverterTest, ConvertWithoutLastAsksForMoreSource)
{
    IcuEncodingConverter converter(ENC_UTF8, ENC_UTF16_LE, false);
    char target[16];
    converter.SetSource("ab", 2);
    converter.SetTarget(target, sizeof(target));
    EXPECT_EQ(-1, converter.Convert(false));
    EXPECT_FALSE(converter.HasMoreInput());
    EXPECT_EQ(4, converter.Convert(true));
    EXPECT_EQ(0, std::memcmp(target, "a\0b\0", 4));
}

TEST(IcuEncodingConverterTest, TargetBelowOneUnitReceivesNothing)
{
    IcuEncodingConverter converter(ENC_UTF8, ENC_UTF16_LE, true);
    char target[2] = {'x', 'x'};
    converter.SetSource("ab", 2);
    converter.SetTarget(target, 1);
    EXPECT_EQ(0, converter.Convert(true));
    EXPECT_TRUE(converter.HasMoreInput());
    EXPECT_EQ('x', target[0]);
}

// A stateful target gets its closing shift, also when only the shift is left
// for a new target, and nothing of one value's state reaches the next.
TEST(IcuEncodingConverterTest, StatefulEncodingClosesEachValueAndLeaksNothing)
{
    const std::string kanji = Encode(u"\u65E5\u672C", ENC_UTF8);
    char target[64];

    IcuEncodingConverter converter(ENC_UTF8, ENC_ISO_2022_JP, false);
    converter.SetSource(kanji.data(), static_cast<int64_t>(kanji.size()));
    converter.SetTarget(target, sizeof(target));
    int32_t n = converter.Convert(true);
    EXPECT_EQ(Encode(u"\u65E5\u672C", ENC_ISO_2022_JP), std::string(target, static_cast<size_t>(n)));
    EXPECT_EQ("\x1B(B", std::string(target + n - 3, 3));

    // Next value, without ClearPending: the flush left the encoder in its initial state.
    converter.SetSource("abc", 3);
    converter.SetTarget(target, sizeof(target));
    n = converter.Convert(true);
    EXPECT_EQ("abc", std::string(target, static_cast<size_t>(n)));

    // A value abandoned in its double-byte run, then ClearPending.
    converter.ClearPending();
    converter.SetSource(kanji.data(), static_cast<int64_t>(kanji.size()));
    converter.SetTarget(target, 6);
    converter.Convert(true);
    EXPECT_TRUE(converter.HasMoreInput());
    converter.ClearPending();
    converter.SetSource("abc", 3);
    converter.SetTarget(target, sizeof(target));
    n = converter.Convert(true);
    EXPECT_EQ("abc", std::string(target, static_cast<size_t>(n)));

    // The closing shift alone does not fit after the last character: the text did not fit.
    converter.ClearPending();
    converter.SetSource(kanji.data(), static_cast<int64_t>(kanji.size()));
    converter.SetTarget(target, 7);
    EXPECT_EQ(7, converter.Convert(true));
    EXPECT_TRUE(converter.HasMoreInput());
    converter.SetTarget(target, sizeof(target));
    EXPECT_EQ(3, converter.Convert(true));
    EXPECT_EQ("\x1B(B", std::string(target, 3));
    EXPECT_FALSE(converter.HasMoreInput());
}

TEST(IcuEncodingConverterTest, IncompleteSourceSequenceIsFlushedNotCarriedOver)
{
    IcuEncodingConverter converter(ENC_UTF8, ENC_UTF16_LE, false);
    char target[32];
    // A value ending inside a three-byte sequence: the flush substitutes it.
    converter.SetSource("a\xE2\x82", 3);
    converter.SetTarget(target, sizeof(target));
    int32_t n = converter.Convert(true);
    EXPECT_EQ(std::u16string(u"a\uFFFD"), Decode(std::string(target, static_cast<size_t>(n)), ENC_UTF16_LE));

    // A value whose last chunk never came, then ClearPending: its partial bytes are forgotten.
    converter.ClearPending();
    converter.SetSource("\xE2\x82", 2);
    converter.SetTarget(target, sizeof(target));
    EXPECT_EQ(-1, converter.Convert(false));
    converter.ClearPending();
    converter.SetSource("\xAC"
                        "b",
                        2);
    converter.SetTarget(target, sizeof(target));
    n = converter.Convert(true);
    EXPECT_EQ(std::u16string(u"\uFFFDb"), Decode(std::string(target, static_cast<size_t>(n)), ENC_UTF16_LE));
}

TEST(IcuEncodingConverterTest, SourceAndTargetLengthRules)
{
    IcuEncodingConverter converter(ENC_UTF16_LE, ENC_UTF8, true);
    // 'A', U+0100, then a zero unit: the measured source is 4 bytes.
    const char source[] = {'A', 0, 0, 1, 0, 0};
    char target[16];
    converter.SetSource(source, orvel_wstring::NUL_TERMINATED);
    converter.SetTarget(target, sizeof(target));
    EXPECT_EQ(3, converter.Convert(true));
    EXPECT_STREQ("A\xC4\x80", target);

    try
    {
        converter.SetTarget(target, orvel_wstring::NUL_TERMINATED);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_HY090, e.GetDiagState());
    }
    EXPECT_THROW(converter.SetSource(source, -7), ErrorException);
}
