// The driver libraries a Driver Manager bench measures: its own build, then
// one per NAME=LIBRARY argument (an earlier build, say), each behind a data
// source of its own in private Driver Manager files. Shared by
// DriverManagerFetchBench and DriverGetDataSortBench.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "tests/Support/TestDirectory.h"

namespace DriverLibraries {

// Figures made by work() in a child process of its own, so that the Driver
// Manager there loads only the data source's library; a child that fails
// ends the bench.
template <typename Figures, typename Work> Figures RunApart(const std::string& dataSource, Work work)
{
    static_assert(std::is_trivially_copyable<Figures>::value, "figures travel as bytes");
    int pipeEnds[2];
    if (0 != pipe(pipeEnds))
    {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = fork();
    if (0 == child)
    {
        close(pipeEnds[0]);
        const Figures figures = work();
        _exit((static_cast<ssize_t>(sizeof(figures)) == write(pipeEnds[1], &figures, sizeof(figures))) ? 0 : 1);
    }
    close(pipeEnds[1]);
    Figures figures{};
    const ssize_t got = read(pipeEnds[0], &figures, sizeof(figures));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if ((static_cast<ssize_t>(sizeof(figures)) != got) || !WIFEXITED(status) || (0 != WEXITSTATUS(status)))
    {
        std::fprintf(stderr, "the round of %s failed\n", dataSource.c_str());
        std::exit(1);
    }
    return figures;
}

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
