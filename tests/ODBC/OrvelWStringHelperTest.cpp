/*
 * Checks how a string is copied into an application's buffer: what is written, the length reported
 * and how truncation is told. A table of cases runs through the 32-bit and the 16-bit length form,
 * which must agree. The reported length is that of the whole text, not of the part copied, and
 * truncation reaches the caller through a warning listener or a flag. The remaining tests take the
 * null buffer, the negative length and the length too large for 16 bits.
 */
#include "ODBC/OrvelWStringHelper.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "RecordingWarningListener.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::orvel_wstring;

constexpr char16_t FILL = u'#';

struct CopyCase
{
    const char* m_name;
    std::u16string m_text;
    bool m_isNull;
    // Unit of both the buffer length and the reported length: UTF-16 units if true, bytes if
    // false, so Hello counts 5 or 10.
    bool m_inCharacters;
    int32_t m_bufferLength;
    std::u16string m_expectedBuffer; // the units up to and with the terminator
    int32_t m_expectedLength;
    bool m_expectedTruncated;
};

// Both length forms of one copy; the buffer starts filled so that what was
// written, and what was not, shows.
TEST(OrvelWStringHelperTest, CopiesWithFullLengthAndTruncation)
{
    // The terminator takes its room from the buffer length: 10 bytes are 5 units, which hold Hell
    // and the terminator. One byte holds no whole unit, so not even a terminator is written. With
    // 4 units for ab and a surrogate pair, 3 are left for text; half a pair would fit, so the copy
    // stops after ab.
    const CopyCase cases[] = {
        {"fits in characters", u"Hello", false, true, 6, std::u16string(u"Hello\0", 6), 5, false},
        {"one short in characters", u"Hello", false, true, 5, std::u16string(u"Hell\0", 5), 5, true},
        {"ten bytes", u"Hello", false, false, 10, std::u16string(u"Hell\0", 5), 10, true},
        {"fits in bytes", u"Hello", false, false, 12, std::u16string(u"Hello\0", 6), 10, false},
        {"empty buffer", u"Hello", false, true, 0, u"", 5, true},
        {"one byte", u"Hello", false, false, 1, u"", 10, true},
        {"null text", u"", true, true, 2, std::u16string(u"\0", 1), 0, false},
        {"empty text", u"", false, true, 1, std::u16string(u"\0", 1), 0, false},
        {"pair kept whole", u"ab\U0001F600", false, true, 4, std::u16string(u"ab\0", 3), 4, true},
        {"pair fits", u"ab\U0001F600", false, true, 5, std::u16string(u"ab\U0001F600\0", 5), 4, false},
    };
    for (const CopyCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // A default-built string is null, which differs from an empty one, yet both copy as a lone
        // terminator with length 0.
        const orvel_wstring text = c.m_isNull ? orvel_wstring() : orvel_wstring(c.m_text);
        char16_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), FILL);

        int32_t length32 = -7;
        ODBC::Test::RecordingWarningListener listener;
        OrvelWStringHelper::CopyToBufferWithLength32(text, c.m_inCharacters, buffer, c.m_bufferLength,
                                                     &length32, &listener);
        EXPECT_EQ(c.m_expectedBuffer, std::u16string(buffer, c.m_expectedBuffer.size()));
        EXPECT_EQ(FILL, buffer[c.m_expectedBuffer.size()]) << "written past its room";
        EXPECT_EQ(c.m_expectedLength, length32);
        // Stops here on a wrong count, since the lines below read the first warning.
        ASSERT_EQ(c.m_expectedTruncated ? 1u : 0u, listener.m_warnings.size());
        if (c.m_expectedTruncated)
        {
            EXPECT_EQ(Support::DIAG_01004, listener.m_warnings[0].m_diagState);
            EXPECT_EQ(orvel_wstring(u"StrRightTruncWarn"), listener.m_warnings[0].m_messageKey);
        }

        std::fill(std::begin(buffer), std::end(buffer), FILL);
        int16_t length16 = -7;
        // Starts as the opposite of what is expected, so a flag that is never set fails the check.
        bool truncated = !c.m_expectedTruncated;
        OrvelWStringHelper::CopyToBufferWithLength(text, c.m_inCharacters, buffer,
                                                   static_cast<int16_t>(c.m_bufferLength), &length16, nullptr,
                                                   &truncated);
        EXPECT_EQ(c.m_expectedBuffer, std::u16string(buffer, c.m_expectedBuffer.size()));
        EXPECT_EQ(c.m_expectedLength, length16);
        EXPECT_EQ(c.m_expectedTruncated, truncated);
    }
}

TEST(OrvelWStringHelperTest, NullBufferReportsOnlyTheLength)
{
    // Without a buffer its length is not looked at, so a negative one passes here though the next
    // test sees it refused.
    for (const int16_t bufferLength : {int16_t(0), int16_t(4), int16_t(-5), int16_t(-3)})
    {
        int16_t length = 0;
        bool truncated = true;
        OrvelWStringHelper::CopyToBufferWithLength(orvel_wstring(u"Hello"), true, nullptr, bufferLength,
                                                   &length, nullptr, &truncated);
        EXPECT_EQ(5, length);
        EXPECT_FALSE(truncated);
    }
}

// A negative length, SQL_NTS included, is refused and the buffer neither read
// nor written.
TEST(OrvelWStringHelperTest, NegativeLengthWithBufferIsRefused)
{
    for (const int32_t bufferLength : {-1, -3, -5})
    {
        char16_t buffer[4] = {u'x', u'y', 0, FILL};
        try
        {
            OrvelWStringHelper::CopyToBuffer(orvel_wstring(u"Hello"), true, buffer, bufferLength, nullptr,
                                             nullptr);
            ADD_FAILURE() << bufferLength << " accepted";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(Support::DIAG_HY090, e.GetDiagState());
            EXPECT_EQ(orvel_wstring(u"InvalidArgument"), e.GetMessageKey());
        }
        EXPECT_EQ(u'x', buffer[0]);
        EXPECT_EQ(FILL, buffer[3]);
    }
}

// A 16-bit length never wraps: a text longer than 32767 units reports 32767.
TEST(OrvelWStringHelperTest, SixteenBitLengthIsClamped)
{
    // Cast to 16 bits, 40000 would turn into -25536.
    const orvel_wstring text(std::u16string(40000, u'a'));
    int16_t length = 0;
    bool truncated = false;
    char16_t buffer[8];
    OrvelWStringHelper::CopyToBufferWithLength(text, true, buffer, 8, &length, nullptr, &truncated);
    EXPECT_EQ(32767, length);
    EXPECT_TRUE(truncated);
    // In bytes the text is 80000 long, which would wrap to the plausible 14464.
    OrvelWStringHelper::CopyToBufferWithLength(text, false, nullptr, 0, &length, nullptr, nullptr);
    EXPECT_EQ(32767, length);
}

} // namespace
} // namespace ODBC
} // namespace Orvel
