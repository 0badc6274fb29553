/*
 * Opens, uses and closes one file descriptor, with m_handle telling whether the file is open: -1
 * means closed. The transfers test it first and answer a closed file with a failure value instead
 * of a system call. Construction reports a failed open by exception, Reopen through its result.
 * The name, mode table and permissions are kept from construction because Reopen needs them again.
 */
#include "Support/DescriptorFile.h"

#include <vector>

#include "Support/FileDescriptor.h"
#include "Support/PathUtilities.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

DescriptorFile::DescriptorFile(const orvel_wstring& name, int32_t mode, ModeTranslator translator, int permissions)
    : m_fileName(name), m_handle(-1), m_ownsHandle(true), m_translator(translator), m_permissions(permissions)
{
    if (name.IsEmpty())
    {
        throw ProductException(orvel_wstring(u"InvalidFileName"));
    }
    int flags = 0;
    // The mode is translated before anything touches the disk, so an unknown mode leaves no new
    // directory behind.
    if (!m_translator(mode, flags))
    {
        throw ProductException(orvel_wstring(u"UnrecognizedOpenMode"));
    }
    if (FILE_MODE_READ != mode)
    {
        PathUtilities::EnsureParentDirectory(name);
    }
    int error = 0;
    m_handle = FileDescriptor::Open(name, flags, &error, m_permissions);
    // The destructor does not run after a throw from here, and with the handle at -1 there is no
    // descriptor to release.
    if (-1 == m_handle)
    {
        throw ProductException(orvel_wstring(u"CannotOpenFile"),
                               std::vector<orvel_wstring>{name, PathUtilities::GetSystemErrorText(error)});
    }
}

// The name is neither checked nor opened here. The 0666 matters only if a later Reopen creates the
// file.
DescriptorFile::DescriptorFile(AdoptDescriptor, const orvel_wstring& name, int handle,
                               ModeTranslator translator)
    : m_fileName(name), m_handle(handle), m_ownsHandle(true), m_translator(translator), m_permissions(0666)
{}

DescriptorFile::~DescriptorFile()
{
    if (m_ownsHandle && IsOpen())
    {
        FileDescriptor::Close(m_handle);
    }
}

bool DescriptorFile::Flush()
{
    return IsOpen() && FileDescriptor::Flush(m_handle);
}

int64_t DescriptorFile::GetPosition()
{
    // Nothing is buffered above the descriptor, so its offset is exact
    // without a flush to the storage.
    return IsOpen() ? FileDescriptor::GetPosition(m_handle) : -1;
}

uint32_t DescriptorFile::Read(void* buffer, uint32_t count)
{
    return IsOpen() ? FileDescriptor::Read(m_handle, buffer, count) : 0;
}

uint32_t DescriptorFile::ReadAt(int64_t position, void* buffer, uint32_t count)
{
    return IsOpen() ? FileDescriptor::ReadAt(m_handle, position, buffer, count) : 0;
}

bool DescriptorFile::Reopen(int32_t mode)
{
    // The old descriptor goes first, so an unknown mode or a failed open leaves the file closed,
    // not in its earlier mode.
    CloseHandle();
    int flags = 0;
    if (!m_translator(mode, flags))
    {
        throw ProductException(orvel_wstring(u"UnrecognizedOpenMode"));
    }
    int error = 0;
    m_handle = FileDescriptor::Open(m_fileName, flags, &error, m_permissions);
    return -1 != m_handle;
}

int64_t DescriptorFile::Seek(int64_t distance, int32_t origin)
{
    return IsOpen() ? FileDescriptor::Seek(m_handle, distance, origin) : -1;
}

uint32_t DescriptorFile::Write(const void* buffer, uint32_t count)
{
    return IsOpen() ? FileDescriptor::Write(m_handle, buffer, count) : 0;
}

bool DescriptorFile::CloseHandle()
{
    if (!IsOpen())
    {
        return false;
    }
    bool closed = FileDescriptor::Close(m_handle);
    // Cleared even when the close call fails: the system may give the same number to another file,
    // which a second close would then hit.
    m_handle = -1;
    return closed;
}

} // namespace Support
} // namespace Orvel
