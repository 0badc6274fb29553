#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/SharedObject.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Where message keys become text. An exception carries a component id and a
// message key; the source finds the message of that key in the component's
// message file for a locale (a narrow name such as "en-US"), substitutes the
// parameters by their index, and gives the message's native error code. When
// the message cannot be found the native error code is -1 and the message is
// NULL or a text of the source's own saying what was not found.
//
// One source is shared by all threads through SharedPtr; it serializes its
// own lookups, so callers hold no lock of theirs while they call it.
class IMessageSource : public SharedObject
{
public:
    virtual ~IMessageSource() {}

    // The native error code of the key in the default locale; -1 when not found.
    virtual int32_t LoadMessage(const orvel_wstring& key, int32_t componentId) = 0;

    virtual void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                             const std::vector<orvel_wstring>& parameters, orvel_wstring& message,
                             int32_t& nativeErrorCode) = 0;

    virtual void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                             const std::vector<orvel_wstring>& parameters, orvel_wstring& message) = 0;

    // Without substitution: placeholders stay in the text.
    virtual void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                             orvel_wstring& message, int32_t& nativeErrorCode) = 0;

    virtual void LoadMessage(const std::string& locale, const orvel_wstring& key, int32_t componentId,
                             orvel_wstring& message) = 0;
};

} // namespace Support
} // namespace Orvel
