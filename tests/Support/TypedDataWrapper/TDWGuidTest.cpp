/*
 * Checks the TDWGuid record through its text and number forms: parsing from narrow and wide text,
 * formatting back, ordering and raw hex conversion. Most cases go through the Parsed helper, then
 * look at the fields, the IsValid flag or the text from ToString. Bad text has two outcomes
 * depending on a flag: an error carrying the refused text, or a quiet record with IsValid false.
 * The tests share no state, so they can run in any order.
 */
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/Support/TypedDataWrapper/RecordTestSupport.h"

namespace Orvel {
namespace Support {
namespace {

using RecordTest::ExpectSupportError;

// Throws by default, so text that should parse but doesn't stops the test with an exception; pass
// false to inspect IsValid instead.
TDWGuid Parsed(const std::string& text, bool throwOnError = true)
{
    return TDWGuid(text.data(), text.size(), throwOnError);
}

TEST(TDWGuidTest, ParsesBracesBlanksAndEitherCase)
{
    // Blanks are accepted outside the braces, and the lower case digits come back from ToString in
    // upper case.
    const TDWGuid guid = Parsed("  {00112233-4455-6677-8899-aabbccddeeff} ");
    EXPECT_TRUE(guid.IsValid);
    EXPECT_EQ(0x00112233u, guid.Data1);
    EXPECT_EQ(0x4455, guid.Data2);
    EXPECT_EQ(0x6677, guid.Data3);
    // Data4 holds its bytes in text order, so the group 8899 becomes 0x88 then 0x99.
    const uint8_t data4[8] = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(0, std::memcmp(data4, guid.Data4, 8));
    EXPECT_EQ("00112233-4455-6677-8899-AABBCCDDEEFF", guid.ToString());
    EXPECT_EQ(0, guid.Filler[0] | guid.Filler[1] | guid.Filler[2]);

    char buffer[40];
    // The fill shows whether position 36, just past the 36 characters of text, is written: false
    // leaves the 'x' there, true ends the string.
    std::memset(buffer, 'x', sizeof(buffer));
    guid.ToCharArray(buffer, false);
    EXPECT_EQ('x', buffer[36]);
    guid.ToCharArray(buffer, true);
    EXPECT_STREQ("00112233-4455-6677-8899-AABBCCDDEEFF", buffer);

    EXPECT_EQ("A0B1C2D3-E4F5-0617-2839-4A5B6C7D8E9F",
              Parsed("a0B1c2D3-e4F5-0617-2839-4a5B6c7D8e9F").ToString());
    EXPECT_EQ(0xA0B1C2D3u, Parsed("A0B1C2D3-0000-0000-0000-000000000000").Data1);
}

// Every digit value at every position of the text: fields made of one
// byte value, each number's bytes different, as a formatter of its own
// writes them.
TEST(TDWGuidTest, TextOfEveryByteValueInEveryField)
{
    for (int value = 0; value < 256; ++value)
    {
        const uint8_t b = static_cast<uint8_t>(value);
        // Since 7 is odd, c also takes all 256 values over the loop, but in another order than b.
        // For value 1, b is 01 and c is 0A, giving Data1 010A5BAF, Data2 0A01 and Data3 0105.
        const uint8_t c = static_cast<uint8_t>(value * 7 + 3);
        TDWGuid guid;
        guid.Data1 = (uint32_t{b} << 24) | (uint32_t{c} << 16) | (uint32_t{b ^ 0x5Au} << 8) | uint32_t{c ^ 0xA5u};
        guid.Data2 = static_cast<uint16_t>((c << 8) | b);
        guid.Data3 = static_cast<uint16_t>((b << 8) | (c ^ 0x0Fu));
        for (int i = 0; i < 8; ++i)
        {
            // The cast wraps sums outside a byte: b 255 with i 2 stores 1, and c 0 with i 1 stores
            // 255.
            guid.Data4[i] = static_cast<uint8_t>((0 == i % 2) ? b + i : c - i);
        }
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                      static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                      static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                      guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
        EXPECT_EQ(expected, guid.ToString()) << value;
        const TDWGuid back = Parsed(guid.ToString());
        // Sixteen bytes cover the four data fields. IsValid has to stay outside them, because it
        // is false in the hand-filled guid and true in the parsed one.
        EXPECT_EQ(0, std::memcmp(&guid, &back, 16)) << value;
    }
}

TEST(TDWGuidTest, RefusesOtherShapes)
{
    struct Row
    {
        const char* m_text;
        const char16_t* m_parameter;
    };
    // The expected parameter is the text with outer blanks removed but braces kept, so " x " is
    // reported as "x" and three blanks as an empty string.
    const Row rows[] = {
        {"{00112233-4455-6677-8899-AABBCCDDEEFF", u"{00112233-4455-6677-8899-AABBCCDDEEFF"},
        {"00112233-4455-6677-8899-AABBCCDDEEFF}", u"00112233-4455-6677-8899-AABBCCDDEEFF}"},
        {"00112233-4455-6677-8899AABBCCDDEEFF", u"00112233-4455-6677-8899AABBCCDDEEFF"},
        {"0011223g-4455-6677-8899-AABBCCDDEEFF", u"0011223g-4455-6677-8899-AABBCCDDEEFF"},
        {"00112233-4455-6677-8899-AABBCCDDEEFg", u"00112233-4455-6677-8899-AABBCCDDEEFg"},
        {"00112233-4455-6677-88 9-AABBCCDDEEFF", u"00112233-4455-6677-88 9-AABBCCDDEEFF"},
        {"   ", u""},
        {"{}", u"{}"},
        {"{", u"{"},
        {" x ", u"x"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_text);
        ExpectSupportError([&] { Parsed(row.m_text); }, u"InvalidGuidValue", row.m_parameter);
        EXPECT_FALSE(Parsed(row.m_text, false).IsValid);
    }
    const std::vector<std::u16string> nullParameter{u"<null>"};
    // A null pointer is reported as "<null>", which keeps it apart from blank text.
    ExpectSupportError([] { TDWGuid(nullptr, 0, true); }, u"InvalidGuidValue", &nullParameter);
    EXPECT_FALSE(TDWGuid(nullptr, 0, false).IsValid);

    // A valid record parsed again from bad text becomes invalid.
    TDWGuid guid = Parsed("00112233-4455-6677-8899-AABBCCDDEEFF");
    guid.Parse("junk", 4, false);
    EXPECT_FALSE(guid.IsValid);
}

TEST(TDWGuidTest, WideFormsAndDefault)
{
    const TDWGuid empty;
    EXPECT_FALSE(empty.IsValid);
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", empty.ToString());
    EXPECT_TRUE(TDWGuid(orvel_wstring(u"00112233-4455-6677-8899-AABBCCDDEEFF")).IsValid);
    ExpectSupportError([] { TDWGuid(orvel_wstring(u"nope")); }, u"InvalidGuidValue", u"nope");
    TDWGuid guid;
    guid.Set(u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
    EXPECT_EQ(0xFFFFFFFFu, guid.Data1);
}

TEST(TDWGuidTest, OrderingByNumbersThenBytes)
{
    struct Row
    {
        const char* m_less;
        const char* m_greater;
    };
    // In the first four rows the fields after the deciding one are larger on the lesser side, so a
    // comparison that weighs them too early fails. The 7F against 80 rows fail if bytes or Data1
    // are compared as signed.
    const Row rows[] = {
        {"00000000-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "00000001-0000-0000-0000-000000000000"},
        {"00000001-0000-FFFF-FFFF-FFFFFFFFFFFF", "00000001-0001-0000-0000-000000000000"},
        {"00000001-0001-0000-FFFF-FFFFFFFFFFFF", "00000001-0001-0001-0000-000000000000"},
        {"00000001-0001-0001-7FFF-FFFFFFFFFFFF", "00000001-0001-0001-8000-000000000000"},
        {"00000001-0001-0001-0000-00000000007F", "00000001-0001-0001-0000-000000000080"},
        {"7FFFFFFF-0000-0000-0000-000000000000", "80000000-0000-0000-0000-000000000000"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_less);
        const TDWGuid less = Parsed(row.m_less);
        const TDWGuid greater = Parsed(row.m_greater);
        EXPECT_TRUE(less < greater);
        EXPECT_TRUE(greater > less);
        EXPECT_FALSE(greater < less);
        EXPECT_FALSE(less > greater);
    }
    TDWGuid valid = Parsed("00000001-0001-0001-0000-000000000000");
    TDWGuid invalid = valid;
    // Ordering ignores IsValid: records with equal numbers are neither less nor greater, even when
    // one is marked invalid.
    invalid.IsValid = false;
    EXPECT_FALSE(valid < invalid);
    EXPECT_FALSE(valid > invalid);
}

TEST(TDWGuidTest, HexToBytes)
{
    uint8_t bytes[4] = {};
    EXPECT_TRUE(TDWGuid::HexToBytes("0A1b2C3d", 8, bytes, false));
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0x3D, bytes[3]);
    // The last argument reverses the byte order: 0A 1B 2C 3D is stored as 3D 2C 1B 0A.
    EXPECT_TRUE(TDWGuid::HexToBytes("0A1b2C3d", 8, bytes, true));
    EXPECT_EQ(0x3D, bytes[0]);
    EXPECT_EQ(0x0A, bytes[3]);
    EXPECT_FALSE(TDWGuid::HexToBytes("0A1b2C3z", 8, bytes, false));
    // A sign is not a hex digit, so text that a general number parser would take is refused.
    EXPECT_FALSE(TDWGuid::HexToBytes("-1", 2, bytes, false));
}

} // namespace
} // namespace Support
} // namespace Orvel
