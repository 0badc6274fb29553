/*
 * Checks DiskFile against real files: what each open mode permits and preserves, closing, deleting
 * and reopening, large transfers and reads at a given position. It then checks that TemporaryFile
 * creates a uniquely named file that vanishes with its object. Each test works inside its own
 * TestDirectory, and content is verified either through the open file or by path once the file
 * object is gone.
 */
#include "Support/DiskFile.h"

#include <string>

#include <gtest/gtest.h>

#include "Support/ProductException.h"
#include "Support/TemporaryFile.h"
#include "tests/Support/TestDirectory.h"

using namespace Orvel::Support;
using Orvel::Support::Test::TestDirectory;

namespace {

orvel_wstring W(const std::string& utf8)
{
    return orvel_wstring::FromUtf8(utf8);
}

} // namespace

// DiskFile's modes differ from PlatformFile's in 3 (position kept at the
// start), 5 (content kept) and 6 (read only).
TEST(DiskFileTest, SixOpenModes)
{
    struct Case
    {
        int32_t mode;
        bool canRead;
        bool canWrite;
        const char* contentAfterWritingXY;
    };
    // Only FILE_MODE_WRITE empties the file, leaving "XY". The other writable modes overwrite the
    // first two of ten digits, giving "XY23456789"; this includes FILE_MODE_APPEND, which writes
    // where the seek put it and not at the end.
    const Case cases[] = {
        {FILE_MODE_READ, true, false, "0123456789"},
        {FILE_MODE_WRITE, false, true, "XY"},
        {FILE_MODE_APPEND, false, true, "XY23456789"},
        {FILE_MODE_READ_WRITE, true, true, "XY23456789"},
        {FILE_MODE_READ_WRITE_NEW, true, true, "XY23456789"},
        {FILE_MODE_OPEN_OR_CREATE, true, false, "0123456789"},
    };
    for (const Case& c : cases)
    {
        TestDirectory dir;
        std::string path = dir / "file.bin";
        TestDirectory::WriteFile(path, "0123456789");
        {
            // The inner scope destroys the file object before the content is read back by path.
            DiskFile file(W(path), c.mode);
            EXPECT_EQ(0, file.GetPosition()) << c.mode;
            char byte = 0;
            // A read the mode does not permit returns 0 bytes and does not throw; the write below
            // behaves alike.
            EXPECT_EQ(c.canRead ? 1u : 0u, file.Read(&byte, 1)) << c.mode;
            // In readable modes the read has moved the position to 1; without this seek the result
            // would be "0XY3456789".
            file.Seek(0, SEEK_ORIGIN_START);
            EXPECT_EQ(c.canWrite ? 2u : 0u, file.Write("XY", 2)) << c.mode;
        }
        EXPECT_EQ(c.contentAfterWritingXY, TestDirectory::ReadFile(path)) << c.mode;
    }
    // Modes that create: a missing file and its directory level appear.
    for (int32_t mode :
         {FILE_MODE_WRITE, FILE_MODE_APPEND, FILE_MODE_READ_WRITE_NEW, FILE_MODE_OPEN_OR_CREATE})
    {
        TestDirectory dir;
        DiskFile file(W(dir / "sub/new.bin"), mode);
        EXPECT_TRUE(TestDirectory::Exists(dir / "sub/new.bin")) << mode;
    }
    TestDirectory dir;
    // Three refusals: a missing file in a mode that does not create, an empty name, and a mode
    // number outside the table.
    EXPECT_THROW(DiskFile(W(dir / "missing"), FILE_MODE_READ_WRITE), ProductException);
    EXPECT_THROW(DiskFile(orvel_wstring(u""), FILE_MODE_READ), ProductException);
    EXPECT_THROW(DiskFile(W(dir / "x"), 0), ProductException);
}

TEST(DiskFileTest, CloseAndDelete)
{
    TestDirectory dir;
    std::string path = dir / "scratch.bin";
    DiskFile file(W(path), FILE_MODE_READ_WRITE_NEW);
    EXPECT_TRUE(file.Close());
    // A second Close is harmless but returns false, as nothing was open any more.
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(TestDirectory::Exists(path));
    // The object keeps its path after Close, so it can delete the closed file and then create it
    // again with Reopen.
    file.Delete();
    EXPECT_FALSE(TestDirectory::Exists(path));
    EXPECT_TRUE(file.Reopen(FILE_MODE_READ_WRITE_NEW));
    EXPECT_EQ(3u, file.Write("abc", 3));
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(3, file.GetPosition());
}

TEST(DiskFileTest, LargeTransfersComeBackWhole)
{
    TestDirectory dir;
    DiskFile file(W(dir / "big.bin"), FILE_MODE_READ_WRITE_NEW);
    // The odd 17 bytes keep the size off any round block boundary, so a lost tail would be
    // noticed.
    std::string data(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < data.size(); ++i)
    {
        // As 131 is odd, the pattern runs through all 256 byte values before repeating, so data
        // shifted by less than 256 bytes compares unequal.
        data[i] = static_cast<char>(i * 131);
    }
    ASSERT_EQ(data.size(), file.Write(data.data(), static_cast<uint32_t>(data.size())));
    ASSERT_EQ(0, file.Seek(0, SEEK_ORIGIN_START));
    std::string back(data.size(), '\0');
    ASSERT_EQ(data.size(), file.Read(&back[0], static_cast<uint32_t>(back.size())));
    // Compared as a boolean, so a failure does not print megabytes of data.
    EXPECT_TRUE(data == back);
}

// A read at a position leaves the file's position alone and stops at the end.
TEST(DiskFileTest, ReadAtTakesBytesFromItsPosition)
{
    TestDirectory dir;
    DiskFile file(W(dir / "at.bin"), FILE_MODE_READ_WRITE_NEW);
    ASSERT_EQ(10u, file.Write("0123456789", 10));
    ASSERT_EQ(2, file.Seek(2, SEEK_ORIGIN_START));
    char bytes[8] = {};
    EXPECT_EQ(3u, file.ReadAt(4, bytes, 3));
    EXPECT_EQ("456", std::string(bytes, 3));
    // Only 2 of the 10 bytes lie at or after position 8, so the request for 8 is cut short without
    // an error.
    EXPECT_EQ(2u, file.ReadAt(8, bytes, 8));
    EXPECT_EQ("89", std::string(bytes, 2));
    // A negative position reads nothing and does not throw.
    EXPECT_EQ(0u, file.ReadAt(-1, bytes, 1));
    EXPECT_EQ(2, file.GetPosition());
}

TEST(TemporaryFileTest, UniqueFileInTheDirectoryRemovedWithItsOwner)
{
    TestDirectory dir;
    std::string first;
    {
        TemporaryFile file(dir.Path());
        // The directory may be given with or without a trailing slash.
        TemporaryFile other(dir.Path() + "/");
        first = file.GetFileName().ToUtf8String();
        EXPECT_EQ(0u, first.find(dir.Path() + "/swp"));
        // The 10 characters are the slash, "swp" and six more that make the name unique.
        EXPECT_EQ(dir.Path().size() + 10, first.size());
        EXPECT_NE(first, other.GetFileName().ToUtf8String());
        EXPECT_EQ(4u, file.Write("data", 4));
        EXPECT_EQ(0, file.Seek(0, SEEK_ORIGIN_START));
        char buffer[4];
        EXPECT_EQ(4u, file.Read(buffer, 4));
        EXPECT_TRUE(TestDirectory::Exists(first));
    }
    EXPECT_FALSE(TestDirectory::Exists(first));

    const char* saved = getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv; afterwards that pointer is
    // only tested for null.
    std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", dir.Path().c_str(), 1);
    {
        // With no directory given, the file goes where TMPDIR points.
        TemporaryFile file;
        EXPECT_EQ(0u, file.GetFileName().ToUtf8String().find(dir.Path() + "/swp"));
    }
    // Puts the environment back, or removes the variable if it was unset, so later tests in this
    // process do not inherit the directory.
    saved ? setenv("TMPDIR", savedValue.c_str(), 1) : unsetenv("TMPDIR");

    try
    {
        // Unlike the creating modes of DiskFile, a temporary file does not create its missing
        // directory.
        TemporaryFile file(dir / "missing");
        FAIL();
    }
    catch (const ProductException& e)
    {
        EXPECT_EQ(u"CannotOpenFile", e.GetMessageKey().ToStdWString());
    }
}
