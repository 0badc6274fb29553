// The driver's cost of reading rows: 1,000,000 rows of ten mixed columns
// (int, bigint, text, double, boolean, timestamp, uuid, decimal, blob,
// list<int>) fetched through unixODBC and the driver library in CQL mode with
// bound columns, next to the client library's own scan of the same table in
// the same process. Reports the process's CPU time per row (all threads,
// the client library's I/O threads included) of both and their ratio.
//
// Usage: DriverCQLScanBench [array size [rounds]] (default 1000 rows per
// SQLFetch, 1 fetching row by row, 0 reading each cell with SQLGetData after
// a one-row SQLFetch as pyodbc does; 5 rounds). A round is one scan of each,
// back to back, the driver first in every other round; the process's CPU
// time varies from round to round with the server's pace and the host's
// load, so the ratio is given per round and as the median of the rounds'
// ratios, next to the totals. The table lives on
// the plain test node (ORVEL_TEST_CASSANDRA_PLAIN) and is loaded on first
// use. Not a test: it prints its figures. Run a release build.

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/DriverScan.h"
#include "tests/Support/TestDirectory.h"

using namespace DriverScan;

int main(int argc, char** argv)
{
    const SQLULEN arraySize = (argc > 1) ? std::strtoul(argv[1], nullptr, 10) : 1000;
    if (arraySize > 100000)
    {
        std::fprintf(stderr, "array size must be 0 to 100000\n");
        return 2;
    }
    const int rounds = (argc > 2) ? std::atoi(argv[2]) : 5;
    if ((rounds < 1) || (rounds > 100))
    {
        std::fprintf(stderr, "rounds must be 1 to 100\n");
        return 2;
    }
    CassSession* session = MixedTable::connectPlain();
    if (nullptr == session)
    {
        std::fprintf(stderr, "ORVEL_TEST_CASSANDRA_PLAIN is unset or its node does not answer\n");
        return 1;
    }
    if (!MixedTable::ensureMixedTable(session))
    {
        std::fprintf(stderr, "could not load %s\n", MixedTable::kMixedTable);
        return 1;
    }

    // The driver and one data source in private files.
    const std::string endpoint = std::getenv("ORVEL_TEST_CASSANDRA_PLAIN");
    const size_t colon = endpoint.rfind(':');
    Orvel::Support::Test::TestDirectory directory;
    Orvel::Support::Test::TestDirectory::WriteFile(
        directory / "odbcinst.ini", std::string("[OrvelCassandra]\nDriver = ") + ORVEL_DRIVER_PATH + "\n");
    Orvel::Support::Test::TestDirectory::WriteFile(
        directory / "odbc.ini", "[OrvelBench]\nDriver = OrvelCassandra\nHost = " + endpoint.substr(0, colon) +
                                    "\nPort = " + endpoint.substr(colon + 1) + "\nQueryMode = 1\n");
    setenv("ODBCSYSINI", directory.Path().c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (directory / "odbc.ini").c_str(), 1);
    SQLHENV environment = SQL_NULL_HANDLE;
    SQLHDBC connection = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
    Check(SQLConnect(connection, (SQLCHAR*)"OrvelBench", SQL_NTS, nullptr, 0, nullptr, 0), SQL_HANDLE_DBC,
          connection, "connect");

    // One warm-up of each, then rounds of client, driver.
    int64_t checksum = 0;
    int64_t clientRows = MixedTable::scanMixed(session, checksum);
    int64_t driverRows = ScanThroughDriver(connection, arraySize, checksum);
    Measure client = {0, 0, 0};
    Measure driver = {0, 0, 0};
    std::vector<double> ratios;
    const double rowsPerScan = static_cast<double>(MixedTable::kRows);
    std::printf("rows per scan: %d, ten columns, row array size %lu; us CPU per row of the process "
                "(scanning thread only)\n",
                MixedTable::kRows, static_cast<unsigned long>(arraySize));
    for (int round = 0; round < rounds; ++round)
    {
        // Every other round the driver goes first: neither scan always
        // follows the other.
        Measure c = {0, 0, 0};
        Measure d = {0, 0, 0};
        const auto scanClient = [&] {
            c = Measured([&] { clientRows = MixedTable::scanMixed(session, checksum); });
        };
        const auto scanDriver = [&] {
            d = Measured([&] { driverRows = ScanThroughDriver(connection, arraySize, checksum); });
        };
        if (0 == round % 2)
        {
            scanClient();
            scanDriver();
        }
        else
        {
            scanDriver();
            scanClient();
        }
        if ((clientRows != MixedTable::kRows) || (driverRows != MixedTable::kRows))
        {
            std::fprintf(stderr, "rows read: client %lld, driver %lld, expected %d\n",
                         static_cast<long long>(clientRows), static_cast<long long>(driverRows),
                         MixedTable::kRows);
            return 1;
        }
        ratios.push_back(d.m_cpu / c.m_cpu);
        std::printf("round %d: client %.3f (%.3f), driver %.3f (%.3f), ratio %.2fx\n", round + 1,
                    c.m_cpu / rowsPerScan * 1e6, c.m_thread / rowsPerScan * 1e6, d.m_cpu / rowsPerScan * 1e6,
                    d.m_thread / rowsPerScan * 1e6, ratios.back());
        client.m_cpu += c.m_cpu;
        client.m_thread += c.m_thread;
        client.m_wall += c.m_wall;
        driver.m_cpu += d.m_cpu;
        driver.m_thread += d.m_thread;
        driver.m_wall += d.m_wall;
    }
    const double rows = rowsPerScan * rounds;
    const double clientPerRow = client.m_cpu / rows * 1e6;
    const double driverPerRow = driver.m_cpu / rows * 1e6;
    std::sort(ratios.begin(), ratios.end());
    const double median = (ratios[(ratios.size() - 1) / 2] + ratios[ratios.size() / 2]) / 2;
    std::printf("all rounds (checksum %lld):\n", static_cast<long long>(checksum));
    std::printf("client library scan : %.3f us CPU per row, %.0f rows/s\n", clientPerRow,
                rows / client.m_wall);
    std::printf("driver through ODBC : %.3f us CPU per row, %.0f rows/s\n", driverPerRow,
                rows / driver.m_wall);
    std::printf("ratio driver/client : %.2fx (median of the rounds %.2fx); driver overhead %.3f us per row\n",
                driverPerRow / clientPerRow, median, driverPerRow - clientPerRow);
    // The scanning thread alone varies less from run to run than the whole
    // process, whose I/O threads follow the server's pace.
    std::printf("scanning thread only: client %.3f, driver %.3f us CPU per row (%.2fx)\n",
                client.m_thread / rows * 1e6, driver.m_thread / rows * 1e6, driver.m_thread / client.m_thread);

    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    cass_session_free(session);
    return 0;
}
