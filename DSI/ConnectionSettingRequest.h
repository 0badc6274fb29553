#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Support/TypedDataWrapper/Variant.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

// The connection settings of a connect, keyed case-insensitively.
typedef std::map<Support::orvel_wstring, Support::Variant, Support::CaseInsensitiveComparator>
    DSIConnSettingsMap;

// A setting the data store still needs before it can connect.
class ConnectionSettingRequest
{
public:
    // The kinds of request: a setting the data store would also accept, one
    // it cannot connect without, and a value it supplies itself (the first
    // allowed value).
    static constexpr int32_t OPTIONAL = 0;
    static constexpr int32_t REQUIRED = 1;
    static constexpr int32_t SUPPLIED = 2;

    ConnectionSettingRequest(const Support::orvel_wstring& label, const std::vector<Support::Variant>& values,
                             int32_t kind)
        : m_label(label), m_values(values), m_kind(kind)
    {}

    const Support::orvel_wstring& GetLabel() const noexcept { return m_label; }
    const std::vector<Support::Variant>& GetValues() const noexcept { return m_values; }
    int32_t GetKind() const noexcept { return m_kind; }
    bool IsRequired() const noexcept { return REQUIRED == m_kind; }

private:
    Support::orvel_wstring m_label;
    std::vector<Support::Variant> m_values;
    int32_t m_kind;
};

// The settings still needed, keyed case-insensitively; owns its requests.
typedef std::map<Support::orvel_wstring, std::unique_ptr<ConnectionSettingRequest>,
                 Support::CaseInsensitiveComparator>
    DSIConnSettingRequestMap;

} // namespace DSI
} // namespace Orvel
