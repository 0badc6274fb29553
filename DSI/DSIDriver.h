#pragma once

#include <map>
#include <string>
#include <vector>

#include "DSI/DSIPropertyTable.h"
#include "DSI/IDriver.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/ILogger.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {

class DSIMessageSource;

// The base of every data store's driver: the driver-wide property table with
// its defaults, the shared message source, the driver log made on first use,
// the module handle and directory, and the shutdown mark. A data store
// derives from it, implements CreateEnvironment and may replace the defaults
// with SetProperty in its own constructor.
//
// The property table is written only while the driver is constructed and is
// read without a lock afterwards.
class DSIDriver : public IDriver
{
public:
    DSIDriver();
    ~DSIDriver() override;

    DSIDriver(const DSIDriver&) = delete;
    DSIDriver& operator=(const DSIDriver&) = delete;

    Support::ILogger* GetDriverLog() override;
    Support::ThreadEventCallback GetEventHandler() override { return nullptr; }
    Support::ModuleHandle GetModuleHandle() override { return m_moduleHandle; }
    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::AttributeData* GetProperty(int32_t propertyId) override;
    bool IsShutdownMarked() override { return m_isShutdownMarked; }
    void MarkShutdown() override { m_isShutdownMarked = true; }
    // Also writes the warnings that arose while the defaults were set, now
    // that the derived driver's log is in place.
    void SetModuleHandle(Support::ModuleHandle module) override;
    Support::AutoPtr<Support::TypeUtilitiesFactory> CreateTypeUtilitiesFactory() override;
    Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory() override;
    Support::orvel_wstring GetModulePath() override { return m_moduleDirectory; }

    // Stores the value (owned from now on), replacing any value of the id.
    void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value);

    // True when the host executable's path ends in the name of a client that
    // must not see asynchronous execution.
    static bool DetectHostApplication(const Support::orvel_wstring& executablePath);

    // The memory-manager settings as the driver properties 18, 19 and 23
    // take them. The limit is computed in 64 bits and clamped to the
    // largest 32-bit count; clamped tells whether it was.
    static uint16_t ParseMemoryManagerStrategy(const std::string& text);
    static uint32_t ParseMemoryManagerMemoryLimit(const std::string& text, bool& clamped);
    static uint16_t ParseMemoryManagerThresholdPercent(const std::string& text);

protected:
    // The driver's own message source, for registering its message files.
    DSIMessageSource& GetDSIMessageSource() { return *m_messageSource; }

private:
    void SetDefaultProperties();
    void SetMemoryManagerProperties();

    Support::SharedPtr<DSIMessageSource> m_messageSource;
    Support::ModuleHandle m_moduleHandle;
    DSIPropertyTable m_properties;
    Support::CriticalSection m_lock;
    Support::AutoPtr<Support::ILogger> m_driverLog;
    bool m_isShutdownMarked;
    Support::orvel_wstring m_moduleDirectory;
    // Warnings of the constructor, written once the log can be reached.
    std::vector<std::string> m_pendingWarnings;
};

} // namespace DSI
} // namespace Orvel
