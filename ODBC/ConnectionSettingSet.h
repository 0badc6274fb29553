#pragma once

#include <cstdint>

#include "DSI/ConnectionSettingRequest.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace ODBC {

class Connection;

// The settings of one connection attempt, gathered from a connection string
// or SQLConnect's arguments, the data source's values in odbc.ini and the
// browse strings of SQLBrowseConnect, with the data store's latest account
// of the settings it still requires or would accept.
//
// Two maps hold the settings: the decoded values the data store receives,
// and the values as they must appear in the output connection string. Values
// taken from odbc.ini are only in the first, so they never reach the output.
class ConnectionSettingSet
{
public:
    ConnectionSettingSet();
    // Parse: "InvalidConnStr" (HY000) when the text names neither DSN nor DRIVER.
    explicit ConnectionSettingSet(const Support::orvel_wstring& connectionString);
    // SQLConnect's arguments: DSN, then UID and PWD when given (not NULL),
    // then the data source's values.
    ConnectionSettingSet(const Support::orvel_wstring& dataSourceName, const Support::orvel_wstring& userName,
                         const Support::orvel_wstring& authentication);
    ConnectionSettingSet(const ConnectionSettingSet& other);
    ConnectionSettingSet& operator=(const ConnectionSettingSet& other);

    // Reads a connection string, keeping raw values already held.
    void Parse(const Support::orvel_wstring& connectionString);
    // Adds the keys that the settings do not hold yet.
    void MergeDataSourceValues(const DSI::DSIConnSettingsMap& values);
    // Asks the data store what it still needs and keeps its answer; 08001
    // "UnableToEstConn" naming the keys when it asks for one already given.
    void RequestMissingSettings(Connection& connection);
    // Takes the data store's answer: requests of kind 0 and 1 are kept,
    // values of kind 2 become settings. The response is emptied.
    void ApplyResponse(DSI::DSIConnSettingRequestMap& response);
    // Takes a further browse string when it answers the requests; a key
    // neither required nor optional posts 01S00 on the connection.
    bool ApplyBrowseRequest(Connection& connection, const Support::orvel_wstring& browseString);
    // Takes the settings a connection dialog gave back: each key whose text
    // is new or changed becomes a setting and reaches the output string.
    // False when nothing changed.
    bool ApplyDialogSettings(const DSI::DSIConnSettingsMap& edited);
    // Back to the data source's (or driver's) name alone, read afresh.
    void ResetToDataSource();
    // UID and PWD leave both maps, and the requests are dropped.
    void RemoveCredentials();
    void ClearRequests();

    bool HasMissingRequired() const { return !m_required.empty(); }
    // "{[UID] [PWD]}", "{[UID]}", "{[PWD]}" or empty, from the required keys.
    Support::orvel_wstring GetMissingCredentials() const;
    // The required keys as "{[A] [B]}"; "{}" when none.
    Support::orvel_wstring GetRequiredKeyList() const;
    const DSI::DSIConnSettingsMap& GetSettings() const { return m_settings; }

    // Write the output connection string, or the browse result (required
    // then optional requests; nothing when there are none), into an
    // application buffer of bufferLength characters. outputLength receives
    // the whole length in characters; truncated reports a cut.
    void WriteOutConnectionString(void* buffer, int16_t bufferLength, int16_t* outputLength,
                                  bool* truncated) const;
    void WriteBrowseResult(void* buffer, int16_t bufferLength, int16_t* outputLength, bool* truncated) const;

    // Whether the data store asks only for keys the settings lack; the keys
    // it asks for again are listed in offending.
    static bool IsProperResponse(const DSI::DSIConnSettingsMap& settings,
                                 const DSI::DSIConnSettingRequestMap& response,
                                 Support::orvel_wstring& offending);

private:
    bool ValidateBrowseRequest(Connection& connection, const DSI::DSIConnSettingsMap& input) const;
    void CopyFrom(const ConnectionSettingSet& other);

    DSI::DSIConnSettingsMap m_settings;
    DSI::DSIConnSettingRequestMap m_required;
    DSI::DSIConnSettingRequestMap m_optional;
    DSI::DSIConnSettingsMap m_rawValues;
    bool m_noSource;
    bool m_driverFirst;
};

} // namespace ODBC
} // namespace Orvel
