#include "Support/PathUtilities.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "Support/ProductException.h"

namespace Orvel {
namespace Support {

namespace {

// The cached module directory and its lock live until the process ends: they
// are made on first use and never destroyed, so no static destructor can run
// under a thread that still asks for them.
std::mutex& ModuleDirectoryLock()
{
    static std::mutex* s_lock = new std::mutex();
    return *s_lock;
}

orvel_wstring& ModuleDirectoryCache()
{
    static orvel_wstring* s_cache = new orvel_wstring();
    return *s_cache;
}

// Symbols of this library resolve to this function's address when no module is given.
void ModuleAnchor() {}

std::string ReadExecutableLink()
{
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
    {
        return std::string();
    }
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// The resolved file name of the object that holds the address; empty when
// it cannot be found.
std::string GetModuleFileName(ModuleHandle module)
{
    const void* address = (nullptr == module) ? reinterpret_cast<const void*>(&ModuleAnchor) : module;
    Dl_info info;
    struct link_map* map = nullptr;
    if (0 == dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP))
    {
        return std::string();
    }
    // The main program's link map has an empty name, and dladdr then reports
    // argv[0], which need not be a path.
    if ((nullptr != map) && ((nullptr == map->l_name) || ('\0' == map->l_name[0])))
    {
        return ReadExecutableLink();
    }
    if (nullptr == info.dli_fname)
    {
        return std::string();
    }
    char* resolved = realpath(info.dli_fname, nullptr);
    if (nullptr == resolved)
    {
        return std::string();
    }
    std::string name(resolved);
    free(resolved);
    return name;
}

std::string ToPath(const orvel_wstring& path)
{
    return path.ToUtf8String();
}

} // namespace

const orvel_wstring& PathUtilities::GetModuleDirectory(ModuleHandle module)
{
    // The cache is written once, under the lock, before any caller gets a
    // reference to it. A failed lookup hands out a separate empty text that is
    // never written, so no caller holds the cache while it is assigned.
    static const orvel_wstring* s_unresolved = new orvel_wstring();
    std::lock_guard<std::mutex> lock(ModuleDirectoryLock());
    orvel_wstring& cache = ModuleDirectoryCache();
    if (!cache.IsEmpty())
    {
        return cache;
    }
    std::string name = GetModuleFileName(module);
    size_t separator = name.rfind(PATH_SEPARATOR);
    if (std::string::npos == separator)
    {
        return *s_unresolved;
    }
    cache = orvel_wstring::FromUtf8(name.substr(0, separator + 1));
    return cache;
}

bool PathUtilities::IsRelativePath(const std::string& path)
{
    return path.empty() || ('.' == path[0]) || (PATH_SEPARATOR != path[0]);
}

bool PathUtilities::IsRelativePath(const orvel_wstring& path)
{
    if (path.IsEmpty())
    {
        return true;
    }
    char16_t first = path.CodeUnitAt(0);
    return (u'.' == first) || (static_cast<char16_t>(PATH_SEPARATOR) != first);
}

void PathUtilities::SplitPath(const orvel_wstring& path, orvel_wstring& directory, orvel_wstring& file)
{
    int32_t separator = path.LastIndexOf(orvel_wstring(PATH_SEPARATOR_TEXT));
    if (0 <= separator)
    {
        directory = path.Substr(0, separator + 1);
        file = path.Substr(separator + 1);
    }
    else
    {
        directory.Clear();
        file = path;
    }
}

void PathUtilities::SplitExtension(const orvel_wstring& name, orvel_wstring& stem, orvel_wstring& extension)
{
    int32_t dot = name.LastIndexOf(orvel_wstring(u"."));
    if (2 <= dot)
    {
        // Read both parts before assigning: stem may be the same object as name.
        orvel_wstring before = name.Substr(0, dot);
        extension = name.Substr(dot);
        stem = std::move(before);
    }
    else
    {
        stem = name;
        extension.Clear();
    }
}

void PathUtilities::EnsureParentDirectory(const orvel_wstring& path)
{
    orvel_wstring directory;
    orvel_wstring file;
    SplitPath(path, directory, file);
    if (directory.IsEmpty())
    {
        return;
    }
    std::string directoryPath = ToPath(directory);
    struct stat status;
    if ((0 == stat(directoryPath.c_str(), &status)) && S_ISDIR(status.st_mode))
    {
        return;
    }
    if (0 != mkdir(directoryPath.c_str(), 0777))
    {
        int error = errno;
        if (EEXIST != error)
        {
            throw ProductException(orvel_wstring(u"CannotOpenFile"),
                                   std::vector<orvel_wstring>{path, GetSystemErrorText(error)});
        }
    }
}

int32_t PathUtilities::RemoveFile(const orvel_wstring& path)
{
    return (0 == unlink(ToPath(path).c_str())) ? 0 : -1;
}

int32_t PathUtilities::RenameFile(const orvel_wstring& from, const orvel_wstring& to)
{
    std::string fromPath = ToPath(from);
    std::string toPath = ToPath(to);
    if (0 == renameat2(AT_FDCWD, fromPath.c_str(), AT_FDCWD, toPath.c_str(), RENAME_NOREPLACE))
    {
        return 0;
    }
    int error = errno;
    if ((EINVAL != error) && (ENOSYS != error))
    {
        return -1;
    }
    // A file system without RENAME_NOREPLACE: a hard link also refuses an
    // existing target, and the old name is dropped once the new one exists.
    if (0 != link(fromPath.c_str(), toPath.c_str()))
    {
        return -1;
    }
    unlink(fromPath.c_str());
    return 0;
}

orvel_wstring PathUtilities::GetSystemErrorText(int32_t errorCode)
{
    char buffer[256];
    // The GNU form: returns the text, which may or may not be in buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof(buffer));
    if ((nullptr == text) || ('\0' == text[0]))
    {
        return orvel_wstring(u"<unknown>");
    }
    return orvel_wstring::FromUtf8(text);
}

orvel_wstring PathUtilities::GetLastErrorText()
{
    return GetSystemErrorText(errno);
}

std::string PathUtilities::GetTemporaryDirectory()
{
    const char* directory = getenv("TMPDIR");
    std::string result = ((nullptr != directory) && ('\0' != directory[0])) ? directory : "/tmp";
    if (PATH_SEPARATOR != result.back())
    {
        result += PATH_SEPARATOR;
    }
    return result;
}

} // namespace Support
} // namespace Orvel
