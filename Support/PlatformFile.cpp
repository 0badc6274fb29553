#include "Support/PlatformFile.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Support/FileDescriptor.h"
#include "Support/PathUtilities.h"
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
    case FILE_MODE_APPEND:
        flags = O_WRONLY | O_CREAT;
        return true;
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

PlatformFile::PlatformFile(const orvel_wstring& name, int32_t mode)
    : m_handle(-1), m_fileName(name), m_ownsHandle(true)
{
    if (name.IsEmpty())
    {
        throw ProductException(orvel_wstring(u"InvalidFileName"));
    }
    int flags = 0;
    if (!TranslateMode(mode, flags))
    {
        throw ProductException(orvel_wstring(u"UnrecognizedOpenMode"));
    }
    if (FILE_MODE_READ != mode)
    {
        PathUtilities::EnsureParentDirectory(name);
    }
    int error = 0;
    m_handle = FileDescriptor::Open(name, flags, &error);
    if (-1 == m_handle)
    {
        throw ProductException(orvel_wstring(u"CannotOpenFile"),
                               std::vector<orvel_wstring>{name, PathUtilities::GetSystemErrorText(error)});
    }
    if ((FILE_MODE_APPEND == mode) && (FileDescriptor::Seek(m_handle, 0, SEEK_ORIGIN_END) < 0))
    {
        FileDescriptor::Close(m_handle);
        m_handle = -1;
        throw ProductException(orvel_wstring(u"CannotSetFilePosition"));
    }
}

PlatformFile::~PlatformFile()
{
    if (m_ownsHandle && (-1 != m_handle))
    {
        FileDescriptor::Close(m_handle);
    }
}

bool PlatformFile::Flush()
{
    return IsOpen() && FileDescriptor::Flush(m_handle);
}

int64_t PlatformFile::GetPosition()
{
    // Nothing is buffered above the descriptor, so its offset is exact
    // without a flush to the storage.
    return IsOpen() ? FileDescriptor::GetPosition(m_handle) : -1;
}

uint32_t PlatformFile::Read(void* buffer, uint32_t count)
{
    return IsOpen() ? FileDescriptor::Read(m_handle, buffer, count) : 0;
}

bool PlatformFile::Reopen(int32_t mode)
{
    if (-1 != m_handle)
    {
        FileDescriptor::Close(m_handle);
        m_handle = -1;
    }
    int flags = 0;
    if (!TranslateMode(mode, flags))
    {
        throw ProductException(orvel_wstring(u"UnrecognizedOpenMode"));
    }
    int error = 0;
    m_handle = FileDescriptor::Open(m_fileName, flags, &error);
    return -1 != m_handle;
}

int64_t PlatformFile::Seek(int64_t distance, int32_t origin)
{
    return IsOpen() ? FileDescriptor::Seek(m_handle, distance, origin) : -1;
}

uint32_t PlatformFile::Write(const void* buffer, uint32_t count)
{
    return IsOpen() ? FileDescriptor::Write(m_handle, buffer, count) : 0;
}

int64_t PlatformFile::GetSize()
{
    return IsOpen() ? FileDescriptor::GetSize(m_handle) : -1;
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
    va_copy(measure, arguments);
    int length = vsnprintf(small, sizeof(small), format, measure);
    va_end(measure);
    if (length < 0)
    {
        return;
    }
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
