#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "DSI/DSIDriverSingleton.h"
#include "Support/IniFileStore.h"
#include "Support/OrvelSettingReader.h"
#include "tests/DSI/TestDataStore/TestDriver.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace DSI {
namespace Test {

// Every test starts with the data-store layer shut down, the test data store
// installed and the driver's settings read only from a file of the test's
// own ("[Driver]" section), written by WriteSettings before the start-up.
class DSITestSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        SaveVariable("HOME", m_home);
        SaveVariable(Support::OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, m_ansi);
        m_machineDirectory = Support::IniFileStore::GetMachineDirectory();
        mkdir((m_dir / "lib").c_str(), 0777);
        mkdir((m_dir / "home").c_str(), 0777);
        mkdir((m_dir / "etc").c_str(), 0777);
        setenv("HOME", (m_dir / "home").c_str(), 1);
        unsetenv(Support::OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE);
        Support::IniFileStore::SetMachineDirectory(m_dir / "etc");
        ShutDownCompletely();
        Support::OrvelSettingReader::Destroy();
        Support::OrvelSettingReader::ClearIdentity();
        Support::OrvelSettingReader::SetConfigFileName(Support::orvel_wstring::FromUtf8(ConfigFilePath()));
        WriteSettings(InitialSettings());
        InstallTestDataStore();
        TestDriver::SetMessagesDirectory("");
    }

    void TearDown() override
    {
        ShutDownCompletely();
        TestDriver::SetMessagesDirectory("");
        Support::OrvelSettingReader::Destroy();
        Support::OrvelSettingReader::ClearIdentity();
        RestoreVariable("HOME", m_home);
        RestoreVariable(Support::OrvelSettingReader::APP_ANSI_ENCODING_VARIABLE, m_ansi);
        Support::IniFileStore::SetMachineDirectory(m_machineDirectory);
    }

    // The [Driver] lines the start-up reads; none here.
    virtual std::string InitialSettings() { return std::string(); }

    // The lines of the [Driver] section; read by the next settings reader.
    void WriteSettings(const std::string& lines)
    {
        Support::Test::TestDirectory::WriteFile(ConfigFilePath(), "[Driver]\n" + lines);
        if (0 == DSIDriverSingleton::GetStartupCount())
        {
            // A fresh reader, so that objects made without a start-up read
            // the new settings too.
            Support::OrvelSettingReader::Destroy();
            Support::OrvelSettingReader::InitializeForVendor(Support::orvel_wstring(u"Orvel"),
                                                             Support::orvel_wstring(u"orvel.ini"),
                                                             Support::orvel_wstring(u"Driver"));
        }
    }

    std::string ConfigFilePath() const { return m_dir / "lib/orvel.test.ini"; }

    static void ShutDownCompletely()
    {
        while (0 != DSIDriverSingleton::GetStartupCount())
        {
            DSIDriverSingleton::Shutdown();
        }
    }

    static TestDriver* GetTestDriver() { return static_cast<TestDriver*>(DSIDriverSingleton::GetDriver()); }

    Support::Test::TestDirectory m_dir;

private:
    struct Saved
    {
        bool m_set = false;
        std::string m_value;
    };
    static void SaveVariable(const char* name, Saved& saved)
    {
        const char* value = getenv(name);
        saved.m_set = (nullptr != value);
        saved.m_value = saved.m_set ? value : "";
    }
    static void RestoreVariable(const char* name, const Saved& saved)
    {
        saved.m_set ? setenv(name, saved.m_value.c_str(), 1) : unsetenv(name);
    }

    Saved m_home;
    Saved m_ansi;
    std::string m_machineDirectory;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
