/*
 * Keeps messages in nested maps, by locale, then component id, then key. Both operations hold the
 * cache's own lock from start to end.
 */
#include "DSI/DSIMessageCache.h"

#include "Support/CriticalSectionLock.h"

namespace Orvel {
namespace DSI {

bool DSIMessageCache::Find(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                           Support::orvel_wstring& message, int32_t& nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    auto byLocale = m_entries.find(locale);
    if (m_entries.end() == byLocale)
    {
        // A miss at any depth leaves both output parameters untouched. Using find instead of the
        // index operator keeps failed lookups from adding empty maps.
        return false;
    }
    auto byComponent = byLocale->second.find(componentId);
    if (byLocale->second.end() == byComponent)
    {
        return false;
    }
    auto byKey = byComponent->second.find(key);
    if (byComponent->second.end() == byKey)
    {
        return false;
    }
    message = byKey->second.m_message;
    nativeErrorCode = byKey->second.m_nativeErrorCode;
    return true;
}

void DSIMessageCache::Insert(const std::string& locale, const Support::orvel_wstring& key,
                             int32_t componentId, const Support::orvel_wstring& message,
                             int32_t nativeErrorCode)
{
    Support::CriticalSectionLock lock(m_lock);
    // The index operators create the missing outer maps, while emplace keeps an entry already
    // stored under the key.
    m_entries[locale][componentId].emplace(key, Entry{message, nativeErrorCode});
}

} // namespace DSI
} // namespace Orvel
