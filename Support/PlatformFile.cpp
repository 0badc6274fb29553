/*
 * Translates mode numbers to open(2) flags for the base class and adds line reading, printf-style
 * output and ANSI text output on top of the base's Read, Write and Seek. The base constructor
 * receives TranslateMode as a function pointer, and the append position is set after it has
 * finished. ReadLine asks for one byte per Read call.
 */
#include "Support/PlatformFile.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>

#include "Support/FileDescriptor.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

bool PlatformFile::TranslateMode(int32_t mode, int& flags)
{
    switch (mode)
    {
    case FILE_MODE_READ:
        flags = O_RDONLY;
        return true;
    case FILE_MODE_WRITE:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        return true;
    // There is no O_APPEND: the flags alone would start at offset 0, and the constructor's seek
    // moves to the end once.
    case FILE_MODE_APPEND:
        flags = O_WRONLY | O_CREAT;
        return true;
    // Without O_CREAT a missing file makes the open fail; FILE_MODE_OPEN_OR_CREATE differs only in
    // adding that flag.
    case FILE_MODE_READ_WRITE:
        flags = O_RDWR;
        return true;
    case FILE_MODE_READ_WRITE_NEW:
        flags = O_RDWR | O_CREAT | O_TRUNC;
        return true;
    case FILE_MODE_OPEN_OR_CREATE:
        flags = O_RDWR | O_CREAT;
        return true;
    default:
        return false;
    }
}

PlatformFile::PlatformFile(const orvel_wstring& name, int32_t mode, int permissions)
    : DescriptorFile(name, mode, &PlatformFile::TranslateMode, permissions)
{
    // A throw here leaves the descriptor to the base destructor.
    if ((FILE_MODE_APPEND == mode) && (FileDescriptor::Seek(GetHandle(), 0, SEEK_ORIGIN_END) < 0))
    {
        throw ProductException(orvel_wstring(u"CannotSetFilePosition"));
    }
}

int64_t PlatformFile::GetSize()
{
    return IsOpen() ? FileDescriptor::GetSize(GetHandle()) : -1;
}

bool PlatformFile::ReadLine(std::string& line)
{
    line.clear();
    bool readAny = false;
    for (;;)
    {
        unsigned char byte = 0;
        if (1 != Read(&byte, 1))
        {
            return readAny;
        }
        if (0xFF == byte)
        {
            // 0xFF ends the input like the end of the file: stay before it,
            // so the next call stops there too.
            Seek(1, SEEK_ORIGIN_BACKWARD);
            return readAny;
        }
        // Set before the byte is examined, so an empty line still returns true. The input
        // "a\r\n\nb" gives "a", "", "b", then false.
        readAny = true;
        if ('\n' == byte)
        {
            return true;
        }
        if ('\r' != byte)
        {
            line.push_back(static_cast<char>(byte));
        }
    }
}

void PlatformFile::WriteFormatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    WriteFormattedV(format, arguments);
    va_end(arguments);
}

void PlatformFile::WriteFormattedV(const char* format, va_list arguments)
{
    char small[256];
    va_list measure;
    // vsnprintf uses up the list it is given, so each pass works on a copy and arguments stays
    // usable for the second.
    va_copy(measure, arguments);
    int length = vsnprintf(small, sizeof(small), format, measure);
    va_end(measure);
    if (length < 0)
    {
        return;
    }
    // The length excludes the terminator: 255 bytes still fit in small, while 256 need the second
    // pass.
    if (static_cast<size_t>(length) < sizeof(small))
    {
        Write(small, static_cast<uint32_t>(length));
        return;
    }
    std::vector<char> large(static_cast<size_t>(length) + 1);
    va_list format2;
    va_copy(format2, arguments);
    vsnprintf(large.data(), large.size(), format, format2);
    va_end(format2);
    Write(large.data(), static_cast<uint32_t>(length));
}

void PlatformFile::WriteString(const orvel_wstring& text)
{
    std::string bytes = text.ToAnsiString();
    if (!bytes.empty())
    {
        Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

} // namespace Support
} // namespace Orvel
