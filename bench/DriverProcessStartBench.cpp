// What a short-lived C program spends through the unixODBC Driver Manager to
// load the driver library, connect, run one small statement and close, per
// phase, against SQLite doing the same in a process of its own (load the
// library, open a database file holding the same rows, run the statement,
// close).
//
// Each run is a new process (this program executed again, which links no
// C++ run-time library: it starts as a C program), so that every library is
// loaded from scratch; its phases are CPU time (user + system, all
// threads): "load" is dlopen of the library as the Driver Manager opens it
// (lazy binding), "connect" SQLAllocHandle to SQLConnect, "statement"
// SQLExecDirect and SQLFetch of every row, "close" SQLDisconnect and the
// handles freed; "process" is the whole process's CPU as its parent reaps it
// (start-up, the phases and exit). The minor page faults of each phase are
// printed too: much of a short process's CPU is the kernel's, mapping pages.
// The libraries and SQLite take turns, each round starting with another, and
// the medians (and least) over the rounds are printed with each library's
// ratio to the first's and to SQLite's.
//
// Usage: DriverProcessStartBench [ROUNDS] NAME=LIBRARY [NAME=LIBRARY ...]
// (default 15 rounds). The node is ORVEL_TEST_CASSANDRA_PLAIN (host:port);
// ORVEL_BENCH_KEYSPACE (default start_bench) holds the table
// process_start_small (10 rows, made when absent). Not a test: it prints its
// figures.

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kRows = 10;
const int kPhases = 5;
const char* const kPhaseNames[kPhases] = {"load", "connect", "statement", "close", "process"};

double Seconds(const timeval& user, const timeval& system)
{
    return static_cast<double>(user.tv_sec + system.tv_sec) +
           static_cast<double>(user.tv_usec + system.tv_usec) / 1e6;
}

// CPU seconds and minor page faults of the process so far.
struct Mark
{
    double m_cpu;
    long m_faults;
};

Mark Now()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return Mark{Seconds(usage.ru_utime, usage.ru_stime), usage.ru_minflt};
}

// Prints the CPU seconds of the four phases between the five marks, then
// their page faults.
void PrintPhases(const Mark (&marks)[5])
{
    for (int phase = 0; phase < 4; ++phase)
    {
        std::printf("%.9f ", marks[phase + 1].m_cpu - marks[phase].m_cpu);
    }
    for (int phase = 0; phase < 4; ++phase)
    {
        std::printf("%ld ", marks[phase + 1].m_faults - marks[phase].m_faults);
    }
    std::printf("\n");
}

std::string Keyspace()
{
    const char* keyspace = getenv("ORVEL_BENCH_KEYSPACE");
    return (nullptr != keyspace) ? keyspace : "start_bench";
}

[[noreturn]] void Fail(const char* what, SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = {0};
    SQLCHAR message[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_NULL_HANDLE != handle)
    {
        SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof(message), &length);
    }
    std::fprintf(stderr, "%s failed: %s %s\n", what, state, message);
    _exit(1);
}

void Check(SQLRETURN code, const char* what, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(code))
    {
        Fail(what, type, handle);
    }
}

void Execute(SQLHDBC connection, const std::string& text, bool mayFail)
{
    SQLHSTMT statement = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), "statement", SQL_HANDLE_DBC, connection);
    const SQLRETURN code = SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS);
    if (!mayFail)
    {
        Check(code, text.c_str(), SQL_HANDLE_STMT, statement);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

// The driver's phases; prints their CPU seconds on one line.
int DriverChild(const char* library, const char* dataSource, const std::string& query)
{
    Mark marks[5];
    marks[0] = Now();
    // The Driver Manager opens the library with lazy binding; it finds it open.
    if (nullptr == dlopen(library, RTLD_LAZY))
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    marks[1] = Now();
    SQLHENV environment = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLHDBC connection = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
    Check(SQLConnect(connection, (SQLCHAR*)dataSource, SQL_NTS, nullptr, 0, nullptr, 0), "connect", SQL_HANDLE_DBC,
          connection);
    marks[2] = Now();
    SQLHSTMT statement = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), "statement", SQL_HANDLE_DBC, connection);
    Check(SQLExecDirect(statement, (SQLCHAR*)query.c_str(), SQL_NTS), "execute", SQL_HANDLE_STMT, statement);
    int rows = 0;
    SQLRETURN code;
    while (SQL_SUCCEEDED(code = SQLFetch(statement)))
    {
        char text[64];
        SQLLEN length = 0;
        SQLGetData(statement, 2, SQL_C_CHAR, text, sizeof(text), &length);
        ++rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    marks[3] = Now();
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    marks[4] = Now();
    if (kRows != rows)
    {
        std::fprintf(stderr, "%s: %d rows, not %d\n", library, rows, kRows);
        return 1;
    }
    PrintPhases(marks);
    return 0;
}

// SQLite's phases over a database file holding the same rows.
int SqliteChild(const char* path)
{
    Mark marks[5];
    marks[0] = Now();
    void* library = dlopen("libsqlite3.so.0", RTLD_LAZY);
    if (nullptr == library)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using Open = int (*)(const char*, void**, int, const char*);
    using Prepare = int (*)(void*, const char*, int, void**, const char**);
    using Step = int (*)(void*);
    using Text = const unsigned char* (*)(void*, int);
    using Finalize = int (*)(void*);
    using Close = int (*)(void*);
    const auto open = reinterpret_cast<Open>(dlsym(library, "sqlite3_open_v2"));
    const auto prepare = reinterpret_cast<Prepare>(dlsym(library, "sqlite3_prepare_v2"));
    const auto step = reinterpret_cast<Step>(dlsym(library, "sqlite3_step"));
    const auto text = reinterpret_cast<Text>(dlsym(library, "sqlite3_column_text"));
    const auto finalize = reinterpret_cast<Finalize>(dlsym(library, "sqlite3_finalize"));
    const auto close = reinterpret_cast<Close>(dlsym(library, "sqlite3_close"));
    marks[1] = Now();
    void* database = nullptr;
    const int kReadOnly = 0x00000001;
    if (0 != open(path, &database, kReadOnly, nullptr))
    {
        std::fprintf(stderr, "sqlite: cannot open %s\n", path);
        return 1;
    }
    marks[2] = Now();
    void* statement = nullptr;
    prepare(database, "SELECT id, label FROM process_start_small", -1, &statement, nullptr);
    int rows = 0;
    const int kRow = 100;
    while (kRow == step(statement))
    {
        std::strlen(reinterpret_cast<const char*>(text(statement, 1)));
        ++rows;
    }
    finalize(statement);
    marks[3] = Now();
    close(database);
    marks[4] = Now();
    if (kRows != rows)
    {
        std::fprintf(stderr, "sqlite: %d rows, not %d\n", rows, kRows);
        return 1;
    }
    PrintPhases(marks);
    return 0;
}

struct Contender
{
    std::string m_name;
    std::string m_library; // empty for SQLite
    std::vector<double> m_figures[kPhases];
    std::vector<double> m_faults[kPhases];
};

// Runs one contender in a new process; false when it failed.
bool RunOnce(const char* self, Contender& contender, const std::string& directory)
{
    int pipeEnds[2];
    if (0 != pipe(pipeEnds))
    {
        return false;
    }
    const pid_t child = fork();
    if (0 == child)
    {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (contender.m_library.empty())
        {
            const std::string path = directory + "/small.db";
            execl(self, self, "--sqlite", path.c_str(), static_cast<char*>(nullptr));
        }
        else
        {
            const std::string dataSource = contender.m_name + "_dsn";
            execl(self, self, "--driver", contender.m_library.c_str(), dataSource.c_str(),
                  static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(pipeEnds[1]);
    char line[256] = {0};
    size_t used = 0;
    ssize_t got;
    while ((used < sizeof(line) - 1) && ((got = read(pipeEnds[0], line + used, sizeof(line) - 1 - used)) > 0))
    {
        used += static_cast<size_t>(got);
    }
    close(pipeEnds[0]);
    int status = 0;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    double phases[4];
    double faults[4];
    if (!WIFEXITED(status) || (0 != WEXITSTATUS(status)) ||
        (8 != std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf", &phases[0], &phases[1], &phases[2], &phases[3],
                          &faults[0], &faults[1], &faults[2], &faults[3])))
    {
        std::fprintf(stderr, "%s: the run failed\n", contender.m_name.c_str());
        return false;
    }
    for (int phase = 0; phase < 4; ++phase)
    {
        contender.m_figures[phase].push_back(phases[phase]);
        contender.m_faults[phase].push_back(faults[phase]);
    }
    contender.m_figures[4].push_back(Seconds(usage.ru_utime, usage.ru_stime));
    contender.m_faults[4].push_back(static_cast<double>(usage.ru_minflt));
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return (0 == values.size() % 2) ? (values[middle - 1] + values[middle]) / 2 : values[middle];
}

// The table on the node (through the first library) and SQLite's file.
bool Prepare(const Contender& first, const std::string& directory)
{
    const pid_t child = fork();
    if (0 == child)
    {
        SQLHENV environment = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
        SQLHDBC connection = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
        const std::string connect = "DSN=" + first.m_name + "_dsn;QueryMode=1";
        Check(SQLDriverConnect(connection, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                               SQL_DRIVER_NOPROMPT),
              "connect", SQL_HANDLE_DBC, connection);
        const std::string keyspace = Keyspace();
        Execute(connection,
                "CREATE KEYSPACE IF NOT EXISTS " + keyspace +
                    " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}",
                false);
        Execute(connection,
                "CREATE TABLE IF NOT EXISTS " + keyspace +
                    ".process_start_small (id int PRIMARY KEY, label text)",
                false);
        for (int row = 0; row < kRows; ++row)
        {
            Execute(connection,
                    "INSERT INTO " + keyspace + ".process_start_small (id, label) VALUES (" + std::to_string(row) +
                        ", 'label " + std::to_string(row) + "')",
                    false);
        }
        SQLDisconnect(connection);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || (0 != WEXITSTATUS(status)))
    {
        return false;
    }
    std::string script = "CREATE TABLE process_start_small (id INTEGER PRIMARY KEY, label TEXT);";
    for (int row = 0; row < kRows; ++row)
    {
        script += "INSERT INTO process_start_small VALUES (" + std::to_string(row) + ", 'label " +
                  std::to_string(row) + "');";
    }
    const std::string command = "python3 -c \"import sqlite3,sys; d=sqlite3.connect(sys.argv[1]); "
                                "d.executescript(sys.argv[2]); d.commit()\" '" +
                                directory + "/small.db' \"" + script + "\"";
    return 0 == system(command.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if ((3 == argc) && (0 == std::strcmp(argv[1], "--sqlite")))
    {
        return SqliteChild(argv[2]);
    }
    if ((4 == argc) && (0 == std::strcmp(argv[1], "--driver")))
    {
        return DriverChild(argv[2], argv[3],
                           "SELECT id, label FROM " + Keyspace() + ".process_start_small");
    }
    int rounds = 15;
    std::vector<Contender> contenders;
    for (int argument = 1; argument < argc; ++argument)
    {
        const char* equals = std::strchr(argv[argument], '=');
        if (nullptr == equals)
        {
            rounds = std::atoi(argv[argument]);
            continue;
        }
        Contender contender;
        contender.m_name.assign(argv[argument], static_cast<size_t>(equals - argv[argument]));
        char resolved[PATH_MAX];
        contender.m_library = (nullptr != realpath(equals + 1, resolved)) ? resolved : equals + 1;
        contenders.push_back(contender);
    }
    const char* node = getenv("ORVEL_TEST_CASSANDRA_PLAIN");
    if (contenders.empty() || (rounds < 1) || (nullptr == node) || (nullptr == std::strchr(node, ':')))
    {
        std::fprintf(stderr, "usage: ORVEL_TEST_CASSANDRA_PLAIN=host:port %s [ROUNDS] NAME=LIBRARY ...\n",
                     argv[0]);
        return 2;
    }
    const std::string host(node, std::strchr(node, ':'));
    const std::string port(std::strchr(node, ':') + 1);

    char pattern[] = "/tmp/orvel-process-start-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    FILE* drivers = std::fopen((directory + "/odbcinst.ini").c_str(), "w");
    FILE* sources = std::fopen((directory + "/odbc.ini").c_str(), "w");
    for (const Contender& contender : contenders)
    {
        std::fprintf(drivers, "[%s]\nDriver = %s\nThreading = 0\n\n", contender.m_name.c_str(),
                     contender.m_library.c_str());
        std::fprintf(sources, "[%s_dsn]\nDriver = %s\nHost = %s\nPort = %s\nQueryMode = 0\n\n",
                     contender.m_name.c_str(), contender.m_name.c_str(), host.c_str(), port.c_str());
    }
    std::fclose(drivers);
    std::fclose(sources);
    setenv("ODBCSYSINI", directory.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (directory + "/odbc.ini").c_str(), 1);
    if (!Prepare(contenders[0], directory))
    {
        std::fprintf(stderr, "could not make the table\n");
        return 1;
    }
    contenders.push_back(Contender{"sqlite", "", {}});

    for (int round = 0; round < rounds; ++round)
    {
        for (size_t turn = 0; turn < contenders.size(); ++turn)
        {
            if (!RunOnce(argv[0], contenders[(round + turn) % contenders.size()], directory))
            {
                return 1;
            }
        }
    }
    system(("rm -rf '" + directory + "'").c_str());

    std::printf("CPU ms per process, median (least) of %d rounds\n%-10s", rounds, "");
    for (const char* phase : kPhaseNames)
    {
        std::printf(" %17s", phase);
    }
    std::printf("\n");
    for (const Contender& contender : contenders)
    {
        std::printf("%-10s", contender.m_name.c_str());
        for (int phase = 0; phase < kPhases; ++phase)
        {
            const std::vector<double>& figures = contender.m_figures[phase];
            std::printf("  %7.3f (%7.3f)", Median(figures) * 1e3,
                        *std::min_element(figures.begin(), figures.end()) * 1e3);
        }
        std::printf("\n");
    }
    std::printf("minor page faults per process, median\n");
    for (const Contender& contender : contenders)
    {
        std::printf("%-10s", contender.m_name.c_str());
        for (int phase = 0; phase < kPhases; ++phase)
        {
            std::printf(" %17.0f", Median(contender.m_faults[phase]));
        }
        std::printf("\n");
    }
    const Contender& sqlite = contenders.back();
    for (size_t index = 0; index + 1 < contenders.size(); ++index)
    {
        const Contender& contender = contenders[index];
        std::printf("%s: process %.2fx SQLite's", contender.m_name.c_str(),
                    Median(contender.m_figures[4]) / Median(sqlite.m_figures[4]));
        if (index > 0)
        {
            std::printf(", %.2fx %s's (load %.2fx, connect %.2fx, statement %.2fx, close %.2fx)",
                        Median(contender.m_figures[4]) / Median(contenders[0].m_figures[4]),
                        contenders[0].m_name.c_str(),
                        Median(contender.m_figures[0]) / Median(contenders[0].m_figures[0]),
                        Median(contender.m_figures[1]) / Median(contenders[0].m_figures[1]),
                        Median(contender.m_figures[2]) / Median(contenders[0].m_figures[2]),
                        Median(contender.m_figures[3]) / Median(contenders[0].m_figures[3]));
        }
        std::printf("\n");
    }
    return 0;
}
