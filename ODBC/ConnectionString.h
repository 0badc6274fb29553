#pragma once

#include "DSI/ConnectionSettingRequest.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace ODBC {

// The text forms of connection strings: the application's input, the output
// connection string and the quoting of one value.
//
// Input is KEY=VALUE pairs separated by ';'. A value that begins with '{'
// runs to the matching '}', with "}}" standing for one '}' and every other
// byte taken literally; any other value runs to the next ';' or the end,
// trailing blanks included. Keys are trimmed and upper-cased; the first
// occurrence of a key wins.
class ConnectionString
{
public:
    // Adds the pairs of the text to both maps: decoded values to settings,
    // values as written (braces kept) to rawValues; keys already in settings
    // are skipped. Returns whether DRIVER came before any DSN. Raises
    // "InvalidConnStr" (HY000) for NULL text, a segment without '=', an
    // empty key or an unterminated braced value; pairs parsed before stay.
    static bool ParseConnectionString(const Support::orvel_wstring& text, DSI::DSIConnSettingsMap& settings,
                      DSI::DSIConnSettingsMap& rawValues);

    // The output connection string: the lead keyword's pair (DRIVER when
    // driverFirst, else DSN) first, then the others in map order, each
    // followed by ';'. The values are written as stored.
    static Support::orvel_wstring FormatConnectionString(const DSI::DSIConnSettingsMap& rawValues, bool driverFirst);

    // A value as it must follow "KEY=": '}' doubled, and the whole in braces
    // when it holds a reserved character or begins with white space (which
    // the parser would otherwise drop).
    static Support::orvel_wstring EscapeConnectionStringValue(const Support::orvel_wstring& value);

    // The browse result for one request map: per request "*" when optional,
    // the key, ":" and the label when there is one, "=", the single allowed
    // value or "{v1,v2,...}", and ";". An empty map gives the empty text.
    static Support::orvel_wstring FormatBrowseRequest(const DSI::DSIConnSettingRequestMap& requests);

    // ! ( ) * , ; = ? @ [ ] { }
    static bool IsReservedChar(char byte);
};

} // namespace ODBC
} // namespace Orvel
