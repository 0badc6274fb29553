/*
 * Checks the driver object through the process-wide singleton: the properties it publishes, the
 * text of its error messages, and where its log output goes. The fixture supplies the environment,
 * the temporary directory and the settings, so a test body mostly reads back what setup has
 * already produced. Log levels are tested in both directions, from the driver's logger to a client
 * library level and from a client library message to a driver record. Driver identity is static
 * state shared by the tests, so the test that changes it has to put it back.
 */
#include "CassandraODBC/CODriver.h"

#include <cstring>

#include <gtest/gtest.h>

#include "CassandraODBC/COEnvironment.h"
#include "CassandraODBC/CassandraError.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEventTraceLogger.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/CassandraODBC/CassandraTestFixture.h"
#include "tests/DSI/TestDataStore/TestLogger.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

class CODriverTest : public CassandraTestFixture
{};

TEST_F(CODriverTest, PublishesNameVersionAndEncodings)
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDriver();
    ASSERT_NE(nullptr, dynamic_cast<CODriver*>(driver));
    // The file name of the module that holds the driver.
    const std::string module = DriverIdentity::GetModuleFileName();
    ASSERT_FALSE(module.empty());
    // Without a slash, rfind returns npos and adding 1 wraps to 0, so the whole name is compared.
    EXPECT_EQ(module.substr(module.rfind('/') + 1),
              driver->GetProperty(DSI::DSI_DRIVER_DRIVER_NAME)->GetWStringValue()->ToUtf8String());
    EXPECT_EQ(u"2.4.1.1001",
              driver->GetProperty(DSI::DSI_DRIVER_DRIVER_VERSION)->GetWStringValue()->ToStdWString());
    EXPECT_EQ(0, driver->GetProperty(DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING)->GetInt32Value());
    EXPECT_EQ(0, driver->GetProperty(DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING)->GetInt32Value());
    // The long-data chunk size stays the base's.
    EXPECT_EQ(65532, driver->GetProperty(DSI::DSI_DRIVER_LONG_DATA_SIZE)->GetInt32Value());
    EXPECT_NE(nullptr, dynamic_cast<COEnvironment*>(m_environment.Get()));
}

TEST_F(CODriverTest, MessagesOfTheDriverCarryTheVendor)
{
    // The second string is a message parameter; finding it in the final text shows that it was
    // substituted into the message.
    Support::ErrorException error(Support::DIAG_HY000, COMPONENT_ID_CASSANDRA,
                                  Support::orvel_wstring(u"COConnectError"),
                                  {Support::orvel_wstring(u"no route")});
    const std::string text =
        error.GetMessageText(DSI::DSIDriverSingleton::GetDriver()->GetMessageSource(), "en-US")
            .ToUtf8String();
    // Position 0 makes this a prefix check, not just a search.
    EXPECT_EQ(0u, text.find("[Orvel]")) << text;
    EXPECT_NE(std::string::npos, text.find("no route")) << text;
}

TEST_F(CODriverTest, ClientLogLevels)
{
    DSI::Test::TestLogger logger;
    // Each pair is the logger's level and the expected client level. Out-of-range values turn
    // logging off instead of being clamped: 7 gives 0, not 6.
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {3, 3}, {6, 6}, {7, 0}, {100, 0}};
    for (const auto& c : cases)
    {
        logger.SetLogLevel(c.first);
        EXPECT_EQ(c.second, CODriver::ToClientLogLevel(&logger)) << c.first;
    }
    EXPECT_EQ(0, CODriver::ToClientLogLevel(nullptr));
}

TEST_F(CODriverTest, ClientLibraryRecordsByLevel)
{
    struct Case
    {
        int32_t m_logLevel;
        CassLogLevel m_severity;
        const char* m_expected; // empty: dropped
    };
    // Client severities do not map one to one: a warning is written as a DEBUG record, so level 3
    // drops it and level 5 keeps it. Errors pass at 3 but not at 1, and info needs 4.
    const Case cases[] = {
        {3, CASS_LOG_WARN, ""},
        {3, CASS_LOG_ERROR, "ERROR CassandraClient::CassandraLoggingCallback: cpp-driver logged error: m"},
        {3, CASS_LOG_CRITICAL, "FATAL CassandraClient::CassandraLoggingCallback: cpp-driver logged fatal: m"},
        {3, CASS_LOG_INFO, ""},
        {4, CASS_LOG_INFO, "INFO CassandraClient::CassandraLoggingCallback: cpp-driver logged info: m"},
        {4, CASS_LOG_DEBUG, ""},
        {5, CASS_LOG_WARN, "DEBUG CassandraClient::CassandraLoggingCallback: cpp-driver logged debug: m"},
        {5, CASS_LOG_TRACE, "DEBUG CassandraClient::CassandraLoggingCallback: cpp-driver logged debug: m"},
        {0, CASS_LOG_CRITICAL, ""},
        {1, CASS_LOG_ERROR, ""},
    };
    for (const Case& c : cases)
    {
        // A new logger for each case keeps earlier records out of the count.
        DSI::Test::TestLogger logger;
        logger.SetLogLevel(c.m_logLevel);
        CassLogMessage message = {};
        message.severity = c.m_severity;
        strcpy(message.message, "m");
        CassandraLoggingCallback(&message, &logger);
        const std::vector<std::string> records = logger.GetRecords();
        if ('\0' == c.m_expected[0])
        {
            EXPECT_TRUE(records.empty()) << c.m_logLevel << " " << c.m_severity;
        }
        else
        {
            // Must be fatal, because the next line indexes the first record.
            ASSERT_EQ(1u, records.size()) << c.m_logLevel << " " << c.m_severity;
            EXPECT_EQ(c.m_expected, records[0]);
        }
    }
    // No expectation follows; the call passes by returning without a crash.
    CassandraLoggingCallback(nullptr, nullptr);
}

TEST_F(CODriverTest, EmptyIdentityVersionGivesTheBuiltInOne)
{
    // Saved first, since Initialize takes name and version together and the same name is needed
    // for the restore below.
    const Support::orvel_wstring name = DriverIdentity::GetDriverName();
    DriverIdentity::Initialize(name, Support::orvel_wstring(u""));
    {
        // A second driver, separate from the singleton, is built while the version is empty. The
        // inner scope destroys it before the identity is restored.
        CODriver driver;
        // A non-fatal check, so a mismatch still lets the restoring calls below run.
        EXPECT_EQ(u"2.4.1.1001",
                  driver.GetProperty(DSI::DSI_DRIVER_DRIVER_VERSION)->GetWStringValue()->ToStdWString());
    }
    DriverIdentity::Initialize(name, Support::orvel_wstring(DriverIdentity::BUILT_IN_VERSION));
    Support::OrvelSettingReader::SetConfigFileName(Support::orvel_wstring::FromUtf8(m_dir / "driver.ini"));
}

class CODriverEventTraceTest : public CassandraTestFixture
{
protected:
    std::string GetDriverSettings() override
    {
        // LogPath is set even with event tracing, which gives the later check for a missing log
        // file its meaning.
        return "LogLevel=6\nLogType=ETW\nLogPath=" + m_dir.Path() + "/logs\n";
    }
};

TEST_F(CODriverEventTraceTest, EventTracingReplacesTheDriverLogFile)
{
    Support::ILogger* log = DSI::DSIDriverSingleton::GetDriver()->GetDriverLog();
    EXPECT_NE(nullptr, dynamic_cast<DSI::DSIEventTraceLogger*>(log));
    EXPECT_FALSE(Support::Test::TestDirectory::Exists(m_dir / "logs/Orvel Cassandra ODBC Driver_driver.log"));
    Support::AutoPtr<DSI::IConnection> connection = m_environment->CreateConnection();
    EXPECT_NE(nullptr, dynamic_cast<DSI::DSIEventTraceLogger*>(connection->GetLog()));
}

TEST_F(CODriverTest, DriverLogRecordsTheDriversEntries)
{
    // The body triggers no logging itself; both entries come from constructors that ran before it.
    const std::string log = ReadLog(DSI::DSIDriverSingleton::GetDriver()->GetDriverLog());
    EXPECT_NE(std::string::npos, log.find("CODriver::CODriver")) << log;
    EXPECT_NE(std::string::npos, log.find("COEnvironment::COEnvironment")) << log;
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
