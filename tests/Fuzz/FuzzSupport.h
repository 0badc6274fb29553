#pragma once

// Helpers the fuzz targets share: a property failure, and a file that holds
// the current input for readers that take a path.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvel {
namespace Fuzz {

// Reports a broken property of the current input and aborts, so that the
// fuzzer or the regression driver keeps the input.
[[noreturn]] void Fail(const char* target, const std::string& what);

inline void Check(bool condition, const char* target, const char* what)
{
    if (!condition)
    {
        Fail(target, what);
    }
}

// A file of a temporary folder of its own (in /dev/shm when there is one),
// rewritten for every input and removed with the folder at exit.
class InputFile
{
public:
    // fileName: the file's name inside the folder.
    explicit InputFile(const std::string& fileName);

    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetPath() const { return m_path; }
    void Write(const uint8_t* data, size_t size);

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace Fuzz
} // namespace Orvel
