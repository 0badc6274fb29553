// The SQL engine's cost over CQL mode, through unixODBC and the driver
// library on the same table, reading its nine scalar columns: (1) a full scan with bound
// columns and row arrays, in QueryMode 1 (the CQL text sent as it stands) and
// QueryMode 0 (parsed, optimized and executed by the engine, the projection
// passed down); (2) a keyed lookup, "SELECT ... WHERE id = ?" prepared once
// and executed with a different key each time, fetching the row, in both
// modes (the engine optimizes and materializes every execution, where CQL
// mode reuses its prepared statement). Reports the process's CPU time (all
// threads) per row of the scans and per execution of the lookups, and the
// SQL/CQL ratios per round and as the median of the rounds.
//
// Usage: DriverSqlModeBench [rows [rounds [lookups [sql|cql]]]] (default
// 1,000,000 rows, 3 rounds, 10,000 lookups per round). A mode named last runs
// that mode's scan and lookups alone, round after round, for a profiler. The
// table lives on the plain test node (ORVEL_TEST_CASSANDRA_PLAIN) and is
// loaded with ids 0 to rows - 1 on first use; a smaller row count scans
// whatever an earlier, larger load left. Not a test: it prints its figures.
// Run a release build.

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/DriverScan.h"
#include "tests/Support/TestDirectory.h"

using namespace DriverScan;

namespace {

constexpr SQLULEN ARRAY_SIZE = 1000;
// The mixed table's columns but its list: SQL mode shows a collection column
// as a virtual table of its own, not as a column of the base table.
constexpr const char* SCALAR_COLUMNS = "id, big, name, ratio, flag, ts, uid, amount, data";
constexpr int SCALAR_COLUMN_COUNT = 9;

SQLHDBC Connect(SQLHENV environment, const char* dataSource)
{
    SQLHDBC connection = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment, "dbc");
    Check(SQLConnect(connection, (SQLCHAR*)dataSource, SQL_NTS, nullptr, 0, nullptr, 0), SQL_HANDLE_DBC,
          connection, "connect");
    return connection;
}

void Release(SQLHENV environment, std::initializer_list<SQLHDBC> connections)
{
    for (SQLHDBC connection : connections)
    {
        SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// Executes the keyed lookup once per key, fetching the one row; returns the
// rows found. With a parameter the statement is prepared once and executed
// with each key; without (CQL mode takes no parameters: its CQL text goes to
// Cassandra as it stands) each key's text is executed directly.
int64_t Lookups(SQLHDBC connection, bool withParameter, int lookups, int keys, int64_t& checksum)
{
    SQLHSTMT statement = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection, "statement");
    const std::string text =
        std::string("SELECT ") + SCALAR_COLUMNS + " FROM " + MixedTable::kMixedTable + " WHERE id = ";
    SQLINTEGER key = 0;
    if (withParameter)
    {
        Check(SQLPrepare(statement, (SQLCHAR*)(text + "?").c_str(), SQL_NTS), SQL_HANDLE_STMT, statement,
              "prepare");
        Check(
            SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &key, 0, nullptr),
            SQL_HANDLE_STMT, statement, "bind parameter");
    }
    Buffers buffers(1);
    BindColumns(statement, buffers, 1, SCALAR_COLUMN_COUNT);
    int64_t found = 0;
    for (int lookup = 0; lookup < lookups; ++lookup)
    {
        // A stride prime to the key count visits different partitions.
        key = static_cast<SQLINTEGER>((static_cast<int64_t>(lookup) * 7919 + 13) % keys);
        if (withParameter)
        {
            Check(SQLExecute(statement), SQL_HANDLE_STMT, statement, "execute");
        }
        else
        {
            Check(SQLExecDirect(statement, (SQLCHAR*)(text + std::to_string(key)).c_str(), SQL_NTS),
                  SQL_HANDLE_STMT, statement, "execute");
        }
        SQLRETURN result;
        while (SQL_SUCCEEDED(result = SQLFetch(statement)))
        {
            checksum += RowChecksum(buffers, 1, 0);
            found += (buffers.m_ids[0] == key) ? 1 : 0;
        }
        Check((SQL_NO_DATA == result) ? SQL_SUCCESS : result, SQL_HANDLE_STMT, statement, "fetch");
        Check(SQLFreeStmt(statement, SQL_CLOSE), SQL_HANDLE_STMT, statement, "close");
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return found;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

// Runs one measurement of CQL mode and one of SQL mode, the order alternating
// with the round so that neither always follows the other.
template <typename Run> void Pair(int round, Run run, Measure& cql, Measure& sql)
{
    if (0 == round % 2)
    {
        cql = Measured([&] { run(true); });
        sql = Measured([&] { run(false); });
    }
    else
    {
        sql = Measured([&] { run(false); });
        cql = Measured([&] { run(true); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int rowCount = (argc > 1) ? std::atoi(argv[1]) : MixedTable::kRows;
    const int rounds = (argc > 2) ? std::atoi(argv[2]) : 3;
    const int lookups = (argc > 3) ? std::atoi(argv[3]) : 10000;
    const std::string only = (argc > 4) ? argv[4] : "";
    if ((rowCount < 1) || (rowCount > MixedTable::kRows) || (rounds < 1) || (rounds > 100) || (lookups < 1) ||
        (!only.empty() && (only != "sql") && (only != "cql")))
    {
        std::fprintf(stderr,
                     "usage: DriverSqlModeBench [rows (1 to %d) [rounds (1 to 100) [lookups [sql|cql]]]]\n",
                     MixedTable::kRows);
        return 2;
    }
    CassSession* session = MixedTable::connectPlain();
    if (nullptr == session)
    {
        std::fprintf(stderr, "ORVEL_TEST_CASSANDRA_PLAIN is unset or its node does not answer\n");
        return 1;
    }
    if (!MixedTable::ensureMixedTable(session, rowCount))
    {
        std::fprintf(stderr, "could not load %s\n", MixedTable::kMixedTable);
        return 1;
    }
    const int64_t tableRows = MixedTable::loadedRows(session);
    cass_session_free(session);

    // The driver and a data source per mode in private files.
    const std::string endpoint = std::getenv("ORVEL_TEST_CASSANDRA_PLAIN");
    const size_t colon = endpoint.rfind(':');
    const std::string server =
        "Host = " + endpoint.substr(0, colon) + "\nPort = " + endpoint.substr(colon + 1);
    Orvel::Support::Test::TestDirectory directory;
    Orvel::Support::Test::TestDirectory::WriteFile(
        directory / "odbcinst.ini", std::string("[OrvelCassandra]\nDriver = ") + ORVEL_DRIVER_PATH + "\n");
    Orvel::Support::Test::TestDirectory::WriteFile(
        directory / "odbc.ini", "[OrvelCql]\nDriver = OrvelCassandra\n" + server +
                                    "\nQueryMode = 1\n\n[OrvelSql]\nDriver = OrvelCassandra\n" + server +
                                    "\nQueryMode = 0\n");
    setenv("ODBCSYSINI", directory.Path().c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (directory / "odbc.ini").c_str(), 1);
    SQLHENV environment = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment, "env");
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC cqlConnection = Connect(environment, "OrvelCql");
    SQLHDBC sqlConnection = Connect(environment, "OrvelSql");

    int64_t checksum = 0;
    int64_t rows[2] = {0, 0};  // CQL, SQL
    int64_t found[2] = {0, 0}; // CQL, SQL
    const auto scan = [&](bool cql) {
        rows[cql ? 0 : 1] = ScanThroughDriver(cql ? cqlConnection : sqlConnection, ARRAY_SIZE, checksum,
                                              SCALAR_COLUMNS, SCALAR_COLUMN_COUNT);
    };
    const int keys = static_cast<int>(std::min<int64_t>(tableRows, MixedTable::kRows));
    const auto lookup = [&](bool cql) {
        found[cql ? 0 : 1] = Lookups(cql ? cqlConnection : sqlConnection, !cql, lookups, keys, checksum);
    };
    if (!only.empty())
    {
        const bool cql = ("cql" == only);
        for (int round = 0; round < rounds; ++round)
        {
            const Measure s = Measured([&] { scan(cql); });
            const Measure l = Measured([&] { lookup(cql); });
            std::printf("%s mode round %d: scan %.3f us CPU per row (%lld rows), lookup %.1f us CPU per "
                        "execution (%lld found)\n",
                        only.c_str(), round + 1, s.m_cpu / static_cast<double>(tableRows) * 1e6,
                        static_cast<long long>(rows[cql ? 0 : 1]), l.m_cpu / lookups * 1e6,
                        static_cast<long long>(found[cql ? 0 : 1]));
        }
        // Equal in both modes when they read the same values.
        std::printf("checksum %lld\n", static_cast<long long>(checksum));
        Release(environment, {cqlConnection, sqlConnection});
        return 0;
    }
    // One warm-up of each.
    scan(true);
    scan(false);
    lookup(true);
    lookup(false);

    std::printf("scan: %lld rows, nine columns, row array size %lu; lookup: %d executions of WHERE id = key "
                "over %d keys\nus CPU of the process (all threads)\n",
                static_cast<long long>(rows[0]), static_cast<unsigned long>(ARRAY_SIZE), lookups, keys);
    Measure scanTotal[2] = {{0, 0, 0}, {0, 0, 0}};
    Measure lookupTotal[2] = {{0, 0, 0}, {0, 0, 0}};
    std::vector<double> scanRatios;
    std::vector<double> lookupRatios;
    for (int round = 0; round < rounds; ++round)
    {
        Measure s[2] = {};
        Measure l[2] = {};
        Pair(round, scan, s[0], s[1]);
        Pair(round, lookup, l[0], l[1]);
        if ((rows[0] != rows[1]) || (rows[0] != tableRows) || (found[0] != lookups) || (found[1] != lookups))
        {
            std::fprintf(stderr,
                         "rows scanned: CQL %lld, SQL %lld, table %lld; lookups found: CQL %lld, SQL %lld\n",
                         static_cast<long long>(rows[0]), static_cast<long long>(rows[1]),
                         static_cast<long long>(tableRows), static_cast<long long>(found[0]),
                         static_cast<long long>(found[1]));
            return 1;
        }
        scanRatios.push_back(s[1].m_cpu / s[0].m_cpu);
        lookupRatios.push_back(l[1].m_cpu / l[0].m_cpu);
        std::printf("round %d: scan per row CQL %.3f, SQL %.3f (%.2fx); lookup per execution CQL %.1f, "
                    "SQL %.1f (%.2fx)\n",
                    round + 1, s[0].m_cpu / tableRows * 1e6, s[1].m_cpu / tableRows * 1e6, scanRatios.back(),
                    l[0].m_cpu / lookups * 1e6, l[1].m_cpu / lookups * 1e6, lookupRatios.back());
        for (int mode = 0; mode < 2; ++mode)
        {
            scanTotal[mode].m_cpu += s[mode].m_cpu;
            scanTotal[mode].m_wall += s[mode].m_wall;
            lookupTotal[mode].m_cpu += l[mode].m_cpu;
            lookupTotal[mode].m_wall += l[mode].m_wall;
        }
    }
    const double scanned = static_cast<double>(tableRows) * rounds;
    const double executed = static_cast<double>(lookups) * rounds;
    std::printf("all rounds (checksum %lld):\n", static_cast<long long>(checksum));
    std::printf("scan   CQL mode: %.3f us CPU per row, %.0f rows/s\n", scanTotal[0].m_cpu / scanned * 1e6,
                scanned / scanTotal[0].m_wall);
    std::printf("scan   SQL mode: %.3f us CPU per row, %.0f rows/s\n", scanTotal[1].m_cpu / scanned * 1e6,
                scanned / scanTotal[1].m_wall);
    std::printf("scan   SQL/CQL : %.2fx (median of the rounds %.2fx; goal at most 1.5x)\n",
                scanTotal[1].m_cpu / scanTotal[0].m_cpu, Median(scanRatios));
    std::printf("lookup CQL mode: %.1f us CPU per execution, %.0f executions/s\n",
                lookupTotal[0].m_cpu / executed * 1e6, executed / lookupTotal[0].m_wall);
    std::printf("lookup SQL mode: %.1f us CPU per execution, %.0f executions/s\n",
                lookupTotal[1].m_cpu / executed * 1e6, executed / lookupTotal[1].m_wall);
    std::printf("lookup SQL/CQL : %.2fx (median of the rounds %.2fx; goal at most 3x)\n",
                lookupTotal[1].m_cpu / lookupTotal[0].m_cpu, Median(lookupRatios));

    Release(environment, {cqlConnection, sqlConnection});
    return 0;
}
