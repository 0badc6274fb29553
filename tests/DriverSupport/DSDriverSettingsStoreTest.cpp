/*
 * Checks which settings file the store reads, which one it writes, and exactly what text a write
 * leaves behind. SetupTestEnvironment provides the paths of the configuration, per-user and
 * per-machine files, and the tests put content there directly, then compare the store's answers or
 * the file's bytes. The store is asked again after each change on disk, so its choice of file has
 * to follow what exists at that moment. The boolean passed to the writing methods selects the
 * per-machine file when true and the user's own when false.
 */
#include "DriverSupport/DSDriverSettingsStore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/DriverSupport/SetupTestEnvironment.h"

namespace Orvel {
namespace DriverSupport {
namespace {

using Support::orvel_wstring;
using Support::Test::TestDirectory;

class DSDriverSettingsStoreTest : public ::testing::Test
{
protected:
    // Declared before the store, so the environment is set up before the store is constructed and
    // is still there when the store is destroyed.
    DriverSupport::Test::SetupTestEnvironment m_environment;
    // The store of the settings reader's identity.
    DSDriverSettingsStore m_store;

    // Writes to the per-machine file and expects success. A failure is reported with the store's
    // error text but does not end the calling test.
    std::string Write(const char16_t* name, const char16_t* value)
    {
        std::string errorText;
        EXPECT_TRUE(m_store.WriteValue(orvel_wstring(name), orvel_wstring(value), true, errorText)) << errorText;
        return errorText;
    }
};

// The file the settings reader would read: the configuration file when it
// opens, else the per-user file holding the section, else the per-machine one.
TEST_F(DSDriverSettingsStoreTest, UsesTheFileTheSettingsReaderReads)
{
    EXPECT_EQ(m_environment.MachineFile(), m_store.GetFilePath());
    // A per-user file without the driver's section does not count, so the per-machine file stays
    // the chosen one.
    TestDirectory::WriteFile(m_environment.UserFile(), "[Other]\nLogLevel=1\n");
    EXPECT_EQ(m_environment.MachineFile(), m_store.GetFilePath());
    // The section name is matched without regard to case.
    TestDirectory::WriteFile(m_environment.UserFile(), "[driver]\nLogLevel=2\n");
    EXPECT_EQ(m_environment.UserFile(), m_store.GetFilePath());
    // The configuration file wins by merely existing, even when empty. The read below therefore
    // finds nothing, although the per-user file still holds LogLevel=2.
    TestDirectory::WriteFile(m_environment.ConfigFile(), "");
    EXPECT_EQ(m_environment.ConfigFile(), m_store.GetFilePath());

    DSDriverValueMap values;
    m_store.ReadValues(values);
    EXPECT_TRUE(values.empty());
    // Three lines give two values: the Driver entry is left out, and the comment and blanks around
    // "h" are dropped. Names are found in any case, yet the map keeps the spelling of the file.
    TestDirectory::WriteFile(m_environment.ConfigFile(),
                             "[Driver]\nLogLevel=3\nDriver=/x.so\nHost = h # c\n");
    m_store.ReadValues(values);
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ(u"3", values[orvel_wstring(u"loglevel")].ToStdWString());
    EXPECT_EQ(u"h", values[orvel_wstring(u"Host")].ToStdWString());
    EXPECT_EQ(u"Host", values.find(orvel_wstring(u"HOST"))->first.ToStdWString());
}

TEST_F(DSDriverSettingsStoreTest, WritesOneValueAndKeepsTheRestOfTheFile)
{
    struct Case
    {
        const char* m_before;
        const char* m_after;
    };
    // A new section is set off by a blank line, after ending an unfinished last line. An existing
    // entry is rewritten where it stands, taking the written name's spelling and losing its
    // trailing comment. A new entry goes after the section's last entry, before the blank line
    // that separates the next section, and a LogLevel in another section is not touched.
    const Case cases[] = {
        {"", "[Driver]\nLogLevel=4\n"},
        {"# settings\n[Other]\nA=1", "# settings\n[Other]\nA=1\n\n[Driver]\nLogLevel=4\n"},
        {"[Driver]\nLogPath=/x\nloglevel = 2 ; old\n\n[Other]\nB=2\n",
         "[Driver]\nLogPath=/x\nLogLevel=4\n\n[Other]\nB=2\n"},
        {"[driver]\nLogPath=/x\n\n[Other]\nLogLevel=2\n",
         "[driver]\nLogPath=/x\nLogLevel=4\n\n[Other]\nLogLevel=2\n"},
        // Blanks inside the brackets make another section for the reader.
        {"[ Driver ]\nLogLevel=1\n", "[ Driver ]\nLogLevel=1\n\n[Driver]\nLogLevel=4\n"},
        // A repetition would win when read: only the one line stays.
        {"[Driver]\nLogLevel=1\nA=1\nLogLevel=2\n", "[Driver]\nLogLevel=4\nA=1\n"},
    };
    for (const Case& c : cases)
    {
        TestDirectory::WriteFile(m_environment.MachineFile(), c.m_before);
        Write(u"LogLevel", u"4");
        EXPECT_EQ(c.m_after, TestDirectory::ReadFile(m_environment.MachineFile())) << c.m_before;
        // Reading back shows that the reader agrees with the text: with no configuration or
        // per-user file, it uses the file just written.
        DSDriverValueMap values;
        m_store.ReadValues(values);
        EXPECT_EQ(u"4", values[orvel_wstring(u"LogLevel")].ToStdWString()) << c.m_before;
    }
}

// A user's change goes to the per-user file, which takes along the values
// the driver read from the per-machine one; the per-machine file is left alone.
TEST_F(DSDriverSettingsStoreTest, AUsersChangeGoesToTheUsersFile)
{
    const std::string machine = "[Driver]\nLogPath=/m\nLogLevel=2\n";
    TestDirectory::WriteFile(m_environment.MachineFile(), machine);
    EXPECT_EQ(m_environment.UserFile(), m_store.GetWrittenFilePath(false));
    EXPECT_EQ(m_environment.MachineFile(), m_store.GetWrittenFilePath(true));
    std::string errorText;
    // Once the per-user file has the section, the reader no longer looks at the per-machine one.
    // Writing LogLevel alone would therefore make LogPath=/m disappear for this user, which is why
    // it is copied along.
    ASSERT_TRUE(m_store.WriteValue(orvel_wstring(u"LogLevel"), orvel_wstring(u"5"), false, errorText)) << errorText;
    EXPECT_EQ(machine, TestDirectory::ReadFile(m_environment.MachineFile()));
    EXPECT_EQ("[Driver]\nLogLevel=5\nLogPath=/m\n", TestDirectory::ReadFile(m_environment.UserFile()));
    // The per-user file now exists, so this write must change it in place and keep the LogLevel=5
    // of the first one.
    ASSERT_TRUE(m_store.WriteValue(orvel_wstring(u"LogPath"), orvel_wstring(u"/u"), false, errorText)) << errorText;
    DSDriverValueMap values;
    m_store.ReadValues(values);
    EXPECT_EQ(u"/u", values[orvel_wstring(u"LogPath")].ToStdWString());
    EXPECT_EQ(u"5", values[orvel_wstring(u"LogLevel")].ToStdWString());
    EXPECT_EQ(machine, TestDirectory::ReadFile(m_environment.MachineFile()));
}

TEST_F(DSDriverSettingsStoreTest, KeepsTheModeOfAFileItReplaces)
{
    TestDirectory::WriteFile(m_environment.MachineFile(), "[Driver]\n");
    // Differs from the 0644 a new file gets, so a write that failed to carry the mode over would
    // be noticed.
    chmod(m_environment.MachineFile().c_str(), 0640);
    Write(u"LogPath", u"/var/log/orvel");
    struct stat status;
    ASSERT_EQ(0, stat(m_environment.MachineFile().c_str(), &status));
    // The mask 07777 also covers the set-id and sticky bits, not just the nine permission bits.
    EXPECT_EQ(0640u, status.st_mode & 07777);

    // A new file is readable by every user's driver.
    Write(u"LogLevel", u"1");
    std::remove(m_environment.MachineFile().c_str());
    Write(u"LogLevel", u"2");
    ASSERT_EQ(0, stat(m_environment.MachineFile().c_str(), &status));
    EXPECT_EQ(0644u, status.st_mode & 07777);
}

TEST_F(DSDriverSettingsStoreTest, RefusesWhatALineCannotCarryAndFailedWrites)
{
    TestDirectory::WriteFile(m_environment.MachineFile(), "[Driver]\nLogPath=/a\n");
    // The reader takes ';' and '#' as the start of a comment, so "/a;b" would come back as "/a". A
    // line break would add a LogLevel entry of its own, an '=' in the name would move the split
    // between name and value, and a name in brackets would look like a section header.
    const char16_t* const refused[][2] = {
        {u"LogPath", u"/a;b"}, {u"LogPath", u"/a#b"}, {u"LogPath", u"/a\nLogLevel=6"},
        {u"Log=Path", u"x"},   {u"", u"x"},           {u"[Driver]", u"x"},
    };
    for (const auto& entry : refused)
    {
        std::string errorText;
        EXPECT_FALSE(m_store.WriteValue(orvel_wstring(entry[0]), orvel_wstring(entry[1]), true, errorText));
        EXPECT_FALSE(errorText.empty());
    }
    EXPECT_EQ("[Driver]\nLogPath=/a\n", TestDirectory::ReadFile(m_environment.MachineFile()));
    // Values saved together: one the file cannot hold leaves all as they were.
    std::string joinedError;
    // LogLevel=2 is acceptable and comes first, yet must not reach the file, so all pairs have to
    // be checked before anything is written. The error names the entry at fault.
    EXPECT_FALSE(m_store.WriteValues({{orvel_wstring(u"LogLevel"), orvel_wstring(u"2")},
                                      {orvel_wstring(u"LogPath"), orvel_wstring(u"/logs;old")}},
                                     true, joinedError));
    EXPECT_NE(std::string::npos, joinedError.find("LogPath")) << joinedError;
    EXPECT_EQ("[Driver]\nLogPath=/a\n", TestDirectory::ReadFile(m_environment.MachineFile()));
    ASSERT_TRUE(m_store.WriteValues({{orvel_wstring(u"LogLevel"), orvel_wstring(u"2")},
                                     {orvel_wstring(u"LogPath"), orvel_wstring(u"/b")}},
                                    true, joinedError))
        << joinedError;
    // LogPath is replaced on its line and LogLevel added after it, so the order of the file, not
    // that of the pairs, decides.
    EXPECT_EQ("[Driver]\nLogPath=/b\nLogLevel=2\n", TestDirectory::ReadFile(m_environment.MachineFile()));
    TestDirectory::WriteFile(m_environment.MachineFile(), "[Driver]\nLogPath=/a\n");

    // From here the per-machine path lies in a folder that cannot be written to; the error has to
    // contain the path, so that the user learns which file failed.
    m_environment.BreakMachineFolder();
    std::string errorText;
    EXPECT_FALSE(m_store.WriteValue(orvel_wstring(u"LogLevel"), orvel_wstring(u"1"), true, errorText));
    EXPECT_NE(std::string::npos, errorText.find("missing/orvel.setup.ini")) << errorText;
}

} // namespace
} // namespace DriverSupport
} // namespace Orvel
