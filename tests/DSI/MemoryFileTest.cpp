/*
 * Exercises a seekable in-memory file whose storage comes in fixed chunks charged to a memory
 * manager. The tests write a known pattern, move the position and read back, watching the
 * manager's count beside the bytes. They also pin the failures: bad seeks, reads of chunks that
 * were never written, refused chunks and invalid arguments. The manager is declared before the
 * file in each test, so it outlives the file that draws on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DSI/DSIException.h"
#include "DSI/MemoryFile.h"
#include "DSI/MemoryManager.h"
#include "Support/InvalidArgumentException.h"

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// The letters repeat every 23 bytes. As 23 shares no factor with a power of two, data displaced by
// such a size would not match.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t index = 0; index < length; ++index)
    {
        bytes[index] = static_cast<char>('a' + index % 23);
    }
    return bytes;
}

TEST(MemoryFileTest, WritesAcrossChunksAndReadsBack)
{
    MemoryManager manager(1 << 20, 80);
    MemoryFile file(manager);
    const std::string data = Pattern(40000);
    EXPECT_EQ(40000u, file.Write(data.data(), 40000));
    // Three chunks hold 40000 bytes, and they are charged whole, with the overhead of each,
    // however little of the last one is used.
    EXPECT_EQ(3u * (MemoryFile::CHUNK_SIZE + MemoryManager::BUFFER_OVERHEAD), manager.GetUsed());
    EXPECT_EQ(0, file.Seek(0, SEEK_ORIGIN_START));
    std::vector<char> buffer(50000);
    // Asking for more than is left returns what there is; at the end the next read returns 0
    // instead of failing.
    EXPECT_EQ(40000u, file.Read(buffer.data(), 50000));
    EXPECT_EQ(data, std::string(buffer.data(), 40000));
    EXPECT_EQ(0u, file.Read(buffer.data(), 10));

    // A piece that straddles a chunk edge.
    EXPECT_EQ(16380, file.Seek(16380, SEEK_ORIGIN_START));
    EXPECT_EQ(8u, file.Read(buffer.data(), 8));
    EXPECT_EQ(data.substr(16380, 8), std::string(buffer.data(), 8));

    EXPECT_EQ(0, file.Close());
    EXPECT_EQ(0u, manager.GetUsed());
    EXPECT_EQ(0, file.GetSize());
}

// The end origin subtracts the distance: with 100 bytes, 30 gives 70. A target below zero or past
// the 64-bit range returns -1 and puts the position at 0, not back where it was. Seeking past the
// end is allowed.
TEST(MemoryFileTest, SeeksByEveryOrigin)
{
    MemoryManager manager(1 << 20, 80);
    MemoryFile file(manager);
    const std::string data = Pattern(100);
    file.Write(data.data(), 100);
    struct SeekCase
    {
        int64_t m_from;
        int64_t m_distance;
        int32_t m_origin;
        int64_t m_result;
        int64_t m_position;
    };
    const SeekCase cases[] = {
        {5, 10, SEEK_ORIGIN_FORWARD, 15, 15},
        {5, 10, SEEK_ORIGIN_BACKWARD, -1, 0},
        {50, 10, SEEK_ORIGIN_BACKWARD, 40, 40},
        {5, 30, SEEK_ORIGIN_START, 30, 30},
        {5, 30, SEEK_ORIGIN_END, 70, 70},
        {5, 130, SEEK_ORIGIN_END, -1, 0},
        {5, 500, SEEK_ORIGIN_START, 500, 500},
        {5, INT64_MAX, SEEK_ORIGIN_FORWARD, -1, 0},
        {5, INT64_MIN, SEEK_ORIGIN_BACKWARD, -1, 0},
    };
    for (const SeekCase& row : cases)
    {
        // Puts the position at the row's start, since the previous row may have moved or reset it.
        file.Seek(row.m_from, SEEK_ORIGIN_START);
        EXPECT_EQ(row.m_result, file.Seek(row.m_distance, row.m_origin))
            << row.m_distance << "/" << row.m_origin;
        EXPECT_EQ(row.m_position, file.GetPosition()) << row.m_distance << "/" << row.m_origin;
    }
    EXPECT_THROW(file.Seek(0, 5), InvalidArgumentException);
}

// Writing at 100000 sets the size to 100010 without creating the earlier chunks, so offset 0 lies
// within the size but has no data behind it.
TEST(MemoryFileTest, ReadingAcrossAnUnwrittenChunkFails)
{
    MemoryManager manager(1 << 20, 80);
    MemoryFile file(manager);
    file.Seek(100000, SEEK_ORIGIN_START);
    EXPECT_EQ(10u, file.Write("0123456789", 10));
    EXPECT_EQ(100010, file.GetSize());
    file.Seek(0, SEEK_ORIGIN_START);
    char buffer[10];
    try
    {
        file.Read(buffer, 10);
        // Without this the test would pass silently if no exception came.
        ADD_FAILURE() << "read an unwritten chunk";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"SwapReadError"), exception.GetMessageKey());
    }
    file.Seek(100000, SEEK_ORIGIN_START);
    EXPECT_EQ(10u, file.Read(buffer, 10));
    EXPECT_EQ("0123456789", std::string(buffer, 10));
}

TEST(MemoryFileTest, RefusedChunkKeepsThePositionAndWhatWasCopied)
{
    // Room for one chunk only.
    MemoryManager manager(MemoryFile::CHUNK_SIZE + MemoryManager::BUFFER_OVERHEAD, 100);
    MemoryFile file(manager);
    const std::string data = Pattern(20000);
    try
    {
        file.Write(data.data(), 20000);
        ADD_FAILURE() << "second chunk granted";
    }
    catch (const DSIException& exception)
    {
        EXPECT_EQ(orvel_wstring(u"DSIMemAllocErr"), exception.GetMessageKey());
    }
    // The first chunk was granted before the second was refused, yet neither position nor size
    // counts its bytes.
    EXPECT_EQ(0, file.GetPosition());
    EXPECT_EQ(0, file.GetSize());

    // A position too far out for any chunk list is refused the same way.
    file.Seek(INT64_MAX - 4, SEEK_ORIGIN_START);
    EXPECT_THROW(file.Write("0123456789", 10), DSIException);
    EXPECT_THROW(file.Write(nullptr, 1), InvalidArgumentException);
    EXPECT_THROW(file.Read(nullptr, 1), InvalidArgumentException);
    char one;
    // Reading zero bytes is an invalid argument, while writing zero bytes is accepted and returns
    // 0.
    EXPECT_THROW(file.Read(&one, 0), InvalidArgumentException);
    EXPECT_EQ(0u, file.Write(&one, 0));
}

} // namespace
