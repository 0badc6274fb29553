/*
 * Tests how a data source's settings are gathered, checked, saved and turned into connection
 * settings. Most tests fill a TestConfiguration from an attribute list, from files the environment
 * provides, or from both, and then look at its values or at the files after Save. Data source
 * values live in a section of odbc.ini, while logging values belong to the driver and live in a
 * separate settings file, so many tests check which of the two a value came from or went to.
 */
#include "DriverSupport/DSDSNConfiguration.h"

#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DriverSupport/DSSetupException.h"
#include "ODBC/DataSourceValues.h"
#include "Support/ErrorException.h"
#include "tests/DriverSupport/SetupTestEnvironment.h"
#include "tests/Support/Security/RecordingLogger.h"

namespace Orvel {
namespace DriverSupport {
namespace {

using Support::orvel_wstring;
using Support::Test::TestDirectory;

// Three keys with built-in defaults.
class TestConfiguration : public DSDSNConfiguration
{
public:
    TestConfiguration(DSRequestKind kind, Support::ILogger* logger = nullptr)
        : DSDSNConfiguration(orvel_wstring(u"TestDriver"), logger, kind, true)
    {}

    // Several tests expect these very values, for instance Mode=0 in a saved section and
    // Port={9042} in the connection string, so a change here must be carried there.
    void GetDefaultSettings(DSDefaultSettings& defaults) override
    {
        defaults = {{orvel_wstring(u"Host"), orvel_wstring(u"h0")},
                    {orvel_wstring(u"Port"), orvel_wstring(u"9042")},
                    {orvel_wstring(u"Mode"), orvel_wstring(u"0")}};
    }
};

// An attribute list as the installer gives it: ";" stands for each NUL.
orvel_wstring Attributes(const std::u16string& text)
{
    std::u16string list = text;
    for (char16_t& unit : list)
    {
        // Replaced one for one, so ";;" becomes two NULs with an empty entry between them. No
        // value in a test's list can therefore contain a semicolon.
        unit = (u';' == unit) ? u'\0' : unit;
    }
    return orvel_wstring(list);
}

std::u16string Value(const DSDSNConfiguration& configuration, const char16_t* key)
{
    return configuration.GetValue(orvel_wstring(key)).ToStdWString();
}

// Runs the action and gives the kind of the setup exception it raises, or -1 cast to the enum when
// it raises nothing. Exceptions of other types pass through and fail the test.
DSSetupErrorKind KindOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const DSSetupException& exception)
    {
        return exception.GetErrorKind();
    }
    return static_cast<DSSetupErrorKind>(-1);
}

// The test framework makes a new fixture for each test, so each starts with its own environment
// and an empty record of log lines.
class DSDSNConfigurationTest : public ::testing::Test
{
protected:
    // The data source's section as odbc.ini holds it now.
    DSI::DSIConnSettingsMap Section(const char16_t* name)
    {
        // Read anew on each call and not through the configuration under test, so it shows what
        // was really stored.
        DSI::DSIConnSettingsMap values;
        ODBC::DataSourceValues::ReadDataSourceValues(orvel_wstring(name), values);
        return values;
    }

    static std::u16string Text(const DSI::DSIConnSettingsMap& values, const char16_t* key)
    {
        const auto found = values.find(orvel_wstring(key));
        // The marker keeps a missing key apart from a key with an empty value; the save test
        // relies on both answers.
        return (values.end() == found) ? u"<absent>" : found->second.m_text.ToStdWString();
    }

    DriverSupport::Test::SetupTestEnvironment m_environment;
    Support::Test::RecordingLogger m_log;
};

// Covers the odd entries of a list: an empty one, one without an equals sign, one with an empty
// key, a value holding an equals sign, and keys repeated in other letters.
TEST_F(DSDSNConfigurationTest, ParsesNulSeparatedPairs)
{
    TestConfiguration configuration(DS_REQUEST_ADD);
    configuration.ParseDSNAttribute(Attributes(u"DSN=ab;Host=h1;;no pair;=lost;Filter=a=b;host=h2;dsn=x[y;"));
    // The later pair replaces the value and the first spelling stays.
    EXPECT_EQ(u"h2", Value(configuration, u"HOST"));
    // Looking up "host" finds the entry first stored as "Host", so keys compare without regard to
    // case.
    EXPECT_EQ(u"Host", configuration.GetAttributes().find(orvel_wstring(u"host"))->first.ToStdWString());
    // Only the first equals sign splits a pair; the rest belongs to the value.
    EXPECT_EQ(u"a=b", Value(configuration, u"Filter"));
    EXPECT_EQ(u"lost", Value(configuration, u""));
    EXPECT_FALSE(configuration.HasValue(orvel_wstring(u"no pair")));
    // dsn in other letters is a plain pair: it replaces the name without a check.
    EXPECT_EQ(u"x[y", configuration.GetDSN().ToStdWString());
    // The four are DSN, Host, Filter and the empty key; "host" and "dsn" added none.
    EXPECT_EQ(4u, configuration.GetAttributes().size());

    TestConfiguration refused(DS_REQUEST_ADD);
    EXPECT_EQ(DS_INVALID_DSN_NAME, KindOf([&]() { refused.ParseDSNAttribute(Attributes(u"DSN=x[y")); }));
    // An empty name is refused as empty, not for its characters.
    EXPECT_EQ(DS_EMPTY_DSN_NAME, KindOf([&]() { refused.SetDSN(orvel_wstring(u"")); }));
    EXPECT_EQ(9108, DSSetupException(DS_EMPTY_DSN_NAME).GetStringId());
    TestConfiguration lower(DS_REQUEST_CONFIGURE);
    // Load does refuse the name that plain parsing lets through, yet with another error kind than
    // DSN in capitals gives. The name is already held when it raises, as the next check shows.
    EXPECT_EQ(DS_INVALID_KEYWORD_VALUE, KindOf([&]() { lower.Load(Attributes(u"dsn=x[y")); }));
    EXPECT_EQ(u"x[y", lower.GetDSN().ToStdWString());
}

// Each key is present in a different set of sources, so its value tells which source won.
TEST_F(DSDSNConfigurationTest, LoadTakesTheAttributesThenTheSectionThenTheDefaults)
{
    m_environment.m_odbcIni.WriteIni(
        "[load1]\nDriver=TestDriver\nHost=stored\nPort=7\nExtra=e\nLogLevel=6\n");
    TestDirectory::WriteFile(m_environment.MachineFile(),
                             "[Driver]\nHost=registry\nMode=5\nLogLevel=LOG_DEBUG\nLogFileSize=100M\n");
    TestConfiguration configuration(DS_REQUEST_CONFIGURE, &m_log);
    configuration.Load(Attributes(u"DSN=load1;Host=h1;"));
    // Host is in all four sources and the attribute wins. Port is in the section and the defaults,
    // and the section wins. Mode is in the driver's file and the defaults, and the file's 5 beats
    // the built-in 0.
    EXPECT_EQ(u"h1", Value(configuration, u"Host"));
    EXPECT_EQ(u"7", Value(configuration, u"Port"));
    EXPECT_EQ(u"e", Value(configuration, u"Extra"));
    EXPECT_EQ(u"5", Value(configuration, u"Mode"));
    EXPECT_EQ(u"TestDriver", Value(configuration, u"Driver"));
    // The logging values are the driver's, whatever the section holds.
    EXPECT_EQ(u"5", configuration.GetLogLevel().ToStdWString());
    EXPECT_EQ(u"100", configuration.GetLogFileSize().ToStdWString());
    // Neither file gives a count or a path, so these are the defaults: 50 and empty.
    EXPECT_EQ(u"50", configuration.GetLogFileCount().ToStdWString());
    EXPECT_EQ(u"", configuration.GetLogPath().ToStdWString());

    // A new data source: the driver's value overrides the built-in default.
    TestConfiguration added(DS_REQUEST_ADD);
    added.LoadDefaults();
    // Host is in the driver's file and Port is not, so one comes from there and the other from the
    // built-in defaults.
    EXPECT_EQ(u"registry", Value(added, u"Host"));
    EXPECT_EQ(u"9042", Value(added, u"Port"));
    // Prompt defaults never look at the driver's values.
    TestConfiguration prompt(DS_REQUEST_CONNECTION_PROMPT);
    prompt.LoadConnSettingDefaults();
    EXPECT_EQ(u"h0", Value(prompt, u"Host"));
}

// Levels may be names or numbers and come out as numbers; sizes are read as bytes or with a suffix
// and come out in whole megabytes.
TEST_F(DSDSNConfigurationTest, ReadsLoggingValuesAsTheDriverDoes)
{
    struct Case
    {
        const char* m_settings;
        const char16_t* m_level;
        const char16_t* m_size;
    };
    // Sizes are divided by 1048576 and rounded down: 1048575 gives 0, 20971520 gives 20 and
    // 4294967296 gives 4096, while 2G gives 2048. A value that cannot be read gives the same
    // result as a missing one, level 0 and size 20.
    const Case cases[] = {
        {"", u"0", u"20"},
        {"LogLevel=LOG_DEBUG\nLogFileSize=1048575\n", u"5", u"0"},
        {"LogLevel=trace\nLogFileSize=20971520\n", u"6", u"20"},
        {"LogLevel=nonsense\nLogFileSize=abc\n", u"0", u"20"},
        {"LogLevel=3\nLogFileSize=4294967296\n", u"3", u"4096"},
        {"LogFileSize=2G\n", u"0", u"2048"},
    };
    for (const Case& c : cases)
    {
        TestDirectory::WriteFile(m_environment.MachineFile(), std::string("[Driver]\n") + c.m_settings);
        // Made anew for each case, so no value is carried over from the case before.
        TestConfiguration configuration(DS_REQUEST_ADD);
        configuration.LoadLoggingProperties();
        EXPECT_EQ(c.m_level, configuration.GetLogLevel().ToStdWString()) << c.m_settings;
        EXPECT_EQ(c.m_size, configuration.GetLogFileSize().ToStdWString()) << c.m_settings;
    }
}

TEST_F(DSDSNConfigurationTest, ChecksLogFileCountAndSize)
{
    TestConfiguration configuration(DS_REQUEST_ADD);
    // Accepted texts are kept as typed, so "+12" does not become "12". It has to stay last in this
    // list, because the next loop expects it to be the value still held.
    for (const char16_t* size : {u"", u"0", u"4096", u"+12"})
    {
        configuration.SetLogFileSize(orvel_wstring(size));
        EXPECT_EQ(size, configuration.GetLogFileSize().ToStdWString());
    }
    // 4096 is the largest size taken. A blank after the digits is refused too, and a refused text
    // leaves the earlier value in place.
    for (const char16_t* size : {u"4097", u"65536", u"-1", u"1 ", u"x"})
    {
        EXPECT_EQ(DS_INVALID_LOG_FILE_SIZE,
                  KindOf([&]() { configuration.SetLogFileSize(orvel_wstring(size)); }))
            << std::string(orvel_wstring(size).ToUtf8String());
        EXPECT_EQ(u"+12", configuration.GetLogFileSize().ToStdWString());
    }
    // The count may be as large as 4294967295, the largest 32-bit unsigned number; one more is
    // refused below.
    for (const char16_t* count : {u"", u"0", u"4294967295"})
    {
        configuration.SetLogFileCount(orvel_wstring(count));
        EXPECT_EQ(count, configuration.GetLogFileCount().ToStdWString());
    }
    for (const char16_t* count : {u"4294967296", u"-1", u"ten"})
    {
        EXPECT_EQ(DS_INVALID_LOG_FILE_COUNT,
                  KindOf([&]() { configuration.SetLogFileCount(orvel_wstring(count)); }));
    }
}

TEST_F(DSDSNConfigurationTest, SavesTheSectionAndTheDriverWideLoggingValues)
{
    TestConfiguration configuration(DS_REQUEST_ADD, &m_log);
    configuration.ParseDSNAttribute(Attributes(u"DSN=save1;Host=h1;=x;Empty=;PWD=a secret;"));
    // Adds Port and Mode, which the list does not give, and leaves Host at h1.
    configuration.LoadDefaults();
    configuration.SetLogLevel(orvel_wstring(u"4"));
    configuration.SetLogFileSize(orvel_wstring(u"4096"));
    configuration.Save();

    const DSI::DSIConnSettingsMap section = Section(u"save1");
    EXPECT_EQ(u"TestDriver", Text(section, u"Driver"));
    EXPECT_EQ(u"h1", Text(section, u"Host"));
    EXPECT_EQ(u"", Text(section, u"Empty"));
    EXPECT_EQ(u"0", Text(section, u"Mode"));
    // The name is the section's heading and not a key in it; the logging values go to the driver's
    // settings file.
    EXPECT_EQ(u"<absent>", Text(section, u"DSN"));
    EXPECT_EQ(u"<absent>", Text(section, u"LogLevel"));
    // An empty key is skipped, never passed on as the removal of the section.
    EXPECT_EQ(u"<absent>", Text(section, u""));
    // The six are Driver, Host, Empty, PWD, Port and Mode.
    EXPECT_EQ(6u, section.size());

    // A user data source: that user's settings file.
    const std::string settings = TestDirectory::ReadFile(m_environment.UserFile());
    // The line break in the search text makes the whole value match: without it, LogLevel=40 would
    // pass as well.
    EXPECT_NE(std::string::npos, settings.find("LogLevel=4\n")) << settings;
    // The count was not set by this test, yet its default is written along with the two values
    // that were.
    EXPECT_NE(std::string::npos, settings.find("LogFileCount=50\n")) << settings;
    // 4096 megabytes in bytes: 2^32 does not wrap to 0.
    EXPECT_NE(std::string::npos, settings.find("LogFileSize=4294967296\n")) << settings;
    // The file now holds a password: its owner's alone.
    struct stat status = {};
    ASSERT_EQ(0, stat(getenv("ODBCINI"), &status));
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(0600u, status.st_mode & 0777u);
    TestConfiguration reread(DS_REQUEST_CONFIGURE);
    // Reading back turns the bytes in the file into megabytes again, 4294967296 into 4096.
    reread.Load(Attributes(u"DSN=save1"));
    EXPECT_EQ(u"4096", reread.GetLogFileSize().ToStdWString());
    EXPECT_EQ(u"a secret", Value(reread, u"PWD"));

    // The password never reaches the log.
    for (const std::string& record : m_log.m_records)
    {
        // Only the word "secret" is searched for, so a record holding just that part of the
        // password is caught too.
        EXPECT_EQ(std::string::npos, record.find("secret")) << record;
    }
}

TEST_F(DSDSNConfigurationTest, RefusesValuesOdbcIniCannotHoldBeforeWritingAnything)
{
    m_environment.m_odbcIni.WriteIni("[save2]\nDriver=TestDriver\nHost=old\n");
    // Key and value together may have 998 characters: "Host" takes 4 and the value 994. One more,
    // the "y" added below, is refused.
    const std::u16string tooLong(998 - 4, u'x');
    // odbc.ini lines end at line breaks and lose surrounding blanks when read.
    for (const std::u16string& pair :
         {std::u16string(u"Host=a\nPort=1"), std::u16string(u"Host=a\rb"), std::u16string(u"Host= a"),
          std::u16string(u"Host=a\t"), u"Host=" + tooLong + u"y"})
    {
        TestConfiguration configuration(DS_REQUEST_CONFIGURE);
        // Load takes such a value without complaint; the refusal comes from Save.
        configuration.Load(Attributes(u"DSN=save2;" + pair));
        try
        {
            configuration.Save();
            // Without this, a Save that raised nothing would skip the checks in the handler.
            ADD_FAILURE() << "saved";
        }
        catch (const Support::ErrorException& exception)
        {
            EXPECT_EQ(u"DSValueNotStorable", exception.GetMessageKey().ToStdWString());
            EXPECT_EQ(u"Host", exception.GetMessageParameters().at(0).ToStdWString());
        }
        // Also shows that the section was not partly rewritten before the bad value was found.
        EXPECT_EQ(u"old", Text(Section(u"save2"), u"Host"));
    }
    TestConfiguration longest(DS_REQUEST_CONFIGURE);
    longest.Load(Attributes(u"DSN=save2;Host=" + tooLong));
    longest.Save();
    // The longest value is not just accepted but comes back from the file whole.
    EXPECT_EQ(tooLong, Text(Section(u"save2"), u"Host"));
}

// Settings that cannot be written fail the save, naming the file; the
// section stays as it was.
TEST_F(DSDSNConfigurationTest, DriverSettingsThatCannotBeWrittenFailTheSave)
{
    m_environment.m_odbcIni.WriteIni(
        "[user1]\nDriver=TestDriver\nHost=old\n[system1]\nDriver=TestDriver\nHost=old\n");
    struct Case
    {
        unsigned short m_mode;
        const char16_t* m_name;
        const char* m_file;
    };
    const std::string userFile = m_environment.UserFile();
    // Mode 1 goes with the user's data source and mode 2 with the system's; m_file is the part of
    // the path the error must name in each case.
    const Case cases[] = {{1, u"user1", "home/missing/.orvel.setup.ini"}, {2, u"system1", "missing/orvel.setup.ini"}};
    for (const Case& c : cases)
    {
        // A user's own file when it is the user's data source, else the machine's.
        setenv("HOME", (m_environment.m_settings / "home/missing").c_str(), 1);
        m_environment.BreakMachineFolder();
        DriverSupport::Test::SetupTestEnvironment::SetConfigMode(c.m_mode);
        TestConfiguration configuration(DS_REQUEST_CONFIGURE, &m_log);
        configuration.Load(Attributes(std::u16string(u"DSN=") + c.m_name + u";Host=new;Added=1"));
        // A changed logging value is needed here, since Save leaves the settings file alone when
        // nothing in it would change.
        configuration.SetLogLevel(orvel_wstring(u"4"));
        try
        {
            configuration.Save();
            ADD_FAILURE() << "saved";
        }
        catch (const Support::ErrorException& exception)
        {
            EXPECT_EQ(u"DSSettingsNotWritten", exception.GetMessageKey().ToStdWString());
            EXPECT_NE(std::string::npos, exception.GetMessageParameters().at(0).ToUtf8String().find(c.m_file))
                << exception.GetMessageParameters().at(0).ToUtf8String();
        }
        const DSI::DSIConnSettingsMap section = Section(c.m_name);
        EXPECT_EQ(u"old", Text(section, u"Host"));
        EXPECT_EQ(u"TestDriver", Text(section, u"Driver"));
        // Only Driver and Host remain, so Added=1 was not stored either.
        EXPECT_EQ(2u, section.size());
    }
}

// Values the driver reads already, given or by default, are not written:
// the driver-wide file is not replaced, nor created, by such a save.
TEST_F(DSDSNConfigurationTest, UnchangedDriverSettingsLeaveTheirFileAlone)
{
    m_environment.m_odbcIni.WriteIni("[system2]\nDriver=TestDriver\nHost=old\n");
    TestConfiguration defaults(DS_REQUEST_CONFIGURE, &m_log);
    defaults.Load(Attributes(u"DSN=system2;Host=new"));
    // Takes in the values the driver reads now, so that Save finds nothing to change in them.
    defaults.LoadLoggingProperties();
    defaults.Save();
    struct stat absent = {};
    // A failing stat is the expected outcome: the save made no such file.
    EXPECT_NE(0, stat(m_environment.MachineFile().c_str(), &absent));

    // These spellings differ from the held ones, 100M being held as "100", so the file stays
    // untouched only if values are compared and not texts.
    TestDirectory::WriteFile(m_environment.MachineFile(), "[Driver]\nLogLevel=LOG_INFO\nLogFileSize=100M\n");
    struct stat before = {};
    ASSERT_EQ(0, stat(m_environment.MachineFile().c_str(), &before));
    TestConfiguration same(DS_REQUEST_CONFIGURE, &m_log);
    same.Load(Attributes(u"DSN=system2;Host=newer"));
    same.LoadLoggingProperties();
    same.Save();
    struct stat after = {};
    ASSERT_EQ(0, stat(m_environment.MachineFile().c_str(), &after));
    // A file replaced by a new one would have another inode number.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(u"newer", Text(Section(u"system2"), u"Host"));

    // One changed value is enough to cause a write, and it goes to the user's file although the
    // values were read from the machine's.
    same.SetLogLevel(orvel_wstring(u"6"));
    same.Save();
    EXPECT_NE(std::string::npos, TestDirectory::ReadFile(m_environment.UserFile()).find("LogLevel=6\n"));
}

TEST_F(DSDSNConfigurationTest, BuildsConnectionStringAndSettings)
{
    TestConfiguration configuration(DS_REQUEST_CONNECTION_PROMPT);
    DSI::DSIConnSettingsMap settings;
    // The closing braces in Driver and Host test the quoting, the bracket in DSN the missing name
    // check, and the empty PWD whether a key without a value is kept.
    settings[orvel_wstring(u"Driver")] = Support::Variant(orvel_wstring(u"A}B"));
    settings[orvel_wstring(u"DSN")] = Support::Variant(orvel_wstring(u"x[y"));
    settings[orvel_wstring(u"Host")] = Support::Variant(orvel_wstring(u"h}1"));
    settings[orvel_wstring(u"PWD")] = Support::Variant(orvel_wstring(u""));
    configuration.Load(settings, true);
    EXPECT_EQ(u"A}B", configuration.GetDriverName().ToStdWString());
    // While prompting SetDSN changes nothing and checks nothing.
    configuration.SetDSN(orvel_wstring(u"other[name"));
    EXPECT_EQ(u"x[y", configuration.GetDSN().ToStdWString());
    configuration.SetValue(orvel_wstring(u""), orvel_wstring(u"lost"));
    configuration.SetValue(orvel_wstring(u"LogNamespace"), orvel_wstring(u"ns"));

    // Each value stands in braces with a closing brace inside it doubled, so h}1 becomes {h}}1}.
    // An empty value is still written, as PWD={}, while DSN, LogNamespace and the empty key are
    // left out.
    EXPECT_EQ(
        u"Driver={A}}B};Driver={A}}B};Host={h}}1};LogFileCount={50};LogFileSize={20};Mode={0};Port={9042};"
        u"PWD={}",
        configuration.GetConnectionString().ToStdWString());

    DSI::DSIConnSettingsMap out;
    configuration.GetConnectionSettings(out);
    // Unlike the connection string, the settings map does carry DSN and LogNamespace, but not the
    // log file size.
    EXPECT_EQ(u"x[y", Text(out, u"DSN"));
    EXPECT_EQ(u"ns", Text(out, u"LogNamespace"));
    EXPECT_EQ(u"<absent>", Text(out, u"LogLevel"));
    EXPECT_EQ(u"<absent>", Text(out, u"LogFileSize"));
}

TEST_F(DSDSNConfigurationTest, MasksPasswordsInTheLoggedAttributes)
{
    // Keys match whole and in any case, so pwd is masked and PWDX is not. The mask has four
    // characters for these two-character values, so it does not give their length away, and each
    // NUL comes out as a semicolon.
    EXPECT_EQ("DSN=a;PWD=****;SSLUserKeyPWD=****;pwd=****;PWDX=v;",
              DSDSNConfiguration::MaskPasswords(Attributes(u"DSN=a;PWD=p1;SSLUserKeyPWD=p2;pwd=p3;PWDX=v;")));
}

} // namespace
} // namespace DriverSupport
} // namespace Orvel
