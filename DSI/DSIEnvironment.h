#pragma once

#include <map>

#include "DSI/DSIPropertyTable.h"
#include "DSI/IEnvironment.h"
#include "Support/CriticalSection.h"

namespace Orvel {
namespace DSI {

constexpr int32_t DSI_ENV_OUTPUT_NTS = 1;
constexpr int32_t DSI_ENV_MAX_DRIVER_CONNECTIONS = 2;
constexpr int32_t DSI_ENV_ODBC_VERSION = 3;
constexpr int32_t DSI_ENV_CLIENT_KIND = 4;
constexpr int32_t DSI_ENV_APPLICATION_KEY = 5;
constexpr int32_t DSI_ENV_PRIVATE_DRIVER_LOCATION = 6;

// The base of a data store's environment: a lock-guarded property table with
// its defaults, the warning listener and the parent driver.
class DSIEnvironment : public IEnvironment
{
public:
    explicit DSIEnvironment(IDriver* parentDriver);
    ~DSIEnvironment() override;

    DSIEnvironment(const DSIEnvironment&) = delete;
    DSIEnvironment& operator=(const DSIEnvironment&) = delete;

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override { return m_warningListener; }
    void RegisterWarningListener(Support::IWarningListener* listener) override
    {
        m_warningListener = listener;
    }
    // The environment's properties cannot be copied: "FuncNotSupported".
    void CloneProperties(std::map<int32_t, Support::AttributeData*>& properties) override;
    Support::ILogger* GetLog() override;
    IDriver* GetParentDriver() override { return m_parentDriver; }
    Support::AttributeData* GetProperty(int32_t propertyId) override;
    // Output strings are always null-terminated: turning property 1 off
    // fails with HYC00 and keeps it on.
    void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) override;

private:
    Support::CriticalSection m_lock;
    DSIPropertyTable m_properties;
    Support::IWarningListener* m_warningListener;
    IDriver* m_parentDriver;
};

} // namespace DSI
} // namespace Orvel
