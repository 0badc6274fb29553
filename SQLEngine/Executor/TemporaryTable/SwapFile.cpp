#include "SQLEngine/Executor/TemporaryTable/SwapFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/ErrorException.h"
#include "Support/OrvelSettingReader.h"
#include "Support/PathUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

[[noreturn]] void RaiseCannotGenerateName()
{
    throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"CannotGenerateTempFileName"));
}

// mkdir -p: every missing directory of the path, with owner-only access.
bool CreateDirectories(const std::string& path)
{
    for (size_t end = 1; end <= path.size(); ++end)
    {
        if ((end < path.size()) && (PATH_SEPARATOR != path[end]))
        {
            continue;
        }
        const std::string prefix = path.substr(0, end);
        if ((0 != mkdir(prefix.c_str(), 0700)) && (EEXIST != errno))
        {
            return false;
        }
    }
    struct stat status;
    return (0 == stat(path.c_str(), &status)) && S_ISDIR(status.st_mode);
}

} // namespace

SwapFile::CreatedFile SwapFile::CreateFile(const std::string& directory)
{
    std::string path = directory.empty() ? PathUtilities::GetTemporaryDirectory() : directory;
    while ((path.size() > 1) && (PATH_SEPARATOR == path.back()))
    {
        path.pop_back();
    }
    if (("." != path) && !CreateDirectories(path))
    {
        RaiseCannotGenerateName();
    }
    path += PATH_SEPARATOR;
    path += "swpXXXXXX";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int handle = mkostemp(name.data(), O_CLOEXEC);
    if (-1 == handle)
    {
        RaiseCannotGenerateName();
    }
    // Probes read the file in small pieces: none of them stops to stamp the
    // access time (the owner may ask; a refusal changes nothing else).
    const int flags = fcntl(handle, F_GETFL);
    if (-1 != flags)
    {
        fcntl(handle, F_SETFL, flags | O_NOATIME);
    }
    // Unlinked at once: the data lives as long as the descriptor, and no
    // file outlives the store even when the process is killed.
    unlink(name.data());
    return CreatedFile{orvel_wstring::FromUtf8(name.data()), handle};
}

SwapFile::SwapFile(const std::string& directory) : SwapFile(CreateFile(directory)) {}

SwapFile::SwapFile(const CreatedFile& created) : DiskFile(AdoptDescriptor(), created.m_name, created.m_handle) {}

SwapFile::~SwapFile()
{
    Close();
}

void SwapFile::Delete()
{
    Close();
}

void SwapFile::Clear()
{
    if ((0 != Seek(0, SEEK_ORIGIN_START)) || (0 != ftruncate(GetHandle(), 0)))
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_SUPPORT, orvel_wstring(u"CannotClearFile"));
    }
}

SwapFile* SwapFile::MakeInSwapDirectory()
{
    return new SwapFile(OrvelSettingReader::GetSwapFilePath());
}

} // namespace SQLEngine
} // namespace Orvel
