/*
 * Tests the conversions between an application's ANSI text and the wide text of the operations
 * behind it, in both directions. The output tests run tables of cases over buffers filled with
 * '#', which tells an untouched buffer from one that received an empty text. FakeWideText takes
 * the place of a wide operation and counts its calls, so the tests also fix when a text is read a
 * second time. The input tests cover measuring, refusal and the handover of a converted text
 * without a copy.
 */
#include "ODBC/AnsiText.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {
namespace Test {
namespace {

using Support::orvel_wstring;

// The ANSI encoding is UTF-8 (the default).
TEST(AnsiTextTest, AnsiBufferKeepsWholeCharactersAndReportsTheFullLength)
{
    // The byte counts in the table hold only for UTF-8, so another encoding stops the test here.
    ASSERT_EQ(Support::ENC_UTF8, orvel_wstring::GetAnsiEncoding());
    struct Row
    {
        const char16_t* m_text;
        int64_t m_bufferLength;
        const char* m_expected; // null: the buffer stays untouched
        // The length of the whole text in bytes, without the NUL, even when less was written.
        int64_t m_length;
        bool m_isCut;
    };
    // A buffer of n bytes holds at most n - 1 bytes of whole characters and the NUL. With 5 bytes
    // there is room for 4: é takes 2, € would need 3 more, so only é is kept. An empty text in 0
    // bytes counts as cut because its NUL has no room, while a negative length writes nothing and
    // does not count as cut.
    const Row rows[] = {
        {u"abc", 10, "abc", 3, false},
        {u"abc", 4, "abc", 3, false},
        {u"abc", 3, "ab", 3, true},
        {u"", 1, "", 0, false},
        {u"", 0, nullptr, 0, true},
        {u"abc", -1, nullptr, 3, false},
        // é (2 bytes), € (3 bytes), x: 6 bytes.
        {u"\u00e9\u20acx", 7, "\u00e9\u20acx", 6, false},
        {u"\u00e9\u20acx", 6, "\u00e9\u20ac", 6, true},
        {u"\u00e9\u20acx", 5, "\u00e9", 6, true},
        {u"\u00e9\u20acx", 2, "", 6, true},
        // A surrogate pair is one character of 4 bytes.
        {u"\U0001D11Ea", 4, "", 5, true},
        {u"\U0001D11Ea", 5, "\U0001D11E", 5, true},
    };
    for (const Row& row : rows)
    {
        char buffer[16];
        std::memset(buffer, '#', sizeof(buffer));
        bool isCut = false;
        const int64_t length = AnsiText::WideStringToAnsiBuffer(orvel_wstring(row.m_text), buffer,
                                                                row.m_bufferLength, isCut);
        SCOPED_TRACE(orvel_wstring(row.m_text).ToUtf8String() + " in " + std::to_string(row.m_bufferLength));
        EXPECT_EQ(row.m_length, length);
        EXPECT_EQ(row.m_isCut, isCut);
        if (nullptr == row.m_expected)
        {
            EXPECT_EQ('#', buffer[0]);
        }
        else
        {
            // This covers the NUL too: without it the comparison would run on into the '#' fill.
            EXPECT_STREQ(row.m_expected, buffer);
        }
    }
}

// A wide operation over a fixed text, in code units or bytes: it writes what
// fits with a NUL, reports the whole length and counts its calls.
struct FakeWideText
{
    std::u16string m_text;
    bool m_inBytes;
    int m_calls = 0;
    int64_t m_lastLength = 0;

    SQLRETURN operator()(void* scratch, SQLSMALLINT length, SQLSMALLINT* written)
    {
        ++m_calls;
        // Recorded before the refusal below, so a test can also see a negative length.
        m_lastLength = length;
        if (length < 0)
        {
            return SQL_ERROR;
        }
        // From here on the room is counted in code units; an odd byte count loses its last byte,
        // so 7 bytes give 3 units.
        const int64_t units = m_inBytes ? length / 2 : length;
        *written = static_cast<SQLSMALLINT>(m_inBytes ? m_text.size() * 2 : m_text.size());
        // With no room for even a NUL only the length is reported: plain success for a null
        // scratch, a warning for a scratch of zero units.
        if ((nullptr == scratch) || (0 == units))
        {
            return (nullptr == scratch) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
        }
        // One unit is reserved for the NUL. The return above has ruled out zero units, so the
        // subtraction cannot go below zero.
        const size_t kept = std::min<size_t>(m_text.size(), static_cast<size_t>(units - 1));
        std::memcpy(scratch, m_text.data(), kept * 2);
        static_cast<char16_t*>(scratch)[kept] = 0;
        return (kept < m_text.size()) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
};

TEST(AnsiTextTest, OutputTextIsReadWholeAndCutOnlyForTheApplication)
{
    struct Row
    {
        const char16_t* m_text;
        bool m_inBytes;
        bool m_isRepeatable;
        bool m_hasBuffer;
        int64_t m_bufferLength;
        const char* m_expected; // null: untouched
        SQLSMALLINT m_length;
        SQLRETURN m_result;
        int m_calls;
    };
    // "column_name" in 7 bytes keeps 6 and the NUL, yet needs one call, as the wide text was read
    // whole and only the ANSI copy is cut. "é€" is 2 units but 5 bytes, so its ANSI length is
    // known only from the text itself: with no room given, a repeatable operation is called a
    // second time to fetch it.
    const Row rows[] = {
        {u"column_name", false, true, true, 64, "column_name", 11, SQL_SUCCESS, 1},
        {u"column_name", true, true, true, 64, "column_name", 11, SQL_SUCCESS, 1},
        {u"column_name", false, true, true, 7, "column", 11, SQL_SUCCESS_WITH_INFO, 1},
        // Non-ASCII: the ANSI length, not the wide one.
        {u"\u00e9\u20ac", false, true, true, 4, "\u00e9", 5, SQL_SUCCESS_WITH_INFO, 1},
        {u"\u00e9\u20ac", true, true, false, 0, nullptr, 5, SQL_SUCCESS, 2},
        {u"\u00e9\u20ac", false, true, true, 0, nullptr, 5, SQL_SUCCESS_WITH_INFO, 2},
        // Once only: the largest scratch, one call.
        {u"\u00e9\u20ac", false, false, false, 0, nullptr, 5, SQL_SUCCESS, 1},
        {u"abc", false, true, true, -2, nullptr, 0, SQL_ERROR, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(orvel_wstring(row.m_text).ToUtf8String() + " in " + std::to_string(row.m_bufferLength));
        FakeWideText operation{row.m_text, row.m_inBytes};
        char buffer[64];
        std::memset(buffer, '#', sizeof(buffer));
        SQLSMALLINT length = 0;
        AnsiOutputText text(row.m_hasBuffer ? buffer : nullptr, row.m_bufferLength, row.m_inBytes, INT16_MAX,
                            row.m_isRepeatable, true);
        const SQLRETURN result = CallWithAnsiOutput<SQLSMALLINT>(text, &length, nullptr, false, nullptr, operation);
        EXPECT_EQ(row.m_result, result);
        EXPECT_EQ(row.m_calls, operation.m_calls);
        // After an error the length is not checked, so m_length of the SQL_ERROR row has no
        // meaning.
        if (SQL_ERROR != result)
        {
            EXPECT_EQ(row.m_length, length);
        }
        if (nullptr == row.m_expected)
        {
            EXPECT_EQ('#', buffer[0]);
        }
        else
        {
            EXPECT_STREQ(row.m_expected, buffer);
        }
    }
}

// A scratch never exceeds what the operation's length type carries, nor is
// it sized by a huge application length: a long text is read again at its
// own length.
TEST(AnsiTextTest, ScratchLengthIsBoundedAndLongTextIsReadWhole)
{
    {
        FakeWideText operation{std::u16string(10000, u'y'), false};
        std::vector<char> buffer(20000);
        SQLSMALLINT length = 0;
        // The stated length is far beyond the real 20000 bytes, which is enough because only the
        // 10000 characters and their NUL are written.
        AnsiOutputText text(buffer.data(), INT32_MAX, false, INT16_MAX, true, true);
        EXPECT_EQ(SQL_SUCCESS, CallWithAnsiOutput<SQLSMALLINT>(text, &length, nullptr, false, nullptr, operation));
        // The first scratch was too small for 10000 units; the second call read the text at its
        // reported length.
        EXPECT_EQ(2, operation.m_calls);
        EXPECT_EQ(10000, length);
        EXPECT_EQ(10000u, std::strlen(buffer.data()));
    }
    // 30000 ANSI bytes would ask for 60000 bytes of UTF-16, more than a SQLSMALLINT carries.
    // Narrowed to 16 bits that would be -5536, which the fake operation refuses with SQL_ERROR.
    FakeWideText operation{u"x", true};
    std::vector<char> buffer(30000);
    SQLSMALLINT length = 0;
    AnsiOutputText text(buffer.data(), static_cast<int64_t>(buffer.size()), true, INT16_MAX, true, true);
    EXPECT_EQ(SQL_SUCCESS, CallWithAnsiOutput<SQLSMALLINT>(text, &length, nullptr, false, nullptr, operation));
    EXPECT_LE(operation.m_lastLength, INT16_MAX);
    EXPECT_GT(operation.m_lastLength, 0);
    EXPECT_STREQ("x", buffer.data());
}

TEST(AnsiTextTest, InputTextIsMeasuredConvertedAndRefusedWhenItCannotFit)
{
    AnsiInputText nts("h\xc3\xa9llo", SQL_NTS, false, INT16_MAX);
    // Counted in code units: the 6 bytes hold 5 characters, as é takes two bytes.
    EXPECT_EQ(5, nts.GetLength());
    EXPECT_EQ(u"h\u00e9llo", std::u16string(reinterpret_cast<const char16_t*>(nts.Get()), 5));
    EXPECT_EQ(0, nts.Get()[5]);

    // With lengths in bytes, the 2 input bytes become 2 units and are reported as 4.
    AnsiInputText bytes("abc", 2, true, INT32_MAX);
    EXPECT_EQ(4, bytes.GetLength());

    AnsiInputText empty("abc", 0, false, INT16_MAX);
    // An empty text must stay distinct from a missing one, so it has a pointer although its length
    // is 0.
    ASSERT_NE(nullptr, empty.Get());
    EXPECT_EQ(0, empty.GetLength());

    AnsiInputText null(nullptr, 17, false, INT16_MAX);
    EXPECT_EQ(nullptr, null.Get());
    // With no text there is nothing to measure, and the caller's length passes through unchanged.
    EXPECT_EQ(17, null.GetLength());

    // Among negative lengths SQL_NTS has a meaning of its own; -5 is refused.
    EXPECT_THROW(AnsiInputText("abc", -5, false, INT16_MAX), Support::ErrorException);
    // 40000 units exceed INT16_MAX, 32767, so the length could not be passed on in a SQLSMALLINT.
    const std::string longText(40000, 'a');
    try
    {
        AnsiInputText tooLong(longText.c_str(), SQL_NTS, false, INT16_MAX);
        ADD_FAILURE() << "a text beyond the length type was taken";
    }
    catch (const Support::ErrorException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"InputStringToUnicodeConvErr"), exception.GetMessageKey());
    }
}

// Text decoded straight into its wide form is handed over, not copied, to
// the operation it was lent to, and only to that one; text the converter made
// is copied by the operation as before.
TEST(AnsiTextTest, LentInputTextIsTakenWithoutACopy)
{
    ASSERT_EQ(Support::ENC_UTF16_LE, orvel_wstring::GetDriverManagerEncoding());
    orvel_wstring taken;
    {
        AnsiInputText in("h\xc3\xa9llo", SQL_NTS, false, INT16_MAX);
        const SQLWCHAR* lent = in.Get();
        // Refused until AllowRelease is called: the owner must first agree to give its text away.
        EXPECT_FALSE(AnsiInputText::TakeConverted(lent, taken));
        in.AllowRelease();
        AnsiInputText other("x", SQL_NTS, false, INT16_MAX);
        // The pointer decides, not the fact that some input allows release: this one belongs to an
        // input that does not.
        EXPECT_FALSE(AnsiInputText::TakeConverted(other.Get(), taken));
        EXPECT_TRUE(taken.IsNull());
        ASSERT_TRUE(AnsiInputText::TakeConverted(lent, taken));
        // The same address shows that the buffer itself changed owner.
        EXPECT_EQ(static_cast<const void*>(lent), static_cast<const void*>(taken.GetConstBuffer()));
        EXPECT_EQ(nullptr, in.Get());
        EXPECT_FALSE(AnsiInputText::TakeConverted(lent, taken));
    }
    // Compared after the input is destroyed, so the taken text must own its buffer.
    EXPECT_EQ(orvel_wstring(u"h\u00e9llo"), taken);

    // Not valid UTF-8: the converter's substitutes, in the operation's copy.
    AnsiInputText invalid("a\xff", SQL_NTS, false, INT16_MAX);
    invalid.AllowRelease();
    orvel_wstring none;
    // Refused although release is allowed, because this text came from the converter; it must stay
    // readable through Get.
    EXPECT_FALSE(AnsiInputText::TakeConverted(invalid.Get(), none));
    // The invalid byte becomes one substitute unit, which makes 2 with the 'a'.
    EXPECT_EQ(2, invalid.GetLength());
    EXPECT_EQ(u'a', invalid.Get()[0]);
    EXPECT_EQ(0, invalid.Get()[2]);
}

TEST(AnsiTextTest, WideCopyMeasuresNulTerminatedText)
{
    std::vector<uint8_t> storage;
    const char16_t text[] = u"select 1";
    EXPECT_EQ(8, AnsiText::CopyWideStringToBuffer(reinterpret_cast<const SQLWCHAR*>(text), SQL_NTS, storage));
    // 8 units and the NUL, at 2 bytes each.
    EXPECT_EQ(18u, storage.size());
    EXPECT_EQ(3, AnsiText::CopyWideStringToBuffer(reinterpret_cast<const SQLWCHAR*>(text), 3, storage));
    // A negative length other than SQL_NTS is reported as -1 here, where AnsiInputText raises an
    // error.
    EXPECT_EQ(-1, AnsiText::CopyWideStringToBuffer(reinterpret_cast<const SQLWCHAR*>(text), -7, storage));
}

} // namespace
} // namespace Test
} // namespace ODBC
} // namespace Orvel
