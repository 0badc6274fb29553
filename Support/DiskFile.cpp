#include "Support/DiskFile.h"

#include <vector>

#include <fcntl.h>

#include "Support/FileDescriptor.h"
#include "Support/PathUtilities.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

bool DiskFile::TranslateMode(int32_t mode, int& flags)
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
        flags = O_RDWR | O_CREAT;
        return true;
    case FILE_MODE_OPEN_OR_CREATE:
        flags = O_RDONLY | O_CREAT;
        return true;
    default:
        return false;
    }
}

DiskFile::DiskFile(const orvel_wstring& name, int32_t mode)
    : m_fileName(name), m_handle(-1), m_ownsHandle(true)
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
}

DiskFile::DiskFile(AdoptDescriptor, const orvel_wstring& name, int handle)
    : m_fileName(name), m_handle(handle), m_ownsHandle(true)
{}

DiskFile::~DiskFile()
{
    if (m_ownsHandle && IsOpen())
    {
        FileDescriptor::Close(m_handle);
    }
}

bool DiskFile::Flush()
{
    return IsOpen() && FileDescriptor::Flush(m_handle);
}

int64_t DiskFile::GetPosition()
{
    // Nothing is buffered above the descriptor.
    return IsOpen() ? FileDescriptor::GetPosition(m_handle) : -1;
}

uint32_t DiskFile::Read(void* buffer, uint32_t count)
{
    return IsOpen() ? FileDescriptor::Read(m_handle, buffer, count) : 0;
}

bool DiskFile::Reopen(int32_t mode)
{
    Close();
    int flags = 0;
    if (!TranslateMode(mode, flags))
    {
        throw ProductException(orvel_wstring(u"UnrecognizedOpenMode"));
    }
    int error = 0;
    m_handle = FileDescriptor::Open(m_fileName, flags, &error);
    return -1 != m_handle;
}

int64_t DiskFile::Seek(int64_t distance, int32_t origin)
{
    return IsOpen() ? FileDescriptor::Seek(m_handle, distance, origin) : -1;
}

uint32_t DiskFile::Write(const void* buffer, uint32_t count)
{
    return IsOpen() ? FileDescriptor::Write(m_handle, buffer, count) : 0;
}

bool DiskFile::Close()
{
    if (!IsOpen())
    {
        return false;
    }
    bool closed = FileDescriptor::Close(m_handle);
    m_handle = -1;
    return closed;
}

void DiskFile::Delete()
{
    Close();
    PathUtilities::RemoveFile(m_fileName);
}

} // namespace Support
} // namespace Orvel
