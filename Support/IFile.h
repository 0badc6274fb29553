#pragma once

#include <cstdint>

#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// Open modes of the file classes.
constexpr int32_t FILE_MODE_READ = 1;           // read an existing file
constexpr int32_t FILE_MODE_WRITE = 2;          // write, emptied (created if missing)
constexpr int32_t FILE_MODE_APPEND = 3;         // write, kept (created if missing)
constexpr int32_t FILE_MODE_READ_WRITE = 4;     // read and write an existing file
constexpr int32_t FILE_MODE_READ_WRITE_NEW = 5; // read and write, created if missing
constexpr int32_t FILE_MODE_OPEN_OR_CREATE = 6; // open or create

// Seek origins.
constexpr int32_t SEEK_ORIGIN_FORWARD = 1;  // forward from the current position
constexpr int32_t SEEK_ORIGIN_BACKWARD = 2; // backward from the current position
constexpr int32_t SEEK_ORIGIN_START = 3;    // from the start of the file
constexpr int32_t SEEK_ORIGIN_END = 4;      // backward from the end of the file

// A file. After construction nothing raises except Reopen with an unknown
// mode; failures are reported through the results. Used by one thread at a
// time.
class IFile
{
public:
    virtual ~IFile() {}

    virtual bool IsOpen() = 0;
    // Writes data through to the storage.
    virtual bool Flush() = 0;
    virtual const orvel_wstring& GetFileName() = 0;
    // The current offset, or -1.
    virtual int64_t GetPosition() = 0;
    // Reads up to count bytes; the number read, 0 at the end or on failure.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    // Closes the file and opens the same name again in the mode.
    virtual bool Reopen(int32_t mode) = 0;
    // Moves the position (origins above); the new offset, or -1 with the
    // position unchanged.
    virtual int64_t Seek(int64_t distance, int32_t origin) = 0;
    // Writes count bytes; the number written (less than count only on failure).
    virtual uint32_t Write(const void* buffer, uint32_t count) = 0;
};

} // namespace Support
} // namespace Orvel
