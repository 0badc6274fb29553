/*
 * Checks the conversion between the library's UTF-16 strings and buffers that an application
 * supplies in a chosen encoding. Each DriverManagerStringConverter is built for one encoding on
 * top of an IcuStringConverter. ToBuffer writes whole characters plus a terminator and reports a
 * cut through its last argument, GetLength and GetRequiredLength measure, and ToWString and
 * AnsiToWString read text back in. Lengths count bytes or code units depending on a flag, which is
 * where many of the edge cases arise. The final tests share one converter among threads and pass a
 * room beyond 2^31 bytes.
 */
#include "Support/DriverManagerStringConverter.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"
#include "Support/IcuStringConverter.h"
#include "tests/Support/EncodingTestText.h"

using namespace Orvel::Support;
using Orvel::Support::Testing::Decode;
using Orvel::Support::Testing::Encode;

namespace
{

std::string KeyOf(const ErrorException& e)
{
    return e.GetMessageKey().ToUtf8String();
}

class DriverManagerStringConverterTest : public ::testing::Test
{
protected:
    // The test framework builds the fixture anew for each test, so no conversion state passes from
    // one test to another through this member.
    IcuStringConverter m_stringConverter;
};

// Both targetLength and expectedResult are counted in the unit that lengthInBytes selects. The
// room includes the terminator, the result does not: "abc" in UTF-16 returns 3 for a room of 4
// units and 6 for a room of 8 bytes.
struct ToBufferCase
{
    const char* name;
    EncodingType encoding;
    std::u16string text;
    int32_t targetLength;
    bool lengthInBytes;
    int32_t expectedResult;
    bool expectedTruncated;
    std::u16string expectedText; // what the buffer holds before its terminator
};

} // namespace

TEST_F(DriverManagerStringConverterTest, ToBufferWritesWholeCharactersAndTerminator)
{
    // Room for the terminator is set aside first. With 7 bytes of UTF-16 there are three whole
    // units, one of them the terminator, so "ab" remains and the result is 4. In UTF-8, 5 - 1
    // leaves 4 bytes, but "ab" and the three-byte sign need 5, so the sign is dropped. For
    // ISO-2022-JP, 11 - 1 leaves 10: a 3-byte shift, two 2-byte characters and the 3-byte shift
    // back to ASCII, with nothing left for "abc".
    const ToBufferCase cases[] = {
        {"utf16le cut", ENC_UTF16_LE, u"abc", 3, false, 2, true, u"ab"},
        {"utf16le fits", ENC_UTF16_LE, u"abc", 4, false, 3, false, u"abc"},
        {"utf16le bytes", ENC_UTF16_LE, u"abc", 8, true, 6, false, u"abc"},
        {"utf16le odd bytes", ENC_UTF16_LE, u"abc", 7, true, 4, true, u"ab"},
        {"utf16le pair stays whole", ENC_UTF16_LE, u"a\U0001F600", 3, false, 1, true, u"a"},
        {"utf16be pair stays whole", ENC_UTF16_BE, u"a\U0001F600", 3, false, 1, true, u"a"},
        {"utf16be fits", ENC_UTF16_BE, u"a\U0001F600", 4, false, 3, false, u"a\U0001F600"},
        {"utf8 three-byte not split", ENC_UTF8, u"ab\u20AC", 5, true, 2, true, u"ab"},
        {"utf8 fits", ENC_UTF8, u"ab\u20AC", 6, true, 5, false, u"ab\u20AC"},
        {"utf32le", ENC_UTF32_LE, u"a\U0001F600b", 3, false, 2, true, u"a\U0001F600"},
        {"empty text", ENC_UTF8, u"", 4, true, 0, false, u""},
        {"sjis", 18, u"a\u3042\u3044", 4, true, 3, true, u"a\u3042"},
        {"iso-2022-jp ends in ASCII", 24, u"\u65E5\u672Cabc", 11, true, 10, true, u"\u65E5\u672C"},
    };
    for (const ToBufferCase& c : cases)
    {
        DriverManagerStringConverter converter(c.encoding, m_stringConverter);
        const int32_t width = EncodingRegistry::GetCodeUnitWidth(c.encoding);
        std::string target(64, '\x7F');
        // Starts as the opposite of the expected value, so a call that fails to set it is caught.
        bool truncated = !c.expectedTruncated;
        const int32_t result = converter.ToBuffer(orvel_wstring(c.text), target.data(), c.targetLength,
                                                  c.lengthInBytes, truncated);
        EXPECT_EQ(c.expectedResult, result) << c.name;
        EXPECT_EQ(c.expectedTruncated, truncated) << c.name;
        // Results in code units are scaled to bytes, because the comparisons below work on the raw
        // buffer.
        const size_t bytes = static_cast<size_t>(c.lengthInBytes ? result : result * width);
        EXPECT_EQ(Encode(c.expectedText, c.encoding), target.substr(0, bytes)) << c.name;
        EXPECT_EQ(c.expectedText, Decode(target.substr(0, bytes), c.encoding)) << c.name;
        EXPECT_EQ(std::string(static_cast<size_t>(width), '\0'),
                  target.substr(bytes, static_cast<size_t>(width)))
            << c.name << ": terminator";
        // Nothing is written beyond the application's buffer.
        const size_t capacity =
            static_cast<size_t>(c.lengthInBytes ? c.targetLength : c.targetLength * width);
        EXPECT_EQ(std::string(64 - capacity, '\x7F'), target.substr(capacity)) << c.name;
        // No piece of a cut character stays behind the terminator.
        for (size_t i = bytes; i < capacity; ++i)
        {
            // Either zero or the untouched filler is accepted, so the converter may clear the tail
            // but not leave part of a character there.
            EXPECT_TRUE(('\0' == target[i]) || ('\x7F' == target[i])) << c.name << " byte " << i;
        }
    }
}

TEST_F(DriverManagerStringConverterTest, ToBufferNullTextZeroRoomAndBadLengths)
{
    DriverManagerStringConverter converter(ENC_UTF16_LE, m_stringConverter);
    char target[8];
    std::memset(target, 0x7F, sizeof(target));
    bool truncated = true;
    // A null string is written like an empty one: just a terminator, and nothing counts as cut.
    EXPECT_EQ(0, converter.ToBuffer(orvel_wstring(), target, 4, false, truncated));
    EXPECT_FALSE(truncated);
    // The first two bytes are the UTF-16 terminator; the third must still be filler.
    EXPECT_EQ(0, std::memcmp(target, "\0\0\x7F", 3));

    std::memset(target, 0x7F, sizeof(target));
    truncated = false;
    // With no room not even the terminator is written, and only the flag tells the caller that
    // text was lost.
    EXPECT_EQ(0, converter.ToBuffer(orvel_wstring(u"abc"), target, 0, false, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ('\x7F', target[0]);

    truncated = false;
    // A null target counts as no room, whatever length is passed with it.
    EXPECT_EQ(0, converter.ToBuffer(orvel_wstring(u"abc"), nullptr, 8, true, truncated));
    EXPECT_TRUE(truncated);

    truncated = false;
    EXPECT_EQ(0, converter.ToBuffer(orvel_wstring(u"abc"), target, 1, true, truncated)); // below one unit
    EXPECT_TRUE(truncated);
    EXPECT_EQ('\x7F', target[0]);

    // An application's output buffer is never measured by its old content.
    std::memcpy(target, "a\0b\0\0\0", 6);
    try
    {
        // Were the length taken from the buffer, its old "ab" would pass for a room of two units.
        // The call must throw instead.
        converter.ToBuffer(orvel_wstring(u"abc"), target, orvel_wstring::NUL_TERMINATED, false, truncated);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_HY090, e.GetDiagState());
    }
    try
    {
        // Other negative lengths are refused as well; this one is recognised by its message key,
        // not by its diagnostic state.
        converter.ToBuffer(orvel_wstring(u"abc"), target, -1, false, truncated);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("ICUConvErrNotRecog", KeyOf(e));
    }
}

TEST_F(DriverManagerStringConverterTest, GetLength)
{
    struct Case
    {
        EncodingType encoding;
        std::u16string text;
        int32_t bytes;
        int32_t units;
    };
    // The pair in the first case takes two units, so with "a" there are 3 units or 6 bytes. In
    // UTF-8 the two characters take 2 + 3 bytes, and units equal bytes. The ISO-2022-JP character
    // costs 3 bytes of shift, 2 of text and 3 to shift back, 8 in all.
    const Case cases[] = {
        {ENC_UTF16_LE, u"a\U0001F600", 6, 3},
        {ENC_UTF8, u"\u00E9\u20AC", 5, 5},
        {ENC_UTF32_LE, u"\U0001F600", 4, 1},
        {ENC_UTF16_BE, u"ab", 4, 2},
        {24, u"\u65E5", 8, 8}, // ISO-2022-JP with its closing shift
    };
    for (const Case& c : cases)
    {
        DriverManagerStringConverter converter(c.encoding, m_stringConverter);
        EXPECT_EQ(c.bytes, converter.GetLength(orvel_wstring(c.text), true)) << c.encoding;
        EXPECT_EQ(c.units, converter.GetLength(orvel_wstring(c.text), false)) << c.encoding;
        EXPECT_EQ(0, converter.GetLength(orvel_wstring(), true));
    }
}

TEST_F(DriverManagerStringConverterTest, ToWStringAndAnsiToWString)
{
    DriverManagerStringConverter converter(ENC_UTF16_LE, m_stringConverter);
    const char wide[] = {'a', 0, 'b', 0, 'c', 0, 0, 0};
    orvel_wstring out;
    converter.ToWString(wide, orvel_wstring::NUL_TERMINATED, false, out);
    EXPECT_EQ(u"abc", out.ToStdWString());
    converter.ToWString(wide, 2, false, out);
    EXPECT_EQ(u"ab", out.ToStdWString());
    // The same length of 2 now means bytes, which is a single UTF-16 unit.
    converter.ToWString(wide, 2, true, out);
    EXPECT_EQ(u"a", out.ToStdWString());
    converter.ToWString(wide, 0, false, out);
    EXPECT_TRUE(out.IsEmpty());
    // Zero length yields an empty string, while a null pointer yields a null string even with a
    // length; callers can tell the two apart.
    EXPECT_FALSE(out.IsNull());
    converter.ToWString(nullptr, 2, false, out);
    EXPECT_TRUE(out.IsNull());

    converter.AnsiToWString("x\xC3\xA9", orvel_wstring::NUL_TERMINATED, false,
                            out); // ANSI is UTF-8 by default
    EXPECT_EQ(u"x\u00E9", out.ToStdWString());
    converter.AnsiToWString("xyz", 2, false, out);
    EXPECT_EQ(u"xy", out.ToStdWString());
    converter.AnsiToWString(nullptr, 2, false, out);
    EXPECT_TRUE(out.IsNull());

    DriverManagerStringConverter utf32(ENC_UTF32_BE, m_stringConverter);
    // The terminator must be sought in whole 4-byte units. A bytewise search would find four zeros
    // from byte 7 on, inside the second character.
    const char big[] = {0, 0, 0, 'A', 0, 0, 1, 0, 0, 0, 0, 0};
    utf32.ToWString(big, orvel_wstring::NUL_TERMINATED, false, out);
    EXPECT_EQ(u"A\u0100", out.ToStdWString());
    utf32.ToWString(big, 1, false, out);
    EXPECT_EQ(u"A", out.ToStdWString());
}

TEST_F(DriverManagerStringConverterTest, GetRequiredLength)
{
    DriverManagerStringConverter utf16(ENC_UTF16_LE, m_stringConverter);
    // The answer is an upper bound, not the exact size: 4 bytes for each source byte, and 4 more
    // when a terminator is wanted. So 10 bytes give (10 + 1) * 4 = 44 bytes or 22 UTF-16 units,
    // though these digits would need only 22 bytes with their terminator.
    EXPECT_EQ(44, utf16.GetRequiredLength("0123456789", 10, true, true));
    EXPECT_EQ(22, utf16.GetRequiredLength("0123456789", 10, false, true));
    EXPECT_EQ(40, utf16.GetRequiredLength("0123456789", orvel_wstring::NUL_TERMINATED, true, false));
    DriverManagerStringConverter utf8(ENC_UTF8, m_stringConverter);
    EXPECT_EQ(12, utf8.GetRequiredLength("ab", 2, true, true));
    try
    {
        // Here a null source is an error, whereas ToWString turns it into a null string.
        utf16.GetRequiredLength(nullptr, 3, true, true);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("InvalidNullParam", KeyOf(e));
    }
}

TEST_F(DriverManagerStringConverterTest, ConversionStateNeverLeaksIntoTheNextValue)
{
    DriverManagerStringConverter converter(24, m_stringConverter); // ISO-2022-JP
    char target[32];
    bool truncated = false;
    // A value cut in its double-byte run, then a plain one.
    converter.ToBuffer(orvel_wstring(u"\u65E5\u672C\u8A9E"), target, 9, true, truncated);
    // Of the 9 bytes 8 are left for text, enough for one character between its two shifts, so the
    // value is cut while the encoder is in double-byte mode.
    EXPECT_TRUE(truncated);
    const int32_t written =
        converter.ToBuffer(orvel_wstring(u"abc"), target, sizeof(target), true, truncated);
    EXPECT_FALSE(truncated);
    // State left over from the cut value would show here as a shift sequence before the letters or
    // as wrong bytes.
    EXPECT_EQ("abc", std::string(target, static_cast<size_t>(written)));
    EXPECT_EQ(3, converter.GetLength(orvel_wstring(u"abc"), true));
}

TEST(DriverManagerStringConverterConcurrentTest, SharedConverterSerializesValues)
{
    IcuStringConverter stringConverter;
    // All threads use this one object without a lock of their own, so it must keep each value's
    // conversion separate.
    DriverManagerStringConverter converter(ENC_UTF8, stringConverter);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            [&converter, &failures, t]()
            {
                // The last letter differs for each thread, so text from another thread's call is
                // noticed. Each text takes 2 + 3 + 4 + 1 = 10 bytes in UTF-8.
                const std::u16string text = std::u16string(u"\u00E9\u20AC\U0001F600") + char16_t(u'a' + t);
                for (int i = 0; i < 500; ++i)
                {
                    char target[16];
                    bool truncated = false;
                    // The room runs from 2 to 11 bytes. At 2, one byte is left beside the
                    // terminator, too little for the first character, so nothing is written; only
                    // 11 holds the whole text.
                    const int32_t room = 2 + (i % 10);
                    const int32_t written =
                        converter.ToBuffer(orvel_wstring(text), target, room, true, truncated);
                    const std::string bytes(target, static_cast<size_t>(written));
                    const std::u16string back = Decode(bytes, ENC_UTF8);
                    // Whatever the cut, the bytes must decode to a prefix of this thread's own
                    // text and encode back to themselves. The GetLength call mixes a second kind
                    // of conversion into the contention.
                    if ((text.compare(0, back.size(), back) != 0) || (Encode(back, ENC_UTF8) != bytes) ||
                        (converter.GetLength(orvel_wstring(text), true) != 10))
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
}

// A room given in code units can exceed 2^31 bytes; the byte capacity derived
// from it must never wrap when it is narrowed to 32 bits. (Allocates about 2 GB.)
TEST_F(DriverManagerStringConverterTest, RoomBeyondTwoGigabytesNeverWrapsTheCapacity)
{
    // 2^29 units are 2^30 bytes of text, which still fits in 32 bits; only the room passed below
    // goes past 2^31 bytes.
    const int32_t units = 1 << 29;
    const orvel_wstring text = orvel_wstring(u"a").Repeat(units);
    ASSERT_EQ(units, text.GetLength());
    const size_t bytes = static_cast<size_t>(units) * 2;
    // Holds just the text and its 2-byte terminator, less than the room claimed below, so the test
    // depends on ToBuffer touching no more than it needs.
    std::unique_ptr<char[]> target(new char[bytes + 2]);
    DriverManagerStringConverter converter(ENC_UTF16_LE, m_stringConverter);
    bool truncated = true;
    // 2^30 + 2 code units of room: more than 2^31 bytes, more than the text needs.
    EXPECT_EQ(units, converter.ToBuffer(text, target.get(), (1 << 30) + 2, false, truncated));
    // The room is 2^31 + 4 bytes, which would turn negative in a signed 32-bit number; a wrapped
    // capacity would cut the text or refuse it.
    EXPECT_FALSE(truncated);
    // The last character begins at bytes - 2, and the terminator fills the two bytes right after
    // the text.
    EXPECT_EQ('a', target[bytes - 2]);
    EXPECT_EQ(0, target[bytes]);
    EXPECT_EQ(0, target[bytes + 1]);
}
