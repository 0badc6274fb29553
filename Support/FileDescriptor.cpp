/*
 * Turns the POSIX open, read, write, lseek, fstat, fdatasync and close calls into static functions
 * that keep no state of their own. A caller gets a descriptor from Open, passes it to the others
 * and owns it until Close. Open alone hands back an errno; the others report failure through
 * false, -1 or a short count. Read and ReadAt share one retry loop, while Write has its own.
 */
#include "Support/FileDescriptor.h"

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/IFile.h"

namespace Orvel {
namespace Support {

int FileDescriptor::Open(const orvel_wstring& name, int flags, int* error, int permissions)
{
    std::string path = name.ToUtf8String();
    int descriptor;
    do
    {
        descriptor = open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(permissions));
    } while ((-1 == descriptor) && (EINTR == errno));
    if (-1 == descriptor)
    {
        *error = errno;
        return -1;
    }
    // A directory opens for reading but is not a file.
    struct stat status;
    if ((0 == fstat(descriptor, &status)) && S_ISDIR(status.st_mode))
    {
        // The caller gets only -1 and could never release this descriptor itself.
        close(descriptor);
        *error = EISDIR;
        return -1;
    }
    *error = 0;
    return descriptor;
}

bool FileDescriptor::Close(int descriptor)
{
    // Linux releases the descriptor even when close reports EINTR: never retry.
    return 0 == close(descriptor);
}

bool FileDescriptor::Flush(int descriptor)
{
    // fdatasync flushes the data and the metadata needed to read it back, such as a changed size,
    // but may leave timestamps unwritten.
    return 0 == fdatasync(descriptor);
}

namespace {

// Reads until count bytes, the end of the file or a failure; call(target,
// count, done) reads at most count bytes after the done ones.
template <typename Call> uint32_t ReadFully(void* buffer, uint32_t count, Call call)
{
    char* target = static_cast<char*>(buffer);
    uint32_t total = 0;
    while (total < count)
    {
        // With count 10 and a first read of 4, the next call asks for 6 bytes at target + 4 with
        // done = 4.
        ssize_t moved = call(target + total, count - total, total);
        if (moved < 0)
        {
            if (EINTR == errno)
            {
                continue;
            }
            break;
        }
        if (0 == moved)
        {
            break;
        }
        total += static_cast<uint32_t>(moved);
    }
    // A failure after some bytes moved gives the same short count as the end of the file.
    return total;
}

} // namespace

uint32_t FileDescriptor::Read(int descriptor, void* buffer, uint32_t count)
{
    return ReadFully(buffer, count, [descriptor](char* target, uint32_t size, uint32_t) {
        return read(descriptor, target, size);
    });
}

uint32_t FileDescriptor::ReadAt(int descriptor, int64_t position, void* buffer, uint32_t count)
{
    if (position < 0)
    {
        return 0;
    }
    // pread leaves the descriptor's offset alone, so done is added by hand: from position 100,
    // with 30 bytes read, the next call reads at 130.
    return ReadFully(buffer, count, [descriptor, position](char* target, uint32_t size, uint32_t done) {
        return pread(descriptor, target, size, static_cast<off_t>(position + done));
    });
}

uint32_t FileDescriptor::Write(int descriptor, const void* buffer, uint32_t count)
{
    const char* source = static_cast<const char*>(buffer);
    uint32_t total = 0;
    while (total < count)
    {
        ssize_t moved = write(descriptor, source + total, count - total);
        if (moved < 0)
        {
            if (EINTR == errno)
            {
                continue;
            }
            break;
        }
        // Without this exit a write that keeps accepting nothing would loop forever.
        if (0 == moved)
        {
            break;
        }
        total += static_cast<uint32_t>(moved);
    }
    return total;
}

int64_t FileDescriptor::GetPosition(int descriptor)
{
    off_t position = lseek(descriptor, 0, SEEK_CUR);
    return (position < 0) ? -1 : static_cast<int64_t>(position);
}

int64_t FileDescriptor::Seek(int descriptor, int64_t distance, int32_t origin)
{
    int whence;
    off_t offset;
    // Backward moves negate the distance; the most negative value has no negation.
    bool negatable = std::numeric_limits<int64_t>::min() != distance;
    // In a 100-byte file, SEEK_ORIGIN_END with distance 10 lands at 90, and SEEK_ORIGIN_BACKWARD
    // with 10 from there lands at 80.
    switch (origin)
    {
    case SEEK_ORIGIN_FORWARD:
        whence = SEEK_CUR;
        offset = distance;
        break;
    case SEEK_ORIGIN_BACKWARD:
        if (!negatable)
        {
            return -1;
        }
        whence = SEEK_CUR;
        offset = -distance;
        break;
    case SEEK_ORIGIN_START:
        whence = SEEK_SET;
        offset = distance;
        break;
    case SEEK_ORIGIN_END:
        if (!negatable)
        {
            return -1;
        }
        whence = SEEK_END;
        offset = -distance;
        break;
    default:
        return -1;
    }
    // lseek refuses a negative result (EINVAL) and leaves the position as it was.
    off_t position = lseek(descriptor, offset, whence);
    return (position < 0) ? -1 : static_cast<int64_t>(position);
}

int64_t FileDescriptor::GetSize(int descriptor)
{
    // fstat reads the size without moving the offset, which a seek to the end would do.
    struct stat status;
    if (0 != fstat(descriptor, &status))
    {
        return -1;
    }
    return static_cast<int64_t>(status.st_size);
}

} // namespace Support
} // namespace Orvel
