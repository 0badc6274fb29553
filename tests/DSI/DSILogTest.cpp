/*
 * Checks DSILog, which appends plain text lines to a file and falls back to standard error when
 * that file cannot be opened. Configure creates the folder and writes the settings before a log is
 * constructed. The tests then change the level, the file or the namespace on a live log and watch
 * IsOpen, IsWritingToStandardError and the file's content. The last one checks that records from
 * several threads stay whole.
 */
#include "DSI/DSILog.h"

#include <regex>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DSI/DSIException.h"
#include "tests/DSI/DSITestSettings.h"

namespace Orvel {
namespace DSI {
namespace Test {

using Support::orvel_wstring;
using Support::Test::TestDirectory;

class DSILogTest : public DSITestSettings
{
protected:
    void Configure(const std::string& lines)
    {
        mkdir((m_dir / "logs").c_str(), 0777);
        WriteSettings("LogPath=" + (m_dir / "logs") + "\n" + lines);
    }
    std::string LogFile(const std::string& name = "ETree.log") const { return m_dir / ("logs/" + name); }
};

TEST_F(DSILogTest, AppendsPlainLines)
{
    Configure("LogLevel=Info\n");
    // Written before the log opens the file, to show that existing content is kept.
    TestDirectory::WriteFile(LogFile(), "earlier line\n");
    {
        DSILog log(orvel_wstring(u"ETree.log"));
        // The name is reported as the full path, with the configured folder in front.
        EXPECT_EQ(orvel_wstring::FromUtf8(LogFile()), log.GetFileName());
        log.LogInfo("Orvel::SQLEngine", "SomeClass", "SomeFunction", "text %d", 1);
        log.LogDebug("Orvel::SQLEngine", "SomeClass", "SomeFunction", "dropped");
    }
    const std::string content = TestDirectory::ReadFile(LogFile());
    // Unlike DSIFileLogger's lines, these have no milliseconds and end with a line feed alone. The
    // match covers the whole file, so the debug record must be absent.
    const std::regex lines("earlier line\n[A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} INFO  [0-9]+ "
                           "SomeClass::SomeFunction: text 1\n");
    EXPECT_TRUE(std::regex_match(content, lines)) << content;
}

// The log file is the owner's alone, whatever the process's umask.
TEST_F(DSILogTest, LogFileIsCreatedForTheOwnerOnly)
{
    Configure("LogLevel=Info\n");
    // With an empty mask the file shows exactly the permissions it was created with; a stricter
    // mask could hide a mode that is too wide.
    const mode_t saved = umask(0);
    {
        DSILog log(orvel_wstring(u"ETree.log"));
        log.LogInfo("Orvel::SQLEngine", "SomeClass", "SomeFunction", "text %d", 1);
    }
    // The mask belongs to the whole process, so it is restored before the ASSERT, which would
    // leave the test on failure.
    umask(saved);
    struct stat status = {};
    ASSERT_EQ(0, stat(LogFile().c_str(), &status));
    // The mask 0777 removes the file type bits that stat also reports.
    EXPECT_EQ(0600u, status.st_mode & 0777u);
}

TEST_F(DSILogTest, LevelZeroOpensNothingUntilALevelIsSet)
{
    Configure("LogLevel=0\n");
    DSILog log(orvel_wstring(u"ETree.log"));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(TestDirectory::Exists(LogFile()));
    // Raising the level opens the file at once, before any record is logged.
    log.SetLogLevel(6);
    EXPECT_TRUE(TestDirectory::Exists(LogFile()));
    log.LogTrace("Orvel::SQLEngine", "C", "F", "now");
    // Closes the file, so even the fatal record that follows is dropped.
    log.SetLogLevel(0);
    EXPECT_FALSE(log.IsOpen());
    log.LogFatal("Orvel::SQLEngine", "C", "F", "not written");
    EXPECT_NE(std::string::npos, TestDirectory::ReadFile(LogFile()).find("TRACE"));
    EXPECT_EQ(std::string::npos, TestDirectory::ReadFile(LogFile()).find("not written"));
}

TEST_F(DSILogTest, UnopenableFileUsesStandardErrorUntilAFileIsSet)
{
    WriteSettings("LogLevel=6\nLogPath=" + (m_dir / "missing") + "\n");
    DSILog log(orvel_wstring(u"ETree.log"));
    EXPECT_TRUE(log.IsWritingToStandardError());
    // Only this one record is captured, so the text found must come from it.
    testing::internal::CaptureStderr();
    log.LogInfo("Orvel::SQLEngine", "C", "F", "on stderr");
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("C::F: on stderr\n"));

    // Takes a complete path that is not joined to the configured folder, and leaves standard error
    // as soon as the file opens.
    log.SetLogFile(orvel_wstring::FromUtf8(m_dir / "moved.log"));
    EXPECT_FALSE(log.IsWritingToStandardError());
    log.LogInfo("Orvel::SQLEngine", "C", "F", "in the file");
    EXPECT_NE(std::string::npos, TestDirectory::ReadFile(m_dir / "moved.log").find("in the file"));

    // Level 0 on the standard error stream drops it without closing it.
    log.SetLogFile(orvel_wstring::FromUtf8(m_dir / "missing/again.log"));
    EXPECT_TRUE(log.IsWritingToStandardError());
    log.SetLogLevel(0);
    EXPECT_FALSE(log.IsOpen());
    // Flushing succeeds only if the stream is still open.
    EXPECT_NE(-1, fflush(stderr));
}

TEST_F(DSILogTest, NamespaceFilterHoldsAtEveryLevel)
{
    Configure("LogLevel=6\n");
    DSILog log(orvel_wstring(u"ETree.log"));
    // Set on the log itself instead of in the settings. It drops even an error from another
    // namespace, although level 6 admits it.
    log.SetLogNamespace("Orvel::SQLEngine");
    log.LogError("Orvel::DSI", "C", "F", "outside");
    log.LogFunctionEntry("Orvel::SQLEngine", "C", "F");
    // The log is still open here, so each record must reach the file as it is logged.
    const std::string content = TestDirectory::ReadFile(LogFile());
    EXPECT_EQ(std::string::npos, content.find("outside"));
    EXPECT_NE(std::string::npos, content.find("C::F: +++++ enter +++++"));
}

TEST_F(DSILogTest, ExceptionTextIsResolvedEvenWhenDropped)
{
    // Level 1 keeps only fatal records, so the error below is dropped.
    Configure("LogLevel=1\n");
    DSIDriverSingleton::Initialize(false);
    DSILog log(orvel_wstring(u"ETree.log"));
    DSIException exception(orvel_wstring(u"DSIDriverPropNotFound"), {u"31"});
    log.LogError("Orvel::SQLEngine", "C", "F", exception);
    // The text is stored in the exception itself, so it is available afterwards although nothing
    // was logged.
    EXPECT_TRUE(exception.IsMessageFormatted());
    EXPECT_EQ(std::string::npos, TestDirectory::ReadFile(LogFile()).find("31"));
}

TEST_F(DSILogTest, ConcurrentRecordsNeverInterleave)
{
    Configure("LogLevel=6\n");
    {
        DSILog log(orvel_wstring(u"ETree.log"));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            // The thread number is captured by value because the loop changes it; the log is
            // shared by reference and outlives the joined threads.
            threads.emplace_back([&log, t]() {
                for (int i = 0; i < 50; ++i)
                {
                    log.LogInfo("Orvel::SQLEngine", "C", "F", "thread %d line %d end", t, i);
                }
            });
        }
        for (std::thread& thread : threads)
        {
            thread.join();
        }
    }
    const std::string content = TestDirectory::ReadFile(LogFile());
    // Each line has to match as a whole. The closing word "end" exposes a record that was cut
    // short, and text from another thread would break the pattern.
    const std::regex line("[A-Z][a-z]{2} [0-9]{2} [0-9:]{8} INFO  [0-9]+ C::F: thread [0-3] line [0-9]+ end");
    size_t count = 0;
    std::stringstream lines(content);
    for (std::string text; std::getline(lines, text); ++count)
    {
        EXPECT_TRUE(std::regex_match(text, line)) << text;
    }
    // 4 threads * 50 records; together with the pattern this shows that no record was lost, split
    // or merged.
    EXPECT_EQ(200u, count);
}

} // namespace Test
} // namespace DSI
} // namespace Orvel
