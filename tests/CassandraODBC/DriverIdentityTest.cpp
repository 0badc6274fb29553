/*
 * Checks the names the driver gives itself and the logger it picks from its settings. The identity
 * tests compare the built-in values, then the rules that derive a configuration file name and a
 * log file name from them. The logger tests write a settings file, reload the process-wide setting
 * reader and look at the type or path of the logger that results.
 */
#include "CassandraODBC/DriverIdentity.h"

#include <gtest/gtest.h>

#include "CassandraODBC/DriverEntry.h"
#include "DSI/DSIEventTraceLogger.h"
#include "DSI/DSIFileLogger.h"
#include "tests/CassandraODBC/CassandraTestFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

using Support::orvel_wstring;

TEST(DriverIdentityTest, BuiltInIdentity)
{
    DriverIdentity::EnsureInitialized();
    EXPECT_EQ(u"Orvel", DriverIdentity::GetVendorName().ToStdWString());
    EXPECT_EQ(u"Orvel Cassandra ODBC Driver", DriverIdentity::GetDriverName().ToStdWString());
    EXPECT_EQ(u"2.4.1.1001", DriverIdentity::GetVersion().ToStdWString());
    EXPECT_EQ(u"Orvel\\Orvel Cassandra ODBC Driver", DriverIdentity::GetRegistryKey().ToStdWString());
    EXPECT_EQ(u"OrvelCassandraODBCDriver", DriverIdentity::GetLogFileDriverName().ToStdWString());
    EXPECT_NE(nullptr, DriverIdentity::GetModuleHandle());
    const orvel_wstring directory = DriverIdentity::GetModuleDirectory();
    // Must hold before the text is used: the next check takes its last character.
    ASSERT_FALSE(directory.IsNull());
    EXPECT_EQ('/', directory.ToUtf8String().back());
    // Position 0 means the module's file name starts with the directory, closing slash included.
    EXPECT_EQ(0u, DriverIdentity::GetModuleFileName().find(directory.ToUtf8String()));
}

TEST(DriverIdentityTest, ConfigurationFileNames)
{
    struct Case
    {
        const char* m_vendor;
        const char* m_driver;
        const char* m_expected;
    };
    // The result is the vendor, a dot, what is left of the driver name, and ".ini", in lower case.
    // From "Orvel Cassandra ODBC Driver" the vendor, "driver" and the blanks go, which leaves
    // "cassandraodbc". An empty driver name leaves nothing between the two dots.
    const Case cases[] = {
        {"Orvel", "Orvel Cassandra ODBC Driver", "orvel.cassandraodbc.ini"},
        // Both "driver"s go, also inside a longer word.
        {"Orvel", "Driver Tools Driver", "orvel.tools.ini"},
        {"Orvel", "Screwdrivers", "orvel.screws.ini"},
        // The vendor is removed without regard to case.
        {"Acme", "ACME Fast driver", "acme.fast.ini"},
        {"Orvel", "", "orvel..ini"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_expected, DriverIdentity::DeriveConfigFileName(orvel_wstring::FromUtf8(c.m_vendor),
                                                                     orvel_wstring::FromUtf8(c.m_driver))
                                    .ToUtf8String())
            << c.m_driver;
    }
}

TEST(DriverIdentityTest, LogFileNamesDropUnsafeCharacters)
{
    EXPECT_EQ("OrvelCassandraODBCDriver",
              DriverIdentity::RemoveLogFileCharacters("Orvel Cassandra ODBC Driver"));
    // Only the letters a and b survive; the blank between them is dropped too.
    EXPECT_EQ("ab", DriverIdentity::RemoveLogFileCharacters(" #%&{}\\<>*?/$!'\":@+`|=a b"));
    // Bytes outside ASCII are kept. The literal is split because a hex escape takes in every hex
    // digit after it, and the "c" of "ck" is one.
    EXPECT_EQ("dr\xc3\xbc"
              "ck",
              DriverIdentity::RemoveLogFileCharacters("dr\xc3\xbc"
                                                      "ck"));
    // A name made up of dropped characters becomes empty; no substitute name is put in.
    EXPECT_EQ("", DriverIdentity::RemoveLogFileCharacters("***"));
}

TEST(DriverIdentityTest, EntryPointActsOnProcessAttachOnly)
{
    DriverIdentity::EnsureInitialized();
    const Support::ModuleHandle module = DriverIdentity::GetModuleHandle();
    for (int32_t reason : {DLL_PROCESS_DETACH_REASON, DLL_THREAD_ATTACH_REASON, DLL_THREAD_DETACH_REASON})
    {
        // The address of a local variable serves as a handle that differs from the real one, so
        // storing it for any of these reasons would show in the next check.
        EXPECT_TRUE(DllMain(reinterpret_cast<Support::ModuleHandle>(&reason), reason, nullptr));
        EXPECT_EQ(module, DriverIdentity::GetModuleHandle()) << reason;
    }
}

class DriverLoggerTest : public CassandraTestFixture
{};

TEST_F(DriverLoggerTest, EventTracingOnlyForExactlyETW)
{
    struct Case
    {
        const char* m_logType;
        bool m_isEventTrace;
    };
    // The match is on case and full length: "etw" and "ETW1" both fall back to the file logger, as
    // does an empty value.
    const Case cases[] = {{"ETW", true}, {"etw", false}, {"ETW1", false}, {"Etw", false}, {"", false}};
    for (const Case& c : cases)
    {
        WriteSettings(std::string("LogLevel=6\nLogPath=") + m_dir.Path() + "/logs\nLogType=" + c.m_logType +
                      "\n");
        // The reader is shared by the process, so it is torn down and built again for each case to
        // take up the settings just written.
        Support::OrvelSettingReader::Destroy();
        Support::OrvelSettingReader::Initialize(DriverIdentity::GetRegistryKey(), orvel_wstring(u"Driver"));
        EXPECT_EQ(c.m_isEventTrace, IsEventTraceLogging()) << c.m_logType;
        Support::AutoPtr<Support::ILogger> logger = CreateLogger(orvel_wstring(u"any.log"));
        EXPECT_EQ(c.m_isEventTrace, nullptr != dynamic_cast<DSI::DSIEventTraceLogger*>(logger.Get()));
        EXPECT_EQ(!c.m_isEventTrace, nullptr != dynamic_cast<DSI::DSIFileLogger*>(logger.Get()));
    }
}

TEST_F(DriverLoggerTest, DriverLogKeepsTheBlanksOfTheDriverName)
{
    // Unlike the name from GetLogFileDriverName, this file name keeps its blanks and ends in
    // "_driver.log".
    Support::ILogger* log = DSI::DSIDriverSingleton::GetDriver()->GetDriverLog();
    EXPECT_EQ(m_dir.Path() + "/logs/Orvel Cassandra ODBC Driver_driver.log", LogFileName(log));
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
