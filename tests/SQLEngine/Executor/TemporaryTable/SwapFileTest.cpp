/*
 * Checks a swap file from creation to removal: missing folders are made, the open file has no name
 * left in its folder, and data can be written, cleared, rewritten and read back. The open flags
 * are looked up through the process's own descriptors, as an unlinked file can no longer be opened
 * by path. A path that cannot hold a folder has to raise an error.
 */
#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "tests/SQLEngine/Executor/TemporaryTable/TemporaryTableTestSupport.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// The open flags of this process's descriptor of the (unlinked) file; 0
// when none is found.
long OpenFlagsOf(const std::string& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // The link of an unlinked file reads as its old path with " (deleted)" after it, so only
        // the start is compared. A descriptor whose link cannot be read sets the error and is
        // passed over.
        if (!error && (0 == target.find(path)))
        {
            std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
            std::string field;
            while (info >> field)
            {
                if ("flags:" == field)
                {
                    std::string octal;
                    info >> octal;
                    // The kernel prints the flags in octal, hence base 8.
                    return std::stol(octal, nullptr, 8);
                }
            }
        }
    }
    return 0;
}

} // namespace

TEST(SwapFileTest, MadeInNewFoldersAndLeavesNothingBehind)
{
    Support::Test::TestDirectory directory;
    const std::string nested = directory.Path() + "/a/b/c/";
    {
        SwapFile file(nested);
        EXPECT_TRUE(std::filesystem::is_directory(nested));
        EXPECT_TRUE(std::filesystem::is_empty(nested)); // unlinked once open
        EXPECT_EQ(0u, std::string(file.GetFileName().ToUtf8String()).find(nested + "swp"));
        // Reads, one a probe, leave the access time alone.
        EXPECT_NE(0, OpenFlagsOf(file.GetFileName().ToUtf8String()) & O_NOATIME);
        const char data[] = "0123456789";
        ASSERT_EQ(10u, file.Write(data, 10));
        // Clear has to drop the data as well as go back to the start: the read after it gets
        // nothing, and the file then takes ten new bytes.
        file.Clear();
        EXPECT_EQ(0, file.GetPosition());
        char buffer[10] = {};
        EXPECT_EQ(0u, file.Read(buffer, 10));
        ASSERT_EQ(10u, file.Write(data, 10));
        ASSERT_EQ(0, file.Seek(0, Support::SEEK_ORIGIN_START));
        EXPECT_EQ(10u, file.Read(buffer, 10));
        EXPECT_FALSE(file.Reopen(Support::FILE_MODE_READ_WRITE_NEW));
    }
    // The file is destroyed by now. The folders made for it stay, and is_empty would throw if they
    // were gone.
    EXPECT_TRUE(std::filesystem::is_empty(nested));
    // A path through a file cannot hold a folder.
    std::ofstream(directory.Path() + "/plain") << "x";
    try
    {
        SwapFile file(directory.Path() + "/plain/sub");
        ADD_FAILURE();
    }
    catch (const Support::ErrorException& error)
    {
        EXPECT_EQ("CannotGenerateTempFileName", KeyOf(error));
        EXPECT_EQ(Support::COMPONENT_ID_SUPPORT, error.GetComponentId());
    }
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
