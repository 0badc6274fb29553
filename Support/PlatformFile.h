#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "Support/DescriptorFile.h"

namespace Orvel {
namespace Support {

// A text file (logs, the driver's configuration file, exported
// definitions). The constructor opens the file in the mode: modes other than
// 1 first create the file's directory (one level) when it is missing, and
// mode 3 moves to the end of the file. Other handles may read and write the
// same file.
//
// Construction throws ProductException: "InvalidFileName" for an empty name,
// "UnrecognizedOpenMode", "CannotOpenFile" (the name, the system's error
// text), "CannotSetFilePosition". Reopen neither creates the directory nor
// moves to the end in mode 3.
class PlatformFile : public DescriptorFile
{
public:
    // A file it creates gets the permissions, less the umask.
    PlatformFile(const orvel_wstring& name, int32_t mode, int permissions = 0666);

    // The file's size in bytes, or -1.
    int64_t GetSize();

    // Empties line, then reads bytes up to a line feed (not stored); carriage
    // returns are dropped. The end of the file, a failed read or a byte 0xFF
    // ends the input: false when nothing was read before it.
    bool ReadLine(std::string& line);

    // Formats printf-style and writes exactly the formatted bytes (no
    // terminator); a format error writes nothing.
    void WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteFormattedV(const char* format, va_list arguments);

    // Writes the text in the ANSI encoding, without terminator.
    void WriteString(const orvel_wstring& text);

    // The open(2) flags of a mode; false for an unknown mode.
    static bool TranslateMode(int32_t mode, int& flags);
};

} // namespace Support
} // namespace Orvel
