#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DSI/ConnectionSettingRequest.h"
#include "DriverSupport/DSDriverSettingsStore.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class ILogger;
}

namespace DriverSupport {

typedef std::map<Support::orvel_wstring, Support::orvel_wstring, Support::CaseInsensitiveComparator>
    DSAttributeMap;
typedef std::set<Support::orvel_wstring, Support::CaseInsensitiveComparator> DSKeySet;
typedef std::vector<std::pair<Support::orvel_wstring, Support::orvel_wstring>> DSDefaultSettings;

// What a set-up request does with a data-source configuration.
enum DSRequestKind : int32_t
{
    DS_REQUEST_CONNECTION_PROMPT = 0,
    DS_REQUEST_ADD = 1,
    DS_REQUEST_CONFIGURE = 2,
    DS_REQUEST_REMOVE = 3
};

// The attributes of one data source as case-insensitive key and value texts,
// while it is added, configured or removed, or while a connection prompts
// for its settings. It meets the two stores of those attributes: the data
// source's section of odbc.ini (through the installer library) and the
// driver's own settings (DSDriverSettingsStore), which hold the driver-wide
// logging values and may hold defaults of new data sources.
//
// Units: LogFileSize is megabytes here and bytes in the driver's settings;
// LogLevel is the level's digit (0 off to 6 trace).
//
// Used by one thread at a time; lives for one request.
class DSDSNConfiguration
{
public:
    static constexpr const char16_t* DSN_KEY = u"DSN";
    static constexpr const char16_t* DRIVER_KEY = u"Driver";
    static constexpr const char16_t* DESCRIPTION_KEY = u"DESCRIPTION";
    static constexpr const char16_t* LOG_LEVEL_KEY = u"LogLevel";
    static constexpr const char16_t* LOG_PATH_KEY = u"LogPath";
    static constexpr const char16_t* LOG_FILE_COUNT_KEY = u"LogFileCount";
    static constexpr const char16_t* LOG_FILE_SIZE_KEY = u"LogFileSize";
    static constexpr const char16_t* LOG_NAMESPACE_KEY = u"LogNamespace";

    // The excluded keys (not owned; none for an empty set) are never loaded
    // from odbc.ini nor written there.
    DSDSNConfiguration(const Support::orvel_wstring& driverName, Support::ILogger* logger,
                       DSRequestKind requestKind, bool areOptionalFieldsEditable,
                       const DSKeySet* excludedKeys = nullptr);
    virtual ~DSDSNConfiguration();

    DSDSNConfiguration(const DSDSNConfiguration&) = delete;
    DSDSNConfiguration& operator=(const DSDSNConfiguration&) = delete;

    // The data store's keys with their built-in defaults, in list order.
    virtual void GetDefaultSettings(DSDefaultSettings& defaults) = 0;

    // Stores the name under DSN after the installer accepts it
    // (DS_INVALID_DSN_NAME otherwise); does nothing for a connection prompt.
    virtual void SetDSN(const Support::orvel_wstring& name);

    // Configure and remove: the attribute string, then the keys of the data
    // source's section that the string does not give, then the defaults.
    void Load(const Support::orvel_wstring& attributes);
    // A connection prompt (connectionDialog true) or an import: the defaults,
    // then every setting of the map.
    void Load(const DSI::DSIConnSettingsMap& settings, bool connectionDialog);

    // New data sources: the driver name, the logging values, then each
    // default that the data source lacks (a driver-wide value first).
    void LoadDefaults();
    // The logging values and every built-in default, replacing what is held.
    void LoadConnSettingDefaults();
    void LoadLoggingProperties();

    // Writes the data source to odbc.ini and the logging values to the
    // driver's settings. Nothing is written when a key or value cannot be
    // stored (a line break, blanks around a value, or longer than an odbc.ini
    // line holds); a write that fails leaves the section as it was before
    // the save, and so does a failure to write the logging values of a
    // system data source (a user data source only logs that).
    void Save();
    void SaveLoggingProperties();

    // Removes a data source's section from odbc.ini through the installer:
    // "DSOdbcIniNotRemoved" naming the file and the reason when the file may
    // not be written, DS_REQUEST_FAILED for another refusal.
    static void RemoveSection(const Support::orvel_wstring& name);

    // Every attribute but the logging values, into a connection's settings.
    void GetConnectionSettings(DSI::DSIConnSettingsMap& settings);
    // "Driver={name}" and ";key={value}" for each attribute but DSN and the
    // logging values; "}" doubled inside braces.
    Support::orvel_wstring GetConnectionString() const;
    // The same with some values replaced (or added at the end): what a
    // dialog holds that the attributes do not.
    Support::orvel_wstring GetConnectionString(const DSAttributeMap& overrides) const;

    // NUL-separated pairs of key "=" value into the map; DSN (exact case)
    // goes through SetDSN.
    void ParseDSNAttribute(const Support::orvel_wstring& attributes);

    // One value of the driver's settings, written only when it differs from
    // the stored one; "DSSettingsNotWritten" naming the file and the reason
    // when it cannot be written.
    void SetDriverRegistryValue(const Support::orvel_wstring& name, const Support::orvel_wstring& value);
    // Several such values in one write: all are saved or none.
    void SetDriverRegistryValues(const DSDriverValueMap& values);
    Support::orvel_wstring GetDriverRegistryValue(const Support::orvel_wstring& name,
                                                  const Support::orvel_wstring& defaultValue) const;

    // Accessors: a lookup without regard to case; the empty text when absent.
    const Support::orvel_wstring& GetValue(const Support::orvel_wstring& key) const;
    // Replaces the value of the key in any case (the key keeps its first spelling).
    void SetValue(const Support::orvel_wstring& key, const Support::orvel_wstring& value);
    bool HasValue(const Support::orvel_wstring& key) const;

    const Support::orvel_wstring& GetDSN() const { return GetValue(DSN_KEY); }
    const Support::orvel_wstring& GetDescription() const { return GetValue(DESCRIPTION_KEY); }
    void SetDescription(const Support::orvel_wstring& value) { SetValue(DESCRIPTION_KEY, value); }
    const Support::orvel_wstring& GetLogLevel() const { return GetValue(LOG_LEVEL_KEY); }
    void SetLogLevel(const Support::orvel_wstring& value) { SetValue(LOG_LEVEL_KEY, value); }
    const Support::orvel_wstring& GetLogPath() const { return GetValue(LOG_PATH_KEY); }
    void SetLogPath(const Support::orvel_wstring& value) { SetValue(LOG_PATH_KEY, value); }
    const Support::orvel_wstring& GetLogFileCount() const { return GetValue(LOG_FILE_COUNT_KEY); }
    // Empty, or an unsigned 32-bit number (DS_INVALID_LOG_FILE_COUNT otherwise).
    void SetLogFileCount(const Support::orvel_wstring& value);
    const Support::orvel_wstring& GetLogFileSize() const { return GetValue(LOG_FILE_SIZE_KEY); }
    // Empty, or a number of megabytes up to 4096 (DS_INVALID_LOG_FILE_SIZE otherwise).
    void SetLogFileSize(const Support::orvel_wstring& value);

    const Support::orvel_wstring& GetDriverName() const { return m_driverName; }
    DSRequestKind GetRequestKind() const { return m_requestKind; }
    bool IsDSNSetup() const { return !m_isConnectionDialog; }
    bool AreOptionalFieldsEditable() const { return m_areOptionalFieldsEditable; }
    const DSAttributeMap& GetAttributes() const { return m_attributes; }
    Support::ILogger* GetLogger() const { return m_logger; }

    // The system's text for an error number; "Unknown error" when it has none.
    static Support::orvel_wstring GetSystemErrorMessage(int32_t errorCode);

    // The attribute string as logged: every value of a key ending in PWD
    // (any case) masked.
    static std::string MaskPasswords(const Support::orvel_wstring& attributes);

    // Longest key and value, together, that a line of odbc.ini keeps (UTF-8 bytes).
    static constexpr size_t MAX_INI_ENTRY_BYTES = 998;

protected:
    // Hooks, empty here.
    virtual void PrepareForSave() {}
    virtual void PostLoadSettings(const DSI::DSIConnSettingsMap&) {}
    virtual void PostLoadAttributes(const Support::orvel_wstring&) {}
    virtual void PostGetConnectionSettings(DSI::DSIConnSettingsMap&) {}
    virtual void PostSave() {}

private:
    bool IsExcluded(const Support::orvel_wstring& key) const;
    void LogEntry(const char* method) const;
    // Refuses, before anything is written, an entry odbc.ini cannot hold.
    void CheckStorable() const;
    // Whether a save writes a password. Before anything is written, refuses
    // a password for the system odbc.ini that its section (as read before)
    // does not hold already ("DSPasswordInSystemFile" naming the key and
    // the file).
    bool CheckPasswords(const DSI::DSIConnSettingsMap& before) const;
    // After a section with a password is written to a user's odbc.ini: group
    // and others lose their access to it ("DSPasswordFileOpen" naming it
    // when that fails).
    void RestrictToOwner() const;
    // Writes the section; throws DS_REQUEST_FAILED when a write fails.
    void WriteSection(const Support::orvel_wstring& name);
    // Puts the section back as read before a save (removes it when it was absent).
    void RestoreSection(const Support::orvel_wstring& name, const DSI::DSIConnSettingsMap& before);

    DSAttributeMap m_attributes;
    Support::orvel_wstring m_driverName;
    Support::ILogger* m_logger;
    const DSKeySet* m_excludedKeys;
    DSRequestKind m_requestKind;
    bool m_isConnectionDialog;
    bool m_areOptionalFieldsEditable;
};

} // namespace DriverSupport
} // namespace Orvel
