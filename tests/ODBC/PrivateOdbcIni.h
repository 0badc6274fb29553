#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ODBC/InstallerLibrary.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace ODBC {
namespace Test {

// Points unixODBC at a private odbc.ini for the life of the object, never at
// the machine's own files. unixODBC caches what it read by section and file
// name for a while, so every test reads sections of its own.
class PrivateOdbcIni
{
public:
    PrivateOdbcIni()
    {
        for (const char* name : {"ODBCSYSINI", "ODBCINI", "ODBCINSTINI"})
        {
            const char* value = getenv(name);
            m_saved.emplace_back(name, (nullptr == value) ? nullptr : new std::string(value));
        }
        setenv("ODBCSYSINI", m_directory.Path().c_str(), 1);
        setenv("ODBCINI", (m_directory / "odbc.ini").c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        Support::Test::TestDirectory::WriteFile(m_directory / "odbcinst.ini", "");
    }

    ~PrivateOdbcIni()
    {
        InstallerLibrary::SetLibraryNameForTesting(nullptr);
        for (auto& saved : m_saved)
        {
            if (nullptr == saved.second)
            {
                unsetenv(saved.first);
            }
            else
            {
                setenv(saved.first, saved.second->c_str(), 1);
                delete saved.second;
            }
        }
    }

    PrivateOdbcIni(const PrivateOdbcIni&) = delete;
    PrivateOdbcIni& operator=(const PrivateOdbcIni&) = delete;

    void WriteIni(const std::string& content)
    {
        Support::Test::TestDirectory::WriteFile(m_directory / "odbc.ini", content);
    }

    Support::Test::TestDirectory m_directory;

private:
    std::vector<std::pair<const char*, std::string*>> m_saved;
};

} // namespace Test
} // namespace ODBC
} // namespace Orvel
