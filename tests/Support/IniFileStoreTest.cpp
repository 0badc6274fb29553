/*
 * Tests the store that picks settings from a per-user or a per-machine INI file, both named after
 * one configuration file. Each test runs in a fixture that redirects HOME and the store's static
 * machine directory into a test folder, then writes files there and calls ReadValues. With an
 * empty root the user file is tried first and the machine file is only a fallback; a named root
 * reads just one of them. HOME and the machine directory are process-wide, so the fixture has to
 * put both back.
 */
#include "Support/IniFileStore.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::TestDirectory;

namespace {

std::string Value(const SettingMap& map, const char16_t* name)
{
    SettingMap::const_iterator found = map.find(orvel_wstring(name));
    return (map.end() == found) ? std::string("<absent>") : found->second.m_text.ToUtf8String();
}

} // namespace

// HOME and the per-machine directory point into a test folder.
class IniFileStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The text is copied at once, because the pointer from getenv may no longer be valid after
        // setenv. The flag separates an unset HOME from an empty one, so that TearDown can restore
        // either state.
        const char* home = getenv("HOME");
        m_hadHome = (nullptr != home);
        m_home = m_hadHome ? home : "";
        m_machineDirectory = IniFileStore::GetMachineDirectory();
        mkdir((m_dir / "home").c_str(), 0777);
        mkdir((m_dir / "etc").c_str(), 0777);
        setenv("HOME", (m_dir / "home").c_str(), 1);
        IniFileStore::SetMachineDirectory(m_dir / "etc");
    }
    void TearDown() override
    {
        m_hadHome ? setenv("HOME", m_home.c_str(), 1) : unsetenv("HOME");
        IniFileStore::SetMachineDirectory(m_machineDirectory);
    }

    void WriteUser(const std::string& content)
    {
        TestDirectory::WriteFile(m_dir / "home/.orvel.test.ini", content);
    }
    void WriteMachine(const std::string& content)
    {
        TestDirectory::WriteFile(m_dir / "etc/orvel.test.ini", content);
    }

    TestDirectory m_dir;
    bool m_hadHome = false;
    std::string m_home;
    std::string m_machineDirectory;
};

TEST_F(IniFileStoreTest, FileNamesDeriveFromTheConfigurationFileName)
{
    IniFileStore store(orvel_wstring(u"/opt/driver/lib/orvel.test.ini"));
    EXPECT_EQ(m_dir / "home/.orvel.test.ini", store.GetUserFileName().ToUtf8String());
    EXPECT_EQ(m_dir / "etc/orvel.test.ini", store.GetMachineFileName().ToUtf8String());

    // The store was built before this change and still answers with the new directory, so it looks
    // the directory up on each call and not in its constructor.
    IniFileStore::SetMachineDirectory("/etc");
    EXPECT_EQ(u"/etc/orvel.test.ini", store.GetMachineFileName().ToStdWString());

    EXPECT_TRUE(IniFileStore(orvel_wstring(u"")).GetUserFileName().IsNull());
    EXPECT_TRUE(IniFileStore(orvel_wstring(u"")).GetMachineFileName().IsNull());
    unsetenv("HOME");
    EXPECT_TRUE(store.GetUserFileName().IsNull());
    // An empty HOME counts as no home directory; otherwise the name would point into the root
    // directory.
    setenv("HOME", "", 1);
    EXPECT_TRUE(store.GetUserFileName().IsNull());
}

TEST_F(IniFileStoreTest, PerUserFileComesFirstAndExcludesThePerMachineOne)
{
    WriteUser("[Driver]\nLogLevel=user\nDriver=/usr/lib/x.so\n");
    WriteMachine("[Driver]\nLogLevel=machine\nLogPath=/var/log\n");
    IniFileStore store(orvel_wstring(u"orvel.test.ini"));

    SettingMap result;
    store.ReadValues(result, "", orvel_wstring(u"Driver"));
    EXPECT_EQ("user", Value(result, u"LOGLEVEL"));
    // LogPath stands only in the machine file. Its absence shows that the two files are not merged
    // once the user file is usable.
    EXPECT_EQ("<absent>", Value(result, u"LOGPATH"));
    // The store leaves out the setting named Driver, although the file has it.
    EXPECT_EQ("<absent>", Value(result, u"DRIVER"));

    SettingMap machine;
    store.ReadValues(machine, IniFileStore::ROOT_LOCAL_MACHINE, orvel_wstring(u"Driver"));
    EXPECT_EQ("machine", Value(machine, u"LOGLEVEL"));
    SettingMap user;
    store.ReadValues(user, IniFileStore::ROOT_CURRENT_USER, orvel_wstring(u"Driver"));
    EXPECT_EQ("user", Value(user, u"LOGLEVEL"));
}

// Each way the per-user key "cannot be opened" falls through to the
// per-machine file.
TEST_F(IniFileStoreTest, UnusablePerUserFileFallsThroughToThePerMachineOne)
{
    WriteMachine("[driver]\nLogLevel=machine\ndRiVeR=x\n");
    IniFileStore store(orvel_wstring(u"orvel.test.ini"));
    // The missing file has to come first, since a user file written for one case stays in place
    // for the next.
    const char* userFiles[] = {
        nullptr,                             // missing
        "[Driver]\nLogLevel=user\nbroken\n", // syntax error
        "[Other]\nLogLevel=user\n",          // no section
    };
    for (const char* content : userFiles)
    {
        if (nullptr != content)
        {
            WriteUser(content);
        }
        SettingMap result;
        store.ReadValues(result, "", orvel_wstring(u"Driver"));
        EXPECT_EQ("machine", Value(result, u"LOGLEVEL")) << (content ? content : "missing");
        // The machine file has two settings, but "dRiVeR" is dropped whatever its case, which
        // leaves one.
        EXPECT_EQ(1u, result.size());
    }

    // This file parses and has the section, so the unset HOME is the only reason to pass over it.
    WriteUser("[Driver]\n");
    unsetenv("HOME");
    SettingMap result;
    store.ReadValues(result, "", orvel_wstring(u"Driver"));
    EXPECT_EQ("machine", Value(result, u"LOGLEVEL"));

    // With HOME still unset, both sources are now unusable. The result stays empty, and the parse
    // error does not leave ReadValues.
    WriteMachine("[Driver]\nbroken\n");
    SettingMap none;
    store.ReadValues(none, "", orvel_wstring(u"Driver"));
    EXPECT_TRUE(none.empty());
}
