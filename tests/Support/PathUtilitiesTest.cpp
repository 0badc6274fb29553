/*
 * Checks the path helpers against the real system: the module directory, the splitting of path
 * text, creating, renaming and removing files, and the temporary directory. The text functions run
 * from tables, and the file operations work in a TestDirectory local to the test. The module
 * directory is cached for the whole process, so the result of a lookup depends on whether an
 * earlier one already succeeded. The last test changes TMPDIR for the process and puts it back.
 */
#include "Support/PathUtilities.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Support/ProductException.h"
#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::TestDirectory;

namespace {

orvel_wstring W(const std::string& utf8)
{
    return orvel_wstring::FromUtf8(utf8);
}

} // namespace

TEST(PathUtilitiesTest, ModuleDirectoryIsTheResolvedDirectoryOfTheLoadedObject)
{
    // The support code is linked into the test program, so its module is the program.
    char buffer[PATH_MAX + 1] = {};
    // readlink adds no terminator. The buffer is zeroed and one byte longer than the limit passed,
    // so the text ends properly even at full length. A failure gives -1, which the check also
    // catches.
    ASSERT_LT(0, readlink("/proc/self/exe", buffer, PATH_MAX));
    std::string executable(buffer);
    // The + 1 keeps the slash: "/opt/t/run" has its last slash at 6, so the first 7 characters,
    // "/opt/t/", remain.
    std::string expected = executable.substr(0, executable.rfind('/') + 1);

    const orvel_wstring& directory = PathUtilities::GetModuleDirectory(nullptr);
    EXPECT_EQ(expected, directory.ToUtf8String());
    // Cached: any later caller gets the same object.
    EXPECT_EQ(&directory, &PathUtilities::GetModuleDirectory(reinterpret_cast<ModuleHandle>(&malloc)));
}

TEST(PathUtilitiesTest, ConcurrentModuleDirectoryLookupsThatFailNeverSeeTheCacheBeingFilled)
{
    // Run alone (as ctest does), the cache starts empty: callers whose module
    // cannot be found read their result while others fill the cache.
    char buffer[PATH_MAX + 1] = {};
    ASSERT_LT(0, readlink("/proc/self/exe", buffer, PATH_MAX));
    std::string executable(buffer);
    std::string expected = executable.substr(0, executable.rfind('/') + 1);

    // A large block is mapped apart from any loaded object.
    std::unique_ptr<char[]> unmapped(new char[1 << 22]);
    // The middle of the 4 MiB block, 2 MiB from either end, so the address is well inside memory
    // that belongs to no module.
    ModuleHandle unknown = reinterpret_cast<ModuleHandle>(unmapped.get() + (1 << 21));
    const int threadCount = 8;
    const int rounds = 500;
    // Relaxed on purpose: the counter must not order the lookups for the
    // race detector, only let the resolving threads start amid the others.
    std::atomic<int> failedLookups{0};
    // Sized before the threads start and indexed by thread number: each thread writes its own
    // element, so no lock is needed, and the main thread reads them after the joins.
    std::vector<std::string> wrong(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        // The thread number is captured by value because the loop goes on changing t; everything
        // else is captured by reference and outlives the joins.
        threads.emplace_back([&, t] {
            // Threads 0 and 4 resolve the real module and fill the cache; the other six keep
            // asking for the unknown one.
            if (0 == t % 4)
            {
                // This wait ends for certain: six threads with 500 rounds add 3000 to the counter,
                // far more than the 100 needed.
                while (failedLookups.load(std::memory_order_relaxed) < 100)
                {
                    std::this_thread::yield();
                }
                std::string directory = PathUtilities::GetModuleDirectory(nullptr).ToUtf8String();
                if (expected != directory)
                {
                    wrong[t] = directory;
                }
                return;
            }
            for (int i = 0; i < rounds; ++i)
            {
                std::string directory = PathUtilities::GetModuleDirectory(unknown).ToUtf8String();
                failedLookups.fetch_add(1, std::memory_order_relaxed);
                // Two answers are right here: empty while the cache is unfilled, and the full
                // directory afterwards. Anything else would be a half-written string.
                if (!directory.empty() && (expected != directory))
                {
                    wrong[t] = directory;
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int t = 0; t < threadCount; ++t)
    {
        EXPECT_EQ("", wrong[t]) << "thread " << t;
    }
    // The same handle that could not be resolved now gets the program's directory, because the
    // filled cache is consulted before the handle matters.
    EXPECT_EQ(expected, PathUtilities::GetModuleDirectory(unknown).ToUtf8String());
}

TEST(PathUtilitiesTest, SplitPathKeepsTheSeparatorWithTheDirectory)
{
    struct Case
    {
        const char* path;
        // Tells a null directory from an empty one: a path without a slash must give null, which
        // callers can test for.
        bool hasDirectory;
        const char* directory;
        const char* file;
    };
    const Case cases[] = {
        {"/var/log/driver.log", true, "/var/log/", "driver.log"},
        {"driver.log", false, "", "driver.log"},
        {"/var/log/", true, "/var/log/", ""},
        {"/x", true, "/", "x"},
        {"logs\\driver.log", false, "", "logs\\driver.log"}, // a backslash is a file-name character here
    };
    for (const Case& c : cases)
    {
        // Starts with a value so that a SplitPath that left the output alone would be noticed.
        orvel_wstring directory(u"old");
        orvel_wstring file;
        PathUtilities::SplitPath(W(c.path), directory, file);
        EXPECT_EQ(!c.hasDirectory, directory.IsNull()) << c.path;
        // A null string converts to "", so this check holds for the rows without a directory too.
        EXPECT_EQ(c.directory, directory.ToUtf8String()) << c.path;
        EXPECT_EQ(c.file, file.ToUtf8String()) << c.path;
    }
}

TEST(PathUtilitiesTest, SplitExtensionNeedsTheDotAtPositionTwoOrLater)
{
    struct Case
    {
        const char* name;
        const char* stem;
        bool hasExtension;
        const char* extension;
    };
    // Positions count from 0 and the last dot decides. In "a.log" it is at 1, so the name stays
    // whole; in "ab." it is at 2, so the extension is the dot alone; in "driver.1.log" it is at 8,
    // which leaves "driver.1".
    const Case cases[] = {
        {"driver.log", "driver", true, ".log"},
        {"a.log", "a.log", false, ""},
        {"abc", "abc", false, ""},
        {".profile", ".profile", false, ""},
        {"ab.", "ab", true, "."},
        {"driver.1.log", "driver.1", true, ".log"},
    };
    for (const Case& c : cases)
    {
        orvel_wstring stem;
        // Filled beforehand, because a name without an extension must reset the output to null and
        // not merely skip it.
        orvel_wstring extension(u"old");
        PathUtilities::SplitExtension(W(c.name), stem, extension);
        EXPECT_EQ(c.stem, stem.ToUtf8String()) << c.name;
        EXPECT_EQ(!c.hasExtension, extension.IsNull()) << c.name;
        EXPECT_EQ(c.extension, extension.ToUtf8String()) << c.name;
    }
}

TEST(PathUtilitiesTest, RelativePaths)
{
    // A leading slash alone makes a path absolute; the empty string counts as relative, and so
    // does the null string below.
    const std::pair<const char*, bool> cases[] = {
        {"", true},        {"./x", true}, {"../x", true}, {"x/y", true},
        {".hidden", true}, {"/x", false}, {"/", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, PathUtilities::IsRelativePath(std::string(c.first))) << c.first;
        EXPECT_EQ(c.second, PathUtilities::IsRelativePath(W(c.first))) << c.first;
    }
    EXPECT_TRUE(PathUtilities::IsRelativePath(orvel_wstring()));
}

TEST(PathUtilitiesTest, EnsureParentDirectoryCreatesOneLevel)
{
    TestDirectory dir;
    PathUtilities::EnsureParentDirectory(W(dir / "logs/driver.log"));
    EXPECT_TRUE(TestDirectory::Exists(dir / "logs"));
    // Existing directory and no directory part: nothing happens.
    PathUtilities::EnsureParentDirectory(W(dir / "logs/driver.log"));
    PathUtilities::EnsureParentDirectory(W("driver.log"));

    try
    {
        // Neither "a" nor "b" exists and only the last level is created, so the system reports
        // ENOENT.
        PathUtilities::EnsureParentDirectory(W(dir / "a/b/driver.log"));
        FAIL() << "a missing ancestor must fail";
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ(u"CannotOpenFile", e.GetMessageKey().ToStdWString());
        ASSERT_EQ(2u, e.GetMessageParameters().size());
        // The message carries the full file path that was asked for, not the directory that could
        // not be made.
        EXPECT_EQ(dir / "a/b/driver.log", e.GetMessageParameters()[0].ToUtf8String());
        EXPECT_EQ(PathUtilities::GetSystemErrorText(ENOENT), e.GetMessageParameters()[1]);
    }
}

TEST(PathUtilitiesTest, RenameRefusesAnExistingTargetAndRemoveReportsFailure)
{
    TestDirectory dir;
    TestDirectory::WriteFile(dir / "a", "first");
    TestDirectory::WriteFile(dir / "b", "second");

    // POSIX rename replaces an existing target silently, so the refusal has to come from
    // RenameFile itself. The next two checks show that both files keep their content.
    EXPECT_EQ(-1, PathUtilities::RenameFile(W(dir / "a"), W(dir / "b")));
    EXPECT_EQ("first", TestDirectory::ReadFile(dir / "a"));
    EXPECT_EQ("second", TestDirectory::ReadFile(dir / "b"));

    EXPECT_EQ(0, PathUtilities::RenameFile(W(dir / "a"), W(dir / "c")));
    EXPECT_FALSE(TestDirectory::Exists(dir / "a"));
    EXPECT_EQ("first", TestDirectory::ReadFile(dir / "c"));
    EXPECT_EQ(-1, PathUtilities::RenameFile(W(dir / "missing"), W(dir / "d")));

    EXPECT_EQ(0, PathUtilities::RemoveFile(W(dir / "c")));
    // The file went with the call before, so removing it again is a failure and not a quiet
    // success.
    EXPECT_EQ(-1, PathUtilities::RemoveFile(W(dir / "c")));
}

TEST(PathUtilitiesTest, SystemErrorTextAndTemporaryDirectory)
{
    EXPECT_FALSE(PathUtilities::GetSystemErrorText(ENOENT).IsEmpty());
    EXPECT_NE(PathUtilities::GetSystemErrorText(ENOENT), PathUtilities::GetSystemErrorText(EACCES));

    const char* saved = getenv("TMPDIR");
    // Copied because the setenv calls below may invalidate the text that getenv returned; after
    // them the pointer is tested for null and no longer read.
    std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ("/var/tmp/", PathUtilities::GetTemporaryDirectory());
    // An empty value counts like a missing one: both fall back to "/tmp/".
    setenv("TMPDIR", "", 1);
    EXPECT_EQ("/tmp/", PathUtilities::GetTemporaryDirectory());
    unsetenv("TMPDIR");
    EXPECT_EQ("/tmp/", PathUtilities::GetTemporaryDirectory());
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (saved)
    {
        setenv("TMPDIR", savedValue.c_str(), 1);
    }
}
