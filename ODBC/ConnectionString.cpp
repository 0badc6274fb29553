/*
 * Converts between the text of an ODBC connection string and maps of settings. Parsing walks the
 * UTF-8 bytes with a Scanner and fills two maps under the same keys: decoded values for use, and
 * raw values that keep their braces. Formatting takes the raw map, so values go back as they were
 * written without being escaped again. The flag that parsing returns decides which keyword leads
 * the formatted string.
 */
#include "ODBC/ConnectionString.h"

#include <string>

#include "ODBC/ODBCInternalException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// TakeKey turns keys to upper case, so both words must be upper case to match.
const char16_t* const DRIVER_WORD = u"DRIVER";
const char16_t* const DSN_WORD = u"DSN";

// Covers the space and the codes 9 to 13. Bytes of multi-byte UTF-8 characters never match,
// whether char is signed or not.
bool IsWhiteSpace(char byte)
{
    return (' ' == byte) || (('\t' <= byte) && (byte <= '\r'));
}

// Raised for a null string, a key without '=', an empty key and a brace that is not closed.
[[noreturn]] void RaiseInvalidConnectionString()
{
    throw ODBCInternalException(orvel_wstring(u"InvalidConnStr"));
}

// Scans the UTF-8 bytes of one connection string.
class Scanner
{
public:
    // Keeps a reference, so the string must outlive the scanner. Working on bytes is sound because
    // ASCII delimiters never occur inside a multi-byte UTF-8 character.
    explicit Scanner(const std::string& text) : m_text(text), m_position(0) {}

    bool AtEnd() const { return m_position >= m_text.size(); }
    // Does not check the range; callers test AtEnd first.
    char Peek() const { return m_text[m_position]; }
    void Skip() { ++m_position; }

    void SkipWhiteSpace()
    {
        while (!AtEnd() && IsWhiteSpace(Peek()))
        {
            ++m_position;
        }
    }

    orvel_wstring TakeKey()
    {
        const size_t equals = m_text.find('=', m_position);
        if (std::string::npos == equals)
        {
            RaiseInvalidConnectionString();
        }
        // Trims both ends of the key, so "Uid = x" yields "UID" and leaves the position just after
        // the '='.
        size_t first = m_position;
        size_t last = equals;
        while ((first < last) && IsWhiteSpace(m_text[first]))
        {
            ++first;
        }
        while ((last > first) && IsWhiteSpace(m_text[last - 1]))
        {
            --last;
        }
        if (first == last)
        {
            RaiseInvalidConnectionString();
        }
        m_position = equals + 1;
        orvel_wstring key = orvel_wstring::FromUtf8(m_text.substr(first, last - first));
        key.ToUpper();
        return key;
    }

    // The value at the position, decoded and as written.
    void TakeValue(orvel_wstring& value, orvel_wstring& raw)
    {
        const size_t start = m_position;
        if (AtEnd() || ('{' != Peek()))
        {
            // Without braces the value runs to the next ';' or the end of the text, and trailing
            // white space stays part of it. For the last pair find returns npos, which min cuts
            // down to the text size.
            const size_t end = std::min(m_text.find(';', m_position), m_text.size());
            m_position = end;
            value = orvel_wstring::FromUtf8(m_text.substr(start, end - start));
            raw = value;
            return;
        }
        std::string decoded;
        ++m_position;
        for (;;)
        {
            if (AtEnd())
            {
                RaiseInvalidConnectionString();
            }
            // Inside braces ';' is ordinary and "}}" stands for one '}'. So "{a}}b;c}" decodes to
            // "a}b;c", while raw keeps all eight bytes.
            const char byte = m_text[m_position++];
            if ('}' != byte)
            {
                decoded += byte;
            }
            else if (!AtEnd() && ('}' == Peek()))
            {
                decoded += '}';
                ++m_position;
            }
            else
            {
                break;
            }
        }
        value = orvel_wstring::FromUtf8(decoded);
        raw = orvel_wstring::FromUtf8(m_text.substr(start, m_position - start));
    }

private:
    const std::string& m_text;
    size_t m_position;
};

} // namespace

bool ConnectionString::ParseConnectionString(const orvel_wstring& text, DSI::DSIConnSettingsMap& settings,
                             DSI::DSIConnSettingsMap& rawValues)
{
    // Null is an error, but an empty string is not: it adds no settings and returns false.
    if (text.IsNull())
    {
        RaiseInvalidConnectionString();
    }
    const std::string bytes = text.ToUtf8String();
    Scanner scanner(bytes);
    bool driverFirst = false;
    bool leadFound = false;
    while (!scanner.AtEnd())
    {
        scanner.SkipWhiteSpace();
        if (scanner.AtEnd())
        {
            break;
        }
        if (';' == scanner.Peek())
        {
            scanner.Skip();
            continue;
        }

        const orvel_wstring key = scanner.TakeKey();
        scanner.SkipWhiteSpace();
        // The first DRIVER or DSN decides and later ones change nothing: "UID=u;DRIVER=d;DSN=s"
        // returns true, "DSN=s;DRIVER=d" false.
        if (!leadFound)
        {
            if (orvel_wstring(DRIVER_WORD) == key)
            {
                driverFirst = true;
                leadFound = true;
            }
            else if (orvel_wstring(DSN_WORD) == key)
            {
                leadFound = true;
            }
        }

        orvel_wstring value;
        orvel_wstring raw;
        scanner.TakeValue(value, raw);
        // The first occurrence of a key wins, also over the text if the caller's map already holds
        // it. The value was taken before this test so that the scanner moves past a duplicate too.
        if (0 == settings.count(key))
        {
            rawValues[key] = Variant(std::move(raw));
            settings[key] = Variant(std::move(value));
        }

        scanner.SkipWhiteSpace();
        // The ';' is optional after a closing brace, so "A={x}B=1" gives two pairs.
        if (!scanner.AtEnd() && (';' == scanner.Peek()))
        {
            scanner.Skip();
        }
    }
    return driverFirst;
}

// Needs the raw map: a decoded value such as "a;b" would be split when parsed again. The lead pair
// is held apart because the map's own order could put the other keyword first and so change what
// parsing returns.
orvel_wstring ConnectionString::FormatConnectionString(const DSI::DSIConnSettingsMap& rawValues, bool driverFirst)
{
    const orvel_wstring separator(u"=");
    const orvel_wstring terminator(u";");
    const orvel_wstring lead(driverFirst ? DRIVER_WORD : DSN_WORD);
    orvel_wstring leadPair(u"");
    orvel_wstring others(u"");
    bool leadWritten = false;
    for (const auto& entry : rawValues)
    {
        const orvel_wstring pair = entry.first + separator + entry.second.m_text + terminator;
        if (!leadWritten && entry.first.IsEqual(lead, false))
        {
            leadPair = pair;
            leadWritten = true;
        }
        else
        {
            others += pair;
        }
    }
    return leadPair + others;
}

// Makes a value that TakeValue decodes back to the same text: "a;b}" becomes "{a;b}}}". Doubling
// never happens without the braces, since '}' is itself reserved. Null stays null.
orvel_wstring ConnectionString::EscapeConnectionStringValue(const orvel_wstring& value)
{
    const std::string bytes = value.ToUtf8String();
    std::string escaped;
    // Leading white space needs braces because parsing skips it before a value; trailing white
    // space survives without them.
    bool needsBraces = !bytes.empty() && IsWhiteSpace(bytes[0]);
    for (const char byte : bytes)
    {
        needsBraces = needsBraces || IsReservedChar(byte);
        escaped += byte;
        if ('}' == byte)
        {
            escaped += '}';
        }
    }
    if (needsBraces)
    {
        escaped = "{" + escaped + "}";
    }
    return value.IsNull() ? value : orvel_wstring::FromUtf8(escaped);
}

orvel_wstring ConnectionString::FormatBrowseRequest(const DSI::DSIConnSettingRequestMap& requests)
{
    orvel_wstring result(u"");
    for (const auto& entry : requests)
    {
        const DSI::ConnectionSettingRequest& request = *entry.second;
        if (DSI::ConnectionSettingRequest::OPTIONAL == request.GetKind())
        {
            result += orvel_wstring(u"*");
        }
        result += entry.first;
        if (!request.GetLabel().IsEmpty())
        {
            result += orvel_wstring(u":") + request.GetLabel();
        }
        result += orvel_wstring(u"=");
        const std::vector<Variant>& values = request.GetValues();
        // A single value is written bare, as in "KEY=a;". Two give "KEY={a,b};" and none gives
        // "KEY={};".
        if (1 == values.size())
        {
            result += values[0].m_text;
        }
        else
        {
            result += orvel_wstring(u"{");
            for (size_t i = 0; i < values.size(); ++i)
            {
                result += ((0 == i) ? orvel_wstring(u"") : orvel_wstring(u",")) + values[i].m_text;
            }
            result += orvel_wstring(u"}");
        }
        result += orvel_wstring(u";");
    }
    return result;
}

// Wider than Scanner needs: only ';' or a leading '{' would change how it reads an unbraced value.
// The others are special characters in ODBC connection strings.
bool ConnectionString::IsReservedChar(char byte)
{
    switch (byte)
    {
    case '!':
    case '(':
    case ')':
    case '*':
    case ',':
    case ';':
    case '=':
    case '?':
    case '@':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

} // namespace ODBC
} // namespace Orvel
