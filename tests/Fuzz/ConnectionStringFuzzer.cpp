// Feeds the connection string parser an application's connection string
// (UTF-8; invalid sequences become U+FFFD as they do for a wide string).
//
// Properties: a parse either succeeds or raises "InvalidConnStr"; the output
// connection string formatted from what was parsed parses to the same keys
// and values; every decoded value written with EscapeConnectionStringValue
// after "KEY=" parses back to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DSI/ConnectionSettingRequest.h"
#include "ODBC/ConnectionString.h"
#include "Support/ErrorException.h"
#include "tests/Fuzz/FuzzSupport.h"

using namespace Orvel;
using ODBC::ConnectionString;
using Support::orvel_wstring;

namespace {

const char* const TARGET = "connection-string";

void CheckSame(const DSI::DSIConnSettingsMap& expected, const DSI::DSIConnSettingsMap& actual, const char* what)
{
    Fuzz::Check(expected.size() == actual.size(), TARGET, what);
    for (const auto& entry : expected)
    {
        const auto found = actual.find(entry.first);
        Fuzz::Check((actual.end() != found) && (found->first == entry.first) &&
                        (found->second.m_text == entry.second.m_text),
                    TARGET, what);
    }
}

// Parses text that must parse.
void ParseValid(const orvel_wstring& text, DSI::DSIConnSettingsMap& settings, DSI::DSIConnSettingsMap& raw,
                const char* what)
{
    try
    {
        ConnectionString::ParseConnectionString(text, settings, raw);
    }
    catch (const Support::ErrorException&)
    {
        Fuzz::Fail(TARGET, what);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const orvel_wstring text = orvel_wstring::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    DSI::DSIConnSettingsMap settings;
    DSI::DSIConnSettingsMap raw;
    bool driverFirst = false;
    try
    {
        driverFirst = ConnectionString::ParseConnectionString(text, settings, raw);
    }
    catch (const Support::ErrorException& e)
    {
        Fuzz::Check(e.GetMessageKey() == orvel_wstring(u"InvalidConnStr"), TARGET, "an unexpected error key");
        return 0;
    }
    Fuzz::Check(settings.size() == raw.size(), TARGET, "settings and raw values differ in keys");

    const orvel_wstring output = ConnectionString::FormatConnectionString(raw, driverFirst);
    DSI::DSIConnSettingsMap again;
    DSI::DSIConnSettingsMap againRaw;
    ParseValid(output, again, againRaw, "the output connection string does not parse");
    CheckSame(settings, again, "the output connection string parses to other keys or values");
    CheckSame(raw, againRaw, "the output connection string parses to other raw values");

    for (const auto& entry : settings)
    {
        const orvel_wstring pair = orvel_wstring(u"K=") + ConnectionString::EscapeConnectionStringValue(entry.second.m_text);
        DSI::DSIConnSettingsMap one;
        DSI::DSIConnSettingsMap oneRaw;
        ParseValid(pair, one, oneRaw, "an escaped value does not parse");
        Fuzz::Check((1 == one.size()) && (one.begin()->second.m_text == entry.second.m_text), TARGET,
                    "an escaped value parses to another value");
    }
    return 0;
}
