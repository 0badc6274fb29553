#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"
#include "Support/PlatformFile.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

// The sink of a file log: appends lines ended by CR LF to a file and, when
// the file reaches its maximum size, rotates a fixed number of numbered
// generations (driver.log, driver.1.log, ... driver.<count-1>.log; index 0
// is always the file being written, higher indexes are older).
//
// Thread-safe: every operation on the file runs under the handler's lock, so
// lines from several threads never interleave and none is lost by a
// rotation. Two handlers on one file are not coordinated.
class FileHandler
{
public:
    // A maxFileSize of 0 never rotates. A maxFileCount of 0 throws
    // InvalidArgumentException "InvalidArgument"; one above
    // MAX_LOG_FILE_COUNT counts as that. Nothing is opened yet. Throws only
    // ErrorException (SupportException "OutOfMemoryError" when memory runs out).
    FileHandler(const orvel_wstring& fileName, uint64_t maxFileSize, uint32_t maxFileCount);
    ~FileHandler();

    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    // Opens the log (appending) when no file is open; never throws. True
    // when a file is open afterwards.
    bool Open();

    // Writes the formatted line and CR LF, then rotates when the file has
    // reached the maximum size. Throws ProductException "CannotOpenFile" when
    // no file is open and none can be opened.
    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteLineV(const char* format, va_list arguments);

    // The rotation name of an index below GetMaxFileCount, index 0 being the
    // base name. Made when asked: nothing is held per configured file.
    orvel_wstring GetFileName(uint32_t index) const;
    uint32_t GetMaxFileCount() const noexcept { return m_maxFileCount; }

    // The number of files from a LogFileCount text: 50 for an empty text, 0
    // or anything that is not an unsigned 32-bit decimal number; a number
    // above MAX_LOG_FILE_COUNT gives that bound, with a settings trace line.
    static uint32_t ParseLogFileCount(const std::string& text);

    // The byte size from a LogFileSize text: a number with an optional K, M
    // or G (powers of 1024) and an optional B; 20 MB for an empty, negative
    // or unreadable text; the largest 64-bit value when the size does not fit.
    static uint64_t ParseLogFileSize(const std::string& text);

    static constexpr uint32_t DEFAULT_LOG_FILE_COUNT = 50;
    // Each rotation renames every generation: a thousand is plenty of
    // history and keeps a rotation within milliseconds.
    static constexpr uint32_t MAX_LOG_FILE_COUNT = 1000;
    static constexpr uint64_t DEFAULT_LOG_FILE_SIZE = 20971520;

private:
    void OpenFile(int32_t mode);
    void Rotate();

    bool m_isOpen;
    uint64_t m_maxFileSize;
    uint32_t m_maxFileCount;
    CriticalSection m_lock;
    orvel_wstring m_fileName;
    AutoPtr<PlatformFile> m_file;
    // The parts of the rotation names: directory (with its separator), stem
    // and extension (with its dot) of m_fileName.
    orvel_wstring m_directory;
    orvel_wstring m_stem;
    orvel_wstring m_extension;
};

} // namespace Support
} // namespace Orvel
