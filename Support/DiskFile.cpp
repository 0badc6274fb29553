/*
 * Supplies the mode table that DescriptorFile applies on construction and on Reopen, and adds
 * closing and deletion by name. The table is a static function because the base constructor calls
 * it before the DiskFile part exists.
 */
#include "Support/DiskFile.h"

#include <fcntl.h>

#include "Support/PathUtilities.h"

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
    // There is no O_APPEND, so the first write lands at offset 0 unless the caller seeks.
    case FILE_MODE_APPEND:
        flags = O_WRONLY | O_CREAT;
        return true;
    // Without O_CREAT, a missing file makes the open fail.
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
    : DescriptorFile(name, mode, &DiskFile::TranslateMode)
{}

DiskFile::DiskFile(AdoptDescriptor, const orvel_wstring& name, int handle)
    : DescriptorFile(AdoptDescriptor(), name, handle, &DiskFile::TranslateMode)
{}

bool DiskFile::Close()
{
    return CloseHandle();
}

void DiskFile::Delete()
{
    // The name outlives the close, so a file closed earlier is still deleted.
    Close();
    PathUtilities::RemoveFile(GetFileName());
}

} // namespace Support
} // namespace Orvel
