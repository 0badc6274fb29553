#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace Orvel {
namespace Support {
namespace Test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object dies.
class TestDirectory
{
public:
    TestDirectory()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(((nullptr != base) && ('\0' != base[0])) ? base : "/tmp") + "/orvel-test-XXXXXX";
        m_path = mkdtemp(&pattern[0]) ? pattern : std::string();
    }
    ~TestDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestDirectory(const TestDirectory&) = delete;
    TestDirectory& operator=(const TestDirectory&) = delete;

    // The directory without a trailing separator.
    const std::string& Path() const { return m_path; }
    // A path inside the directory.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path) { return 0 == access(path.c_str(), F_OK); }

private:
    std::string m_path;
};

} // namespace Test
} // namespace Support
} // namespace Orvel
