/*
 * Holds the settings of one data source as a map from key to value, fills that map and writes it
 * back. One loading path starts from an attribute string and adds stored values and defaults; the
 * other starts from defaults and lays connection settings over them. Saving checks the whole map
 * first, then writes the odbc.ini section and last the driver-wide logging values, and puts the
 * old section back when a step fails. Logging values share the map but are stored with the
 * driver's settings, not in the section. The map can also be handed out as connection settings or
 * as a connection string.
 */
#include "DriverSupport/DSDSNConfiguration.h"

#include <odbcinst.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "DSI/DSILoggerBase.h"
#include "DriverSupport/DSDriverSettingsStore.h"
#include "DriverSupport/DSInstallerArgument.h"
#include "DriverSupport/DSSetupException.h"
#include "DriverSupport/DSStringResources.h"
#include "ODBC/DataSourceValues.h"
#include "ODBC/InstallerLibrary.h"
#include "Support/ErrorException.h"
#include "Support/FileHandler.h"
#include "Support/ILogger.h"
#include "Support/NumberConverter.h"
#include "Support/PathUtilities.h"

namespace Orvel {
namespace DriverSupport {

using ODBC::InstallerLibrary;
using Support::orvel_wstring;

namespace {

using Arg = DSInstallerArgument;

constexpr const char* LOG_NAMESPACE = "Orvel::DriverSupport";
constexpr const char* LOG_CLASS = "DSDSNConfiguration";
constexpr int32_t TRACE_LEVEL = 6;
constexpr int32_t WARNING_LEVEL = 3;

constexpr const char16_t* ODBC_INI = u"ODBC.INI";
constexpr uint64_t BYTES_PER_MEGABYTE = 1048576;
// In megabytes; SetLogFileSize accepts this value itself and refuses anything above it.
constexpr uint32_t MAX_LOG_FILE_SIZE_MEGABYTES = 4096;

// The string is never deleted, so references handed out by GetValue stay valid until the process
// ends, static destruction included.
const orvel_wstring& EmptyText()
{
    static const orvel_wstring* s_empty = new orvel_wstring(u"");
    return *s_empty;
}

// Stands in for a null set given to the constructor, so IsExcluded needs no null check. Never
// deleted, like the empty text.
const DSKeySet& NoExcludedKeys()
{
    static const DSKeySet* s_none = new DSKeySet();
    return *s_none;
}

bool IsKey(const orvel_wstring& key, const char16_t* name)
{
    return key.IsEqual(orvel_wstring(name), false);
}

// These four keys belong to the driver as a whole: WriteSection and GetConnectionSettings leave
// them out, and SaveLoggingProperties stores them.
bool IsLoggingKey(const orvel_wstring& key)
{
    return IsKey(key, DSDSNConfiguration::LOG_LEVEL_KEY) || IsKey(key, DSDSNConfiguration::LOG_PATH_KEY) ||
           IsKey(key, DSDSNConfiguration::LOG_FILE_COUNT_KEY) ||
           IsKey(key, DSDSNConfiguration::LOG_FILE_SIZE_KEY);
}

// "{" + text with "}" doubled + "}".
orvel_wstring Braced(const orvel_wstring& text)
{
    // A null text becomes "{}". Doubling keeps a closing brace inside the value from ending it
    // early: a}b becomes {a}}b}.
    orvel_wstring inner = text.IsNull() ? orvel_wstring(u"") : text;
    inner.ReplaceAll(orvel_wstring(u"}"), orvel_wstring(u"}}"));
    return orvel_wstring(u"{") + inner + orvel_wstring(u"}");
}

// The installer drops blanks around a value when it reads it back.
bool HasSurroundingBlanks(const std::string& value)
{
    return !value.empty() && ((' ' == value.front()) || ('\t' == value.front()) || (' ' == value.back()) ||
                              ('\t' == value.back()));
}

// Names only the key in the error, not the value, which may be a password.
[[noreturn]] void ThrowNotStorable(const orvel_wstring& key)
{
    throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID, orvel_wstring(u"DSValueNotStorable"),
                                  {key});
}

} // namespace

// The logger may be null. The logger and a given set of excluded keys are kept as pointers and not
// copied, so both must outlive this object.
DSDSNConfiguration::DSDSNConfiguration(const orvel_wstring& driverName, Support::ILogger* logger,
                                       DSRequestKind requestKind, bool areOptionalFieldsEditable,
                                       const DSKeySet* excludedKeys)
    : m_driverName(driverName), m_logger(logger),
      m_excludedKeys((nullptr == excludedKeys) ? &NoExcludedKeys() : excludedKeys),
      m_requestKind(requestKind), m_isConnectionDialog(false),
      m_areOptionalFieldsEditable(areOptionalFieldsEditable)
{
    if ((nullptr != m_logger) && (m_logger->GetLogLevel() >= TRACE_LEVEL))
    {
        m_logger->LogFunctionEntry(LOG_NAMESPACE, LOG_CLASS, "DSDSNConfiguration");
    }
}

DSDSNConfiguration::~DSDSNConfiguration() {}

void DSDSNConfiguration::LogEntry(const char* method) const
{
    if ((nullptr != m_logger) && (m_logger->GetLogLevel() >= TRACE_LEVEL))
    {
        m_logger->LogFunctionEntry(LOG_NAMESPACE, LOG_CLASS, method);
    }
}

bool DSDSNConfiguration::IsExcluded(const orvel_wstring& key) const
{
    return m_excludedKeys->end() != m_excludedKeys->find(key);
}

// A missing key reads as empty text; use HasValue to tell it from a key that holds an empty value.
// The reference points into the map, so it follows a later SetValue of the same key.
const orvel_wstring& DSDSNConfiguration::GetValue(const orvel_wstring& key) const
{
    const DSAttributeMap::const_iterator found = m_attributes.find(key);
    return (m_attributes.end() == found) ? EmptyText() : found->second;
}

// Adds or replaces without any check. SetDSN, SetLogFileCount and SetLogFileSize validate first
// and then store through this method.
void DSDSNConfiguration::SetValue(const orvel_wstring& key, const orvel_wstring& value)
{
    m_attributes[key] = value;
}

bool DSDSNConfiguration::HasValue(const orvel_wstring& key) const
{
    return m_attributes.end() != m_attributes.find(key);
}

// In a connection dialog the call does nothing, so the name is neither checked nor changed.
// Otherwise an empty or invalid name throws and the old one stays.
void DSDSNConfiguration::SetDSN(const orvel_wstring& name)
{
    if (m_isConnectionDialog)
    {
        return;
    }
    if (name.IsEmpty())
    {
        throw DSSetupException(DS_EMPTY_DSN_NAME);
    }
    if (!InstallerLibrary::ValidDSN(Arg(name)))
    {
        throw DSSetupException(DS_INVALID_DSN_NAME);
    }
    SetValue(DSN_KEY, name);
}

// Empty text is accepted and stored as it is. The converted number is dropped: the conversion only
// proves that the text is a number, and the map keeps the text.
void DSDSNConfiguration::SetLogFileCount(const orvel_wstring& value)
{
    if (!value.IsEmpty())
    {
        try
        {
            Support::NumberConverter::ConvertWStringToUInt32(value, true);
        }
        catch (const Support::ErrorException&)
        {
            throw DSSetupException(DS_INVALID_LOG_FILE_COUNT);
        }
    }
    SetValue(LOG_FILE_COUNT_KEY, value);
}

void DSDSNConfiguration::SetLogFileSize(const orvel_wstring& value)
{
    if (!value.IsEmpty())
    {
        // Text that does not convert and a number above the limit end in the same setup error, so
        // the caller has one case to report. The old value stays in both.
        uint16_t size = 0;
        try
        {
            size = Support::NumberConverter::ConvertWStringToUInt16(value, true);
        }
        catch (const Support::ErrorException&)
        {
            throw DSSetupException(DS_INVALID_LOG_FILE_SIZE);
        }
        if (size > MAX_LOG_FILE_SIZE_MEGABYTES)
        {
            throw DSSetupException(DS_INVALID_LOG_FILE_SIZE);
        }
    }
    SetValue(LOG_FILE_SIZE_KEY, value);
}

// Makes an attribute string fit for the log: the zero-separated pairs are joined by semicolons,
// and the value of a key ending in PWD is replaced. "DSN=a", a zero and "PWD=b" give
// "DSN=a;PWD=****".
std::string DSDSNConfiguration::MaskPasswords(const orvel_wstring& attributes)
{
    const std::u16string text = attributes.ToStdWString();
    std::u16string masked;
    size_t start = 0;
    // The comparison includes the end of the text, so an empty last piece is handled too. The
    // start always moves past the separator found, which ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find(u'\0', start);
        if (std::u16string::npos == end)
        {
            end = text.size();
        }
        const std::u16string piece = text.substr(start, end - start);
        const size_t equals = piece.find(u'=');
        // A piece without an equals sign gets an empty key and is copied as it is.
        const orvel_wstring key(piece.substr(0, (std::u16string::npos == equals) ? 0 : equals));
        const int32_t keyLength = key.GetLength();
        if ((std::u16string::npos != equals) && (keyLength >= 3) &&
            key.Substr(keyLength - 3).IsEqual(orvel_wstring(u"PWD"), false))
        {
            masked += piece.substr(0, equals + 1) + u"****";
        }
        else
        {
            masked += piece;
        }
        if (end < text.size())
        {
            masked += u';';
        }
        start = end + 1;
    }
    return orvel_wstring(masked).ToUtf8String();
}

// Splits the zero-separated pairs into the map. A pair that comes later replaces an earlier one
// with the same key, and pieces without an equals sign are skipped. When the DSN is refused, the
// pairs before it are already stored.
void DSDSNConfiguration::ParseDSNAttribute(const orvel_wstring& attributes)
{
    LogEntry("ParseDSNAttribute");
    if (nullptr != m_logger)
    {
        // Never a password in the log.
        m_logger->LogInfo(LOG_NAMESPACE, LOG_CLASS, "ParseDSNAttribute", "%s",
                          MaskPasswords(attributes).c_str());
    }
    if (attributes.IsEmpty())
    {
        return;
    }
    const std::u16string text = attributes.ToStdWString();
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(u'\0', start);
        if (std::u16string::npos == end)
        {
            end = text.size();
        }
        // The search may run into a later pair, hence the comparison with the end of this one. The
        // first equals sign splits, so "A=b=c" gives key A and value "b=c".
        const size_t equals = text.find(u'=', start);
        if ((std::u16string::npos != equals) && (equals < end))
        {
            const orvel_wstring key(text.substr(start, equals - start));
            const orvel_wstring value(text.substr(equals + 1, end - equals - 1));
            if (key == orvel_wstring(DSN_KEY))
            {
                // The name goes through SetDSN for its checks; other values are stored unchecked.
                SetDSN(value);
            }
            else
            {
                SetValue(key, value);
            }
        }
        start = end + 1;
    }
}

// Sources are taken by falling priority: the attribute string, the stored data source, then the
// defaults. Each later source only fills keys that are still missing, except the driver name and
// the logging values, which LoadDefaults always sets. The order of the calls is what keeps this
// priority.
void DSDSNConfiguration::Load(const orvel_wstring& attributes)
{
    LogEntry("Load");
    m_isConnectionDialog = false;
    ParseDSNAttribute(attributes);
    const orvel_wstring name = GetDSN();
    if (!name.IsEmpty())
    {
        if (!InstallerLibrary::ValidDSN(Arg(name)))
        {
            throw DSSetupException(DS_INVALID_KEYWORD_VALUE);
        }
        DSI::DSIConnSettingsMap stored;
        ODBC::DataSourceValues::ReadDataSourceValues(name, stored);
        for (const auto& entry : stored)
        {
            // A value given in the attribute string wins over the stored one.
            if (!IsExcluded(entry.first) && !HasValue(entry.first))
            {
                SetValue(entry.first, entry.second.m_text);
            }
        }
    }
    LoadDefaults();
    PostLoadAttributes(attributes);
}

// Works the other way round from the attribute-string form: defaults come first and the given
// settings overwrite them. Nothing is read from the stored data source here.
void DSDSNConfiguration::Load(const DSI::DSIConnSettingsMap& settings, bool connectionDialog)
{
    LogEntry("Load");
    // Set before anything else, because SetDSN ignores names while this flag is on. The settings
    // below are stored through SetValue and so are not affected by it.
    m_isConnectionDialog = connectionDialog;
    LoadConnSettingDefaults();
    for (const auto& setting : settings)
    {
        SetValue(setting.first, setting.second.m_text);
        if (setting.first == orvel_wstring(DRIVER_KEY))
        {
            // The member must follow the setting, since WriteSection and GetConnectionString take
            // the driver name from it and not from the map.
            m_driverName = setting.second.m_text;
        }
    }
    PostLoadSettings(settings);
}

void DSDSNConfiguration::LoadDefaults()
{
    LogEntry("LoadDefaults");
    // The driver name and the logging values replace what is already in the map; only the defaults
    // below respect values that are present.
    SetValue(DRIVER_KEY, m_driverName);
    LoadLoggingProperties();
    DSDefaultSettings defaults;
    GetDefaultSettings(defaults);
    DSDriverValueMap driverValues;
    DSDriverSettingsStore().ReadValues(driverValues);
    // Only keys in the default list are looked up among the driver-wide values, so other entries
    // of that store do not reach the data source.
    for (const auto& entry : defaults)
    {
        if (!HasValue(entry.first))
        {
            // A driver-wide value overrides the built-in default of every new data source.
            const DSDriverValueMap::const_iterator found = driverValues.find(entry.first);
            SetValue(entry.first, (driverValues.end() == found) ? entry.second : found->second);
        }
    }
}

// Overwrites without looking at present values, so it has to run before the given settings are
// stored. Unlike LoadDefaults it does not let driver-wide values replace the built-in defaults.
void DSDSNConfiguration::LoadConnSettingDefaults()
{
    LogEntry("LoadConnSettingDefaults");
    LoadLoggingProperties();
    DSDefaultSettings defaults;
    GetDefaultSettings(defaults);
    for (const auto& entry : defaults)
    {
        SetValue(entry.first, entry.second);
    }
}

void DSDSNConfiguration::LoadLoggingProperties()
{
    LogEntry("LoadLoggingProperties");
    // The stored level is parsed and then held as a number in text form, so that
    // SaveLoggingProperties can compare it as text.
    const orvel_wstring level = GetDriverRegistryValue(LOG_LEVEL_KEY, orvel_wstring(u"0"));
    SetValue(LOG_LEVEL_KEY, Support::NumberConverter::ConvertInt32ToWString(
                                DSI::DSILoggerBase::ParseLogLevel(level.ToUtf8String())));
    SetValue(LOG_PATH_KEY, GetDriverRegistryValue(LOG_PATH_KEY, orvel_wstring(u"")));
    SetValue(LOG_FILE_COUNT_KEY, GetDriverRegistryValue(LOG_FILE_COUNT_KEY, orvel_wstring(u"50")));
    // Read as the driver reads it ("100M" included), held in whole megabytes.
    const orvel_wstring size = GetDriverRegistryValue(LOG_FILE_SIZE_KEY, orvel_wstring(u"20971520"));
    const uint64_t bytes = Support::FileHandler::ParseLogFileSize(size.ToUtf8String());
    // The shift divides by 1048576 and drops the remainder: the default of 20971520 bytes is held
    // as 20, and a size below one megabyte as 0.
    SetValue(LOG_FILE_SIZE_KEY, Support::NumberConverter::ConvertUInt64ToWString(bytes >> 20));
}

// Reads the whole store on each call, so a change made between two calls is seen. The default is
// answered only when the name is missing; a stored empty value is answered as empty.
orvel_wstring DSDSNConfiguration::GetDriverRegistryValue(const orvel_wstring& name,
                                                         const orvel_wstring& defaultValue) const
{
    DSDriverValueMap values;
    DSDriverSettingsStore().ReadValues(values);
    const DSDriverValueMap::const_iterator found = values.find(name);
    return (values.end() == found) ? defaultValue : found->second;
}

void DSDSNConfiguration::SetDriverRegistryValue(const orvel_wstring& name, const orvel_wstring& value)
{
    SetDriverRegistryValues({{name, value}});
}

void DSDSNConfiguration::SetDriverRegistryValues(const DSDriverValueMap& values)
{
    const DSDriverSettingsStore store;
    DSDriverValueMap stored;
    store.ReadValues(stored);
    // Collects only entries that are new or differ from the stored text. Entries of the store that
    // are not in the given map are not touched.
    DSDriverValueMap changed;
    for (const auto& entry : values)
    {
        const DSDriverValueMap::const_iterator kept = stored.find(entry.first);
        if ((stored.end() == kept) || (kept->second != entry.second))
        {
            changed.insert(entry);
        }
    }
    if (changed.empty())
    {
        // Unchanged: the file is left alone (its writer may be another user).
        return;
    }
    std::string errorText;
    // Taken once, so the error below names the same file the write was aimed at.
    const bool isMachineWide = InstallerLibrary::IsSystemConfigMode();
    if (store.WriteValues(changed, isMachineWide, errorText))
    {
        return;
    }
    // The whole write failed with a single error text, so each changed entry is logged with that
    // same text before the exception is thrown.
    if ((nullptr != m_logger) && (m_logger->GetLogLevel() >= WARNING_LEVEL))
    {
        for (const auto& entry : changed)
        {
            m_logger->LogWarning(LOG_NAMESPACE, LOG_CLASS, "SetDriverRegistryValues",
                                 "Error occurred while saving configuration %s=%s. Error message: %s",
                                 entry.first.ToUtf8String().c_str(), entry.second.ToUtf8String().c_str(),
                                 errorText.c_str());
        }
    }
    throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID, orvel_wstring(u"DSSettingsNotWritten"),
                                  {orvel_wstring::FromUtf8(store.GetWrittenFilePath(isMachineWide)),
                                   orvel_wstring::FromUtf8(errorText)});
}

void DSDSNConfiguration::SaveLoggingProperties()
{
    if (nullptr != m_logger)
    {
        m_logger->LogFunctionEntry(LOG_NAMESPACE, LOG_CLASS, "SaveLoggingProperties");
    }
    // Checked before anything is written: a size that is not a number fails the save.
    const orvel_wstring sizeText = GetLogFileSize();
    // Held in 64 bits, so that the multiplication into bytes below does not overflow. An empty
    // size counts as 0.
    const uint64_t megabytes =
        sizeText.IsEmpty() ? 0 : Support::NumberConverter::ConvertWStringToUInt32(sizeText, true);
    // Values the driver already reads (given or by default) are not written:
    // the file, often the machine-wide one, stays untouched.
    const orvel_wstring wanted[] = {GetLogLevel(), GetLogPath(), GetLogFileCount(), sizeText};
    // This overwrites the four logging values in the map with those the driver has now, which is
    // why the wanted ones were copied before and are put back right after. Without that the user's
    // changes would be lost.
    LoadLoggingProperties();
    const orvel_wstring effective[] = {GetLogLevel(), GetLogPath(), GetLogFileCount(), GetLogFileSize()};
    SetValue(LOG_LEVEL_KEY, wanted[0]);
    SetValue(LOG_PATH_KEY, wanted[1]);
    SetValue(LOG_FILE_COUNT_KEY, wanted[2]);
    SetValue(LOG_FILE_SIZE_KEY, wanted[3]);
    // Compared as text, with the size in whole megabytes: a user who leaves 20 while the default
    // applies causes no write.
    if (std::equal(std::begin(wanted), std::end(wanted), std::begin(effective)))
    {
        return;
    }
    try
    {
        // One write: a value the file cannot hold leaves every value as it was.
        SetDriverRegistryValues({{orvel_wstring(LOG_LEVEL_KEY), GetLogLevel()},
                                 {orvel_wstring(LOG_PATH_KEY), GetLogPath()},
                                 {orvel_wstring(LOG_FILE_COUNT_KEY), GetLogFileCount()},
                                 // Bytes in 64 bits: 4096 megabytes is 2^32 bytes.
                                 {orvel_wstring(LOG_FILE_SIZE_KEY),
                                  Support::NumberConverter::ConvertUInt64ToWString(megabytes * BYTES_PER_MEGABYTE)}});
    }
    catch (Support::ErrorException& exception)
    {
        if (nullptr != m_logger)
        {
            m_logger->LogError(LOG_NAMESPACE, LOG_CLASS, "SaveLoggingProperties", "%s",
                               GetExceptionMessage(exception).ToUtf8String().c_str());
        }
        // Rethrown after logging, so that Save still puts the old section back.
        throw;
    }
}

// Runs before the first write, so a value that cannot be kept fails the save while the file is
// still unchanged. It covers the whole map, including logging and excluded keys that do not go
// into the section.
void DSDSNConfiguration::CheckStorable() const
{
    const orvel_wstring name = GetDSN();
    if (name.ToUtf8String().size() > MAX_INI_ENTRY_BYTES)
    {
        ThrowNotStorable(orvel_wstring(DSN_KEY));
    }
    for (const auto& entry : m_attributes)
    {
        if (entry.first.IsEmpty())
        {
            // WriteSection leaves out an empty key as well, so its value needs no check.
            continue;
        }
        const std::string key = entry.first.ToUtf8String();
        const std::string value = entry.second.ToUtf8String();
        // A line break would split the entry in the file, and outer blanks would be lost on
        // reading. The size limit is for key and value together, counted in UTF-8 bytes and not in
        // characters.
        if ((std::string::npos != key.find_first_of("\r\n")) ||
            (std::string::npos != value.find_first_of("\r\n")) || HasSurroundingBlanks(value) ||
            (key.size() + value.size() > MAX_INI_ENTRY_BYTES))
        {
            ThrowNotStorable(entry.first);
        }
    }
}

namespace {

// A key whose value is a password: its name ends in PWD, as for masking.
bool IsPasswordKey(const orvel_wstring& key)
{
    const int32_t length = key.GetLength();
    return (length >= 3) && key.Substr(length - 3).IsEqual(orvel_wstring(u"PWD"), false);
}

// The odbc.ini the installer writes in its configuration mode, found as
// unixODBC finds it.
std::string WrittenOdbcIniPath()
{
    // ODBCSYSINI names a folder, to which the file name is added, while ODBCINI names the file
    // itself. An empty variable counts as unset in both cases.
    if (InstallerLibrary::IsSystemConfigMode())
    {
        const char* folder = getenv("ODBCSYSINI");
        return std::string(((nullptr != folder) && ('\0' != *folder)) ? folder : "/etc") + "/odbc.ini";
    }
    const char* file = getenv("ODBCINI");
    if ((nullptr != file) && ('\0' != *file))
    {
        return file;
    }
    const char* home = getenv("HOME");
    return std::string((nullptr != home) ? home : "") + "/.odbc.ini";
}

// A change of odbc.ini that the installer refused: the message of the key
// with its leading parameters, then the file and the reason, when the file
// (or, for a new one, its folder) may not be written.
[[noreturn]] void ThrowOdbcIniNotWritten(const char16_t* key, std::vector<orvel_wstring> parameters)
{
    const std::string path = WrittenOdbcIniPath();
    const size_t slash = path.rfind('/');
    // The slash is kept, so "/etc/odbc.ini" gives "/etc/" and a file in the root folder gives "/".
    // A bare file name stands for the current folder.
    const std::string folder = (std::string::npos == slash) ? std::string(".") : path.substr(0, slash + 1);
    const int result =
        (0 == access(path.c_str(), F_OK)) ? access(path.c_str(), W_OK) : access(folder.c_str(), W_OK);
    // Access is not the reason for the refusal, so only the general failure can be reported.
    if (0 == result)
    {
        throw DSSetupException(DS_REQUEST_FAILED);
    }
    parameters.push_back(orvel_wstring::FromUtf8(path));
    parameters.push_back(Support::PathUtilities::GetSystemErrorText(errno));
    throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID, orvel_wstring(key), parameters);
}

} // namespace

// Answers whether the section will hold a password that is not empty, which decides if Save
// narrows the file's mode. Excluded keys do not count, because they are not written.
bool DSDSNConfiguration::CheckPasswords(const DSI::DSIConnSettingsMap& before) const
{
    bool holdsPassword = false;
    for (const auto& entry : m_attributes)
    {
        if (!IsPasswordKey(entry.first) || entry.second.IsEmpty() || IsExcluded(entry.first))
        {
            continue;
        }
        holdsPassword = true;
        const DSI::DSIConnSettingsMap::const_iterator stored = before.find(entry.first);
        // A password already stored with the same text may stay in the system file; only a new or
        // changed one is refused. So other settings of such a data source can still be edited.
        const bool isNew = (before.end() == stored) || (stored->second.m_text != entry.second);
        if (isNew && InstallerLibrary::IsSystemConfigMode())
        {
            // Every user reads the system file: no password goes into it.
            throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID,
                                          orvel_wstring(u"DSPasswordInSystemFile"),
                                          {entry.first, orvel_wstring::FromUtf8(WrittenOdbcIniPath())});
        }
    }
    return holdsPassword;
}

void DSDSNConfiguration::RestrictToOwner() const
{
    // A user's file holding a password is for its owner only.
    const std::string path = WrittenOdbcIniPath();
    struct stat status = {};
    // The mode changes only when group or others have some right, and the owner's bits are kept:
    // 0644 becomes 0600. A file already limited to its owner is left alone, and a failing chmod
    // fails the save.
    if ((0 == stat(path.c_str(), &status)) && (0 != (status.st_mode & (S_IRWXG | S_IRWXO))) &&
        (0 != chmod(path.c_str(), status.st_mode & S_IRWXU)))
    {
        throw Support::ErrorException(Support::DIAG_HY000, DS_COMPONENT_ID, orvel_wstring(u"DSPasswordFileOpen"),
                                      {orvel_wstring::FromUtf8(path)});
    }
}

// Creates the section with its driver first, then writes the entries one by one. A refused entry
// throws with the earlier ones already in the file, so the caller has to undo them, as Save does
// with RestoreSection.
void DSDSNConfiguration::WriteSection(const orvel_wstring& name)
{
    if (!InstallerLibrary::WriteDSNToIni(Arg(name), Arg(m_driverName.IsNull() ? EmptyText() : m_driverName)))
    {
        ThrowOdbcIniNotWritten(u"DSOdbcIniNotWritten", {});
    }
    const orvel_wstring fileName(ODBC_INI);
    for (const auto& entry : m_attributes)
    {
        // An empty key would be taken by the installer as the removal of the section.
        if (entry.first.IsEmpty() || IsExcluded(entry.first) || IsLoggingKey(entry.first) ||
            IsKey(entry.first, DSN_KEY))
        {
            continue;
        }
        // Null is turned into empty text, because the installer takes a null value as a request to
        // delete the entry.
        const orvel_wstring& value = entry.second.IsNull() ? EmptyText() : entry.second;
        if (!InstallerLibrary::WritePrivateProfileString(Arg(name), Arg(entry.first), Arg(value),
                                                         Arg(fileName)))
        {
            ThrowOdbcIniNotWritten(u"DSOdbcIniNotWritten", {});
        }
    }
}

void DSDSNConfiguration::RemoveSection(const orvel_wstring& name)
{
    if (!InstallerLibrary::RemoveDSNFromIni(Arg(name)))
    {
        ThrowOdbcIniNotWritten(u"DSOdbcIniNotRemoved", {name});
    }
}

// Puts back the entries read before the save. The results of the writes are not checked: it runs
// while another exception is handled, and that one is what the user should see.
void DSDSNConfiguration::RestoreSection(const orvel_wstring& name, const DSI::DSIConnSettingsMap& before)
{
    const orvel_wstring fileName(ODBC_INI);
    // A null key removes the whole section, so entries added by the failed save go too. For a data
    // source that did not exist before, nothing is written afterwards and the section stays gone.
    InstallerLibrary::WritePrivateProfileString(Arg(name), nullptr, nullptr, Arg(fileName));
    const DSI::DSIConnSettingsMap::const_iterator driver = before.find(orvel_wstring(DRIVER_KEY));
    if (before.end() != driver)
    {
        InstallerLibrary::WritePrivateProfileString(Arg(name), Arg(driver->first), Arg(driver->second.m_text),
                                                    Arg(fileName));
    }
    for (const auto& entry : before)
    {
        // The driver entry was written above, ahead of the others, and is not written twice.
        if (before.end() == driver || (entry.first != driver->first))
        {
            InstallerLibrary::WritePrivateProfileString(Arg(name), Arg(entry.first), Arg(entry.second.m_text),
                                                        Arg(fileName));
        }
    }
}

void DSDSNConfiguration::Save()
{
    LogEntry("Save");
    // Runs before the name is read and the values are checked, so what it changes is checked and
    // saved as well.
    PrepareForSave();
    const orvel_wstring name = GetDSN();
    if (name.IsEmpty())
    {
        // The installer would take an empty section name for no section at all.
        throw DSSetupException(DS_REQUEST_FAILED);
    }
    CheckStorable();
    // Must be read before the first write: it tells CheckPasswords which passwords are new, and
    // RestoreSection what to put back.
    DSI::DSIConnSettingsMap before;
    ODBC::DataSourceValues::ReadDataSourceValues(name, before);
    const bool holdsPassword = CheckPasswords(before);
    try
    {
        WriteSection(name);
        // The system file's mode is never narrowed: other users read it.
        if (holdsPassword && !InstallerLibrary::IsSystemConfigMode())
        {
            RestrictToOwner();
        }
        // Last step of the block, so no later failure can leave new driver-wide logging values
        // beside a restored section.
        SaveLoggingProperties();
    }
    catch (...)
    {
        RestoreSection(name, before);
        throw;
    }
    // Reached only when the section and the logging values were both handled without an exception.
    PostSave();
}

// Adds to the given map: an entry with the same key is replaced, others stay. The logging keys are
// left out, and PostGetConnectionSettings sees the map last.
void DSDSNConfiguration::GetConnectionSettings(DSI::DSIConnSettingsMap& settings)
{
    PrepareForSave();
    for (const auto& entry : m_attributes)
    {
        if (!IsLoggingKey(entry.first))
        {
            settings[entry.first] = Support::Variant(entry.second);
        }
    }
    PostGetConnectionSettings(settings);
}

orvel_wstring DSDSNConfiguration::GetConnectionString() const
{
    return GetConnectionString(DSAttributeMap());
}

// Builds the string from a copy of the map, so the overrides do not change this object. With
// driver D, a held UID of a, and overrides UID=b and X=c, the result is
// "Driver={D};UID={b};X={c}".
orvel_wstring DSDSNConfiguration::GetConnectionString(const DSAttributeMap& overrides) const
{
    orvel_wstring result = orvel_wstring(u"Driver=") + Braced(m_driverName);
    DSAttributeMap values = m_attributes;
    DSAttributeMap added;
    for (const auto& entry : overrides)
    {
        const DSAttributeMap::iterator found = values.find(entry.first);
        if (values.end() == found)
        {
            // Keys not in the map are gathered apart and follow all held ones, so an override of a
            // held key keeps that key's place.
            added.insert(entry);
        }
        else
        {
            found->second = entry.second;
        }
    }
    for (const DSAttributeMap* map : {&values, &added})
    {
        for (const auto& entry : *map)
        {
            // The filter applies to overrides too, so a DSN given there does not reach the string.
            if (entry.first.IsEmpty() || IsKey(entry.first, LOG_LEVEL_KEY) ||
                IsKey(entry.first, LOG_NAMESPACE_KEY) || IsKey(entry.first, LOG_PATH_KEY) ||
                IsKey(entry.first, DSN_KEY))
            {
                continue;
            }
            result += orvel_wstring(u";") + entry.first + orvel_wstring(u"=") + Braced(entry.second);
        }
    }
    return result;
}

// Answers the system's text for the number, with the placeholder "<unknown>" replaced by words fit
// to show to a user.
orvel_wstring DSDSNConfiguration::GetSystemErrorMessage(int32_t errorCode)
{
    const orvel_wstring text = Support::PathUtilities::GetSystemErrorText(errorCode);
    return (text == orvel_wstring(u"<unknown>")) ? orvel_wstring(u"Unknown error") : text;
}

} // namespace DriverSupport
} // namespace Orvel
