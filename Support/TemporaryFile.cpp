/*
 * Creates a uniquely named scratch file, hands its open descriptor to the DiskFile base, and
 * deletes the file on destruction.
 */
#include "Support/TemporaryFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>

#include "Support/PathUtilities.h"
#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

TemporaryFile::CreatedFile TemporaryFile::CreateFile(const std::string& directory)
{
    std::string path = directory.empty() ? PathUtilities::GetTemporaryDirectory() : directory;
    if (PATH_SEPARATOR != path.back())
    {
        path += PATH_SEPARATOR;
    }
    path += "swpXXXXXX";
    // mkostemp overwrites the six X characters in place, so it needs a writable, zero-terminated
    // copy; path keeps the pattern for the error message.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    int handle = mkostemp(name.data(), O_CLOEXEC);
    if (-1 == handle)
    {
        // Saved at once, since later calls may change errno.
        int error = errno;
        throw ProductException(orvel_wstring(u"CannotOpenFile"),
                               std::vector<orvel_wstring>{orvel_wstring::FromUtf8(path),
                                                          PathUtilities::GetSystemErrorText(error)});
    }
    return CreatedFile{orvel_wstring::FromUtf8(name.data()), handle};
}

// The file is created before the base is built, so DiskFile receives name and descriptor together.
TemporaryFile::TemporaryFile(const std::string& directory) : TemporaryFile(CreateFile(directory)) {}

TemporaryFile::TemporaryFile(const CreatedFile& created)
    : DiskFile(AdoptDescriptor(), created.m_name, created.m_handle)
{}

TemporaryFile::~TemporaryFile()
{
    Delete();
}

} // namespace Support
} // namespace Orvel
