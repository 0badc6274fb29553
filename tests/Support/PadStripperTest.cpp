/*
 * Checks that blanks and tabs at the end of an encoded byte string are dropped, whatever the width
 * of the encoding's code units. Create picks a stripper for an encoding id, and Strip answers with
 * a pointer and a length in bytes. The byte, UTF-16 and UTF-32 kinds shorten the caller's own
 * bytes, while the transcoding kind decodes, strips and encodes again into a buffer it owns. That
 * buffer is reused by the next Strip, so a result has to be copied before the stripper is called
 * again.
 */
#include "Support/PadStripper.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"
#include "Support/IcuStringConverter.h"
#include "tests/Support/EncodingTestText.h"

using namespace Orvel::Support;
using Orvel::Support::Testing::Decode;
using Orvel::Support::Testing::Encode;

namespace
{

class PadStripperTest : public ::testing::Test
{
protected:
    // Googletest builds a new fixture for each test, so no converter state carries over; the
    // strippers are locals of the test body and go before it does.
    IcuStringConverter m_converter;
};

} // namespace

// The scanning kinds return the caller's pointer with a shorter length.
TEST_F(PadStripperTest, ScanningKindsShortenInPlace)
{
    struct Case
    {
        EncodingType encoding;
        // Rows with zero bytes pass an explicit length, because a plain literal would end at the
        // first zero.
        std::string bytes;
        // Counted in bytes, not characters: "a" followed by the two bytes of U+00E9 stays at 3.
        uint32_t expected;
    };
    // Whole code units are compared from the end. In the 11-byte UTF-32 row the 3 stray bytes go
    // first, leaving 8, then the tab unit goes, leaving 4. In the UTF-16 row ending in U+4120 the
    // scan stops at once, so the blank in front of it stays.
    const Case cases[] = {
        {ENC_UTF8, "ab \t ", 2},
        {ENC_UTF8, "   ", 0},
        {ENC_UTF8, "a\xC3\xA9", 3},
        {ENC_LATIN1, "x\t", 1},
        {ENC_UTF16_LE, std::string("a\0 \0 \0x", 7), 2}, // the odd byte goes first
        {ENC_UTF16_LE, std::string("a", 1), 0},
        {ENC_UTF16_LE, std::string(" \0 A", 4), 4}, // U+4120 is not a blank
        {ENC_UTF16_BE, std::string("\0a\0 \0\t", 6), 2},
        {ENC_UTF32_BE, std::string("\0\0\0a\0\0\0 ", 8), 4},
        {ENC_UTF32_LE, std::string("a\0\0\0\t\0\0\0 \0\0", 11), 4},
        {ENC_UTF32_LE, std::string(" \0\0\x01", 4), 4}, // U+01000020 is not a blank
    };
    for (const Case& c : cases)
    {
        AutoPtr<PadStripper> stripper = PadStripper::Create(c.encoding, m_converter);
        const PadStripper::Result result =
            stripper->Strip(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(c.bytes.data(), result.m_data) << c.encoding;
        EXPECT_EQ(c.expected, result.m_byteLength) << c.encoding << " " << c.bytes.size();
    }
}

TEST_F(PadStripperTest, NullAndEmptyInput)
{
    for (EncodingType encoding : {ENC_UTF8, ENC_UTF16_LE, ENC_UTF32_BE, EncodingType(41)})
    {
        AutoPtr<PadStripper> stripper = PadStripper::Create(encoding, m_converter);
        // A null pointer wins over the length given with it: 4 is passed and 0 comes back.
        PadStripper::Result result = stripper->Strip(nullptr, 4);
        EXPECT_EQ(nullptr, result.m_data);
        EXPECT_EQ(0u, result.m_byteLength);
        const char bytes[] = "  ";
        // With length 0 the caller's pointer comes back even from the transcoding kind (id 41),
        // although there are blanks behind it.
        result = stripper->Strip(bytes, 0);
        EXPECT_EQ(bytes, result.m_data);
        EXPECT_EQ(0u, result.m_byteLength);
    }
}

TEST_F(PadStripperTest, KindsFollowTheEncoding)
{
    // The cast result is compared within the statement and not kept, since the temporary AutoPtr
    // ends with it.
    EXPECT_NE(nullptr, dynamic_cast<BytePadStripper*>(PadStripper::Create(ENC_UTF8, m_converter).Get()));
    EXPECT_NE(nullptr,
              dynamic_cast<Utf16BePadStripper*>(PadStripper::Create(ENC_UTF16_BE, m_converter).Get()));
    EXPECT_NE(nullptr,
              dynamic_cast<Utf32LePadStripper*>(PadStripper::Create(ENC_UTF32_LE, m_converter).Get()));
    for (EncodingType encoding : {18, 24, 41, 84})
    {
        EXPECT_NE(nullptr,
                  dynamic_cast<TranscodingPadStripper*>(PadStripper::Create(encoding, m_converter).Get()))
            << encoding;
    }
}

TEST_F(PadStripperTest, TranscodingKindStripsDecodedBlanks)
{
    struct Case
    {
        EncodingType encoding;
        std::u16string text;
        std::u16string stripped;
    };
    const Case cases[] = {
        {41, u"AB  ", u"AB"},                      // EBCDIC: the blank is 0x40
        {84, u"a  \t", u"a"},                      // cp1253
        {18, u"\u65E5\u672C  ", u"\u65E5\u672C"},  // Shift_JIS
        {24, u"\u65E5\u672C \t", u"\u65E5\u672C"}, // ISO-2022-JP: re-encoded with its closing shift
        {24, u"  ", u""},
        {113, u"\u4E2D\u6587\t", u"\u4E2D\u6587"}, // windows-936
    };
    for (const Case& c : cases)
    {
        AutoPtr<PadStripper> stripper = PadStripper::Create(c.encoding, m_converter);
        const std::string bytes = Encode(c.text, c.encoding);
        const PadStripper::Result result = stripper->Strip(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const std::string out(static_cast<const char*>(result.m_data), result.m_byteLength);
        // The expected bytes are the stripped text encoded afresh, not a prefix of the input,
        // which also suits an encoding with shift sequences.
        EXPECT_EQ(Encode(c.stripped, c.encoding), out) << c.encoding;
        // A value of nothing but blanks comes back with length 0, and the test leaves open which
        // address goes with it.
        if (0 < result.m_byteLength)
        {
            EXPECT_NE(static_cast<const void*>(bytes.data()), result.m_data)
                << "points into the stripper's buffer";
        }
    }

    // Id 84 decodes although its blank is the byte 0x20: same length as the byte kind.
    AutoPtr<PadStripper> cp1253 = PadStripper::Create(84, m_converter);
    // Both kinds get the same six bytes; the trailing blank, tab and blank go, so 3 is the length
    // to expect from either.
    BytePadStripper byteKind;
    const std::string text = "abc \t ";
    EXPECT_EQ(byteKind.Strip(text.data(), 6).m_byteLength, cp1253->Strip(text.data(), 6).m_byteLength);
}

// Malformed input decodes to substitution characters whose encoding can be
// longer than the input: the buffer is sized by the encoded length, and the
// reported length never exceeds what the buffer holds.
TEST_F(PadStripperTest, TranscodingBufferFollowsTheEncodedLength)
{
    AutoPtr<PadStripper> stripper = PadStripper::Create(18, m_converter); // Shift_JIS
    const std::string malformed = "a\x82";                                // a lone lead byte
    // The expectation is computed with the helpers, so the test does not depend on which
    // substitution character the decoder chooses.
    const std::u16string decoded = Decode(malformed, 18);
    const PadStripper::Result result = stripper->Strip(malformed.data(), 2);
    // Copied now, because the second Strip below may move or overwrite the buffer this result
    // points into.
    const std::string out(static_cast<const char*>(result.m_data), result.m_byteLength);
    EXPECT_EQ(Encode(decoded, 18), out);

    // A second, longer value reuses and grows the buffer.
    const std::string longer = Encode(std::u16string(40, u'\u3042') + u"  ", 18);
    const PadStripper::Result second = stripper->Strip(longer.data(), static_cast<uint32_t>(longer.size()));
    // The 40 characters take two bytes each in Shift_JIS, and the two blanks after them are gone:
    // 82 bytes in, 80 out.
    EXPECT_EQ(80u, second.m_byteLength);
}

TEST_F(PadStripperTest, CreateWithThePlatformConverter)
{
    // A converter left behind by another test would make the throw below impossible, so the test
    // stops here if one is set.
    ASSERT_EQ(nullptr, orvel_wstring::GetPlatformConverter());
    EXPECT_NE(nullptr, dynamic_cast<BytePadStripper*>(PadStripper::Create(ENC_UTF8).Get()));
    // The byte kind above needs no converter, but id 41 has to decode and cannot be created
    // without one.
    EXPECT_THROW(PadStripper::Create(41), ErrorException);

    orvel_wstring::SetPlatformConverter(&m_converter);
    AutoPtr<PadStripper> stripper = PadStripper::Create(41);
    // Cleared before Strip runs, which shows that the stripper keeps the converter it was created
    // with. The static pointer must not outlive the fixture's converter either.
    orvel_wstring::SetPlatformConverter(nullptr);
    const std::string bytes = "\xC1\x40";
    // In EBCDIC 0xC1 is "A" and 0x40 the blank, so one byte remains.
    EXPECT_EQ(1u, stripper->Strip(bytes.data(), 2).m_byteLength);
}
