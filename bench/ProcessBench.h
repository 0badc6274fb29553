// What the engine benchmarks that run each variant in a process of its own
// share: the child runner, the peak resident size, SQLite's error check and
// the typed columns of the data.
#pragma once

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/DSIDefaultCollation.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace ProcessBench {

inline long PeakResidentMiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// CPU seconds of the process so far, user and system, all threads.
inline double CpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A column of the ODBC SQL type; length is the character length (0: none).
inline Orvel::DSI::IColumn* MakeColumn(int16_t sqlType, uint32_t length)
{
    Orvel::Support::AutoPtr<Orvel::Support::SqlTypeMetadata> metadata =
        Orvel::Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    if (0 != length)
    {
        metadata->SetLengthOrIntervalPrecision(length);
    }
    Orvel::Support::AutoPtr<Orvel::DSI::DSIColumnMetadata> columnMetadata(
        new Orvel::DSI::DSIColumnMetadata(Orvel::DSI::GetDefaultCollation()));
    columnMetadata->m_columnLength = length;
    return new Orvel::DSI::DSIColumn(std::move(metadata), std::move(columnMetadata));
}

// Ends the process with SQLite's message on a failed call.
inline void Check(int code, sqlite3* db)
{
    if ((SQLITE_OK != code) && (SQLITE_DONE != code) && (SQLITE_ROW != code))
    {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Runs the body in a child process and waits for it, so that the child's
// peak resident size is its own.
template <typename Body> void InChild(Body body)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (0 == child)
    {
        body();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace ProcessBench
