/*
 * Serves driver-wide settings as text from one process-wide instance that reads its configuration
 * on the first lookup. Start-up publishes the instance through CreateInstance, whose constructor
 * lets remembered identity values override the arguments. The static getters go through
 * ReadSetting or ReadSettingOrEmpty to GetSetting, which runs Load once and afterwards only
 * searches the map. One lock guards creation, destruction and identity changes, and a second one,
 * inside the instance, serialises loading. The configuration file name, module and branch must be
 * in place before the first getter runs, because a finished load is not repeated.
 */
#include "Support/OrvelSettingReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/IniFileReader.h"
#include "Support/IniFileStore.h"
#include "Support/Platform.h"
#include "Support/StartupInitException.h"
#include "Support/StringUtilities.h"

namespace Orvel {
namespace Support {

// Written only while ConfigurationLock is held; GetInstance reads it without the lock, so the
// stores carry release ordering.
std::atomic<OrvelSettingReader*> OrvelSettingReader::s_instance{nullptr};

namespace {

// The driver identity's configuration, outlasting instances.
struct Identity
{
    orvel_wstring m_keyPath;
    orvel_wstring m_configFileName;
    ModuleHandle m_module = nullptr;
    // These flags tell a value that was set, even to an empty text or a null module, from one
    // never set. Only a set value overrides a constructor argument.
    bool m_hasKeyPath = false;
    bool m_hasConfigFileName = false;
    bool m_hasModule = false;
};

// Allocated once and never deleted, so no static destructor can remove the mutex while a late
// thread or another static's destructor still locks it.
std::mutex& ConfigurationLock()
{
    static std::mutex* s_lock = new std::mutex();
    return *s_lock;
}

// Callers hold ConfigurationLock while they use the returned reference, since the object itself
// has no protection.
Identity& GetIdentity()
{
    static Identity* s_identity = new Identity();
    return *s_identity;
}

std::string WithSeparator(const std::string& path)
{
    return path + PATH_SEPARATOR;
}

} // namespace

// Compares bytes after folding ASCII letters, so "LogPath" and "LOGPATH" are equivalent and share
// one map entry. When one name is a prefix of the other the shorter sorts first: "LogFile" comes
// before "LogFileSize".
bool AsciiCaseInsensitiveLess::operator()(const std::string& left, const std::string& right) const
{
    size_t length = std::min(left.size(), right.size());
    for (size_t i = 0; i < length; ++i)
    {
        // Unsigned bytes give the same order whether plain char is signed or not; bytes above 0x7F
        // sort after ASCII.
        unsigned char a = static_cast<unsigned char>(StringUtilities::ToAsciiUpper(left[i]));
        unsigned char b = static_cast<unsigned char>(StringUtilities::ToAsciiUpper(right[i]));
        if (a != b)
        {
            return a < b;
        }
    }
    return left.size() < right.size();
}

OrvelSettingReader::OrvelSettingReader(const orvel_wstring& configFileName, const orvel_wstring& keyPath,
                                       const orvel_wstring& branch)
    : m_configFileName(configFileName), m_keyPath(keyPath), m_module(nullptr), m_branch(branch),
      m_isLoaded(false)
{
    // Read without locking here because CreateInstance, which runs this constructor, already holds
    // ConfigurationLock; taking it again would deadlock.
    const Identity& identity = GetIdentity();
    if (identity.m_hasKeyPath)
    {
        m_keyPath = identity.m_keyPath;
    }
    if (identity.m_hasConfigFileName)
    {
        m_configFileName = identity.m_configFileName;
    }
    if (identity.m_hasModule)
    {
        m_module = identity.m_module;
    }
}

// The first call wins: while an instance exists, later arguments are dropped. The check can be
// relaxed because every store happens under this lock, and the release store pairs with the
// acquire in GetInstance so that readers see a fully built object.
void OrvelSettingReader::CreateInstance(const orvel_wstring& configFileName, const orvel_wstring& keyPath,
                                        const orvel_wstring& branch)
{
    std::lock_guard<std::mutex> lock(ConfigurationLock());
    if (nullptr == s_instance.load(std::memory_order_relaxed))
    {
        s_instance.store(new OrvelSettingReader(configFileName, keyPath, branch), std::memory_order_release);
    }
}

// The file name starts out empty, so it has to come from SetConfigFileName, called either before
// or after this.
void OrvelSettingReader::Initialize(const orvel_wstring& keyPath, const orvel_wstring& branch)
{
    CreateInstance(orvel_wstring(u""), keyPath, branch);
}

// The vendor name takes the key path's place, and a key path kept in the identity still replaces
// it.
void OrvelSettingReader::InitializeForVendor(const orvel_wstring& vendorName,
                                             const orvel_wstring& configFileName, const orvel_wstring& branch)
{
    CreateInstance(configFileName, vendorName, branch);
}

void OrvelSettingReader::SetKeyPath(const orvel_wstring& keyPath)
{
    std::lock_guard<std::mutex> lock(ConfigurationLock());
    Identity& identity = GetIdentity();
    identity.m_keyPath = keyPath;
    identity.m_hasKeyPath = true;
    if (OrvelSettingReader* instance = s_instance.load(std::memory_order_relaxed))
    {
        instance->m_keyPath = keyPath;
    }
}

// Changes what the current instance reads only if it has not loaded yet; settings already loaded
// stay as they are. Load reads the name without this lock, so call this before other threads start
// reading settings.
void OrvelSettingReader::SetConfigFileName(const orvel_wstring& configFileName)
{
    std::lock_guard<std::mutex> lock(ConfigurationLock());
    Identity& identity = GetIdentity();
    identity.m_configFileName = configFileName;
    identity.m_hasConfigFileName = true;
    if (OrvelSettingReader* instance = s_instance.load(std::memory_order_relaxed))
    {
        instance->m_configFileName = configFileName;
    }
}

void OrvelSettingReader::SetModuleHandle(ModuleHandle module)
{
    std::lock_guard<std::mutex> lock(ConfigurationLock());
    Identity& identity = GetIdentity();
    identity.m_module = module;
    identity.m_hasModule = true;
    if (OrvelSettingReader* instance = s_instance.load(std::memory_order_relaxed))
    {
        instance->m_module = module;
    }
}

// The current instance keeps the values it has already copied; only instances created later are
// affected.
void OrvelSettingReader::ClearIdentity()
{
    std::lock_guard<std::mutex> lock(ConfigurationLock());
    GetIdentity() = Identity();
}

void OrvelSettingReader::Destroy()
{
    std::lock_guard<std::mutex> lock(ConfigurationLock());
    // The pointer is unpublished before the object is deleted, and deleting null when there is no
    // instance does nothing. No thread may still be using a pointer obtained earlier from
    // GetInstance.
    delete s_instance.exchange(nullptr, std::memory_order_acq_rel);
}

// Runs under m_loadLock, called from GetSetting. Everything is gathered in locals and swapped in
// at the end, so an exception on the way leaves m_settings untouched for the next attempt.
void OrvelSettingReader::Load()
{
    SettingMap result;
    IniFileReader fileReader(false, m_module);
    if (!fileReader.ReadSection(result, m_configFileName, m_branch))
    {
        IniFileStore store(m_configFileName, false);
        store.ReadValues(result, std::string(), m_branch);
    }
    Settings settings;
    for (const auto& entry : result)
    {
        // Names that differ only in ASCII case land on the same entry, and the one visited last
        // supplies the value.
        settings[entry.first.ToUtf8String()] = entry.second.m_text.ToUtf8String();
    }
    m_settings.swap(settings);
}

std::string OrvelSettingReader::GetSetting(const std::string& key)
{
    // Double-checked loading: the acquire pairs with the release store below, so a thread that
    // sees true also sees the filled map. If Load throws, the flag stays false and the guard frees
    // the lock, which lets the next call retry.
    if (!m_isLoaded.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> lock(m_loadLock);
        if (!m_isLoaded.load(std::memory_order_relaxed))
        {
            Load();
            m_isLoaded.store(true, std::memory_order_release);
        }
    }
    // Only looked up: the loaded map is shared by every reading thread.
    Settings::const_iterator found = m_settings.find(key);
    return (m_settings.end() == found) ? std::string() : found->second;
}

std::string OrvelSettingReader::ReadSetting(const char* key)
{
    OrvelSettingReader* instance = GetInstance();
    return (nullptr == instance) ? std::string() : instance->GetSetting(key);
}

// Absorbs only ErrorException and types derived from it; anything else still reaches the caller.
std::string OrvelSettingReader::ReadSettingOrEmpty(const char* key)
{
    try
    {
        return ReadSetting(key);
    }
    catch (const ErrorException&)
    {
        return std::string();
    }
}

EncodingType OrvelSettingReader::GetDriverManagerEncoding()
{
    Platform::TraceToStdErr("OrvelSettingReader::GetDriverManagerEncoding()");
    std::string value = ReadSettingOrEmpty("DRIVERMANAGERENCODING");
    // Empty covers a missing instance, an absent setting and a failed load alike.
    if (value.empty())
    {
        Platform::TraceToStdErr("DriverManagerEncoding setting not loaded, using default: UTF-16_LE.");
        return ENC_UTF16_LE;
    }
    if ("UTF-8" == value)
    {
        return ENC_UTF8;
    }
    if ("UTF-16" == value)
    {
        return ENC_UTF16_LE;
    }
    if ("UTF-32" == value)
    {
        return ENC_UTF32_LE;
    }
    static const char16_t* const s_error = u"DriverManagerEncoding setting is not a legal encoding.";
    Platform::TraceToStdErr("DriverManagerEncoding setting is not a legal encoding.");
    // The driver keeps talking to the Driver Manager in its default encoding.
    orvel_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    throw StartupInitException(orvel_wstring(s_error));
}

EncodingType OrvelSettingReader::GetAppCharEncoding()
{
    Platform::TraceToStdErr("OrvelSettingReader::GetAppCharEncoding()");
    // Set but empty is a value of its own (the default converter); unset
    // defers to the setting.
    const char* variable = getenv(APP_ANSI_ENCODING_VARIABLE);
    // A variable that is set hides the setting completely, and the settings are then not even
    // loaded on this path.
    std::string value = (nullptr != variable) ? std::string(variable) : ReadSettingOrEmpty("ANSIENCODING");
    if (value.empty())
    {
        return ENC_UNSET;
    }
    // These two names are answered here as little-endian without asking the registry; other names,
    // "UTF-8" included, go to the registry.
    if ("UTF-16" == value)
    {
        return ENC_UTF16_LE;
    }
    if ("UTF-32" == value)
    {
        return ENC_UTF32_LE;
    }
    try
    {
        return EncodingRegistry::GetEncodingType(value);
    }
    catch (const ErrorException&)
    {
        Platform::TraceToStdErr("ANSIEncoding setting is not a legal encoding.");
        throw StartupInitException(orvel_wstring(u"ANSIEncoding setting is not a legal encoding."));
    }
}

// A failed load propagates from here, unlike in the encoding and locale getters. The base is
// joined to a relative value without a separator, so it must end in one: "/opt/drv/" with "msgs"
// gives "/opt/drv/msgs/", while an absolute "/msgs" ignores the base and gives "/msgs/".
std::string OrvelSettingReader::GetErrorMessagesPath(const std::string& base)
{
    std::string value = ReadSetting("ERRORMESSAGESPATH");
    if (value.empty())
    {
        return base;
    }
    return PathUtilities::IsRelativePath(value) ? WithSeparator(base + value) : WithSeparator(value);
}

std::string OrvelSettingReader::GetDriverLocale()
{
    // A failed load also ends in the "en-US" default, so the locale can be asked for even when the
    // configuration cannot be read.
    std::string value = ReadSettingOrEmpty("DriverLocale");
    return value.empty() ? std::string("en-US") : value;
}

std::string OrvelSettingReader::GetLogFileCount()
{
    // Handed on as unparsed text; converting it and handling an empty value are left to the
    // caller.
    return ReadSetting("LogFileCount");
}

std::string OrvelSettingReader::GetLogFileSize()
{
    return ReadSetting("LogFileSize");
}

std::string OrvelSettingReader::GetLogLevel()
{
    return ReadSetting("LogLevel");
}

std::string OrvelSettingReader::GetLogNamespace()
{
    return ReadSetting("LogNamespace");
}

std::string OrvelSettingReader::GetLogPath()
{
    std::string value = ReadSetting("LogPath");
    return WithSeparator(value.empty() ? std::string(".") : value);
}

std::string OrvelSettingReader::GetLogType()
{
    return ReadSetting("LogType");
}

std::string OrvelSettingReader::GetSwapFilePath()
{
    std::string value = ReadSetting("SWAPFILEPATH");
    // The temporary directory already ends in a separator, so only a configured value gets one
    // added.
    return value.empty() ? PathUtilities::GetTemporaryDirectory() : WithSeparator(value);
}

bool OrvelSettingReader::GetTraceToStdErr()
{
    // Only the exact text "1" turns tracing on; "true", "01" or an absent setting give false.
    return "1" == ReadSetting("TRACETOSTDERR");
}

std::string OrvelSettingReader::GetMemoryManagerStrategy()
{
    return ReadSetting("MemoryManagerStrategy");
}

std::string OrvelSettingReader::GetMemoryManagerMemoryLimit()
{
    return ReadSetting("MemoryManagerMemoryLimit");
}

std::string OrvelSettingReader::GetMemoryManagerThresholdPercent()
{
    return ReadSetting("MemoryManagerThresholdPercent");
}

} // namespace Support
} // namespace Orvel
