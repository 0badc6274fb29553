#pragma once

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "Support/IniFileStore.h"
#include "Support/OrvelSettingReader.h"
#include "tests/ODBC/PrivateOdbcIni.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace DriverSupport {
namespace Test {

// A private odbc.ini and private driver settings for one test: the settings
// reader's configuration file, the per-user and the per-machine files all
// live in a test folder ("lib/orvel.setup.ini", "home/.orvel.setup.ini",
// "etc/orvel.setup.ini"); none of them exists at the start.
class SetupTestEnvironment
{
public:
    SetupTestEnvironment()
    {
        const char* home = getenv("HOME");
        m_hadHome = (nullptr != home);
        m_home = m_hadHome ? home : "";
        m_machineDirectory = Support::IniFileStore::GetMachineDirectory();
        for (const char* folder : {"lib", "home", "etc"})
        {
            mkdir((m_settings / folder).c_str(), 0777);
        }
        setenv("HOME", (m_settings / "home").c_str(), 1);
        Support::IniFileStore::SetMachineDirectory(m_settings / "etc");
        Support::OrvelSettingReader::Destroy();
        Support::OrvelSettingReader::ClearIdentity();
        Support::OrvelSettingReader::InitializeForVendor(Support::orvel_wstring(u"Orvel"),
                                                         Support::orvel_wstring::FromUtf8(ConfigFile()),
                                                         Support::orvel_wstring(u"Driver"));
        SetConfigMode(1); // user data sources
    }

    ~SetupTestEnvironment()
    {
        SetConfigMode(0);
        Support::OrvelSettingReader::Destroy();
        Support::OrvelSettingReader::ClearIdentity();
        Support::IniFileStore::SetMachineDirectory(m_machineDirectory);
        m_hadHome ? setenv("HOME", m_home.c_str(), 1) : unsetenv("HOME");
    }

    SetupTestEnvironment(const SetupTestEnvironment&) = delete;
    SetupTestEnvironment& operator=(const SetupTestEnvironment&) = delete;

    std::string ConfigFile() const { return m_settings / "lib/orvel.setup.ini"; }
    std::string UserFile() const { return m_settings / "home/.orvel.setup.ini"; }
    std::string MachineFile() const { return m_settings / "etc/orvel.setup.ini"; }

    // A per-machine folder that does not exist: every write there fails.
    void BreakMachineFolder() { Support::IniFileStore::SetMachineDirectory(m_settings / "missing"); }

    // The installer's configuration mode (0 both, 1 user, 2 system).
    static void SetConfigMode(unsigned short mode)
    {
        void* library = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL);
        if (nullptr != library)
        {
            typedef int (*SetMode)(unsigned short);
            if (SetMode setMode = reinterpret_cast<SetMode>(dlsym(library, "SQLSetConfigMode")))
            {
                setMode(mode);
            }
        }
    }

    ODBC::Test::PrivateOdbcIni m_odbcIni;
    Support::Test::TestDirectory m_settings;

private:
    bool m_hadHome;
    std::string m_home;
    std::string m_machineDirectory;
};

} // namespace Test
} // namespace DriverSupport
} // namespace Orvel
