/*
 * Turns connection strings into settings and back: parsing, formatting, escaping single values,
 * writing browse requests and listing the reserved characters. Parsing fills two maps, one with
 * the plain values and a raw one with the values as written, and formatting works from the raw
 * one, so that braces come out as they went in. Most tests run a table of cases through one static
 * function, with new maps for each case, so the cases are independent of each other.
 */
#include "ODBC/ConnectionString.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {
namespace {

using Support::orvel_wstring;
using Support::Variant;

// A list and not a map, so that comparing two of them also checks the order of the entries and the
// exact case of the keys.
typedef std::vector<std::pair<std::u16string, std::u16string>> Pairs;

Pairs ToPairs(const DSI::DSIConnSettingsMap& map)
{
    Pairs pairs;
    for (const auto& entry : map)
    {
        pairs.emplace_back(entry.first.ToStdWString(), entry.second.m_text.ToStdWString());
    }
    return pairs;
}

// One text with its expected outcome. When m_invalid is set the parser has to throw, and the
// expected maps and m_driverFirst are not looked at.
struct ParseCase
{
    const char* m_name;
    std::u16string m_text;
    // Null and empty texts differ: null is invalid, while an empty text parses into two empty
    // maps.
    bool m_isNull;
    Pairs m_settings; // in map order (case-insensitive key order)
    // Values as written, with their braces and doubled braces.
    Pairs m_raw;
    bool m_driverFirst;
    bool m_invalid;
};

TEST(ConnectionStringTest, Parse)
{
    // In A={x}y;B=1 the closing brace ends the value, and the next key starts right there and runs
    // up to the equals sign, which gives Y;B. In PWD={a}} the two braces are read as one escaped
    // brace, so nothing closes the value and the text is invalid. Blanks around a key and before a
    // value are dropped, but those after a value stay, as in "bob ".
    const ParseCase cases[] = {
        {"keys upper-cased",
         u"dsn=Src;uid=bob",
         false,
         {{u"DSN", u"Src"}, {u"UID", u"bob"}},
         {{u"DSN", u"Src"}, {u"UID", u"bob"}},
         false,
         false},
        {"driver first",
         u"DRIVER={My Driver};DSN=x",
         false,
         {{u"DRIVER", u"My Driver"}, {u"DSN", u"x"}},
         {{u"DRIVER", u"{My Driver}"}, {u"DSN", u"x"}},
         true,
         false},
        {"dsn first",
         u"DSN=x;Driver=y",
         false,
         {{u"DRIVER", u"y"}, {u"DSN", u"x"}},
         {{u"DRIVER", u"y"}, {u"DSN", u"x"}},
         false,
         false},
        {"first occurrence wins",
         u"UID=bob;uid=eve",
         false,
         {{u"UID", u"bob"}},
         {{u"UID", u"bob"}},
         false,
         false},
        {"blanks",
         u" UID = bob ;PWD=x",
         false,
         {{u"PWD", u"x"}, {u"UID", u"bob "}},
         {{u"PWD", u"x"}, {u"UID", u"bob "}},
         false,
         false},
        {"escaped brace",
         u"PWD={a;b}}c}",
         false,
         {{u"PWD", u"a;b}c"}},
         {{u"PWD", u"{a;b}}c}"}},
         false,
         false},
        {"text after brace",
         u"A={x}y;B=1",
         false,
         {{u"A", u"x"}, {u"Y;B", u"1"}},
         {{u"A", u"{x}"}, {u"Y;B", u"1"}},
         false,
         false},
        {"empty value",
         u"A=;B= ",
         false,
         {{u"A", u""}, {u"B", u""}},
         {{u"A", u""}, {u"B", u""}},
         false,
         false},
        {"empty segments", u";;;", false, {}, {}, false, false},
        {"empty text", u"", false, {}, {}, false, false},
        {"braces and equals literal",
         u"K={=;{ }",
         false,
         {{u"K", u"=;{ "}},
         {{u"K", u"{=;{ }"}},
         false,
         false},
        {"non-ASCII",
         u"PWD=pässwörd;Ключ=значение",
         false,
         {{u"PWD", u"pässwörd"}, {u"КЛЮЧ", u"значение"}},
         {{u"PWD", u"pässwörd"}, {u"КЛЮЧ", u"значение"}},
         false,
         false},
        {"unterminated brace", u"PWD={abc", false, {}, {}, false, true},
        {"doubled brace at end", u"PWD={a}}", false, {}, {}, false, true},
        {"empty key", u"=x", false, {}, {}, false, true},
        {"blank key", u"  =x", false, {}, {}, false, true},
        {"no equals", u"abc", false, {}, {}, false, true},
        {"null", u"", true, {}, {}, false, true},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        DSI::DSIConnSettingsMap settings;
        DSI::DSIConnSettingsMap raw;
        const orvel_wstring text = c.m_isNull ? orvel_wstring() : orvel_wstring(c.m_text);
        try
        {
            const bool driverFirst = ConnectionString::ParseConnectionString(text, settings, raw);
            // Fails when a text that should have been refused was parsed without an exception.
            EXPECT_FALSE(c.m_invalid);
            EXPECT_EQ(c.m_driverFirst, driverFirst);
            EXPECT_EQ(c.m_settings, ToPairs(settings));
            EXPECT_EQ(c.m_raw, ToPairs(raw));
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_TRUE(c.m_invalid);
            EXPECT_EQ(Support::DIAG_HY000, e.GetDiagState());
            EXPECT_EQ(orvel_wstring(u"InvalidConnStr"), e.GetMessageKey());
        }
    }
}

// Keys already present (from an earlier string) keep their values.
TEST(ConnectionStringTest, ParseKeepsKeysAlreadyPresent)
{
    DSI::DSIConnSettingsMap settings;
    DSI::DSIConnSettingsMap raw;
    // The stored key is lower case and the string says UID, yet both are the same key. The old
    // value and its spelling stay, and the ignored value does not reach the raw map either.
    settings[orvel_wstring(u"uid")] = Variant(orvel_wstring(u"first"));
    ConnectionString::ParseConnectionString(orvel_wstring(u"UID=second;HOST=h"), settings, raw);
    EXPECT_EQ((Pairs{{u"HOST", u"h"}, {u"uid", u"first"}}), ToPairs(settings));
    EXPECT_EQ((Pairs{{u"HOST", u"h"}}), ToPairs(raw));
}

TEST(ConnectionStringTest, Format)
{
    struct FormatCase
    {
        Pairs m_raw;
        bool m_driverFirst;
        std::u16string m_expected;
    };
    // DSN leads unless m_driverFirst is set and a DRIVER key exists; then DRIVER leads, and DSN
    // falls back into key order, as in A=1;DSN=x. The values are copied as they are, because the
    // raw form is already escaped.
    const FormatCase cases[] = {
        {{{u"DSN", u"Src"}, {u"HOST", u"h"}, {u"UID", u"bob"}}, false, u"DSN=Src;HOST=h;UID=bob;"},
        {{{u"DSN", u"Src"}, {u"HOST", u"h"}, {u"UID", u"bob"}}, true, u"DSN=Src;HOST=h;UID=bob;"},
        {{{u"DRIVER", u"{My Driver}"}, {u"DSN", u"x"}, {u"A", u"1"}}, true, u"DRIVER={My Driver};A=1;DSN=x;"},
        {{{u"A", u"1"}, {u"dsn", u"x"}}, false, u"dsn=x;A=1;"},
        {{}, false, u""},
    };
    for (const FormatCase& c : cases)
    {
        DSI::DSIConnSettingsMap raw;
        for (const auto& pair : c.m_raw)
        {
            raw[orvel_wstring(pair.first)] = Variant(orvel_wstring(pair.second));
        }
        const orvel_wstring formatted = ConnectionString::FormatConnectionString(raw, c.m_driverFirst);
        // Even an empty map gives an empty text, never a null one.
        EXPECT_FALSE(formatted.IsNull());
        EXPECT_EQ(c.m_expected, formatted.ToStdWString());
    }
}

// Every escaped value reads back unchanged through the parser.
TEST(ConnectionStringTest, EscapedValuesReadBack)
{
    struct EscapeCase
    {
        std::u16string m_value;
        std::u16string m_escaped;
    };
    // A value is put in braces when it holds a reserved character or starts with a blank, which
    // the parser would otherwise drop. Within the braces only } is doubled: the value }} becomes
    // four closing braces plus the outer pair, while the { in {} stays single.
    const EscapeCase cases[] = {
        {u"abc def", u"abc def"}, {u"a;b", u"{a;b}"},   {u"a}b", u"{a}}b}"},    {u"x ", u"x "},
        {u" x", u"{ x}"},         {u"p@ss", u"{p@ss}"}, {u"{}", u"{{}}}"},      {u"", u""},
        {u"é€", u"é€"},           {u"}}", u"{}}}}}"},   {u"a=b;c", u"{a=b;c}"},
    };
    for (const EscapeCase& c : cases)
    {
        const orvel_wstring escaped = ConnectionString::EscapeConnectionStringValue(orvel_wstring(c.m_value));
        EXPECT_EQ(c.m_escaped, escaped.ToStdWString());
        DSI::DSIConnSettingsMap settings;
        DSI::DSIConnSettingsMap raw;
        // Another key follows the value, so an escape that does not close properly would run on
        // into ;UID=u and show up in the comparison.
        ConnectionString::ParseConnectionString(orvel_wstring(u"PWD=") + escaped + orvel_wstring(u";UID=u"), settings, raw);
        EXPECT_EQ(c.m_value, settings[orvel_wstring(u"PWD")].m_text.ToStdWString());
        EXPECT_EQ(c.m_escaped, raw[orvel_wstring(u"PWD")].m_text.ToStdWString());
    }
}

TEST(ConnectionStringTest, BrowseRequests)
{
    using DSI::ConnectionSettingRequest;
    // An empty m_label leaves out the colon and the label, as in UID=?.
    struct Request
    {
        std::u16string m_key;
        std::u16string m_label;
        std::vector<std::u16string> m_values;
        int32_t m_kind;
    };
    struct BrowseCase
    {
        std::vector<Request> m_requests;
        std::u16string m_expected;
    };
    // Requests follow key order here whatever their kind, so the optional AuthMech comes before
    // the required Mode. A lone ? is written without braces, other lists are put in braces, and an
    // empty list gives {}.
    const BrowseCase cases[] = {
        {{{u"HOST", u"Host", {u"?"}, ConnectionSettingRequest::REQUIRED}}, u"HOST:Host=?;"},
        {{{u"HOST", u"Host", {u"?"}, ConnectionSettingRequest::OPTIONAL}}, u"*HOST:Host=?;"},
        {{{u"UID", u"", {u"?"}, ConnectionSettingRequest::REQUIRED},
          {u"AuthMech", u"Mechanism", {u"0", u"1", u"2"}, ConnectionSettingRequest::OPTIONAL},
          {u"Mode", u"", {}, ConnectionSettingRequest::REQUIRED}},
         u"*AuthMech:Mechanism={0,1,2};Mode={};UID=?;"},
        {{}, u""},
    };
    for (const BrowseCase& c : cases)
    {
        DSI::DSIConnSettingRequestMap requests;
        for (const Request& r : c.m_requests)
        {
            std::vector<Variant> values;
            for (const std::u16string& value : r.m_values)
            {
                values.emplace_back(orvel_wstring(value));
            }
            // The map owns the new request and frees it at the end of the case.
            requests[orvel_wstring(r.m_key)].reset(
                new ConnectionSettingRequest(orvel_wstring(r.m_label), values, r.m_kind));
        }
        const orvel_wstring browse = ConnectionString::FormatBrowseRequest(requests);
        EXPECT_FALSE(browse.IsNull());
        EXPECT_EQ(c.m_expected, browse.ToStdWString());
    }
}

TEST(ConnectionStringTest, ReservedCharacters)
{
    std::string reserved;
    // The counter is an int because a char cannot reach 256 and the loop would not end. The cast
    // also covers the bytes from 128 up, none of which may be reserved.
    for (int byte = 0; byte < 256; ++byte)
    {
        if (ConnectionString::IsReservedChar(static_cast<char>(byte)))
        {
            reserved += static_cast<char>(byte);
        }
    }
    // The characters were collected in byte order, so the expected text has to list them in that
    // order too, from ! (33) to } (125).
    EXPECT_EQ("!()*,;=?@[]{}", reserved);
}

} // namespace
} // namespace ODBC
} // namespace Orvel
