/*
 * Exercises the helpers for byte strings and UTF-16 text: prefix comparison, trimming, character
 * removal, ASCII case mapping, quoting, joining and two scanners for malformed text. The editing
 * helpers change the string they are given, so the tests hand them local copies and compare
 * afterwards. The quoting and joining helpers return a new string, where NULL and empty are
 * different results. The scanners return the index at which the first bad sequence starts, or npos
 * when the text is well formed.
 */
#include "Support/StringUtilities.h"

#include <clocale>

#include <gtest/gtest.h>

namespace Orvel {
namespace Support {
namespace {

TEST(StringUtilitiesTest, StartsWithNoCase)
{
    EXPECT_TRUE(StringUtilities::StartsWithNoCase("select * from t", "SELECT"));
    EXPECT_TRUE(StringUtilities::StartsWithNoCase("SeLeCt", "sElEcT"));
    // A text shorter than the prefix fails even though its three characters all agree with it.
    EXPECT_FALSE(StringUtilities::StartsWithNoCase("sel", "SELECT"));
    EXPECT_FALSE(StringUtilities::StartsWithNoCase("update t", "SELECT"));
    EXPECT_TRUE(StringUtilities::StartsWithNoCase("anything", ""));
    // Only the given length counts, not what follows it.
    EXPECT_FALSE(StringUtilities::StartsWithNoCase("selectx", 3, "SELECT"));
    EXPECT_TRUE(StringUtilities::StartsWithNoCase("select", 6, "SELECT"));
    // A null text is allowed with length 0: it starts with the empty prefix and with no longer
    // one.
    EXPECT_TRUE(StringUtilities::StartsWithNoCase(nullptr, 0, ""));
    EXPECT_FALSE(StringUtilities::StartsWithNoCase(nullptr, 0, "a"));
}

TEST(StringUtilitiesTest, Trim)
{
    // Both trims start from the same m_text. The first row leads with all six ASCII white-space
    // characters, the second consists of white space alone and becomes empty. The last row shows
    // that byte 0xA0 is kept; its literals are split because the following "a" would otherwise be
    // read as another hex digit of the escape.
    const struct
    {
        std::string m_text;
        std::string m_left;
        std::string m_right;
    } cases[] = {
        {" \v\n\t\r\fab \t", "ab \t", " \v\n\t\r\fab"},
        {" \t\r\n", "", ""},
        {"", "", ""},
        {"a b", "a b", "a b"},
        {"\xA0"
         "a",
         "\xA0"
         "a",
         "\xA0"
         "a"},
    };
    for (const auto& c : cases)
    {
        // Trimming works in place, so each side gets a fresh copy; sharing one string would hide
        // which call removed what.
        std::string left = c.m_text;
        StringUtilities::TrimLeft(left);
        EXPECT_EQ(c.m_left, left);
        std::string right = c.m_text;
        StringUtilities::TrimRight(right);
        EXPECT_EQ(c.m_right, right);
    }
}

TEST(StringUtilitiesTest, RemoveChar)
{
    std::string text = "Cassandra ODBC Driver";
    StringUtilities::RemoveChar(text, ' ');
    EXPECT_EQ("CassandraODBCDriver", text);
    // Removing a character that does not occur leaves the text as it is.
    StringUtilities::RemoveChar(text, 'x');
    EXPECT_EQ("CassandraODBCDriver", text);
    std::string only = "aaa";
    StringUtilities::RemoveChar(only, 'a');
    EXPECT_EQ("", only);
}

TEST(StringUtilitiesTest, CaseMappingIsAsciiOnly)
{
    // 0xE9 and 0xC9 are a lower and upper case pair in Latin-1, so a mapping that followed such a
    // locale would change these bytes.
    std::string upper = "driverlocale-\xE9";
    StringUtilities::ToUpper(upper);
    EXPECT_EQ("DRIVERLOCALE-\xE9", upper);
    std::string lower = "DriverLocale-\xC9";
    StringUtilities::ToLower(lower);
    EXPECT_EQ("driverlocale-\xC9", lower);

    // UTF-16 units likewise: A-Z alone.
    const std::u16string units = u"AZaz@[`{\u00C0\u00E0\u212A\u0130";
    // The units include the neighbours of both letter ranges, '@' and '[' around A-Z, '`' and '{'
    // around a-z, to catch a bound that is off by one. U+212A and U+0130 have ASCII letters in
    // their Unicode lower case, so a full Unicode mapping would fail here.
    std::u16string lowered;
    std::u16string uppered;
    for (char16_t unit : units)
    {
        lowered.push_back(StringUtilities::ToAsciiLower(unit));
        uppered.push_back(StringUtilities::ToAsciiUpper(unit));
    }
    EXPECT_EQ(u"azaz@[`{\u00C0\u00E0\u212A\u0130", lowered);
    EXPECT_EQ(u"AZAZ@[`{\u00C0\u00E0\u212A\u0130", uppered);

    // A Turkish C locale (when the machine has one) changes nothing.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    // setlocale returns null when the locale is not installed, and the check is then skipped.
    // Turkish pairs "i" with a dotted capital, which is why the key contains that letter.
    if (nullptr != std::setlocale(LC_CTYPE, "tr_TR.ISO-8859-9"))
    {
        std::string key = "driverlocale";
        StringUtilities::ToUpper(key);
        EXPECT_EQ("DRIVERLOCALE", key);
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_CTYPE, previous.c_str());
    }
}

TEST(StringUtilitiesTest, QuotingAndJoining)
{
    // Only the quote gains a backslash; the backslash already at the end is not doubled, so four
    // units become five.
    EXPECT_EQ(u"a\\\"b\\", EscapeDoubleQuotes(orvel_wstring(u"a\"b\\")).ToStdWString());
    EXPECT_TRUE(EscapeDoubleQuotes(orvel_wstring()).IsNull());
    EXPECT_EQ(u"\"a\\\"b\"", QuoteText(orvel_wstring(u"a\"b")).ToStdWString());
    // NULL and empty both give a bare pair of quotes, whereas EscapeDoubleQuotes above keeps NULL
    // as NULL.
    EXPECT_EQ(u"\"\"", QuoteText(orvel_wstring()).ToStdWString());
    EXPECT_EQ(u"\"\"", QuoteText(orvel_wstring(u"")).ToStdWString());

    const orvel_wstring separator(u", ");
    EXPECT_TRUE(JoinStrings({}, separator).IsNull());
    EXPECT_EQ(u"a", JoinStrings({u"a"}, separator).ToStdWString());
    // A NULL item joins as empty text and still gets its separators.
    EXPECT_EQ(u"a, , b", JoinStrings({u"a", orvel_wstring(), u"b"}, separator).ToStdWString());
    EXPECT_EQ(u"ab", JoinStrings({u"a", u"b"}, orvel_wstring()).ToStdWString());
    // One NULL item gives an empty result, not NULL; only a list with no items gives NULL.
    const orvel_wstring empties = JoinStrings({orvel_wstring()}, separator);
    EXPECT_FALSE(empties.IsNull());
    EXPECT_TRUE(empties.IsEmpty());
}

// The first byte of a malformed UTF-8 sequence: overlong forms, encoded
// surrogates, code points above U+10FFFF, stray continuation bytes and cut
// sequences are all malformed.
TEST(StringUtilitiesTest, FindInvalidUtf8)
{
    // The index is where the bad sequence starts, not where the fault shows: in the last row the
    // valid pair fills bytes 0 and 1, and the lead byte at 2 is reported although "(" at 3 breaks
    // it.
    const std::pair<std::string, size_t> cases[] = {
        {"", std::string::npos},
        {"SELECT 'caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80'", std::string::npos},
        {"ab\xFF", 2},
        {"a\x80", 1},
        {"\xC3", 0},
        {"x\xE2\x82", 1},
        {"\xC0\xAF", 0},
        {"\xE0\x80\xAF", 0},
        {"ok\xED\xA0\x80", 2},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xC3\xA9\xC3(", 2},
    };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ(expected, StringUtilities::FindInvalidUtf8(text.data(), text.size())) << text;
    }
}

TEST(StringUtilitiesTest, FindUnpairedSurrogate)
{
    const std::pair<std::u16string, size_t> cases[] = {
        {u"", std::u16string::npos},
        {u"caf\u00E9 \U0001F600", std::u16string::npos},
        {std::u16string(u"ab") + char16_t(0xD800), 2},
        {std::u16string(u"a") + char16_t(0xDC00) + u"b", 1},
        {std::u16string(1, char16_t(0xD83D)) + u"x", 0},
        {std::u16string(u"\U0001F600") + char16_t(0xDE00), 2},
    };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ(expected, StringUtilities::FindUnpairedSurrogate(text.data(), text.size()));
    }
}

// A joined text of 2^30 code units or more is 2^31 bytes or more: its buffer
// is still sized by the code units it must hold. (Allocates about 2 GB.)
TEST(StringUtilitiesTest, JoiningBeyondOneGigaUnitsFillsABufferOfItsOwnSize)
{
    // 32769 empty items have 32768 separators between them, each 32768 units long: 32768 * 32768 =
    // 1073741824 units.
    const std::vector<orvel_wstring> empties(32769, orvel_wstring(u""));
    const orvel_wstring joined = JoinStrings(empties, orvel_wstring(std::u16string(32768, u'x')));
    ASSERT_EQ(1073741824, joined.GetLength());
    EXPECT_EQ(u'x', joined.CodeUnitAt(0));
    EXPECT_EQ(u'x', joined.CodeUnitAt(1073741823));
}

} // namespace
} // namespace Support
} // namespace Orvel
