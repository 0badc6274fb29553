/*
 * Checks the converter that copies text between equal encodings and cuts it only between whole
 * characters. A caller sets a source and a target and calls Convert, which returns the bytes in
 * the target once that target is finished, or -1 when it wants more source for the same target.
 * HasMoreInput then tells whether another target is needed. The last test streams the same chunks
 * through the ICU converter and expects identical pieces.
 */
#include "Support/CopyEncodingConverter.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"
#include "Support/IcuEncodingConverter.h"

using namespace Orvel::Support;

TEST(CopyEncodingConverterTest, TerminatedTargetsTakeTextInPieces)
{
    // The last argument asks for a terminator, which takes its room from the target: 4 bytes hold
    // 3 of text.
    CopyEncodingConverter converter(ENC_UTF8, ENC_UTF8, true);
    char target[4];
    converter.SetSource("abcdef", 6);
    converter.SetTarget(target, 4);
    EXPECT_EQ(3, converter.Convert(true));
    // Comparing 4 bytes takes in the terminator after the three letters.
    EXPECT_EQ(0, std::memcmp(target, "abc", 4));
    EXPECT_TRUE(converter.HasMoreInput());
    // Only the target is renewed; the converter keeps its place in the source and goes on at "d".
    converter.SetTarget(target, 4);
    EXPECT_EQ(3, converter.Convert(true));
    EXPECT_EQ(0, std::memcmp(target, "def", 4));
    EXPECT_FALSE(converter.HasMoreInput());
}

TEST(CopyEncodingConverterTest, CutsKeepCharactersWhole)
{
    struct Case
    {
        EncodingType encoding;
        std::string source;
        int64_t room;
        bool terminated;
        std::string expected; // the first target's bytes, terminator not included
    };
    // The terminator's width comes off the room first, then the cut moves back to a character
    // boundary. In the first case 3 - 1 leaves 2 bytes, which would end inside the two-byte
    // character, so only "a" is written. In the big-endian case 6 - 2 leaves 4 bytes, which would
    // split the surrogate pair, so 2 bytes remain. With an odd room of 5, 5 - 2 leaves 3 bytes,
    // enough for one whole unit.
    const Case cases[] = {
        {ENC_UTF8,
         "a\xC3\xA9"
         "b",
         3, true, "a"}, // é not split before the terminator
        {ENC_UTF8,
         "a\xC3\xA9"
         "b",
         2, false, "a"},
        {ENC_UTF8, "a\xF0\x9F\x98\x80", 4, false, "a"}, // four-byte sequence
        {ENC_UTF8, "a\xF0\x9F\x98\x80", 5, false, "a\xF0\x9F\x98\x80"},
        {ENC_UTF8, "\x80\x80\x80\x80\x80", 3, false, "\x80\x80\x80"}, // invalid text is cut as it is
        {ENC_UTF16_LE, std::string("a\0\x3D\xD8\x00\xDE", 6), 4, false, std::string("a\0", 2)},
        {ENC_UTF16_LE, std::string("a\0\x3D\xD8\x00\xDE", 6), 5, false, std::string("a\0", 2)},
        {ENC_UTF16_BE, std::string("\0a\xD8\x3D\xDE\x00", 6), 6, true, std::string("\0a", 2)},
        {ENC_UTF16_LE, std::string("a\0b\0c\0", 6), 5, true, std::string("a\0", 2)}, // odd room: whole units
        {ENC_LATIN1, "abc", 2, false, "ab"},
    };
    for (const Case& c : cases)
    {
        CopyEncodingConverter converter(c.encoding, c.encoding, c.terminated);
        // The filler is not zero, so a terminator that was never written shows up.
        std::string target(16, '\x7F');
        converter.SetSource(c.source.data(), static_cast<int64_t>(c.source.size()));
        converter.SetTarget(target.data(), c.room);
        EXPECT_EQ(static_cast<int32_t>(c.expected.size()), converter.Convert(true))
            << c.encoding << " " << c.room;
        EXPECT_EQ(c.expected, target.substr(0, c.expected.size())) << c.encoding << " " << c.room;
        if (c.terminated)
        {
            // Two widths are enough because the terminated cases in the table are UTF-8 or UTF-16;
            // another encoding added with a terminator may need its own width.
            const size_t width = (ENC_UTF8 == c.encoding) ? 1 : 2;
            EXPECT_EQ(std::string(width, '\0'), target.substr(c.expected.size(), width));
        }
        EXPECT_EQ(c.expected.size() < c.source.size(), converter.HasMoreInput());

        // The rest follows whole in a large target.
        std::string rest(32, '\x7F');
        // The source is not set again, so this proves that the cut neither dropped nor repeated a
        // byte. Where everything fitted the first time, this call returns 0.
        converter.SetTarget(rest.data(), 32);
        const int32_t n = converter.Convert(true);
        EXPECT_EQ(c.source, target.substr(0, c.expected.size()) + rest.substr(0, static_cast<size_t>(n)));
        EXPECT_FALSE(converter.HasMoreInput());
    }
}

TEST(CopyEncodingConverterTest, ChunkedSourceAndTinyTargets)
{
    CopyEncodingConverter converter(ENC_UTF16_LE, ENC_UTF16_LE, false);
    const std::string whole("a\0b\0c\0d\0e\0", 10);
    char target[64];
    converter.SetTarget(target, sizeof(target));
    converter.SetSource(whole.data(), 4);
    // The input ran out with room left in the target, so no count is given yet, although the 4
    // bytes are already taken.
    EXPECT_EQ(-1, converter.Convert(false));
    converter.SetSource(whole.data() + 4, 6);
    // The count covers the whole target, not just this call: 4 bytes from the first chunk and 6
    // from the second.
    EXPECT_EQ(10, converter.Convert(true));
    EXPECT_EQ(whole, std::string(target, 10));
}

TEST(CopyEncodingConverterTest, TargetBelowOneUnitTakesNothing)
{
    CopyEncodingConverter converter(ENC_UTF32_LE, ENC_UTF32_LE, true);
    char target[3] = {'x', 'x', 'x'};
    converter.SetSource("a\0\0\0", 4);
    // Three bytes cannot hold even the four-byte terminator, so nothing is written and the
    // character stays in the source.
    converter.SetTarget(target, 3);
    EXPECT_EQ(0, converter.Convert(true));
    EXPECT_TRUE(converter.HasMoreInput());
    EXPECT_EQ('x', target[0]);
}

namespace {

// Streams chunks through a converter into targets of the given size: each
// chunk is converted with Convert(false) (Convert(true) for the last), and a
// full target is handed on for a fresh one. Returns the targets' texts.
std::vector<std::string> Stream(IEncodingConverter& converter, const std::vector<std::string>& chunks,
                                int64_t targetSize)
{
    std::vector<std::string> targets;
    std::string target(static_cast<size_t>(targetSize), '\x7F');
    converter.SetTarget(&target[0], targetSize);
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        const bool last = (i + 1 == chunks.size());
        converter.SetSource(chunks[i].data(), static_cast<int64_t>(chunks[i].size()));
        // The bound ends the loop for a converter that never asks for more input or never
        // finishes.
        for (int guard = 0; guard < 64; ++guard)
        {
            const int32_t written = converter.Convert(last);
            if (-1 == written)
            {
                // The target is neither recorded nor replaced here, so the next chunk continues
                // behind the bytes it already holds.
                break;
            }
            // The text must be copied out before the next Convert, since the same storage is
            // handed back as the fresh target.
            targets.push_back(target.substr(0, static_cast<size_t>(written)));
            converter.SetTarget(&target[0], targetSize);
            // Only the last chunk ends this way; earlier ones run until Convert returns -1, so
            // their input is fully taken up first.
            if (last && !converter.HasMoreInput())
            {
                break;
            }
        }
    }
    return targets;
}

} // namespace

// A chunk that ends inside a character and fills its target exactly: the
// cut piece waits for the rest, as ICU's converter keeps it, and no target
// holds half a character.
TEST(CopyEncodingConverterTest, ChunkEndingInsideACharacterKeepsItWhole)
{
    struct Case
    {
        EncodingType m_encoding;
        std::vector<std::string> m_chunks;
        int64_t m_targetSize;
        std::vector<std::string> m_expected;
    };
    // In the first case "a" and the lead byte would fill the 2-byte target exactly. The lead byte
    // is held back instead, the first target ends after "a", and the second receives the joined
    // character. The third case spreads one character over three chunks, and the last one cuts
    // inside a single UTF-16 unit.
    const Case cases[] = {
        {ENC_UTF8,
         {"a\xC3", "\xA9"
                   "b"},
         2,
         {"a", "\xC3\xA9", "b"}},
        {ENC_UTF8, {"ab\xE2\x82", "\xAC"}, 4, {"ab", "\xE2\x82\xAC"}},
        {ENC_UTF8,
         {"a\xF0", "\x9F",
          "\x98\x80"
          "c"},
         5,
         {"a\xF0\x9F\x98\x80", "c"}},
        {ENC_UTF16_LE,
         {std::string("a\0\x3D\xD8", 4), std::string("\x00\xDE", 2)},
         4,
         {std::string("a\0", 2), std::string("\x3D\xD8\x00\xDE", 4)}},
        {ENC_UTF16_LE,
         {std::string("a\0\x3D", 3), std::string("\xD8\x00\xDE", 3)},
         4,
         {std::string("a\0", 2), std::string("\x3D\xD8\x00\xDE", 4)}},
    };
    for (const Case& c : cases)
    {
        CopyEncodingConverter copy(c.m_encoding, c.m_encoding, false);
        const std::vector<std::string> copied = Stream(copy, c.m_chunks, c.m_targetSize);
        EXPECT_EQ(c.m_expected, copied) << c.m_encoding << " target " << c.m_targetSize;
        IcuEncodingConverter icu(c.m_encoding, c.m_encoding, false);
        EXPECT_EQ(Stream(icu, c.m_chunks, c.m_targetSize), copied)
            << "as ICU: " << c.m_encoding << " target " << c.m_targetSize;
    }
}
