// The driver libraries a Driver Manager bench measures: its own build, then
// one per NAME=LIBRARY argument (an earlier build, say), each behind a data
// source of its own in private Driver Manager files. Shared by
// DriverManagerFetchBench and DriverGetDataSortBench.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/Support/TestDirectory.h"

namespace DriverLibraries {

// The median of figures of several rounds.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

// (name, path) per library, this build ("this", ownPath) first; the other
// arguments (past the program's name) go to positional in order.
inline std::vector<std::pair<std::string, std::string>> Parse(int argc, char** argv, const char* ownPath,
                                                              std::vector<const char*>& positional)
{
    std::vector<std::pair<std::string, std::string>> libraries = {{"this", ownPath}};
    for (int i = 1; i < argc; ++i)
    {
        const char* equals = std::strchr(argv[i], '=');
        if (nullptr == equals)
        {
            positional.push_back(argv[i]);
            continue;
        }
        libraries.emplace_back(std::string(argv[i], static_cast<size_t>(equals - argv[i])), std::string(equals + 1));
    }
    return libraries;
}

// The data source of library i: "OrvelBench", then its number past the first.
inline std::string DataSource(size_t library)
{
    return "OrvelBench" + ((0 == library) ? std::string() : std::to_string(library));
}

// Writes odbcinst.ini (driver "OrvelBenchDriver..." per library, with the
// driver lines given) and odbc.ini (DataSource(i) per library, with the data
// source lines given) into the folder, and points the Driver Manager at them.
inline void WriteDataSources(const Orvel::Support::Test::TestDirectory& directory,
                             const std::vector<std::pair<std::string, std::string>>& libraries,
                             const std::string& driverLines, const std::string& dataSourceLines)
{
    std::string drivers;
    std::string dataSources;
    for (size_t i = 0; i < libraries.size(); ++i)
    {
        const std::string driver = "OrvelBenchDriver" + ((0 == i) ? std::string() : std::to_string(i));
        drivers += "[" + driver + "]\nDriver = " + libraries[i].second + "\n" + driverLines + "\n";
        dataSources += "[" + DataSource(i) + "]\nDriver = " + driver + "\n" + dataSourceLines + "\n";
    }
    Orvel::Support::Test::TestDirectory::WriteFile(directory / "odbcinst.ini", drivers);
    Orvel::Support::Test::TestDirectory::WriteFile(directory / "odbc.ini", dataSources);
    setenv("ODBCSYSINI", directory.Path().c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (directory / "odbc.ini").c_str(), 1);
}

} // namespace DriverLibraries
