#pragma once

#include <string>

#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverSingleton.h"
#include "tests/DSI/TestDataStore/TestLogger.h"

namespace Orvel {
namespace DSI {
namespace Test {

// The test data store's driver: its log is kept in memory and its messages
// come from the message files of the build (or a folder a test chooses).
class TestDriver : public DSIDriver
{
public:
    TestDriver();
    ~TestDriver() override;

    Support::AutoPtr<IEnvironment> CreateEnvironment() override;
    Support::ILogger* GetDriverLog() override { return &m_log; }
    Support::orvel_wstring GetModulePath() override;

    TestLogger& GetTestLog() { return m_log; }
    DSIMessageSource& GetTestMessageSource() { return GetDSIMessageSource(); }

    // The log level of later drivers' logs (trace, 6, unless set).
    static void SetInitialLogLevel(int32_t level);
    // Where later drivers look for message files; empty: the build's folder.
    static void SetMessagesDirectory(const std::string& directory);
    // The number of drivers the factory made and destroyed so far.
    static int32_t GetCreatedCount();
    static int32_t GetDestroyedCount();

private:
    TestLogger m_log;
};

// The factory the start-up calls.
Support::AutoPtr<IDriver> TestDriverFactory(Support::ModuleHandle& module);

// Makes the test data store the one the start-up uses.
void InstallTestDataStore();

} // namespace Test
} // namespace DSI
} // namespace Orvel
