#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "Support/EncodingType.h"
#include "Support/PathUtilities.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Less-than of setting names: ASCII letter case ignored, so the host's locale
// never changes which setting a key finds.
struct AsciiCaseInsensitiveLess
{
    bool operator()(const std::string& left, const std::string& right) const;
};

// The driver-wide settings (logging, encodings, message files, locale, swap
// files, memory manager), read once per instance: from the section of the
// driver's configuration file in the library's directory, or, only when
// that file cannot be opened, from the settings store (the per-user file,
// else the per-machine one; see IniFileStore).
//
// One instance per process. The driver identity's key path, configuration
// file name and module are kept outside the instance and applied to every
// new one, so a start-up after a full shutdown reads the driver's own file.
// Creation and configuration run during start-up; loading is serialised and
// a loaded instance is only read.
class OrvelSettingReader
{
public:
    typedef std::map<std::string, std::string, AsciiCaseInsensitiveLess> Settings;

    // Create the instance when none exists (nothing otherwise), then apply
    // the identity's values.
    static void Initialize(const orvel_wstring& keyPath, const orvel_wstring& branch);
    static void InitializeForVendor(const orvel_wstring& vendorName, const orvel_wstring& configFileName,
                                    const orvel_wstring& branch);
    // The identity's values: kept for every later instance and set on the
    // current one.
    static void SetKeyPath(const orvel_wstring& keyPath);
    static void SetConfigFileName(const orvel_wstring& configFileName);
    static void SetModuleHandle(ModuleHandle module);
    // Forgets the identity's values (for a process that configures the
    // reader anew).
    static void ClearIdentity();
    // Deletes the instance; a later start-up creates a new one.
    static void Destroy();
    static OrvelSettingReader* GetInstance() noexcept { return s_instance.load(std::memory_order_acquire); }

    // The value of a setting (letter case of the key ignored), the empty text
    // when absent. Loads the settings on the first call; a loading failure
    // (ProductException "IniParseError") propagates and the next call tries
    // again.
    std::string GetSetting(const std::string& key);

    const orvel_wstring& GetKeyPath() const noexcept { return m_keyPath; }
    const orvel_wstring& GetConfigFileName() const noexcept { return m_configFileName; }
    const orvel_wstring& GetBranch() const noexcept { return m_branch; }
    ModuleHandle GetModuleHandle() const noexcept { return m_module; }

    // Typed getters of the instance's settings; without an instance every
    // setting is empty.
    // "UTF-8" 0, "UTF-16" or empty 1, "UTF-32" 3 (exact text); any other
    // value sets the driver-manager encoding to UTF-16LE and throws
    // StartupInitException.
    static EncodingType GetDriverManagerEncoding();
    // $ORVEL_APP_ANSI_ENCODING when set (also when empty), else
    // "ANSIENCODING": empty -1, "UTF-16" 1, "UTF-32" 3, else the encoding
    // registry's id; an unknown name throws StartupInitException.
    static EncodingType GetAppCharEncoding();
    static std::string GetErrorMessagesPath(const std::string& base);
    static std::string GetDriverLocale();
    static std::string GetLogFileCount();
    static std::string GetLogFileSize();
    static std::string GetLogLevel();
    static std::string GetLogNamespace();
    // The value and a separator; "./" when empty.
    static std::string GetLogPath();
    static std::string GetLogType();
    // The value and a separator; the temporary directory when empty.
    static std::string GetSwapFilePath();
    static bool GetTraceToStdErr();
    static std::string GetMemoryManagerStrategy();
    static std::string GetMemoryManagerMemoryLimit();
    static std::string GetMemoryManagerThresholdPercent();

    static constexpr const char* APP_ANSI_ENCODING_VARIABLE = "ORVEL_APP_ANSI_ENCODING";

private:
    OrvelSettingReader(const orvel_wstring& configFileName, const orvel_wstring& keyPath,
                       const orvel_wstring& branch);

    static void CreateInstance(const orvel_wstring& configFileName, const orvel_wstring& keyPath,
                               const orvel_wstring& branch);
    static std::string ReadSetting(const char* key);
    // ReadSetting, with a failure of the loading taken as the empty value.
    static std::string ReadSettingOrEmpty(const char* key);
    void Load();

    Settings m_settings;
    orvel_wstring m_configFileName;
    orvel_wstring m_keyPath;
    ModuleHandle m_module;
    orvel_wstring m_branch;
    std::atomic<bool> m_isLoaded;
    std::mutex m_loadLock;

    static std::atomic<OrvelSettingReader*> s_instance;
};

} // namespace Support
} // namespace Orvel
