/*
 * Exercises PlatformFile on real files: the six open modes, seeking, reading lines, writing text
 * and reopening. Content is mostly checked by letting the object go out of scope and reading the
 * file back through TestDirectory. Failures come in two forms: a constructor that cannot open its
 * file throws a ProductException with a message key, while reads, writes and seeks report through
 * their return value. Reopen uses both, throwing for an unknown mode and returning false for a
 * file that is gone.
 */
#include "Support/PlatformFile.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/ProductException.h"
#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::TestDirectory;

namespace {

orvel_wstring W(const std::string& utf8)
{
    return orvel_wstring::FromUtf8(utf8);
}

// Takes the base type, to which the ProductException objects caught below bind.
std::string KeyOf(const ErrorException& e)
{
    return e.GetMessageKey().ToUtf8String();
}

} // namespace

// Every mode on an existing file of ten bytes: what a read sees, where a
// write lands and what the file holds afterwards.
TEST(PlatformFileTest, SixOpenModes)
{
    struct Case
    {
        int32_t mode;
        bool canRead;
        bool canWrite;
        const char* contentAfterWritingXY;
    };
    // The content follows from where the write starts. At position 0 without emptying, "XY" covers
    // "01" and "23456789" stays; append starts at 10; the emptying modes leave "XY" alone.
    const Case cases[] = {
        {FILE_MODE_READ, true, false, "0123456789"},
        {FILE_MODE_WRITE, false, true, "XY"},
        {FILE_MODE_APPEND, false, true, "0123456789XY"},
        {FILE_MODE_READ_WRITE, true, true, "XY23456789"},
        {FILE_MODE_READ_WRITE_NEW, false, true, "XY"}, // emptied: nothing to read
        {FILE_MODE_OPEN_OR_CREATE, true, true, "XY23456789"},
    };
    for (const Case& c : cases)
    {
        // A new directory for each mode, so no row sees what the previous one wrote.
        TestDirectory dir;
        std::string path = dir / "file.txt";
        TestDirectory::WriteFile(path, "0123456789");
        {
            PlatformFile file(W(path), c.mode);
            EXPECT_TRUE(file.IsOpen());
            EXPECT_EQ(path, file.GetFileName().ToUtf8String());
            char byte = 0;
            // Remembered because the read moves the position by one where it succeeds. Without the
            // seek back, the read-write row would end as "0XY3456789".
            int64_t position = file.GetPosition();
            EXPECT_EQ(c.canRead ? 1u : 0u, file.Read(&byte, 1)) << c.mode;
            file.Seek(position, SEEK_ORIGIN_START);
            // A file opened for reading only answers a write with 0 and does not throw.
            EXPECT_EQ(c.canWrite ? 2u : 0u, file.Write("XY", 2)) << c.mode;
        }
        EXPECT_EQ(c.contentAfterWritingXY, TestDirectory::ReadFile(path)) << c.mode;
    }
}

TEST(PlatformFileTest, MissingFileAndDirectory)
{
    TestDirectory dir;
    // Reading neither creates the file nor its directory.
    try
    {
        PlatformFile file(W(dir / "logs/missing.txt"), FILE_MODE_READ);
        FAIL();
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ("CannotOpenFile", KeyOf(e));
        // An ASSERT, because the lines below index into the parameters.
        ASSERT_EQ(2u, e.GetMessageParameters().size());
        EXPECT_EQ(dir / "logs/missing.txt", e.GetMessageParameters()[0].ToUtf8String());
        EXPECT_FALSE(e.GetMessageParameters()[1].IsEmpty());
    }
    EXPECT_FALSE(TestDirectory::Exists(dir / "logs"));
    // A directory is not a file, also for reading.
    EXPECT_THROW(PlatformFile(W(dir.Path()), FILE_MODE_READ), ProductException);
    // This mode writes as well, but it needs an existing file and does not create one.
    EXPECT_THROW(PlatformFile(W(dir / "missing.txt"), FILE_MODE_READ_WRITE), ProductException);
    EXPECT_FALSE(TestDirectory::Exists(dir / "missing.txt"));

    // Writing creates one missing level of directory.
    for (int32_t mode :
         {FILE_MODE_WRITE, FILE_MODE_APPEND, FILE_MODE_READ_WRITE_NEW, FILE_MODE_OPEN_OR_CREATE})
    {
        // A directory name of its own for each mode, so each open has to create the missing level
        // itself.
        std::string sub = dir / ("m" + std::to_string(mode));
        PlatformFile file(W(sub + "/new.txt"), mode);
        EXPECT_TRUE(TestDirectory::Exists(sub + "/new.txt")) << mode;
    }
}

TEST(PlatformFileTest, BadNameAndModeRaiseBeforeTouchingTheFileSystem)
{
    TestDirectory dir;
    try
    {
        PlatformFile file(orvel_wstring(u""), FILE_MODE_WRITE);
        FAIL();
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ("InvalidFileName", KeyOf(e));
        EXPECT_EQ(DIAG_HY000, e.GetDiagState());
        EXPECT_EQ(COMPONENT_ID_SUPPORT, e.GetComponentId());
    }
    EXPECT_THROW(PlatformFile(orvel_wstring(), FILE_MODE_WRITE), ProductException);
    // None of these is one of the six modes.
    for (int32_t mode : {0, 7, -1})
    {
        try
        {
            // The directory "sub" does not exist, and a writing mode would create it. That it is
            // still missing after the loop shows that the mode is checked first.
            PlatformFile file(W(dir / "sub/x"), mode);
            FAIL();
        }
        catch (const ProductException& e)
        {
            EXPECT_EQ("UnrecognizedOpenMode", KeyOf(e));
        }
    }
    EXPECT_FALSE(TestDirectory::Exists(dir / "sub"));
}

TEST(PlatformFileTest, AppendModeWritesAtTheEnd)
{
    TestDirectory dir;
    std::string path = dir / "log.txt";
    TestDirectory::WriteFile(path, std::string(100, 'a'));
    PlatformFile file(W(path), FILE_MODE_APPEND);
    // The position is at the end as soon as the file is open, before anything is written.
    EXPECT_EQ(100, file.GetPosition());
    file.Write("b", 1);
    // The size includes the new byte while the file is still open: 100 + 1.
    EXPECT_EQ(101, file.GetSize());
}

TEST(PlatformFileTest, SeekOrigins)
{
    TestDirectory dir;
    std::string path = dir / "seek.bin";
    TestDirectory::WriteFile(path, "0123456789");
    PlatformFile file(W(path), FILE_MODE_READ_WRITE);
    // The origin also sets the direction. From 4, forward 3 gives 7 and backward 2 gives 5. From
    // the end the offset counts backwards, so 2 gives 10 - 2 = 8, and -2 gives 12, which is past
    // the end and allowed.
    EXPECT_EQ(4, file.Seek(4, SEEK_ORIGIN_START));
    EXPECT_EQ(7, file.Seek(3, SEEK_ORIGIN_FORWARD));
    EXPECT_EQ(5, file.Seek(2, SEEK_ORIGIN_BACKWARD));
    EXPECT_EQ(8, file.Seek(2, SEEK_ORIGIN_END));
    EXPECT_EQ(12, file.Seek(-2, SEEK_ORIGIN_END));
    // A move before the start fails and leaves the position.
    EXPECT_EQ(-1, file.Seek(20, SEEK_ORIGIN_BACKWARD));
    // Subtracting INT64_MIN from the size does not fit into 64 bits; the call must report that as
    // a failure and not wrap around.
    EXPECT_EQ(-1, file.Seek(INT64_MIN, SEEK_ORIGIN_END));
    EXPECT_EQ(-1, file.Seek(0, 9));
    EXPECT_EQ(12, file.GetPosition());
    EXPECT_EQ(0, file.Seek(0, SEEK_ORIGIN_START));
    char buffer[16] = {};
    // Sixteen bytes are asked for and ten are there: a short read returns what it got, and the
    // next one returns 0.
    EXPECT_EQ(10u, file.Read(buffer, sizeof(buffer)));
    EXPECT_EQ(0u, file.Read(buffer, sizeof(buffer)));
}

TEST(PlatformFileTest, ReadLine)
{
    struct Case
    {
        std::string content;
        std::vector<std::string> lines;
    };
    // Line ends are removed, and a final one adds no empty line. A byte 0xFF ends the reading, so
    // "ab", 0xFF, "cd" yields "ab" and nothing more. The literals are split because a following
    // "a" or "c" would otherwise be taken as part of the hex escape.
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"\n\nx", {"", "", "x"}},
        {"\xFF\xFE"
         "abc",
         {}},
        {"ab\xFF"
         "cd",
         {"ab"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        TestDirectory dir;
        TestDirectory::WriteFile(dir / "f", c.content);
        PlatformFile file(W(dir / "f"), FILE_MODE_READ);
        std::vector<std::string> lines;
        std::string line = "old";
        // The return value has to drive the loop, since an empty line is a valid result: "\n\nx"
        // gives two of them before "x".
        while (file.ReadLine(line))
        {
            lines.push_back(line);
        }
        // The call that finds no further line also clears the output, so neither "old" nor the
        // last line stays in it.
        EXPECT_EQ("", line);
        EXPECT_EQ(c.lines, lines);
    }
}

TEST(PlatformFileTest, WriteFormattedWritesExactlyTheFormattedBytes)
{
    // 255 characters and their terminator fill 256 bytes exactly and 256 characters need one more,
    // so the two lengths lie on either side of that size; 5000 is far beyond it.
    for (size_t length : {0u, 255u, 256u, 5000u})
    {
        TestDirectory dir;
        std::string text(length, 'x');
        {
            PlatformFile file(W(dir / "f"), FILE_MODE_WRITE);
            file.WriteFormatted("%s", text.c_str());
            file.WriteFormatted("|%d|%s", 42, "z");
        }
        EXPECT_EQ(text + "|42|z", TestDirectory::ReadFile(dir / "f")) << length;
    }
}

TEST(PlatformFileTest, WriteStringAndReopen)
{
    TestDirectory dir;
    std::string path = dir / "f";
    PlatformFile file(W(path), FILE_MODE_WRITE);
    file.WriteString(orvel_wstring::FromUtf8("h\xC3\xA9"));
    // Reopening makes the written text readable and starts again at the beginning, so ReadLine
    // sees all three bytes.
    EXPECT_TRUE(file.Reopen(FILE_MODE_READ));
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("h\xC3\xA9", line);

    EXPECT_THROW(file.Reopen(42), ProductException);
    // The old file is already closed when the bad mode raises, so the object is left closed. Calls
    // on it then give 0 or -1 instead of throwing.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(0u, file.Write("x", 1));
    EXPECT_EQ(-1, file.GetPosition());
    TestDirectory::WriteFile(path + ".gone", "");
    PlatformFile other(W(path + ".gone"), FILE_MODE_READ);
    // An open file survives unlink on POSIX systems, but its name is gone, so reopening by name
    // finds nothing.
    unlink((path + ".gone").c_str());
    EXPECT_FALSE(other.Reopen(FILE_MODE_READ));
}
