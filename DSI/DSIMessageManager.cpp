/*
 * Finds the message for a locale, component and key, and caches what it finds. LoadMessage is the
 * way in: it takes the manager's lock, asks the cache, then the locale's files through the private
 * FindMessage, and then a fallback that depends on the component. A native code of -1 is the
 * shared sign for "not found" along this path. The private helpers take no lock themselves and
 * rely on LoadMessage holding it.
 */
#include "DSI/DSIMessageManager.h"

#include <strings.h>

#include "DSI/DSIException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace DSI {

using Support::orvel_wstring;

namespace {

// Compared exactly with the requested locale, so "en_us" counts as a different locale here
// although its file names come out the same.
const char* const DEFAULT_LOCALE = "en-US";
const char* const STANDARD_FILES[] = {"ODBCMessages", "SQLEngineMessages", "CSCommonMessages",
                                      "ServerMessages", "OLEDBMessages"};

} // namespace

DSIMessageManager::DSIMessageManager() : m_isVendorPrefixed(true)
{
    RegisterComponentFile("ODBCMessages", {1, 2, 3});
    RegisterComponentFile("SQLEngineMessages", {4});
    RegisterComponentFile("CSCommonMessages", {6, 5});
    RegisterComponentFile("ServerMessages", {7});
    RegisterComponentFile("OLEDBMessages", {11});
    // Called without the lock, as no other thread can know the object during its construction. It
    // only creates file objects; the files are opened by later lookups.
    LoadLocale(DEFAULT_LOCALE);
}

DSIMessageManager::~DSIMessageManager() = default;

bool DSIMessageManager::IsStandardComponent(int32_t componentId)
{
    return ((1 <= componentId) && (componentId <= 7)) || (11 == componentId);
}

void DSIMessageManager::RegisterComponentFile(const std::string& fileName,
                                              const std::vector<int32_t>& componentIds)
{
    // Registrations may come while other threads look messages up.
    Support::CriticalSectionLock lock(m_lock);
    for (int32_t id : componentIds)
    {
        m_componentFiles.emplace(id, fileName);
    }
}

void DSIMessageManager::SetVendorName(const orvel_wstring& vendor)
{
    Support::CriticalSectionLock lock(m_lock);
    // Brackets are added here, so the vendor "X" puts "[X]" directly before the message's own tag.
    m_vendorPrefix = orvel_wstring(u"[") + vendor + orvel_wstring(u"]");
}

void DSIMessageManager::LoadLocale(const std::string& locale)
{
    // Must run once per locale, or the list would hold the standard files twice; m_loadedLocales
    // guards that.
    FileList& files = m_filesByLocale[locale];
    for (const char* name : STANDARD_FILES)
    {
        files.emplace_back(new DSIMessageFile(name, locale));
    }
    m_loadedLocales.insert(locale);
}

bool DSIMessageManager::FindMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                                    orvel_wstring& message, int32_t& nativeErrorCode, std::string& fileName)
{
    auto component = m_componentFiles.find(componentId);
    if (m_componentFiles.end() == component)
    {
        message = orvel_wstring(u"[DSI] Invalid source component ID: ") +
                  Support::NumberConverter::ConvertInt32ToWString(componentId);
        nativeErrorCode = -1;
        return false;
    }
    // Set even when no file object is found, so the caller can tell a registered component from an
    // unknown one, whose name stays empty.
    fileName = component->second;
    if (0 == m_loadedLocales.count(locale))
    {
        LoadLocale(locale);
    }
    for (std::unique_ptr<DSIMessageFile>& file : m_filesByLocale[locale])
    {
        if (0 == strcasecmp(file->GetName().c_str(), fileName.c_str()))
        {
            // The result is ignored on purpose of the return value: true means that a file object
            // exists, and a missing key or unopened file shows in the code of -1.
            file->FindMessage(locale, key, componentId, message, nativeErrorCode);
            return true;
        }
    }
    nativeErrorCode = -1;
    return false;
}

void DSIMessageManager::LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                                    orvel_wstring& message, int32_t& nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    if (m_cache.Find(locale, key, componentId, message, nativeErrorCode))
    {
        return;
    }
    nativeErrorCode = -1;
    std::string fileName;
    const bool hasFileObject = FindMessage(locale, key, componentId, message, nativeErrorCode, fileName);
    if (-1 == nativeErrorCode)
    {
        const bool hasFile = !fileName.empty();
        // Components outside the standard set have no file object at first, so theirs is created
        // on demand. They get no fallback to the default locale.
        if (!IsStandardComponent(componentId) && hasFile)
        {
            // A key missing from a file already open is not looked for by
            // opening the same file again.
            if (!hasFileObject)
            {
                std::unique_ptr<DSIMessageFile> file(new DSIMessageFile(fileName, locale));
                if (file->FindMessage(locale, key, componentId, message, nativeErrorCode))
                {
                    // Kept only if the file opened, even when the key was not in it. Later lookups
                    // then find it in the list, while a file that failed to open is tried again
                    // next time.
                    m_filesByLocale[locale].push_back(std::move(file));
                }
            }
        }
        else if ((locale != DEFAULT_LOCALE) || !hasFile)
        {
            // A standard component's message missing in "fr-FR", say, is looked for in "en-US".
            FindMessage(DEFAULT_LOCALE, key, componentId, message, nativeErrorCode, fileName);
        }
        if (-1 == nativeErrorCode)
        {
            // Misses are not cached, so asking for the same key again searches the files again.
            // The "[DSI]" text goes out without the vendor prefix.
            return;
        }
    }
    if (m_isVendorPrefixed)
    {
        message = m_vendorPrefix + message;
    }
    // Stored under the requested locale even when the text came from the default one, so the next
    // request is a direct hit.
    m_cache.Insert(locale, key, componentId, message, nativeErrorCode);
}

void DSIMessageManager::ThrowFeatureNotSupported()
{
    throw DSIException(Support::DIAG_HYC00, orvel_wstring(u"FuncNotSupported"));
}

void DSIMessageManager::ThrowRequiredSettingNotFound(const orvel_wstring& settingName)
{
    // The setting's name travels as the message's parameter. Being static, this needs no manager
    // and does no lookup.
    throw DSIException(Support::DIAG_28000, orvel_wstring(u"DSIReqSettingNotFound"), {settingName});
}

} // namespace DSI
} // namespace Orvel
