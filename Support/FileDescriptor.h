#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The POSIX file calls shared by the file classes. A descriptor is an int,
// -1 when closed. Transfers loop over short counts and EINTR.
class FileDescriptor
{
public:
    // Opens with O_CLOEXEC; a file it creates gets the permissions (less the
    // umask). Returns the descriptor, or -1 with *error set to the errno of
    // the failed call. A directory is refused (EISDIR).
    static int Open(const orvel_wstring& name, int flags, int* error, int permissions = 0666);
    static bool Close(int descriptor);
    static bool Flush(int descriptor);
    // Bytes moved; fewer than count at the end of the file or on failure.
    static uint32_t Read(int descriptor, void* buffer, uint32_t count);
    // As Read from the position; the descriptor's offset stays where it was.
    static uint32_t ReadAt(int descriptor, int64_t position, void* buffer, uint32_t count);
    static uint32_t Write(int descriptor, const void* buffer, uint32_t count);
    static int64_t GetPosition(int descriptor);
    static int64_t Seek(int descriptor, int64_t distance, int32_t origin);
    static int64_t GetSize(int descriptor);
};

} // namespace Support
} // namespace Orvel
