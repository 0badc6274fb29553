/*
 * Collects the settings of a connection from a connection string, a data source, a dialog or the
 * steps of a browse. m_settings has the plain values sent to the data store, m_rawValues the
 * string forms from which the output string is written, and m_required and m_optional what the
 * data store still asks for. RequestMissingSettings sends the settings and sorts the answer into
 * these maps. In a browse the open requests are then written out, and the application's reply is
 * checked against them and merged, ready for the next request.
 */
#include "ODBC/ConnectionSettingSet.h"

#include "DSI/IConnection.h"
#include "ODBC/Connection.h"
#include "ODBC/ConnectionString.h"
#include "ODBC/DataSourceValues.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/OrvelWStringHelper.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;
using DSI::ConnectionSettingRequest;
using DSI::DSIConnSettingRequestMap;
using DSI::DSIConnSettingsMap;

namespace {

const char16_t* const DSN_NAME = u"DSN";
const char16_t* const DRIVER_NAME = u"DRIVER";
const char16_t* const UID_NAME = u"UID";
const char16_t* const PWD_NAME = u"PWD";

// "{[A] [B]}"; "{}" for none.
orvel_wstring FormatKeyList(const std::vector<orvel_wstring>& keys)
{
    orvel_wstring list(u"{");
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // The space goes in front of each key but the first: UID and PWD give "{[UID] [PWD]}".
        list += orvel_wstring((0 == i) ? u"[" : u" [") + keys[i] + orvel_wstring(u"]");
    }
    return list + orvel_wstring(u"}");
}

void CopyRequests(const DSIConnSettingRequestMap& from, DSIConnSettingRequestMap& to)
{
    // The maps own their requests through unique_ptr, so each request is cloned and both sets can
    // drop theirs independently. Clearing first would also empty the source if both were one map;
    // the self-assignment test in operator= prevents that.
    to.clear();
    for (const auto& entry : from)
    {
        to.emplace(entry.first,
                   std::unique_ptr<ConnectionSettingRequest>(new ConnectionSettingRequest(*entry.second)));
    }
}

// Any value when the first allowed value is "?", else one of the allowed
// values exactly.
bool IsAllowed(const ConnectionSettingRequest& request, const Variant& value)
{
    // Only the first entry can be the wildcard: with "A" and "?" in that order, just these two
    // texts pass. An empty list allows nothing.
    const std::vector<Variant>& values = request.GetValues();
    if (!values.empty() && (orvel_wstring(u"?") == values[0].m_text))
    {
        return true;
    }
    for (const Variant& allowed : values)
    {
        if (allowed.m_text == value.m_text)
        {
            return true;
        }
    }
    return false;
}

void WriteText(const orvel_wstring& text, void* buffer, int16_t bufferLength, int16_t* outputLength,
               bool* truncated)
{
    OrvelWStringHelper::CopyToBufferWithLength(text, true, buffer, bufferLength, outputLength, nullptr,
                                               truncated);
}

} // namespace

// Without a source, ResetToDataSource does nothing until a string has been parsed.
ConnectionSettingSet::ConnectionSettingSet() : m_noSource(true), m_driverFirst(true) {}

// Delegating gives the flags their values before Parse runs, and the members are destroyed
// properly if Parse throws.
ConnectionSettingSet::ConnectionSettingSet(const orvel_wstring& connectionString) : ConnectionSettingSet()
{
    Parse(connectionString);
}

ConnectionSettingSet::ConnectionSettingSet(const orvel_wstring& dataSourceName, const orvel_wstring& userName,
                                           const orvel_wstring& authentication)
    : m_noSource(false), m_driverFirst(false)
{
    m_settings[orvel_wstring(DSN_NAME)] = Variant(dataSourceName);
    // Only a null name is left out. An empty one is held as a setting and so hides the user name
    // of the data source.
    if (!userName.IsNull())
    {
        m_settings[orvel_wstring(UID_NAME)] = Variant(userName);
    }
    if (!authentication.IsNull())
    {
        m_settings[orvel_wstring(PWD_NAME)] = Variant(authentication);
    }
    DSIConnSettingsMap values;
    DataSourceValues::ReadDataSourceValues(dataSourceName, values);
    // Merged last, so that the arguments win over what the data source has stored.
    MergeDataSourceValues(values);
}

ConnectionSettingSet::ConnectionSettingSet(const ConnectionSettingSet& other)
{
    CopyFrom(other);
}

ConnectionSettingSet& ConnectionSettingSet::operator=(const ConnectionSettingSet& other)
{
    if (this != &other)
    {
        CopyFrom(other);
    }
    return *this;
}

void ConnectionSettingSet::CopyFrom(const ConnectionSettingSet& other)
{
    m_settings = other.m_settings;
    CopyRequests(other.m_required, m_required);
    CopyRequests(other.m_optional, m_optional);
    m_rawValues = other.m_rawValues;
    m_noSource = other.m_noSource;
    m_driverFirst = other.m_driverFirst;
}

void ConnectionSettingSet::Parse(const orvel_wstring& connectionString)
{
    m_required.clear();
    m_optional.clear();
    m_settings.clear();
    // Stays true until the parse has succeeded: after an exception the set counts as having no
    // source.
    m_noSource = true;
    m_driverFirst = ConnectionString::ParseConnectionString(connectionString, m_settings, m_rawValues);
    // A string that names the driver first stands on its own and no data source is read. Any other
    // string must hold a DSN, whose stored values fill in what the string leaves out.
    if (!m_driverFirst)
    {
        const auto dsn = m_settings.find(orvel_wstring(DSN_NAME));
        if (m_settings.end() == dsn)
        {
            throw ODBCInternalException(orvel_wstring(u"InvalidConnStr"));
        }
        DSIConnSettingsMap values;
        DataSourceValues::ReadDataSourceValues(dsn->second.m_text, values);
        MergeDataSourceValues(values);
    }
    m_noSource = false;
}

// What is merged first wins. With UID=a held, merging UID=b and PWD=c leaves UID at a and adds
// PWD=c.
void ConnectionSettingSet::MergeDataSourceValues(const DSIConnSettingsMap& values)
{
    for (const auto& entry : values)
    {
        m_settings.insert(entry); // a key already held keeps its value
    }
}

// Finds requests for keys that already have a value. A browse could not answer these, as merging
// keeps the held value. Supplied values are exempt, since they are meant to replace. With UID held
// and both UID and PWD required, offending becomes "{[UID]}" and the result is false; it is "{}"
// when the response is proper.
bool ConnectionSettingSet::IsProperResponse(const DSIConnSettingsMap& settings,
                                            const DSIConnSettingRequestMap& response,
                                            orvel_wstring& offending)
{
    std::vector<orvel_wstring> keys;
    for (const auto& entry : response)
    {
        const int32_t kind = entry.second->GetKind();
        if (((ConnectionSettingRequest::OPTIONAL == kind) || (ConnectionSettingRequest::REQUIRED == kind)) &&
            (settings.end() != settings.find(entry.first)))
        {
            keys.push_back(entry.first);
        }
    }
    offending = FormatKeyList(keys);
    return keys.empty();
}

void ConnectionSettingSet::RequestMissingSettings(Connection& connection)
{
    DSIConnSettingRequestMap response;
    connection.GetDataStoreConnection()->UpdateConnectionSettings(m_settings, response);
    orvel_wstring offending;
    // Checked before the response is applied, so that a refused one leaves the open requests as
    // they were.
    if (!IsProperResponse(m_settings, response, offending))
    {
        throw ErrorException(DIAG_08001, COMPONENT_ID_ODBC, orvel_wstring(u"UnableToEstConn"), {offending});
    }
    ApplyResponse(response);
}

// Overwrites held values, unlike a merge, and leaves keys that are not in edited alone. The result
// tells whether anything was stored.
bool ConnectionSettingSet::ApplyDialogSettings(const DSI::DSIConnSettingsMap& edited)
{
    bool isChanged = false;
    for (const auto& entry : edited)
    {
        const DSI::DSIConnSettingsMap::const_iterator held = m_settings.find(entry.first);
        // Null and empty are compared separately, so a change from one to the other is not passed
        // over when the texts compare equal.
        if ((m_settings.end() != held) && (held->second.m_text == entry.second.m_text) &&
            (held->second.m_text.IsNull() == entry.second.m_text.IsNull()))
        {
            continue;
        }
        // A null text is stored as an empty one, so the key stays in the set with a value.
        const orvel_wstring value = entry.second.m_text.IsNull() ? orvel_wstring(u"") : entry.second.m_text;
        m_settings[entry.first] = Variant(value);
        // Both maps change together; otherwise the output string would differ from what the data
        // store is sent.
        m_rawValues[entry.first] = Variant(ConnectionString::EscapeConnectionStringValue(value));
        isChanged = true;
    }
    return isChanged;
}

void ConnectionSettingSet::ApplyResponse(DSIConnSettingRequestMap& response)
{
    // Its destructor empties the caller's map on every way out, exceptions included. The requests
    // in it are destroyed with it, which is why the cases below store copies.
    struct Emptier
    {
        DSIConnSettingRequestMap& m_map;
        ~Emptier() { m_map.clear(); }
    } emptier{response};

    // Each response replaces the open requests completely; one that asks for nothing leaves both
    // maps empty.
    m_required.clear();
    m_optional.clear();
    for (auto& entry : response)
    {
        ConnectionSettingRequest& request = *entry.second;
        switch (request.GetKind())
        {
        case ConnectionSettingRequest::OPTIONAL:
            m_optional[entry.first].reset(new ConnectionSettingRequest(request));
            break;
        case ConnectionSettingRequest::REQUIRED:
            m_required[entry.first].reset(new ConnectionSettingRequest(request));
            break;
        case ConnectionSettingRequest::SUPPLIED:
            // Only the first value counts, and it replaces one already held. A supplied entry
            // without values changes nothing.
            if (!request.GetValues().empty())
            {
                const orvel_wstring& value = request.GetValues()[0].m_text;
                m_settings[entry.first] = Variant(value);
                m_rawValues[entry.first] = Variant(ConnectionString::EscapeConnectionStringValue(value));
            }
            break;
        default:
            break;
        }
    }
}

bool ConnectionSettingSet::ValidateBrowseRequest(Connection& connection,
                                                 const DSIConnSettingsMap& input) const
{
    // An empty reply is refused even when only optional settings are open.
    if (input.empty())
    {
        return false;
    }
    // The first pass looks for gaps: each required key must be there with an allowed value. With
    // UID and PWD required, a reply of UID=a alone fails here.
    for (const auto& entry : m_required)
    {
        const auto given = input.find(entry.first);
        if ((input.end() == given) || !IsAllowed(*entry.second, given->second))
        {
            return false;
        }
    }
    // The second pass looks for extras: a key that was never asked for fails the whole reply.
    // Required keys are skipped, as their values passed above.
    for (const auto& entry : input)
    {
        if (m_required.end() != m_required.find(entry.first))
        {
            continue;
        }
        const auto optional = m_optional.find(entry.first);
        if (m_optional.end() == optional)
        {
            // The warning names the unknown key. A known key with a value that is not allowed
            // gives false without a warning.
            connection.GetDiagnostics().PostWarning(DIAG_01S00, COMPONENT_ID_ODBC,
                                                    orvel_wstring(u"InvalidConnStrAttr"), {entry.first},
                                                    UNKNOWN_ROW_NUMBER, UNKNOWN_COLUMN_NUMBER);
            return false;
        }
        if (!IsAllowed(*optional->second, entry.second))
        {
            return false;
        }
    }
    return true;
}

bool ConnectionSettingSet::ApplyBrowseRequest(Connection& connection, const orvel_wstring& browseString)
{
    DSIConnSettingsMap input;
    DSIConnSettingsMap rawInput;
    // The result, whether the driver came first, is ignored: a browse reply does not change which
    // source the set starts from.
    ConnectionString::ParseConnectionString(browseString, input, rawInput);
    // Nothing is merged before the whole reply has passed, so a refused one leaves the settings
    // and requests unchanged.
    if (!ValidateBrowseRequest(connection, input))
    {
        return false;
    }
    MergeDataSourceValues(input);
    for (const auto& entry : rawInput)
    {
        // The same rule as for the plain values: a key already held keeps its text, so the two
        // maps agree.
        m_rawValues.insert(entry);
    }
    return true;
}

void ConnectionSettingSet::ResetToDataSource()
{
    if (m_noSource)
    {
        return;
    }
    const orvel_wstring key(m_driverFirst ? DRIVER_NAME : DSN_NAME);
    const auto found = m_settings.find(key);
    // A copy, because Parse clears m_settings, the map that found points into, before it reads the
    // new string.
    const orvel_wstring value = (m_settings.end() == found) ? orvel_wstring(u"") : found->second.m_text;
    // Only the name stays: the raw values of the old string go too. The name
    // is escaped, so that one holding ';' or braces reads back as itself.
    m_rawValues.clear();
    // For a DSN this reads the data source again, so its stored values return while those the
    // application had added are gone.
    Parse(key + orvel_wstring(u"=") + ConnectionString::EscapeConnectionStringValue(value));
}

void ConnectionSettingSet::RemoveCredentials()
{
    for (const char16_t* key : {UID_NAME, PWD_NAME})
    {
        // Erased from both maps, since a password left in the raw values would still show in the
        // output string. Keys that are not held are no error.
        m_settings.erase(orvel_wstring(key));
        m_rawValues.erase(orvel_wstring(key));
    }
    // The requests belong to the settings as they were; new ones come with the next response of
    // the data store.
    ClearRequests();
}

void ConnectionSettingSet::ClearRequests()
{
    m_required.clear();
    m_optional.clear();
}

// Looks at required settings only. With UID, PWD and another key required it gives "{[UID]
// [PWD]}"; with neither credential required it gives an empty text and not "{}", so the caller can
// test for emptiness.
orvel_wstring ConnectionSettingSet::GetMissingCredentials() const
{
    std::vector<orvel_wstring> keys;
    for (const char16_t* key : {UID_NAME, PWD_NAME})
    {
        if (m_required.end() != m_required.find(orvel_wstring(key)))
        {
            keys.push_back(orvel_wstring(key));
        }
    }
    return keys.empty() ? orvel_wstring(u"") : FormatKeyList(keys);
}

orvel_wstring ConnectionSettingSet::GetRequiredKeyList() const
{
    std::vector<orvel_wstring> keys;
    for (const auto& entry : m_required)
    {
        keys.push_back(entry.first);
    }
    // Gives "{}" when nothing is required. Optional requests are not listed.
    return FormatKeyList(keys);
}

void ConnectionSettingSet::WriteOutConnectionString(void* buffer, int16_t bufferLength, int16_t* outputLength,
                                                    bool* truncated) const
{
    // Built from the raw values, so settings merged from a data source, which go into m_settings
    // only, do not appear in the string.
    WriteText(ConnectionString::FormatConnectionString(m_rawValues, m_driverFirst), buffer, bufferLength, outputLength,
              truncated);
}

void ConnectionSettingSet::WriteBrowseResult(void* buffer, int16_t bufferLength, int16_t* outputLength,
                                             bool* truncated) const
{
    // With no open requests the buffer and the output length are left untouched; only the
    // truncation flag is set, so that the caller does not read an old one.
    if (m_required.empty() && m_optional.empty())
    {
        if (nullptr != truncated)
        {
            *truncated = false;
        }
        return;
    }
    // Required requests come before the optional ones, in one text, so truncation cuts the
    // optional ones first.
    WriteText(ConnectionString::FormatBrowseRequest(m_required) +
                  ConnectionString::FormatBrowseRequest(m_optional),
              buffer, bufferLength, outputLength, truncated);
}

} // namespace ODBC
} // namespace Orvel
