/*
 * Checks the log files that DSIFileLogger writes: line format, level and namespace filters,
 * rotation, exception texts, behaviour without a usable folder, and writing from several threads.
 * Configure creates the log folder and writes the settings, and must run before the logger is
 * constructed. Most tests keep the logger in an inner block so that it is destroyed before the
 * file is read.
 */
#include "DSI/DSIFileLogger.h"

#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "tests/DSI/DSITestSettings.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::orvel_wstring;
using Support::Test::TestDirectory;

class DSIFileLoggerTest : public DSITestSettings
{
protected:
    std::string LogFile(const std::string& name = "test.log") const { return m_dir / ("logs/" + name); }
    void Configure(const std::string& lines)
    {
        // The folder has to be made here, since a missing one leaves the logger unable to write.
        mkdir((m_dir / "logs").c_str(), 0777);
        WriteSettings("LogPath=" + (m_dir / "logs") + "\n" + lines);
    }
};

TEST_F(DSIFileLoggerTest, ParseLogLevel)
{
    // Case is ignored and the LOG_ prefix is optional. A plain number is limited to 0 through 6,
    // so "7" gives 6 and "-1" gives 0, but with the prefix an excess number gives 0, as "LOG_7"
    // does. Unknown names give 0; "Warn" is one of them, as only the full word counts. A number
    // too large for 32 bits also gives 0, not 6.
    const struct
    {
        const char* m_text;
        int32_t m_level;
    } rows[] = {{"LOG_TRACE", 6}, {"trace", 6}, {"6", 6},       {"LOG_OFF", 0},  {"7", 6},
                {"100", 6},       {"-1", 0},    {"LOG_", 0},    {"LOG_7", 0},    {"verbose", 0},
                {"", 0},          {"Warn", 0},  {"warning", 3}, {"LOG_info", 4}, {"Fatal", 1},
                {"log_debug", 5}, {"ERROR", 2}, {"LOG_2", 2},   {"+3", 3},       {"99999999999", 0}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.m_level, DSILoggerBase::ParseLogLevel(row.m_text)) << row.m_text;
    }
}

TEST_F(DSIFileLoggerTest, LinesHaveTheFixedFormat)
{
    Configure("LogLevel=Trace\n");
    {
        DSIFileLogger logger(orvel_wstring(u"test.log"));
        logger.LogFunctionEntry("Orvel::DSI", "CODriver", "CODriver");
        // The percent sign in the class name must come out unchanged: only the message is a format
        // string.
        logger.LogInfo("Orvel::DSI", "Some%Class", "Run", "value %d of %s", 42, "text");
    }
    const std::string content = TestDirectory::ReadFile(LogFile());
    // Level names are padded to five characters, hence the two spaces after INFO, and lines end
    // with a carriage return and a line feed. The match covers the whole file, so an extra line
    // would fail too.
    const std::regex line(
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"
        "\\.[0-9]{3} TRACE [0-9]+ CODriver::CODriver: \\+\\+\\+\\+\\+ enter \\+\\+\\+\\+\\+\r\n"
        "[A-Z][a-z]{2} [0-9]{2} [0-9:]{8}\\.[0-9]{3} INFO  [0-9]+ Some%Class::Run: value 42 of "
        "text\r\n");
    EXPECT_TRUE(std::regex_match(content, line)) << content;
}

TEST_F(DSIFileLoggerTest, LevelAndNamespaceFilters)
{
    // Level 4 keeps info and everything more severe. The namespace is a prefix, so both
    // Orvel::Cassandra and Orvel::CassandraODBC pass, while Orvel::DSI does not even for an error.
    Configure("LogLevel=4\nLogNamespace=Orvel::Cassandra\n");
    {
        DSIFileLogger logger(orvel_wstring(u"test.log"));
        EXPECT_EQ(4, logger.GetLogLevel());
        logger.LogInfo("Orvel::CassandraODBC", "C", "F", "info");
        logger.LogDebug("Orvel::CassandraODBC", "C", "F", "debug");
        logger.LogFunctionEntry("Orvel::CassandraODBC", "C", "F");
        logger.LogError("Orvel::DSI", "C", "F", "other namespace");
        logger.LogWarning("Orvel::Cassandra", "C", "F", "warning");
        // Stored as given, unlike a level from the settings, where 7 or more becomes 6. Trace
        // records pass from here on.
        logger.SetLogLevel(9);
        EXPECT_EQ(9, logger.GetLogLevel());
        logger.LogTrace("Orvel::Cassandra", "C", "F", "trace");
    }
    const std::string content = TestDirectory::ReadFile(LogFile());
    EXPECT_NE(std::string::npos, content.find("INFO  ")) << content;
    EXPECT_NE(std::string::npos, content.find("WARN  ")) << content;
    EXPECT_NE(std::string::npos, content.find("TRACE ")) << content;
    EXPECT_EQ(std::string::npos, content.find("debug")) << content;
    EXPECT_EQ(std::string::npos, content.find("enter")) << content;
    EXPECT_EQ(std::string::npos, content.find("other namespace")) << content;
}

TEST_F(DSIFileLoggerTest, OffWritesNothing)
{
    Configure("LogLevel=Off\n");
    DSIFileLogger logger(orvel_wstring(u"test.log"));
    logger.LogFatal("Orvel::DSI", "C", "F", "fatal");
    // With logging off, the file is not even created.
    EXPECT_FALSE(TestDirectory::Exists(LogFile()));
}

TEST_F(DSIFileLoggerTest, RotatesBySizeAndCount)
{
    Configure("LogLevel=6\nLogFileSize=200\nLogFileCount=3\n");
    {
        DSIFileLogger logger(orvel_wstring(u"test.log"));
        for (int i = 0; i < 20; ++i)
        {
            logger.LogInfo("Orvel::DSI", "C", "F", "record %02d with some padding text", i);
        }
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "logs"))
    {
        ++files;
        // Twice the configured 200 bytes, which leaves room for the record that crosses the limit.
        EXPECT_LE(std::filesystem::file_size(entry.path()), 400u) << entry.path();
    }
    // The configured count includes the file being written. That one keeps the plain name, so the
    // newest record is in test.log.
    EXPECT_EQ(3, files);
    EXPECT_NE(std::string::npos, TestDirectory::ReadFile(LogFile()).find("record 19"));
}

TEST_F(DSIFileLoggerTest, ExceptionsAreResolvedThroughTheDriversMessages)
{
    Configure("LogLevel=Error\n");
    // Needed before logging, as the exception holds only a key and its parameter until the
    // driver's messages resolve it.
    DSIDriverSingleton::Initialize(false);
    {
        DSIFileLogger logger(orvel_wstring(u"test.log"));
        DSIException exception(orvel_wstring(u"DSIDriverPropNotFound"), {u"31"});
        logger.LogError("Orvel::DSI", "C", "F", exception);
    }
    EXPECT_NE(std::string::npos,
              TestDirectory::ReadFile(LogFile()).find(
                  "C::F: [Orvel][DSI] (12002) The driver has no property with the id 31."));
}

// A file that cannot be written loses its records, never into the
// application's own output; CanWrite names the folder and the reason.
TEST_F(DSIFileLoggerTest, AnUnwritableFileWritesNothingAndSaysWhy)
{
    WriteSettings("LogLevel=6\nLogPath=" + (m_dir / "missing/folder") + "\n");
    DSIFileLogger logger(orvel_wstring(u"test.log"));
    // Capturing starts after construction, so the silence checked here is that of the logging
    // call.
    testing::internal::CaptureStderr();
    logger.LogWarning("Orvel::DSI", "C", "F", "to stderr %d", 7);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    std::string reason;
    EXPECT_FALSE(logger.CanWrite(reason));
    EXPECT_NE(std::string::npos, reason.find("missing/folder")) << reason;
    EXPECT_NE(std::string::npos, reason.find("No such file")) << reason;

    // The existing folder takes effect for a logger constructed after this; the first one remains
    // on the missing folder.
    WriteSettings("LogLevel=6\nLogPath=" + m_dir.Path() + "\n");
    DSIFileLogger usable(orvel_wstring(u"test.log"));
    EXPECT_TRUE(usable.CanWrite(reason));
}

TEST_F(DSIFileLoggerTest, ConcurrentWritersLoseNoLine)
{
    // All records are counted in one file, so size 0 must mean that no rotation takes place.
    Configure("LogLevel=6\nLogFileSize=0\n");
    {
        DSIFileLogger logger(orvel_wstring(u"test.log"));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            // The logger is captured by reference, so the threads are joined before its block
            // ends.
            threads.emplace_back([&logger, t]() {
                for (int i = 0; i < 50; ++i)
                {
                    logger.LogInfo("Orvel::DSI", "C", "F", "thread %d line %d", t, i);
                }
            });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
    }
    const std::string content = TestDirectory::ReadFile(LogFile());
    // 4 threads * 50 records = 200, with one line feed each.
    EXPECT_EQ(200, std::count(content.begin(), content.end(), '\n'));
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
