#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Support/CriticalSection.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// Messages found, by locale, component and key (case-sensitive), with the
// vendor prefix and before parameter substitution. Entries are never
// replaced. Taken inside the manager's lock.
class DSIMessageCache
{
public:
    bool Find(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
              Support::orvel_wstring& message, int32_t& nativeErrorCode);
    void Insert(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                const Support::orvel_wstring& message, int32_t nativeErrorCode);

private:
    struct Entry
    {
        Support::orvel_wstring m_message;
        int32_t m_nativeErrorCode;
    };

    std::map<std::string, std::map<int32_t, std::map<Support::orvel_wstring, Entry>>> m_entries;
    Support::CriticalSection m_lock;
};

} // namespace DSI
} // namespace Orvel
