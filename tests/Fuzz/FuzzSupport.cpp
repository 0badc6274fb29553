/*
 * Stops a fuzz run on a broken property and keeps the current input in a file for readers that
 * need a path. Each InputFile makes a folder of its own and records both paths in a process-wide
 * list, which an exit handler later walks to delete them. Write replaces the file's whole content
 * on each call, so one object serves a whole run.
 */
#include "tests/Fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Orvel {
namespace Fuzz {

namespace {

std::vector<std::string>& CreatedPaths()
{
    // Allocated and not freed, so the list still exists when the exit handler runs, whatever the
    // order of static destruction.
    static std::vector<std::string>* s_paths = new std::vector<std::string>();
    return *s_paths;
}

void RemoveCreated()
{
    // Files first, then their folders, newest first.
    std::vector<std::string>& paths = CreatedPaths();
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
    {
        (void)::remove(it->c_str());
    }
}

} // namespace

void Fail(const char* target, const std::string& what)
{
    fprintf(stderr, "fuzz target %s: property broken: %s\n", target, what.c_str());
    fflush(stderr);
    // abort runs no exit handlers, so the folder with the failing input stays on disk.
    abort();
}

InputFile::InputFile(const std::string& fileName)
{
    struct stat info;
    const char* base = ((0 == stat("/dev/shm", &info)) && S_ISDIR(info.st_mode)) ? "/dev/shm" : nullptr;
    if (nullptr == base)
    {
        base = getenv("TMPDIR");
    }
    std::string pattern = std::string((nullptr == base) ? "/tmp" : base) + "/orvel-fuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp needs a writable, NUL-terminated array, as it puts the unique name over the X
    // characters.
    buffer.push_back('\0');
    if (nullptr == mkdtemp(buffer.data()))
    {
        perror("mkdtemp");
        abort();
    }
    m_folder = buffer.data();
    m_path = m_folder + "/" + fileName;
    static std::once_flag s_registered;
    std::call_once(s_registered, [] { atexit(RemoveCreated); });
    // Folder before file: the walk in reverse then deletes the file first, and a folder can be
    // removed only when empty.
    CreatedPaths().push_back(m_folder);
    CreatedPaths().push_back(m_path);
}

void InputFile::Write(const uint8_t* data, size_t size)
{
    const int descriptor = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
    {
        perror(m_path.c_str());
        abort();
    }
    size_t written = 0;
    // write may take fewer bytes than asked, so each round continues after the last byte taken.
    while (written < size)
    {
        const ssize_t count = write(descriptor, data + written, size - written);
        if (count <= 0)
        {
            perror(m_path.c_str());
            abort();
        }
        written += static_cast<size_t>(count);
    }
    close(descriptor);
}

} // namespace Fuzz
} // namespace Orvel
