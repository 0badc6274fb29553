#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DSI/DSIMessageCache.h"
#include "DSI/DSIMessageFile.h"
#include "Support/CriticalSection.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// The store behind the message source: which file holds each component's
// messages, the files of each locale asked for, the "en-US" fallback of the
// system's own components (1 to 7 and 11), the vendor prefix and the cache.
//
// Lock order: the manager's lock, then the cache's. Every lookup holds the
// manager's lock throughout, file parsing included, so a message file is
// never used by two threads at once.
class DSIMessageManager
{
public:
    DSIMessageManager();
    virtual ~DSIMessageManager();

    DSIMessageManager(const DSIMessageManager&) = delete;
    DSIMessageManager& operator=(const DSIMessageManager&) = delete;

    // Maps each id to the file unless it is mapped already (the first wins).
    void RegisterComponentFile(const std::string& fileName, const std::vector<int32_t>& componentIds);
    void SetVendorName(const Support::orvel_wstring& vendor);
    // nativeErrorCode is -1 when the key was not found; message then holds a
    // "[DSI]" text saying what was missing.
    void LoadMessage(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                     Support::orvel_wstring& message, int32_t& nativeErrorCode);

    static bool IsStandardComponent(int32_t componentId);

    // Raisers for the layers above.
    [[noreturn]] static void ThrowFeatureNotSupported();
    [[noreturn]] static void ThrowRequiredSettingNotFound(const Support::orvel_wstring& settingName);

private:
    typedef std::vector<std::unique_ptr<DSIMessageFile>> FileList;

    // True when the locale's list has a file of the component's name (whether
    // or not the key was in it).
    bool FindMessage(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                     Support::orvel_wstring& message, int32_t& nativeErrorCode, std::string& fileName);
    void LoadLocale(const std::string& locale);

    std::map<std::string, FileList> m_filesByLocale;
    std::map<int32_t, std::string> m_componentFiles;
    DSIMessageCache m_cache;
    std::set<std::string> m_loadedLocales;
    Support::CriticalSection m_lock;
    Support::orvel_wstring m_vendorPrefix;
    bool m_isVendorPrefixed;
};

} // namespace DSI
} // namespace Orvel
