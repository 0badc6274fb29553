/*
 * Checks decoding of bytes into UTF-16 strings and the measuring and writing of strings as bytes,
 * against literal bytes or the results of Encode and Decode. ToWString decodes, GetByteLength
 * gives the size that ToBuffer needs, and WriteWholeCharacters is driven directly with a raw ICU
 * converter to prove where output may be cut. The ASCII helpers and the terminator scan are tested
 * for how they handle code unit width. The last tests cover the converter pool: a lease borrows a
 * converter and its destructor gives it back, so idle counts are read after leases have ended.
 */
#include "Support/IcuStringConverter.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "tests/Support/EncodingTestText.h"

using namespace Orvel::Support;
using Orvel::Support::Testing::Decode;
using Orvel::Support::Testing::DecodesCleanly;
using Orvel::Support::Testing::Encode;

namespace
{

constexpr EncodingType ENC_ISO_2022_JP = 24;
constexpr EncodingType ENC_SJIS = 18;
constexpr EncodingType ENC_WINDOWS_936 = 113;
constexpr EncodingType ENC_IBM037 = 41;

// Gives the message key as UTF-8, so that a test can compare it with a plain literal.
std::string KeyOf(const ErrorException& e)
{
    return e.GetMessageKey().ToUtf8String();
}

// GoogleTest builds a new fixture for each test, so the pool inside m_converter starts empty. The
// tests that count idle converters depend on this.
class IcuStringConverterTest : public ::testing::Test
{
protected:
    IcuStringConverter m_converter;
};

} // namespace

// A null source gives a null string, while a zero length with a real pointer gives an empty one.
// The string starts as "old", so a call that left it alone would show.
TEST_F(IcuStringConverterTest, ToWStringKeepsNullEmptyAndOddBytesApart)
{
    orvel_wstring out(u"old");
    // Five bytes hold two whole UTF-16 units, 'a' and 'b'. The fifth byte is half a unit and is
    // dropped without an error.
    const char bytes[] = {'a', 0, 'b', 0, 'c'};
    m_converter.ToWString(bytes, 5, ENC_UTF16_LE, out);
    EXPECT_EQ(u"ab", out.ToStdWString());

    m_converter.ToWString(bytes, 0, ENC_UTF8, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());

    // The null pointer decides the result, even though the stated length is 5.
    m_converter.ToWString(nullptr, 5, ENC_UTF8, out);
    EXPECT_TRUE(out.IsNull());
}

TEST_F(IcuStringConverterTest, ToWStringDecodesEncodings)
{
    struct Case
    {
        std::string bytes;
        int32_t length; // -3: NUL-terminated
        EncodingType encoding;
        std::u16string expected;
    };
    // Literals with zero bytes inside are built with an explicit length, because a plain literal
    // would stop at the first zero. In the second case the "zz" after the zero would appear in the
    // result if decoding ran past the terminator.
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC", 6, ENC_UTF8, u"a\u00E9\u20AC"},
        {std::string("x\xC3\xA9\0zz", 6), -3, ENC_UTF8, u"x\u00E9"},
        {"\xE9", 1, ENC_LATIN1, u"\u00E9"},
        {std::string("\0A\x01\0\0\0", 6), -3, ENC_UTF16_BE, u"A\u0100"},
        {std::string("A\0\0\0\0\x01\0\0\0\0\0\0", 12), -3, ENC_UTF32_LE, u"A\u0100"},
        {"a\x82\xA0", 3, ENC_SJIS, u"a\u3042"},
        {"\xC1\x40", 2, ENC_IBM037, u"A "},
        {"\x1B$BF|\x1B(Ba", 9, ENC_ISO_2022_JP, u"\u65E5a"},
    };
    for (const Case& c : cases)
    {
        orvel_wstring out;
        m_converter.ToWString(c.bytes.data(), c.length, c.encoding, out);
        EXPECT_EQ(c.expected, out.ToStdWString()) << "encoding " << c.encoding;
    }
}

// Five ICU names are ambiguous aliases: ICU's warning is success, not failure.
TEST_F(IcuStringConverterTest, EveryEncodingOpensAndRoundTrips)
{
    const orvel_wstring text(u"Ab1 ");
    for (EncodingType encoding = 0; encoding < ENCODING_TYPE_COUNT; ++encoding)
    {
        // The buffer gets exactly the measured length, with no spare byte for a terminator. The
        // measured and written lengths must therefore agree, and an exact fit must not count as
        // truncation.
        const int32_t length = m_converter.GetByteLength(text, encoding);
        std::string bytes(static_cast<size_t>(length), '\0');
        // Starts as true so that the call has to clear it.
        bool truncated = true;
        EXPECT_EQ(length, m_converter.ToBuffer(text, bytes.data(), length, encoding, truncated)) << encoding;
        EXPECT_FALSE(truncated) << encoding;
        orvel_wstring back;
        m_converter.ToWString(bytes.data(), length, encoding, back);
        EXPECT_EQ(text, back) << encoding;
    }
}

// An encoding number that is not recognised throws, and so do negative lengths other than the
// NUL-terminated marker.
TEST_F(IcuStringConverterTest, RefusesUnknownEncodingsAndBadLengths)
{
    orvel_wstring out(u"kept");
    try
    {
        m_converter.ToWString("a", 1, 117, out);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("EncodingNotRecog", KeyOf(e));
        EXPECT_EQ(DIAG_HY000, e.GetDiagState());
        EXPECT_EQ(COMPONENT_ID_SUPPORT, e.GetComponentId());
    }
    // The refused call must leave the caller's string as it was.
    EXPECT_EQ(u"kept", out.ToStdWString());
    EXPECT_THROW(m_converter.ToWString("a", -2, ENC_UTF8, out), ErrorException);
    EXPECT_THROW(m_converter.GetByteLength(u"a", -5, ENC_UTF8), ErrorException);
}

// The result counts bytes, not characters or UTF-16 units. The emoji takes two UTF-16 units but
// one four-byte UTF-32 unit, so with the 'a' before it the total is 8.
TEST_F(IcuStringConverterTest, GetByteLength)
{
    struct Case
    {
        std::u16string text;
        EncodingType encoding;
        int32_t expected;
    };
    const Case cases[] = {
        {u"\u00E9", ENC_UTF8, 2},
        {u"\u00E9", ENC_LATIN1, 1},
        {u"abc", ENC_UTF16_LE, 6},
        {u"a\U0001F600", ENC_UTF32_BE, 8},
        {u"", ENC_UTF8, 0},
        // The closing shift counts: ESC $ B, two bytes, ESC ( B.
        {u"\u65E5", ENC_ISO_2022_JP, 8},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, m_converter.GetByteLength(orvel_wstring(c.text), c.encoding)) << c.encoding;
    }
    // A null string and a null pointer both measure 0, the pointer even with a stated length of 4.
    EXPECT_EQ(0, m_converter.GetByteLength(orvel_wstring(), ENC_UTF8));
    EXPECT_EQ(0, m_converter.GetByteLength(nullptr, 4, ENC_UTF8));
    EXPECT_EQ(3, m_converter.GetByteLength(u"abc", orvel_wstring::NUL_TERMINATED, ENC_UTF8));
}

// For UTF-16LE the return value is the number of bytes copied, unlike the other encodings tested
// here, which return the full length needed. A caller has to look at the truncated flag to learn
// that text was left out.
TEST_F(IcuStringConverterTest, ToBufferUtf16LeCopiesWholeUnitsAndPairs)
{
    char target[8];
    bool truncated = false;
    // The text needs 6 bytes and the room is 5. Two whole units fit, so 4 bytes are copied and the
    // fifth byte of room is not used for half a unit.
    EXPECT_EQ(4, m_converter.ToBuffer(orvel_wstring(u"abc"), target, 5, ENC_UTF16_LE, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0, std::memcmp(target, "a\0b\0", 4));

    // 'a' then a surrogate pair: 4 bytes of room take 'a' only.
    EXPECT_EQ(2, m_converter.ToBuffer(orvel_wstring(u"a\U0001F600"), target, 4, ENC_UTF16_LE, truncated));
    EXPECT_TRUE(truncated);

    // With 8 bytes of room the 'a' and both halves of the pair fit, 2 + 4 = 6.
    EXPECT_EQ(6, m_converter.ToBuffer(orvel_wstring(u"a\U0001F600"), target, 8, ENC_UTF16_LE, truncated));
    EXPECT_FALSE(truncated);

    EXPECT_EQ(0, m_converter.ToBuffer(orvel_wstring(), target, 8, ENC_UTF16_LE, truncated));
    EXPECT_FALSE(truncated);
}

// Output stops before the first character that does not fit whole, and a terminator follows if
// there is still room for it. The return value is the length of the whole text all the same.
TEST_F(IcuStringConverterTest, ToBufferReportsFullLengthAndWritesWholeCharacters)
{
    struct Case
    {
        std::u16string text;
        EncodingType encoding;
        int32_t room;
        std::string expectedBytes; // what the target holds, terminator included when there is room
    };
    // In the second case the full text needs 1 + 2 + 3 = 6 bytes and the room is 4. The first two
    // characters take 3 bytes, the three-byte one is left out, and the terminator fills the
    // fourth.
    const Case cases[] = {
        // Needs 4, room 2: the two-byte character is not split.
        {u"a\u00E9b", ENC_UTF8, 2, std::string("a\0", 2)},
        {u"a\u00E9\u20AC", ENC_UTF8, 4, std::string("a\xC3\xA9\0", 4)},
        {u"a\U0001F600", ENC_UTF8, 4, std::string("a\0", 2)},
        {u"a\u3042\u3044", ENC_SJIS, 4, std::string("a\x82\xA0\0", 4)},
        {u"a\u3042\u3044", ENC_SJIS, 2, std::string("a\0", 2)},
        {u"\u4E2D\u6587", ENC_WINDOWS_936, 3, std::string("\xD6\xD0\0", 3)},
        {u"a\U0001F600", ENC_UTF16_BE, 4, std::string("\0a", 2)},
    };
    for (const Case& c : cases)
    {
        std::string target(static_cast<size_t>(c.room), '\x7F');
        bool truncated = false;
        // The full length is taken from the whole text, not from the part written, so the return
        // value tells a caller how large a buffer to bring next time.
        const int32_t full = static_cast<int32_t>(Encode(c.text, c.encoding).size());
        EXPECT_EQ(full,
                  m_converter.ToBuffer(orvel_wstring(c.text), target.data(), c.room, c.encoding, truncated));
        EXPECT_TRUE(truncated);
        // Only the expected bytes are compared. What the target holds after them is not checked.
        EXPECT_EQ(c.expectedBytes, target.substr(0, c.expectedBytes.size())) << "encoding " << c.encoding;
    }

    char target[16];
    bool truncated = true;
    EXPECT_EQ(4, m_converter.ToBuffer(orvel_wstring(u"a\u00E9b"), target, 16, ENC_UTF8, truncated));
    EXPECT_FALSE(truncated);
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \xA9 escape.
    EXPECT_STREQ("a\xC3\xA9"
                 "b",
                 target);
    // No buffer: only the length is reported.
    EXPECT_EQ(4, m_converter.ToBuffer(orvel_wstring(u"a\u00E9b"), nullptr, 10, ENC_UTF8, truncated));
    // A null target counts as truncated although the stated room of 10 would hold the 4 bytes.
    EXPECT_TRUE(truncated);
    // Exactly filled: not truncated although no terminator fits.
    EXPECT_EQ(4, m_converter.ToBuffer(orvel_wstring(u"a\u00E9b"), target, 4, ENC_UTF8, truncated));
    EXPECT_FALSE(truncated);
}

// ASCII text into UTF-8 at every room: the prefix that fits, a terminator
// when there is room, the full length, as for any other text.
TEST_F(IcuStringConverterTest, AsciiIntoUtf8AtEveryRoom)
{
    const orvel_wstring text(u"key=1");
    EXPECT_EQ(5, m_converter.GetByteLength(text, ENC_UTF8));
    for (int32_t room = 0; room <= 7; ++room)
    {
        // The target is larger than any room tried and filled with a marker byte, so a write past
        // the stated room changes a marker and fails the comparison.
        std::string target(8, '\x7F');
        bool truncated = false;
        EXPECT_EQ(5, m_converter.ToBuffer(text, target.data(), room, ENC_UTF8, truncated)) << room;
        EXPECT_EQ(room < 5, truncated) << room;
        // At room 3 this gives "key" and markers, with no terminator, since the text takes every
        // byte. At room 5 the text fits exactly, again without one. From room 6 a single zero
        // follows the text.
        std::string expected = std::string("key=1").substr(0, static_cast<size_t>(room));
        if (room > 5)
        {
            expected.push_back('\0');
        }
        expected.resize(8, '\x7F');
        EXPECT_EQ(expected, target) << room;
    }
    bool truncated = false;
    EXPECT_EQ(5, m_converter.ToBuffer(text, nullptr, 4, ENC_UTF8, truncated));
    EXPECT_TRUE(truncated);
}

// Every limit, every encoding: the bytes written are the longest prefix of
// whole characters that fits, decode cleanly, and are exactly
// the encoding of the prefix they decode to, so a stateful set ends in its
// initial state.
TEST_F(IcuStringConverterTest, WriteWholeCharactersAtEveryLimit)
{
    struct Case
    {
        const char* icuName;
        std::u16string text;
    };
    const Case cases[] = {
        {"UTF-8", u"a\u00E9\u20AC\U0001F600z"},
        {"UTF-16BE", u"a\U0001F600b\U0001F601"},
        {"UTF-32LE", u"a\U0001F600b"},
        {"SJIS", u"a\u3042b\u65E5\u672C"},
        {"windows-936-2000", u"x\u4E2D\u6587y"},
        {"windows-950-2000", u"a\u4E2D\u6587"},
        {"GB18030", u"a\u4E2D\u0080\U00020000b"}, // one, two and four bytes
        {"ISO_2022,locale=ja,version=0", u"ab\u65E5\u672Ccd\u8A9E"},
        {"HZ-GB-2312", u"a\u4E2D\u6587b"},
        {"ISO_2022,locale=ko,version=0", u"a\uAC00\uAC01b"},
        {"IBM930", u"a\u30A2\u65E5b"}, // EBCDIC with shift-out / shift-in
    };
    for (const Case& c : cases)
    {
        UErrorCode status = U_ZERO_ERROR;
        // One converter serves all limits of a case, so each call must work correctly after the
        // one before, including calls that stopped early.
        UConverter* converter = ucnv_open(c.icuName, &status);
        ASSERT_TRUE(U_SUCCESS(status)) << c.icuName;
        const std::string full = Encode(c.text, c.icuName);
        for (int32_t limit = 0; limit <= static_cast<int32_t>(full.size()); ++limit)
        {
            // The extra byte past the limit is a guard that must keep its marker value.
            std::string target(static_cast<size_t>(limit) + 1, '\x7F');
            bool truncated = false;
            const int32_t written = IcuStringConverter::WriteWholeCharacters(
                converter, c.text.data(), static_cast<int32_t>(c.text.size()), target.data(), limit,
                truncated);
            ASSERT_LE(written, limit);
            EXPECT_EQ('\x7F', target[static_cast<size_t>(limit)]) << c.icuName << " overrun";
            // Truncation is reported exactly when the limit is below the full encoded size,
            // closing sequence included.
            EXPECT_EQ(limit < static_cast<int32_t>(full.size()), truncated)
                << c.icuName << " limit " << limit;
            const std::string bytes = target.substr(0, static_cast<size_t>(written));
            ASSERT_TRUE(DecodesCleanly(bytes, c.icuName)) << c.icuName << " limit " << limit;
            const std::u16string prefix = Decode(bytes, c.icuName);
            ASSERT_EQ(c.text.substr(0, prefix.size()), prefix) << c.icuName << " limit " << limit;
            // Encoding the decoded prefix again must give the same bytes. This catches a missing
            // closing shift, which decoding alone would let pass.
            EXPECT_EQ(Encode(prefix, c.icuName), bytes) << c.icuName << " limit " << limit;
            if (truncated)
            {
                // The next whole character (with the closing sequence) would not have fitted.
                const size_t next = prefix.size() + ((U16_IS_LEAD(c.text[prefix.size()])) ? 2 : 1);
                // Proves that the cut was not made too early. For the Japanese ISO-2022 text, "ab"
                // takes 2 bytes, and adding one kanji takes 3 for the shift, 2 for the character
                // and 3 to close, 10 in all. A limit of 9 must therefore stop at "ab", and 10 must
                // include the kanji.
                EXPECT_GT(Encode(c.text.substr(0, next), c.icuName).size(), static_cast<size_t>(limit))
                    << c.icuName << " limit " << limit;
            }
        }
        ucnv_close(converter);
    }
}

// The length is in bytes and leaves out the terminator. Only a zero unit that starts at a multiple
// of the unit width ends the text.
TEST_F(IcuStringConverterTest, NulTerminatedLengthScansAlignedUnits)
{
    struct Case
    {
        std::string bytes;
        EncodingType encoding;
        int32_t expected;
    };
    const Case cases[] = {
        {std::string("abc\0", 4), ENC_UTF8, 3},
        // 'A' then U+0100: the zero bytes at offsets 1 and 2 are not a unit.
        {std::string("A\0\0\x01\0\0", 6), ENC_UTF16_LE, 4},
        {std::string("\0A\x01\0\0\0", 6), ENC_UTF16_BE, 4},
        {std::string("A\0\0\0\0\x01\0\0\0\0\0\0", 12), ENC_UTF32_LE, 8},
        {std::string("\0\0\0A\0\0\x01\0\0\0\0\0", 12), ENC_UTF32_BE, 8},
        {std::string("\0\0", 2), ENC_UTF16_LE, 0},
        {std::string("\xC1\x40\0", 3), ENC_IBM037, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, m_converter.GetNulTerminatedLength(c.bytes.data(), c.encoding)) << c.encoding;
    }
    EXPECT_EQ(0, m_converter.GetNulTerminatedLength(nullptr, ENC_UTF16_LE));
}

// The call writes everything or nothing. "12" with a terminator in UTF-16 needs (2 + 1) * 2 = 6
// bytes, so a room of 5 is refused and the target stays untouched.
TEST_F(IcuStringConverterTest, WidenAscii)
{
    struct Case
    {
        EncodingType encoding;
        bool addNul;
        int32_t room;
        bool expected;
        std::string bytes;
    };
    // The literals are split after "\0" because a digit directly behind it would become part of
    // the same octal escape.
    const Case cases[] = {
        {ENC_UTF16_BE, true, 6, true,
         std::string("\0"
                     "1\0"
                     "2\0\0",
                     6)},
        {ENC_UTF16_BE, true, 5, false, ""},
        {ENC_UTF16_LE, false, 4, true,
         std::string("1\0"
                     "2\0",
                     4)},
        {ENC_UTF32_LE, true, 12, true,
         std::string("1\0\0\0"
                     "2\0\0\0\0\0\0\0",
                     12)},
        {ENC_UTF32_BE, false, 8, true,
         std::string("\0\0\0"
                     "1\0\0\0"
                     "2",
                     8)},
        {ENC_UTF8, true, 3, true, std::string("12\0", 3)},
        {ENC_LATIN1, false, 1, false, ""},
    };
    for (const Case& c : cases)
    {
        std::string target(16, '\x7F');
        EXPECT_EQ(c.expected, m_converter.WidenAscii("12", 2, target.data(), c.room, c.encoding, c.addNul));
        if (c.expected)
        {
            EXPECT_EQ(c.bytes, target.substr(0, c.bytes.size())) << c.encoding;
        }
        else
        {
            EXPECT_EQ(std::string(16, '\x7F'), target) << "written although refused";
        }
    }
    // A length of -1 succeeds without a target or any room.
    EXPECT_TRUE(m_converter.WidenAscii("12", -1, nullptr, 0, ENC_UTF16_LE, true));
}

// Narrowing fails on a character outside ASCII or on too little room, and the two differ in what
// they leave in the target.
TEST_F(IcuStringConverterTest, NarrowToAscii)
{
    char target[8];
    std::memset(target, 0x7F, sizeof(target));
    const char wide[] = {'A', 0, 0, 0, 0, 1, 0, 0};
    // The second unit is U+0100, so the result is false, yet the target has been written: 'A' and
    // then two zero bytes. The caller must go by the return value, not by the contents.
    EXPECT_FALSE(m_converter.NarrowToAscii(wide, 8, ENC_UTF32_LE, target, 8));
    EXPECT_EQ(0, std::memcmp(target, "A\0\0", 3));

    const char big[] = {0, '4', 0, '2', 0};
    EXPECT_TRUE(m_converter.NarrowToAscii(big, 5, ENC_UTF16_BE, target, 8)); // the odd byte is not a unit
    EXPECT_STREQ("42", target);

    std::memset(target, 0x7F, sizeof(target));
    // Two digits and the terminator need 3 bytes. With room for 2 the call fails before it writes
    // the first byte.
    EXPECT_FALSE(m_converter.NarrowToAscii(big, 4, ENC_UTF16_BE, target, 2)); // needs 3
    EXPECT_EQ('\x7F', target[0]);
    EXPECT_TRUE(m_converter.NarrowToAscii(big, -1, ENC_UTF16_BE, target, 0));
}

TEST_F(IcuStringConverterTest, PoolReusesConvertersAndGrowsToPeakUse)
{
    EXPECT_EQ(0u, m_converter.GetIdleConverterCount(ENC_LATIN1));
    {
        // Both leases are alive at once, so the pool cannot hand out the same converter twice and
        // has to open a second one. The closing brace returns both before they are counted.
        IcuStringConverter::ConverterLease first(m_converter, ENC_LATIN1);
        IcuStringConverter::ConverterLease second(m_converter, ENC_LATIN1);
        EXPECT_NE(first.Get(), second.Get());
    }
    EXPECT_EQ(2u, m_converter.GetIdleConverterCount(ENC_LATIN1));
    orvel_wstring out;
    m_converter.ToWString("\xE9", 1, ENC_LATIN1, out);
    // The conversion borrowed an idle converter and gave it back. A count of 3 would mean that it
    // had opened another.
    EXPECT_EQ(2u, m_converter.GetIdleConverterCount(ENC_LATIN1));
    EXPECT_EQ(0u, m_converter.GetIdleConverterCount(ENC_UTF16_LE)); // copied without ICU
}

TEST_F(IcuStringConverterTest, LeaseReturnsResetConverter)
{
    // Kept past the end of the lease only to compare addresses with the next one.
    UConverter* held = nullptr;
    {
        IcuStringConverter::ConverterLease lease(m_converter, ENC_ISO_2022_JP);
        held = lease.Get();
        // Leave the encoder in its double-byte state, as an interrupted conversion would.
        const UChar kanji[] = {0x65E5};
        char bytes[16];
        char* position = bytes;
        const UChar* read = kanji;
        UErrorCode status = U_ZERO_ERROR;
        // The flush argument is false, so the encoder does not write its closing shift and stays
        // in double-byte mode when the lease ends.
        ucnv_fromUnicode(held, &position, bytes + sizeof(bytes), &read, kanji + 1, nullptr, false, &status);
        ASSERT_TRUE(U_SUCCESS(status));
    }
    IcuStringConverter::ConverterLease again(m_converter, ENC_ISO_2022_JP);
    // The test means something only if the pool hands back the same converter, so a different one
    // stops it here.
    ASSERT_EQ(held, again.Get());
    const UChar ascii[] = {'a'};
    char bytes[16];
    char* position = bytes;
    const UChar* read = ascii;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(again.Get(), &position, bytes + sizeof(bytes), &read, ascii + 1, nullptr, true, &status);
    // If the double-byte state had survived, the escape back to ASCII would come out before the
    // 'a'.
    EXPECT_EQ("a", std::string(bytes, position));
}

// All threads share one converter object and its pool. A UConverter holds conversion state, so two
// threads using the same one at once would spoil each other's text.
TEST(IcuStringConverterConcurrentTest, ThreadsConvertInParallelWithPooledConverters)
{
    IcuStringConverter converter;
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 400;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it while the
        // threads run.
        threads.emplace_back(
            [&converter, &failures, t]()
            {
                const EncodingType encodings[] = {ENC_LATIN1, ENC_SJIS, ENC_UTF8, ENC_ISO_2022_JP};
                for (int i = 0; i < ROUNDS; ++i)
                {
                    // Each thread moves through all four encodings, starting at a different one
                    // from its neighbour. Threads 0 and 4 start on the same one, so they compete
                    // for the same idle converters.
                    const EncodingType encoding = encodings[(t + i) % 4];
                    // Latin-1 cannot hold the kanji and gets its own text. The last letter, 'a' to
                    // 'h', belongs to one thread, so text that crossed over from another thread
                    // would not match.
                    const std::u16string text = (ENC_LATIN1 == encoding)
                                                    ? std::u16string(u"caf\u00E9 ") + char16_t(u'a' + t)
                                                    : std::u16string(u"\u65E5\u672C") + char16_t(u'a' + t);
                    char buffer[64];
                    bool truncated = false;
                    const int32_t length =
                        converter.ToBuffer(orvel_wstring(text), buffer, sizeof(buffer), encoding, truncated);
                    orvel_wstring back;
                    converter.ToWString(buffer, length, encoding, back);
                    // Failures are only counted here and checked once after the threads have
                    // joined.
                    if (truncated || (back.ToStdWString() != text) ||
                        (length != converter.GetByteLength(orvel_wstring(text), encoding)))
                    {
                        ++failures;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
    const size_t idle = converter.GetIdleConverterCount(ENC_LATIN1);
    EXPECT_GE(idle, 1u);
    // A thread borrows one converter at a time, so there can be no more Latin-1 converters than
    // threads, however many rounds run.
    EXPECT_LE(idle, static_cast<size_t>(THREADS));
}

// Registered as the platform converter, it carries orvel_wstring's conversions.
TEST_F(IcuStringConverterTest, ServesOrvelWStringAsPlatformConverter)
{
    // This registration is shared by all orvel_wstring objects and points into the fixture. It has
    // to be cleared before the test ends, or later conversions would use a destroyed converter.
    orvel_wstring::SetPlatformConverter(&m_converter);
    const orvel_wstring text("a\x82\xA0", 3, ENC_SJIS);
    const std::string iso = text.ToString(ENC_ISO_2022_JP);
    orvel_wstring::SetPlatformConverter(nullptr);
    EXPECT_EQ(u"a\u3042", text.ToStdWString());
    // The kanji shift, the two bytes of the hiragana letter ($ and a double quote) and the shift
    // back to ASCII follow the plain 'a'.
    EXPECT_EQ("a\x1B$B$\"\x1B(B", iso);
    // Idle converters for both encodings show that the constructor and ToString really went
    // through m_converter.
    EXPECT_LE(1u, m_converter.GetIdleConverterCount(ENC_SJIS));
    EXPECT_LE(1u, m_converter.GetIdleConverterCount(ENC_ISO_2022_JP));
}
