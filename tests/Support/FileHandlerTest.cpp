/*
 * A size-limited log file is driven through parsing of its settings, naming of its generations,
 * opening, writing and rotation. Lines end in CR LF; a write that brings the file to the limit is
 * kept whole, and the file is then moved to generation 1 while older ones shift up and the oldest
 * drops out. The tests read the files back from a temporary directory to show which lines ended up
 * where. Failure cases and concurrent writers check that no line is lost or torn.
 */
#include "Support/FileHandler.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Support/InvalidArgumentException.h"
#include "Support/ProductException.h"
#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::TestDirectory;

namespace {

orvel_wstring W(const std::string& utf8)
{
    return orvel_wstring::FromUtf8(utf8);
}

// Splits at CR LF and leaves the line ends out. Empty content gives no lines and passes the check
// at the end.
std::vector<std::string> Lines(const std::string& content)
{
    std::vector<std::string> lines;
    size_t start = 0;
    size_t end;
    while (std::string::npos != (end = content.find("\r\n", start)))
    {
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    // After the last CR LF, start equals the size; anything left over is a partly written line.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(content.size(), start) << "a file must end with a whole line";
    return lines;
}

} // namespace

TEST(FileHandlerTest, ParseLogFileSize)
{
    // Suffixes are powers of 1024, so 1.5G is 1.5 x 1073741824 = 1610612736. Text without a
    // leading number, a negative number or an unknown suffix gives the default of 20971520, which
    // is 20 x 1024 x 1024. "0" is a real value and stays 0, which turns rotation off.
    const std::pair<const char*, uint64_t> cases[] = {
        {"", 20971520},
        {"   ", 20971520},
        {"10M", 10485760},
        {"512 KB", 524288},
        {"1.5G", 1610612736},
        {"100", 100},
        {"100B", 100},
        {"100 b", 100},
        {"0", 0},
        {"2 m", 2097152},
        {" 7 ", 7},
        {"K", 20971520},
        {"KB", 20971520},
        {"abc", 20971520},
        {"-5", 20971520},
        {"-5K", 20971520},
        {"1k", 1024},
        {"3g", 3221225472},
        {"12x", 20971520},
        // The exact limits: 2^64 / multiplier and above give the maximum.
        {"17179869183G", 18446744072635809792ull},
        {"17179869184G", 18446744073709551615ull},
        {"18014398509481982K", 18446744073709549568ull},
        {"18014398509481984K", 18446744073709551615ull},
        {"18446744073709551615", 18446744073709551615ull}, // rounds to 2^64 as a double
        {"1e30", 18446744073709551615ull},
        {"9007199254740992", 9007199254740992ull},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, FileHandler::ParseLogFileSize(c.first)) << '"' << c.first << '"';
    }
}

TEST(FileHandlerTest, ParseLogFileCount)
{
    // Zero and text that is not a 32-bit count give the default of 50. So 4294967296, one too
    // large for 32 bits, becomes 50, while 4294967295 fits and is cut to 1000. Unlike the size,
    // the count accepts no leading space.
    const std::pair<const char*, uint32_t> cases[] = {
        {"", 50},
        {"0", 50},
        {"abc", 50},
        {"4294967296", 50},
        {"-1", 50},
        {"4", 4},
        {"1", 1},
        {" 4", 50},
        // Beyond the bound: the bound, not gigabytes of names or hours of renames.
        {"1000", 1000},
        {"1001", 1000},
        {"2000000", 1000},
        {"4294967295", 1000},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, FileHandler::ParseLogFileCount(c.first)) << '"' << c.first << '"';
    }
}

TEST(FileHandlerTest, RotationNames)
{
    // Index 0 is the file being written and keeps its name; higher indexes put the number before
    // the extension. With a count of 4 the last index is 3.
    FileHandler withExtension(W("/var/log/driver.log"), 0, 4);
    std::vector<std::string> names;
    for (uint32_t index = 0; index < withExtension.GetMaxFileCount(); ++index)
    {
        names.push_back(withExtension.GetFileName(index).ToUtf8String());
    }
    EXPECT_EQ((std::vector<std::string>{"/var/log/driver.log", "/var/log/driver.1.log",
                                        "/var/log/driver.2.log", "/var/log/driver.3.log"}),
              names);

    FileHandler noExtension(W("/var/log/trace"), 0, 3);
    EXPECT_EQ("/var/log/trace.2", noExtension.GetFileName(2).ToUtf8String());
    FileHandler shortName(W("a.log"), 0, 2);
    EXPECT_EQ("a.log.1", shortName.GetFileName(1).ToUtf8String());

    try
    {
        // At least one file is required, so a count of 0 is refused in the constructor.
        FileHandler none(W("/var/log/x.log"), 0, 0);
        FAIL();
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_EQ(u"InvalidArgument", e.GetMessageKey().ToStdWString());
        // The method only: no message an application sees names a source file.
        ASSERT_EQ(1u, e.GetMessageParameters().size());
        EXPECT_EQ(u"FileHandler", e.GetMessageParameters()[0].ToStdWString());
    }
}

// A count given directly is bounded too, and no name is made per configured
// file up front (4294967295 once threw std::bad_alloc from here).
TEST(FileHandlerTest, HugeFileCountIsBoundedAndAllocatesNothingPerFile)
{
    TestDirectory dir;
    FileHandler handler(W(dir / "huge.log"), 1, 4294967295u);
    EXPECT_EQ(FileHandler::MAX_LOG_FILE_COUNT, handler.GetMaxFileCount());
    EXPECT_EQ(dir / "huge.999.log", handler.GetFileName(FileHandler::MAX_LOG_FILE_COUNT - 1).ToUtf8String());
    // Every line reaches the limit of one byte: each write rotates.
    handler.WriteLine("first");
    // The first write already moved its line to huge.1.log. This one pushes that file on to
    // huge.2.log and then takes its place.
    handler.WriteLine("second");
    EXPECT_EQ("second\r\n", TestDirectory::ReadFile(dir / "huge.1.log"));
    EXPECT_EQ("first\r\n", TestDirectory::ReadFile(dir / "huge.2.log"));
}

TEST(FileHandlerTest, OpenAppendsAndCreatesTheDirectory)
{
    TestDirectory dir;
    std::string base = dir / "logs/driver.log";
    TestDirectory::WriteFile(dir / "old.log", "");
    FileHandler handler(W(base), 0, 3);
    // Constructing the handler creates nothing on disk; Open makes both the directory and the
    // file.
    EXPECT_FALSE(TestDirectory::Exists(base));
    EXPECT_TRUE(handler.Open());
    EXPECT_TRUE(TestDirectory::Exists(base));
    handler.WriteLine("first %d", 1);
    {
        FileHandler again(W(base), 0, 3);
        // The second handler writes without a call to Open, so WriteLine opens the file itself,
        // and it appends although the first handler is still alive.
        again.WriteLine("%s", "second");
    }
    EXPECT_EQ("first 1\r\nsecond\r\n", TestDirectory::ReadFile(base));
}

// Log files are the owner's alone, whatever the process's umask.
TEST(FileHandlerTest, LogFilesAreCreatedForTheOwnerOnly)
{
    TestDirectory dir;
    const std::string base = dir / "private.log";
    // With a mask of 0 the system removes no permission bits, so the 0600 below can come just from
    // the mode the handler asks for.
    const mode_t saved = umask(0);
    {
        FileHandler handler(W(base), 0, 3);
        EXPECT_TRUE(handler.Open());
        handler.WriteLine("%s", "line");
    }
    // The mask belongs to the whole process and is put back before the ASSERT, which could leave
    // the test early.
    umask(saved);
    struct stat status = {};
    ASSERT_EQ(0, stat(base.c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777u);
}

TEST(FileHandlerTest, OpenFailureIsReportedAndRetried)
{
    TestDirectory dir;
    std::string base = dir / "a/b/driver.log";
    FileHandler handler(W(base), 0, 2);
    // Two directory levels are absent, and Open creates just the last one. Once "a" exists, the
    // same handler succeeds, so an earlier failure is not remembered.
    EXPECT_FALSE(handler.Open());
    EXPECT_THROW(handler.WriteLine("x"), ProductException);
    mkdir((dir / "a").c_str(), 0777);
    EXPECT_TRUE(handler.Open());
    handler.WriteLine("x");
    EXPECT_EQ("x\r\n", TestDirectory::ReadFile(base));
}

TEST(FileHandlerTest, SizeLimitZeroNeverRotates)
{
    TestDirectory dir;
    FileHandler handler(W(dir / "app.log"), 0, 2);
    for (int i = 0; i < 200; ++i)
    {
        // Each line takes 102 bytes, 100 digits and CR LF, so the file grows to 20400 bytes
        // without being rotated.
        handler.WriteLine("%0100d", i);
    }
    EXPECT_EQ(200u, Lines(TestDirectory::ReadFile(dir / "app.log")).size());
    EXPECT_FALSE(TestDirectory::Exists(dir / "app.1.log"));
}

// Lines of 8 bytes with CR LF against a limit of 20 bytes: the third line
// reaches the limit and stays in the rotated file.
TEST(FileHandlerTest, RotationKeepsAFixedNumberOfGenerations)
{
    TestDirectory dir;
    FileHandler handler(W(dir / "app.log"), 20, 4);
    // Two lines make 16 bytes, below 20, and the third makes 24, so 15 lines cause five rotations.
    // Three old generations are kept, which leaves line06 to line14; the first six lines are gone.
    for (int i = 0; i < 15; ++i)
    {
        handler.WriteLine("line%02d", i);
    }
    // Generations of three lines each; after four rotations the oldest went.
    EXPECT_EQ((std::vector<std::string>{"line12", "line13", "line14"}),
              Lines(TestDirectory::ReadFile(dir / "app.1.log")));
    EXPECT_EQ((std::vector<std::string>{"line09", "line10", "line11"}),
              Lines(TestDirectory::ReadFile(dir / "app.2.log")));
    EXPECT_EQ((std::vector<std::string>{"line06", "line07", "line08"}),
              Lines(TestDirectory::ReadFile(dir / "app.3.log")));
    // line14 itself set off the last rotation, which leaves a new, empty base file behind instead
    // of waiting for the next write.
    EXPECT_EQ("", TestDirectory::ReadFile(dir / "app.log"));
    EXPECT_FALSE(TestDirectory::Exists(dir / "app.4.log"));
    handler.WriteLine("next");
    EXPECT_EQ("next\r\n", TestDirectory::ReadFile(dir / "app.log"));
}

TEST(FileHandlerTest, OneFileRotationEmptiesTheLog)
{
    TestDirectory dir;
    FileHandler handler(W(dir / "app.log"), 10, 1);
    handler.WriteLine("12345");
    EXPECT_EQ("12345\r\n", TestDirectory::ReadFile(dir / "app.log"));
    // "12345" takes 7 bytes with its line end, below 10; these 5 more make 12 and reach the limit.
    // With a count of 1 there is no other name to move to, so the content is dropped.
    handler.WriteLine("abc");
    EXPECT_EQ("", TestDirectory::ReadFile(dir / "app.log"));
    EXPECT_FALSE(TestDirectory::Exists(dir / "app.1.log"));
}

// When the base file cannot be moved aside (the target name is taken by a
// directory that cannot be removed), rotation keeps appending to it rather
// than emptying it.
TEST(FileHandlerTest, FailedRotationNeverLosesLines)
{
    TestDirectory dir;
    mkdir((dir / "app.1.log").c_str(), 0777);
    // The file inside makes the directory non-empty, so it can neither be removed nor be replaced
    // by a rename.
    TestDirectory::WriteFile(dir / "app.1.log/keep", "");
    FileHandler handler(W(dir / "app.log"), 10, 2);
    // With CR LF this is 12 bytes against a limit of 10, so rotation is tried, and fails, after
    // each of the two writes.
    handler.WriteLine("first line");
    handler.WriteLine("second line");
    EXPECT_EQ((std::vector<std::string>{"first line", "second line"}),
              Lines(TestDirectory::ReadFile(dir / "app.log")));
}

TEST(FileHandlerTest, ConcurrentWritersLoseAndInterleaveNothingAcrossRotations)
{
    TestDirectory dir;
    const int threadCount = 8;
    const int linesPerThread = 400;
    // Enough generations to keep every line: 3200 lines of 40 bytes in files
    // of about 4 KB.
    FileHandler handler(W(dir / "app.log"), 4096, 64);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        // The threads share one handler, so its own locking is under test. linesPerThread needs no
        // capture because it is a constant whose value alone is used.
        threads.emplace_back([&handler, t]() {
            for (int i = 0; i < linesPerThread; ++i)
            {
                handler.WriteLine("thread %02d line %04d %s", t, i, "xxxxxxxxxxxxxxxx");
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    // Whole lines are unique, as each holds its thread and line number, so a repeated entry means
    // a line was written twice.
    std::set<std::string> seen;
    std::vector<int> next(threadCount, 0);
    // Oldest generation first, so each thread's lines appear in order.
    for (int index = 63; index >= 0; --index)
    {
        std::string name = (0 == index) ? dir / "app.log" : dir / ("app." + std::to_string(index) + ".log");
        // Generations that were not needed do not exist and are skipped.
        if (!TestDirectory::Exists(name))
        {
            continue;
        }
        for (const std::string& line : Lines(TestDirectory::ReadFile(name)))
        {
            int t = -1;
            int i = -1;
            char tail[32] = {};
            // All three fields must parse, which a torn or mixed line would fail. The limit of 31
            // leaves room for the terminating NUL in tail.
            ASSERT_EQ(3, sscanf(line.c_str(), "thread %d line %d %31s", &t, &i, tail)) << line;
            ASSERT_EQ(std::string("xxxxxxxxxxxxxxxx"), tail);
            // Has to come before next[t], which would otherwise be indexed with an unchecked
            // number.
            ASSERT_TRUE((0 <= t) && (t < threadCount));
            EXPECT_EQ(next[t], i) << "thread " << t;
            // Continues from the number found, not the one expected, so a single gap is reported
            // once and not for each line after it.
            next[t] = i + 1;
            EXPECT_TRUE(seen.insert(line).second);
        }
    }
    // The order check cannot notice lines absent from the end of a thread's run; the total of 8 x
    // 400 = 3200 does.
    EXPECT_EQ(static_cast<size_t>(threadCount * linesPerThread), seen.size());
}
