#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Support/IMessageSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

class DSIMessageManager;

// The process's one message source, made by the driver base and shared by
// every environment, connection and statement. Lookups go through the
// message manager (which serialises them); parameters are substituted here,
// outside every lock, at placeholders "%1%", "%2%" and so on.
class DSIMessageSource : public Support::IMessageSource
{
public:
    // The vendor is "Orvel" until the data store sets its own.
    DSIMessageSource();
    ~DSIMessageSource() override;

    int32_t LoadMessage(const Support::orvel_wstring& key, int32_t componentId) override;
    void LoadMessage(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                     const std::vector<Support::orvel_wstring>& parameters, Support::orvel_wstring& message,
                     int32_t& nativeErrorCode) override;
    void LoadMessage(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                     const std::vector<Support::orvel_wstring>& parameters,
                     Support::orvel_wstring& message) override;
    void LoadMessage(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                     Support::orvel_wstring& message, int32_t& nativeErrorCode) override;
    void LoadMessage(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                     Support::orvel_wstring& message) override;

    void SetVendorName(const Support::orvel_wstring& vendor);
    // Maps a component to a message file's base name; the first mapping wins.
    void RegisterMessages(const std::string& fileName, int32_t componentId);

    // The message with its placeholders replaced; anomalies are logged as
    // warnings to the driver log. Never throws.
    static Support::orvel_wstring
    GetParameterizedMessage(const Support::orvel_wstring& message,
                            const std::vector<Support::orvel_wstring>& parameters);
    // The zero-based index of the first placeholder at or after from, or -1;
    // start and end are the positions of its two "%" (-1 when absent).
    static int64_t GetParameterIndex(const Support::orvel_wstring& message, int32_t from, int32_t& start,
                                     int32_t& end);

private:
    void LookUp(const std::string& locale, const Support::orvel_wstring& key, int32_t componentId,
                const std::vector<Support::orvel_wstring>* parameters, Support::orvel_wstring& message,
                int32_t& nativeErrorCode);

    std::unique_ptr<DSIMessageManager> m_messageManager;
};

} // namespace DSI
} // namespace Orvel
