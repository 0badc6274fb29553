#pragma once

#include <cstdlib>
#include <map>
#include <string>

namespace Orvel {
namespace Support {
namespace Test {

// Sets environment variables for the life of the object and restores what
// was there before (unset variables are unset again).
class KerberosEnvironment
{
public:
    explicit KerberosEnvironment(const std::map<std::string, std::string>& variables)
    {
        for (const auto& variable : variables)
        {
            const char* previous = getenv(variable.first.c_str());
            m_saved[variable.first] = (nullptr != previous) ? std::make_pair(true, std::string(previous))
                                                            : std::make_pair(false, std::string());
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
    }
    ~KerberosEnvironment()
    {
        for (const auto& saved : m_saved)
        {
            if (saved.second.first)
            {
                setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
            }
            else
            {
                unsetenv(saved.first.c_str());
            }
        }
    }
    KerberosEnvironment(const KerberosEnvironment&) = delete;
    KerberosEnvironment& operator=(const KerberosEnvironment&) = delete;

private:
    std::map<std::string, std::pair<bool, std::string>> m_saved;
};

} // namespace Test
} // namespace Support
} // namespace Orvel
