// Reading a long cell's text with SQLGetData in pieces against reading it
// whole, through unixODBC and the driver library, in the same run: a
// list<int> of 10,000 elements and a map<int, int> of 5,000 entries in CQL
// mode (QueryMode 1), a tuple holding the list in SQL mode (QueryMode 0,
// where a list is a table of its own), and, as the yardstick, a text column
// of the list's length; each as SQL_C_CHAR and SQL_C_WCHAR, into one buffer
// that holds the value ("whole") and in 1,024- and 256-byte pieces.
//
// A read is one execution, its fetch, the SQLGetData calls and the close.
// Each round measures every cell's three reads in an order that turns with
// the round, each over the same number of reads; the figures are the
// process's CPU (all threads) per read and, beside it, the calling thread's
// CPU in the SQLGetData calls alone, as the median of the rounds, and each
// piece size's ratio to the whole read of the same round (the median of the
// rounds). The goal for the collections is at most 2x.
//
// Usage: DriverChunkedReadBench [rounds [reads]] (default 15 rounds of 20
// reads per figure), or DriverChunkedReadBench profile CELL TYPE PIECE
// [reads] (CELL l, m, t or p; TYPE char or wchar; PIECE a byte count, 0 for
// whole), which makes only those reads (default 2,000), for a profiler. The
// table lives on the plain test node (ORVEL_TEST_CASSANDRA_PLAIN) in the
// keyspace ORVEL_BENCH_KEYSPACE (default chunked_read_bench), written anew
// by each run. Not a test: it prints its figures. Run a release build.

#include <sql.h>
#include <sqlext.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/DriverLibraries.h"
#include "bench/DriverScan.h"

using DriverScan::Check;

namespace {

constexpr int LIST_ELEMENTS = 10000;
constexpr int MAP_ENTRIES = 5000;
// The piece sizes, 0 standing for the whole read.
constexpr SQLLEN PIECES[] = {0, 1024, 256};
constexpr int PIECE_SIZES = sizeof(PIECES) / sizeof(PIECES[0]);

std::string Keyspace()
{
    const char* keyspace = std::getenv("ORVEL_BENCH_KEYSPACE");
    return (nullptr == keyspace) ? "chunked_read_bench" : keyspace;
}

// A cell: its column, the mode it is read in, its C type.
struct Cell
{
    const char* m_column;
    bool m_isSqlMode;
    SQLSMALLINT m_cType;
};

const Cell CELLS[] = {
    {"l", false, SQL_C_CHAR}, {"l", false, SQL_C_WCHAR}, {"m", false, SQL_C_CHAR}, {"m", false, SQL_C_WCHAR},
    {"p", true, SQL_C_CHAR},  {"p", true, SQL_C_WCHAR},  {"t", false, SQL_C_CHAR}, {"t", false, SQL_C_WCHAR},
};

// The table (id, l list<int>, m map<int, int>, t text, p
// frozen<tuple<list<int>>>), its row 1 holding the values, written as CQL
// literals; the length of the list's text, which t holds.
size_t LoadTable(CassSession* session)
{
    const std::string table = Keyspace() + ".pieces";
    MixedTable::run(session, "CREATE KEYSPACE IF NOT EXISTS " + Keyspace() +
                                 " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    MixedTable::run(session, "DROP TABLE IF EXISTS " + table);
    if (CASS_OK != MixedTable::run(session, "CREATE TABLE " + table +
                                                " (id int PRIMARY KEY, l list<int>, m map<int, int>, t text, "
                                                "p frozen<tuple<list<int>>>)"))
    {
        return 0;
    }
    std::string list = "[";
    for (int i = 0; i < LIST_ELEMENTS; ++i)
    {
        list += ((0 == i) ? "" : ", ") + std::to_string(static_cast<int64_t>(i) * 7919 - 40000000);
    }
    list += "]";
    std::string map = "{";
    for (int i = 0; i < MAP_ENTRIES; ++i)
    {
        map += ((0 == i) ? "" : ", ") + std::to_string(i * 104729) + ": " + std::to_string(-i);
    }
    map += "}";
    const std::string insert = "INSERT INTO " + table + " (id, l, m, t, p) VALUES (1, " + list + ", " + map +
                               ", '" + list + "', (" + list + "))";
    return (CASS_OK == MixedTable::run(session, insert)) ? list.size() : 0;
}

SQLHDBC Connect(SQLHENV environment, bool isSqlMode)
{
    SQLHDBC connection = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
    const std::string text =
        "DSN=" + DriverLibraries::DataSource(0) + ";QueryMode=" + (isSqlMode ? "0" : "1");
    Check(SQLDriverConnect(connection, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection, "connect");
    return connection;
}

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One read of the cell: executed, fetched, read in pieces of piece bytes
// (0: one call into a buffer that holds it) into buffer, closed. Returns
// the bytes read (terminators excluded); adds the calling thread's CPU in
// the SQLGetData calls to getDataCpu. With text, the pieces are joined
// there.
size_t Read(SQLHSTMT statement, const std::string& query, const Cell& cell, SQLLEN piece,
            std::vector<char>& buffer, double& getDataCpu, std::string* text = nullptr)
{
    Check(SQLExecDirect(statement, (SQLCHAR*)query.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement, "execute");
    Check(SQLFetch(statement), SQL_HANDLE_STMT, statement, "fetch");
    const SQLLEN length = (0 == piece) ? static_cast<SQLLEN>(buffer.size()) : piece;
    const size_t terminator = (SQL_C_WCHAR == cell.m_cType) ? sizeof(SQLWCHAR) : 1;
    size_t total = 0;
    SQLLEN indicator = 0;
    const double started = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (;;)
    {
        const SQLRETURN result = SQLGetData(statement, 1, cell.m_cType, buffer.data(), length, &indicator);
        if (SQL_SUCCESS == result)
        {
            total += static_cast<size_t>(indicator);
            if (nullptr != text)
            {
                text->append(buffer.data(), static_cast<size_t>(indicator));
            }
            break;
        }
        if (SQL_SUCCESS_WITH_INFO != result)
        {
            Check(result, SQL_HANDLE_STMT, statement, "get data");
            std::fprintf(stderr, "get data answered %d\n", result);
            std::exit(1);
        }
        // A cut piece holds whole code units: the buffer less its terminator.
        const size_t cut = static_cast<size_t>(length) - terminator;
        total += cut - cut % terminator;
        if (nullptr != text)
        {
            text->append(buffer.data(), cut - cut % terminator);
        }
    }
    getDataCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - started;
    Check(SQLFreeStmt(statement, SQL_CLOSE), SQL_HANDLE_STMT, statement, "close");
    return total;
}

struct Figure
{
    double m_process;
    double m_getData;
};

// reads reads of the cell in pieces of piece bytes: CPU per read.
Figure MeasureReads(SQLHSTMT statement, const std::string& query, const Cell& cell, SQLLEN piece,
               std::vector<char>& buffer, int reads, size_t expected)
{
    double getData = 0;
    const double started = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int read = 0; read < reads; ++read)
    {
        if (Read(statement, query, cell, piece, buffer, getData) != expected)
        {
            std::fprintf(stderr, "%s: a read in %lld-byte pieces gave another length\n", query.c_str(),
                         static_cast<long long>(piece));
            std::exit(1);
        }
    }
    return {(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - started) / reads, getData / reads};
}

std::string Query(const Cell& cell)
{
    return std::string("SELECT ") + cell.m_column + " FROM " + Keyspace() + ".pieces WHERE id = 1";
}

const char* TypeName(SQLSMALLINT cType)
{
    return (SQL_C_WCHAR == cType) ? "wchar" : "char";
}

// The profiler's road: reads of one cell and piece size only.
int Profile(SQLHDBC connections[2], const char* column, const char* type, SQLLEN piece, int reads, size_t length)
{
    for (const Cell& cell : CELLS)
    {
        if ((0 != std::strcmp(cell.m_column, column)) || (0 != std::strcmp(TypeName(cell.m_cType), type)))
        {
            continue;
        }
        SQLHSTMT statement = SQL_NULL_HANDLE;
        SQLHDBC connection = connections[cell.m_isSqlMode ? 1 : 0];
        Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "statement");
        std::vector<char> buffer((0 == piece) ? 4 * length + 16 : static_cast<size_t>(piece));
        double getData = 0;
        size_t bytes = 0;
        for (int read = 0; read < reads; ++read)
        {
            bytes += Read(statement, Query(cell), cell, piece, buffer, getData);
        }
        std::printf("%s %s, %lld-byte pieces: %d reads, %zu bytes, %.1f us SQLGetData CPU per read\n", column,
                    type, static_cast<long long>(piece), reads, bytes, getData / reads * 1e6);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return 0;
    }
    std::fprintf(stderr, "no cell %s %s\n", column, type);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool isProfile = (1 < argc) && (0 == std::strcmp("profile", argv[1]));
    const int rounds = (!isProfile && (1 < argc)) ? std::atoi(argv[1]) : 15;
    int reads = (!isProfile && (2 < argc)) ? std::atoi(argv[2]) : 20;
    if (isProfile)
    {
        reads = (5 < argc) ? std::atoi(argv[5]) : 2000;
    }
    if ((isProfile && (argc < 5)) || (rounds < 1) || (reads < 1))
    {
        std::fprintf(stderr, "usage: DriverChunkedReadBench [rounds [reads]]\n"
                             "       DriverChunkedReadBench profile l|m|t|p char|wchar PIECE [reads]\n");
        return 2;
    }
    const char* endpoint = std::getenv("ORVEL_TEST_CASSANDRA_PLAIN");
    CassSession* session = MixedTable::connectPlain();
    if ((nullptr == endpoint) || (nullptr == session))
    {
        std::fprintf(stderr, "ORVEL_TEST_CASSANDRA_PLAIN is unset or its node does not answer\n");
        return 1;
    }
    const size_t textLength = LoadTable(session);
    cass_session_free(session);
    if (0 == textLength)
    {
        std::fprintf(stderr, "could not write %s.pieces\n", Keyspace().c_str());
        return 1;
    }

    const std::string address = endpoint;
    const size_t colon = address.rfind(':');
    Orvel::Support::Test::TestDirectory directory;
    DriverLibraries::WriteDataSources(directory, {{"this", ORVEL_DRIVER_PATH}}, "",
                                      "Host = " + address.substr(0, colon) + "\nPort = " +
                                          address.substr(colon + 1) + "\n");
    SQLHENV environment = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC connections[2] = {Connect(environment, false), Connect(environment, true)};
    if (isProfile)
    {
        const int result = Profile(connections, argv[2], argv[3], std::atoll(argv[4]), reads, textLength);
        for (SQLHDBC connection : connections)
        {
            SQLDisconnect(connection);
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        }
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
        return result;
    }

    constexpr int cellCount = sizeof(CELLS) / sizeof(CELLS[0]);
    SQLHSTMT statements[cellCount] = {};
    std::vector<char> buffers[cellCount][PIECE_SIZES];
    size_t lengths[cellCount] = {};
    for (int c = 0; c < cellCount; ++c)
    {
        SQLHDBC connection = connections[CELLS[c].m_isSqlMode ? 1 : 0];
        Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statements[c]), SQL_HANDLE_DBC, connection,
              "statement");
        // Pieces join to the characters of the whole read.
        std::string whole;
        for (int p = 0; p < PIECE_SIZES; ++p)
        {
            buffers[c][p].resize((0 == PIECES[p]) ? 4 * textLength + 16 : static_cast<size_t>(PIECES[p]));
            std::string text;
            double unused = 0;
            lengths[c] = Read(statements[c], Query(CELLS[c]), CELLS[c], PIECES[p], buffers[c][p], unused, &text);
            if (0 == p)
            {
                whole = text;
            }
            else if (text != whole)
            {
                std::fprintf(stderr, "%s %s: %lld-byte pieces differ from the whole read\n", CELLS[c].m_column,
                             TypeName(CELLS[c].m_cType), static_cast<long long>(PIECES[p]));
                return 1;
            }
        }
    }

    std::printf("list<int> of %d elements (%zu characters), map<int, int> of %d entries; %d rounds of %d reads "
                "per figure\n",
                LIST_ELEMENTS, textLength, MAP_ENTRIES, rounds, reads);
    // figures[cell][piece][round]
    std::vector<Figure> figures[cellCount][PIECE_SIZES];
    for (int round = 0; round < rounds; ++round)
    {
        for (int c = 0; c < cellCount; ++c)
        {
            for (int step = 0; step < PIECE_SIZES; ++step)
            {
                const int p = (round + step) % PIECE_SIZES;
                figures[c][p].push_back(MeasureReads(statements[c], Query(CELLS[c]), CELLS[c], PIECES[p],
                                                buffers[c][p], reads, lengths[c]));
            }
        }
    }

    std::printf("\n%-12s %-6s %10s %10s %10s %8s %8s   %10s %10s %10s %8s %8s\n", "cell", "type", "whole us",
                "1024 us", "256 us", "1024 x", "256 x", "gd whole", "gd 1024", "gd 256", "gd 1024x", "gd 256x");
    double worst = 0;
    for (int c = 0; c < cellCount; ++c)
    {
        std::vector<double> process[PIECE_SIZES];
        std::vector<double> getData[PIECE_SIZES];
        std::vector<double> ratios[PIECE_SIZES];
        std::vector<double> getDataRatios[PIECE_SIZES];
        for (int p = 0; p < PIECE_SIZES; ++p)
        {
            for (int round = 0; round < rounds; ++round)
            {
                const Figure& figure = figures[c][p][round];
                const Figure& whole = figures[c][0][round];
                process[p].push_back(figure.m_process * 1e6);
                getData[p].push_back(figure.m_getData * 1e6);
                ratios[p].push_back(figure.m_process / whole.m_process);
                getDataRatios[p].push_back(figure.m_getData / whole.m_getData);
            }
        }
        const Cell& cell = CELLS[c];
        const std::string name = std::string(cell.m_isSqlMode ? "SQL " : "CQL ") + cell.m_column;
        const double ratio1024 = DriverLibraries::Median(ratios[1]);
        const double ratio256 = DriverLibraries::Median(ratios[2]);
        if (0 != std::strcmp(cell.m_column, "t"))
        {
            worst = std::max(worst, std::max(ratio1024, ratio256));
        }
        std::printf("%-12s %-6s %10.1f %10.1f %10.1f %7.2fx %7.2fx   %10.1f %10.1f %10.1f %7.2fx %7.2fx\n",
                    name.c_str(), TypeName(cell.m_cType), DriverLibraries::Median(process[0]),
                    DriverLibraries::Median(process[1]), DriverLibraries::Median(process[2]), ratio1024, ratio256,
                    DriverLibraries::Median(getData[0]), DriverLibraries::Median(getData[1]),
                    DriverLibraries::Median(getData[2]), DriverLibraries::Median(getDataRatios[1]),
                    DriverLibraries::Median(getDataRatios[2]));
    }
    std::printf("\nus: process CPU per read (execution, fetch, SQLGetData, close); gd: the calling thread's CPU "
                "in SQLGetData alone; x: ratio to the whole read of the same round (median of the rounds)\n");
    std::printf("worst collection ratio %.2fx (goal: at most 2x)\n", worst);

    for (int c = 0; c < cellCount; ++c)
    {
        SQLFreeHandle(SQL_HANDLE_STMT, statements[c]);
    }
    for (SQLHDBC connection : connections)
    {
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
