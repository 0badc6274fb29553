// SQLGetData over a sorted result in SQL mode, through unixODBC and the
// driver library: the rows of a small table of the bench's own (id, an
// integer, a double, a 20-character text) read by SQLFetch and one
// SQLGetData per cell, in the order of ORDER BY ("sorted") and as the table
// gives them ("plain"). Reports the calling thread's CPU ns per SQLGetData
// call, the share of the fetch and the sort included, per road and as the
// median of the rounds; each NAME=LIBRARY adds another build of the driver
// library (an earlier one, say), measured in a process of its own in turn.
//
// Usage: DriverGetDataSortBench [rows [rounds [road]]] [NAME=LIBRARY ...]
// (default 20,000 rows, 5 rounds). road (sorted or plain) reads that road
// alone, rounds times, in the last library given: under callgrind with
// --toggle-collect='Orvel::ODBC::Statement::SQLGetData*' the instructions
// collected over rows * 4 * rounds are those of one SQLGetData. The table
// lives on the plain test node (ORVEL_TEST_CASSANDRA_PLAIN) in the keyspace
// ORVEL_BENCH_KEYSPACE (default getdata_sort_bench), loaded again when its
// row count differs. Not a test: it prints its figures. Run a Release build.

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "bench/DriverLibraries.h"
#include "bench/DriverScan.h"

using namespace DriverScan;

namespace {

constexpr SQLUSMALLINT CELLS = 4;
const char* const ROADS[] = {"sorted", "plain"};

std::string Keyspace()
{
    const char* keyspace = std::getenv("ORVEL_BENCH_KEYSPACE");
    return (nullptr == keyspace) ? "getdata_sort_bench" : keyspace;
}

int64_t CountRows(CassSession* session, const std::string& table)
{
    const CassResult* result = nullptr;
    int64_t rows = -1;
    if ((CASS_OK == MixedTable::run(session, "SELECT COUNT(*) FROM " + table, &result)) && (nullptr != result))
    {
        CassIterator* rowIterator = cass_iterator_from_result(result);
        if (cass_iterator_next(rowIterator))
        {
            cass_value_get_int64(cass_row_get_column(cass_iterator_get_row(rowIterator), 0), &rows);
        }
        cass_iterator_free(rowIterator);
    }
    if (nullptr != result)
    {
        cass_result_free(result);
    }
    return rows;
}

// The table of ids 0 to rows - 1, its n a permutation of them (so that the
// sort moves rows), loaded unless it holds that many rows.
bool EnsureTable(CassSession* session, const std::string& table, int64_t rows)
{
    if (CountRows(session, table) == rows)
    {
        return true;
    }
    MixedTable::run(session, "CREATE KEYSPACE IF NOT EXISTS " + Keyspace() +
                                 " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    MixedTable::run(session, "DROP TABLE IF EXISTS " + table);
    if (CASS_OK != MixedTable::run(session, "CREATE TABLE " + table +
                                                " (id int PRIMARY KEY, n int, r double, t text)"))
    {
        return false;
    }
    CassFuture* preparing =
        cass_session_prepare(session, ("INSERT INTO " + table + " (id, n, r, t) VALUES (?, ?, ?, ?)").c_str());
    const CassPrepared* insert = cass_future_get_prepared(preparing);
    cass_future_free(preparing);
    if (nullptr == insert)
    {
        return false;
    }
    std::deque<CassFuture*> inFlight;
    bool isLoaded = true;
    const auto settleOldest = [&] {
        isLoaded = isLoaded && (CASS_OK == cass_future_error_code(inFlight.front()));
        cass_future_free(inFlight.front());
        inFlight.pop_front();
    };
    for (int64_t id = 0; id < rows; ++id)
    {
        CassStatement* bound = cass_prepared_bind(insert);
        cass_statement_bind_int32(bound, 0, static_cast<cass_int32_t>(id));
        cass_statement_bind_int32(bound, 1, static_cast<cass_int32_t>((id * 7919) % rows));
        cass_statement_bind_double(bound, 2, static_cast<double>(id) / 3.0);
        char text[21];
        std::snprintf(text, sizeof(text), "text-%015lld", static_cast<long long>(id));
        cass_statement_bind_string_n(bound, 3, text, std::strlen(text));
        inFlight.push_back(cass_session_execute(session, bound));
        cass_statement_free(bound);
        if (inFlight.size() == 256)
        {
            settleOldest();
        }
    }
    while (!inFlight.empty())
    {
        settleOldest();
    }
    cass_prepared_free(insert);
    return isLoaded && (CountRows(session, table) == rows);
}

// One pass of the road: the statement executed, every row fetched and every
// cell read with SQLGetData; the rows read.
int64_t ReadRoad(SQLHDBC connection, const std::string& table, bool isSorted)
{
    SQLHSTMT statement = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "statement");
    const std::string text = "SELECT id, n, r, t FROM " + table + (isSorted ? " ORDER BY n" : "");
    Check(SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement, "execute");
    SQLINTEGER integer = 0;
    double real = 0;
    char chars[32];
    SQLLEN indicator = 0;
    int64_t rows = 0;
    SQLRETURN result;
    while (SQL_SUCCEEDED(result = SQLFetch(statement)))
    {
        ++rows;
        Check(SQLGetData(statement, 1, SQL_C_SLONG, &integer, 0, &indicator), SQL_HANDLE_STMT, statement, "id");
        Check(SQLGetData(statement, 2, SQL_C_SLONG, &integer, 0, &indicator), SQL_HANDLE_STMT, statement, "n");
        Check(SQLGetData(statement, 3, SQL_C_DOUBLE, &real, 0, &indicator), SQL_HANDLE_STMT, statement, "r");
        Check(SQLGetData(statement, 4, SQL_C_CHAR, chars, sizeof(chars), &indicator), SQL_HANDLE_STMT, statement,
              "t");
    }
    Check((SQL_NO_DATA == result) ? SQL_SUCCESS : result, SQL_HANDLE_STMT, statement, "fetch");
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return rows;
}

SQLHDBC Connect(SQLHENV environment, const std::string& dataSource)
{
    SQLHDBC connection = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
    Check(SQLConnect(connection, (SQLCHAR*)dataSource.c_str(), SQL_NTS, nullptr, 0, nullptr, 0), SQL_HANDLE_DBC,
          connection, "connect");
    return connection;
}

// Every road once, in a process of its own so that the Driver Manager loads
// only this library: CPU ns per SQLGetData call per road.
std::vector<double> MeasureApart(const std::string& dataSource, const std::string& table, int64_t rows)
{
    constexpr size_t roads = sizeof(ROADS) / sizeof(ROADS[0]);
    const std::array<double, roads> figures = DriverLibraries::RunApart<std::array<double, roads>>(dataSource, [&] {
        SQLHENV environment = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLHDBC connection = Connect(environment, dataSource);
        std::array<double, roads> measured{};
        for (size_t road = 0; road < roads; ++road)
        {
            ReadRoad(connection, table, 0 == road); // warm-up
            int64_t read = 0;
            const Measure measure = Measured([&] { read = ReadRoad(connection, table, 0 == road); });
            measured[road] = (read == rows) ? measure.m_thread * 1e9 / static_cast<double>(rows * CELLS) : -1;
        }
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
        return measured;
    });
    if (*std::min_element(figures.begin(), figures.end()) < 0)
    {
        std::fprintf(stderr, "the round of %s failed\n", dataSource.c_str());
        std::exit(1);
    }
    return std::vector<double>(figures.begin(), figures.end());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> positional;
    const std::vector<std::pair<std::string, std::string>> libraries =
        DriverLibraries::Parse(argc, argv, ORVEL_DRIVER_PATH, positional);
    const int64_t rows = !positional.empty() ? std::atoll(positional[0]) : 20000;
    const int rounds = (1 < positional.size()) ? std::atoi(positional[1]) : 5;
    const std::string only = (2 < positional.size()) ? positional[2] : "";
    if ((rows < 1) || (rounds < 1) || (rounds > 100) || (!only.empty() && (only != "sorted") && (only != "plain")))
    {
        std::fprintf(stderr, "usage: DriverGetDataSortBench [rows [rounds [sorted|plain]]] [NAME=LIBRARY ...]\n");
        return 2;
    }
    const char* endpoint = std::getenv("ORVEL_TEST_CASSANDRA_PLAIN");
    CassSession* session = MixedTable::connectPlain();
    if ((nullptr == endpoint) || (nullptr == session))
    {
        std::fprintf(stderr, "ORVEL_TEST_CASSANDRA_PLAIN is unset or its node does not answer\n");
        return 1;
    }
    const std::string table = Keyspace() + ".sorted_rows";
    const bool isLoaded = EnsureTable(session, table, rows);
    cass_session_free(session);
    if (!isLoaded)
    {
        std::fprintf(stderr, "could not load %s\n", table.c_str());
        return 1;
    }

    const std::string address = endpoint;
    const size_t colon = address.rfind(':');
    Orvel::Support::Test::TestDirectory directory;
    DriverLibraries::WriteDataSources(directory, libraries, "",
                                      "Host = " + address.substr(0, colon) + "\nPort = " +
                                          address.substr(colon + 1) + "\nQueryMode = 0\n");

    if (!only.empty())
    {
        SQLHENV environment = SQL_NULL_HANDLE;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLHDBC connection = Connect(environment, DriverLibraries::DataSource(libraries.size() - 1));
        for (int round = 0; round < rounds; ++round)
        {
            std::printf("%s: %lld rows read\n", only.c_str(),
                        static_cast<long long>(ReadRoad(connection, table, "sorted" == only)));
        }
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
        return 0;
    }

    std::printf("rows: %lld, four cells each; the calling thread's CPU ns per SQLGetData (its fetch's and "
                "sort's share included)\n",
                static_cast<long long>(rows));
    std::vector<std::vector<std::vector<double>>> figures(libraries.size());
    for (int round = 0; round < rounds; ++round)
    {
        for (size_t step = 0; step < libraries.size(); ++step)
        {
            const size_t library = (static_cast<size_t>(round) + step) % libraries.size();
            figures[library].push_back(MeasureApart(DriverLibraries::DataSource(library), table, rows));
            std::printf("round %d %-8s sorted %.1f, plain %.1f\n", round + 1, libraries[library].first.c_str(),
                        figures[library].back()[0], figures[library].back()[1]);
        }
    }
    for (size_t library = 0; library < libraries.size(); ++library)
    {
        std::vector<double> sorted;
        std::vector<double> plain;
        for (const std::vector<double>& round : figures[library])
        {
            sorted.push_back(round[0]);
            plain.push_back(round[1]);
        }
        std::printf("median %-8s sorted %.1f, plain %.1f", libraries[library].first.c_str(),
                    DriverLibraries::Median(sorted), DriverLibraries::Median(plain));
        if (0 != library)
        {
            std::vector<double> thisSorted;
            for (const std::vector<double>& round : figures[0])
            {
                thisSorted.push_back(round[0]);
            }
            std::printf("   this / %s sorted: %.2fx", libraries[library].first.c_str(),
                        DriverLibraries::Median(thisSorted) / DriverLibraries::Median(sorted));
        }
        std::printf("\n");
    }
    return 0;
}
