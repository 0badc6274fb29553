// Fetch cost through the real unixODBC Driver Manager and the test driver
// library: rows of ten columns (four integers, three doubles, two 20-character
// texts, a timestamp) fetched bound one row per SQLFetch, bound in row arrays
// of 1,000, and unbound the way pyodbc reads them: SQLFetch, then one
// SQLGetData call per cell, from a result that only copies cells and from one
// whose reads keep the call's cancel scope (as an engine result that may run
// a sub-query in a read). The test data store's own cost of making the same
// cells is measured alone and subtracted, so the figures are the driver's
// (and the Driver Manager's) CPU time. The extra cost of one SQLGetData over
// the same cell bound is the unbound row less the bound row, per cell.
//
// Usage: DriverManagerFetchBench [rows [rounds [road]]] [NAME=LIBRARY ...]
// (default 1,000,000 rows, 5 rounds). Each round measures every road,
// starting from another road each round, so that no road always follows the
// same one; the figures are given per round and as minimum, median and
// maximum over the rounds. road (store, bound, arrays, getdata or scoped) measures
// that road alone, for a profiler (in the last NAME=LIBRARY given, if any).
// NAME=LIBRARY adds another build of the test driver library (an earlier
// one, say) as a baseline: then every round measures each library in a
// process of its own, in turn, and the medians and minimums are given per
// library with their ratio to this build's. Not a test: it prints its
// figures. Run a Release build.

#include <sql.h>
#include <sqlext.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/AutoPtr.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "bench/DriverLibraries.h"
#include "tests/DSI/TestDataStore/CannedQueryExecutor.h"
#include "tests/Support/TestDirectory.h"

namespace {

constexpr int COLUMNS = 10;
constexpr SQLULEN ARRAY_SIZE = 1000;

double CpuSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char* what)
{
    if (SQL_SUCCEEDED(result))
    {
        return;
    }
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof(message), &length);
    std::fprintf(stderr, "%s failed (%d): %s %s\n", what, result, state, message);
    std::exit(1);
}

std::string Query(int64_t rows, bool keepsScope = false)
{
    return std::string(keepsScope ? "SELECT * FROM bench_work LIMIT " : "SELECT * FROM bench LIMIT ") +
           std::to_string(rows);
}

// The data store alone: every cell of every row written into holders of the
// columns' types, as the driver's cursor asks for them.
double MeasureDataStore(int64_t rows)
{
    std::unique_ptr<Orvel::DSI::Test::CannedQueryExecutor> executor =
        Orvel::DSI::Test::CannedQueryExecutor::Make(Orvel::Support::orvel_wstring(Query(rows)));
    executor->Execute(nullptr, nullptr, nullptr, nullptr);
    Orvel::DSI::IResult* result = executor->GetResults()->GetCurrentResult();
    std::vector<Orvel::Support::AutoPtr<Orvel::Support::SqlData>> holders;
    for (uint16_t column = 0; column < COLUMNS; ++column)
    {
        holders.push_back(Orvel::Support::SqlDataFactory::GetInstance()->MakeNewSqlData(
            result->GetSelectColumns()->GetColumn(column)->GetMetadata()));
    }
    const double start = CpuSeconds();
    while (result->Move(Orvel::DSI::DIRECTION_NEXT, 0))
    {
        for (uint16_t column = 0; column < COLUMNS; ++column)
        {
            result->RetrieveData(column, holders[column].Get(), 0, -1);
        }
    }
    return CpuSeconds() - start;
}

class Session
{
public:
    explicit Session(const std::string& dataSource)
    {
        Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_environment), SQL_HANDLE_ENV, m_environment, "env");
        SQLSetEnvAttr(m_environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        Check(SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection), SQL_HANDLE_ENV, m_environment, "dbc");
        Check(SQLConnect(m_connection, (SQLCHAR*)dataSource.c_str(), SQL_NTS, nullptr, 0, nullptr, 0),
              SQL_HANDLE_DBC, m_connection, "connect");
    }

    ~Session()
    {
        SQLDisconnect(m_connection);
        SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        SQLFreeHandle(SQL_HANDLE_ENV, m_environment);
    }

    SQLHSTMT Execute(int64_t rows, SQLULEN arraySize, bool keepsScope = false)
    {
        SQLHSTMT statement = SQL_NULL_HANDLE;
        Check(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &statement), SQL_HANDLE_DBC, m_connection, "stmt");
        Check(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0),
              SQL_HANDLE_STMT, statement, "row array size");
        const std::string text = Query(rows, keepsScope);
        Check(SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS), SQL_HANDLE_STMT, statement, "execute");
        return statement;
    }

private:
    SQLHENV m_environment = SQL_NULL_HANDLE;
    SQLHDBC m_connection = SQL_NULL_HANDLE;
};

// Column-wise buffers for arraySize rows.
struct Buffers
{
    explicit Buffers(SQLULEN rows)
        : m_integers(4 * rows), m_doubles(3 * rows), m_texts(2 * rows * 21), m_timestamps(rows),
          m_indicators(COLUMNS * rows)
    {}

    void Bind(SQLHSTMT statement, SQLULEN rows)
    {
        for (SQLUSMALLINT column = 0; column < COLUMNS; ++column)
        {
            SQLLEN* indicator = &m_indicators[column * rows];
            SQLRETURN result;
            if (column < 4)
            {
                result = SQLBindCol(statement, column + 1, SQL_C_SLONG, &m_integers[column * rows], 0, indicator);
            }
            else if (column < 7)
            {
                result = SQLBindCol(statement, column + 1, SQL_C_DOUBLE, &m_doubles[(column - 4) * rows], 0, indicator);
            }
            else if (column < 9)
            {
                result = SQLBindCol(statement, column + 1, SQL_C_CHAR, &m_texts[(column - 7) * rows * 21], 21, indicator);
            }
            else
            {
                result = SQLBindCol(statement, column + 1, SQL_C_TYPE_TIMESTAMP, m_timestamps.data(),
                                    sizeof(SQL_TIMESTAMP_STRUCT), indicator);
            }
            Check(result, SQL_HANDLE_STMT, statement, "bind");
        }
    }

    std::vector<SQLINTEGER> m_integers;
    std::vector<double> m_doubles;
    std::vector<char> m_texts;
    std::vector<SQL_TIMESTAMP_STRUCT> m_timestamps;
    std::vector<SQLLEN> m_indicators;
};

double FetchBound(Session& session, int64_t rows, SQLULEN arraySize)
{
    SQLHSTMT statement = session.Execute(rows, arraySize);
    Buffers buffers(arraySize);
    buffers.Bind(statement, arraySize);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    int64_t total = 0;
    const double start = CpuSeconds();
    SQLRETURN result;
    while (SQL_SUCCEEDED(result = SQLFetch(statement)))
    {
        total += static_cast<int64_t>(fetched);
    }
    const double seconds = CpuSeconds() - start;
    if ((SQL_NO_DATA != result) || (total != rows))
    {
        Check(result, SQL_HANDLE_STMT, statement, "fetch");
        std::fprintf(stderr, "fetched %lld rows of %lld\n", static_cast<long long>(total),
                     static_cast<long long>(rows));
        std::exit(1);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return seconds;
}

double FetchUnbound(Session& session, int64_t rows, bool keepsScope = false)
{
    SQLHSTMT statement = session.Execute(rows, 1, keepsScope);
    SQLINTEGER integer = 0;
    double real = 0;
    char text[21];
    SQL_TIMESTAMP_STRUCT timestamp = {};
    SQLLEN indicator = 0;
    int64_t total = 0;
    const double start = CpuSeconds();
    SQLRETURN fetchResult;
    while (SQL_SUCCEEDED(fetchResult = SQLFetch(statement)))
    {
        ++total;
        for (SQLUSMALLINT column = 1; column <= COLUMNS; ++column)
        {
            SQLRETURN result;
            if (column <= 4)
            {
                result = SQLGetData(statement, column, SQL_C_SLONG, &integer, 0, &indicator);
            }
            else if (column <= 7)
            {
                result = SQLGetData(statement, column, SQL_C_DOUBLE, &real, 0, &indicator);
            }
            else if (column <= 9)
            {
                result = SQLGetData(statement, column, SQL_C_CHAR, text, sizeof(text), &indicator);
            }
            else
            {
                result = SQLGetData(statement, column, SQL_C_TYPE_TIMESTAMP, &timestamp, sizeof(timestamp), &indicator);
            }
            Check(result, SQL_HANDLE_STMT, statement, "get data");
        }
    }
    const double seconds = CpuSeconds() - start;
    if ((SQL_NO_DATA != fetchResult) || (total != rows))
    {
        Check(fetchResult, SQL_HANDLE_STMT, statement, "fetch");
        std::fprintf(stderr, "fetched %lld rows of %lld\n", static_cast<long long>(total),
                     static_cast<long long>(rows));
        std::exit(1);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return seconds;
}

// Minimum, median and maximum of one figure over the rounds.
void PrintSpread(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const double median = (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
    std::printf("%-40s %8.1f  %8.1f  %8.1f\n", what, values.front(), median, values.back());
}

enum Road
{
    STORE,
    BOUND,
    ARRAYS,
    GET_DATA,
    GET_DATA_SCOPED,
    ROADS
};
const char* const ROAD_NAMES[ROADS] = {"store", "bound", "arrays", "getdata", "scoped"};

double Measure(Session& session, int road, int64_t rows)
{
    switch (road)
    {
    case STORE:
        return MeasureDataStore(rows);
    case BOUND:
        return FetchBound(session, rows, 1);
    case ARRAYS:
        return FetchBound(session, rows, ARRAY_SIZE);
    case GET_DATA:
        return FetchUnbound(session, rows);
    default:
        return FetchUnbound(session, rows, true);
    }
}

// One round: every road once, starting from the round's own; the driver's
// figures less the data store's, in ns (per row; SQLGetData per call).
struct Round
{
    double m_store;
    double m_bound;
    double m_arrays;
    double m_perCall;
    double m_extra;
    // SQLGetData keeping the cancel scope, per call.
    double m_perScopedCall;
};

Round MeasureRound(Session& session, int64_t rows, int round)
{
    double seconds[ROADS] = {};
    for (int step = 0; step < ROADS; ++step)
    {
        const int road = (round + step) % ROADS;
        seconds[road] = Measure(session, road, rows);
    }
    const double perRow = 1e9 / static_cast<double>(rows);
    Round figures;
    figures.m_store = seconds[STORE] * perRow;
    figures.m_bound = seconds[BOUND] * perRow - figures.m_store;
    figures.m_arrays = seconds[ARRAYS] * perRow - figures.m_store;
    figures.m_perCall = (seconds[GET_DATA] * perRow - figures.m_store) / COLUMNS;
    figures.m_extra = (seconds[GET_DATA] - seconds[BOUND]) * perRow / COLUMNS;
    figures.m_perScopedCall = (seconds[GET_DATA_SCOPED] * perRow - figures.m_store) / COLUMNS;
    return figures;
}

void WarmUp(Session& session, int64_t rows)
{
    FetchBound(session, std::min<int64_t>(rows, 100000), 1);
    FetchUnbound(session, std::min<int64_t>(rows, 100000));
    FetchUnbound(session, std::min<int64_t>(rows, 100000), true);
}

// A round of the data source's library in a child process of its own, so
// that each library is the only one the Driver Manager loads.
Round MeasureRoundApart(const std::string& dataSource, int64_t rows, int round)
{
    return DriverLibraries::RunApart<Round>(dataSource, [&] {
        Orvel::Support::Platform::InitializePlatform();
        Session session(dataSource);
        WarmUp(session, rows);
        return MeasureRound(session, rows, round);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // NAME=LIBRARY arguments are baselines; the others are positional.
    std::vector<const char*> positional = {argv[0]};
    const std::vector<std::pair<std::string, std::string>> libraries =
        DriverLibraries::Parse(argc, argv, ORVEL_TEST_DRIVER_PATH, positional);
    const size_t count = positional.size();
    const int64_t rows = (1 < count) ? std::atoll(positional[1]) : 1000000;
    const int rounds = (2 < count) ? std::atoi(positional[2]) : 5;
    const char* const only = (3 < count) ? positional[3] : nullptr;
    if ((rows < 1) || (rounds < 1) || (rounds > 100))
    {
        std::fprintf(stderr, "usage: DriverManagerFetchBench [rows [rounds [store|bound|arrays|getdata|scoped]]] "
                             "[NAME=LIBRARY ...]\n");
        return 2;
    }
    Orvel::Support::Test::TestDirectory directory;
    DriverLibraries::WriteDataSources(directory, libraries, "Threading = 0\n", "Host = localhost\n");

    if ((1 < libraries.size()) && (nullptr == only))
    {
        // Each round measures every library, starting from another one each
        // round.
        std::vector<std::vector<Round>> figures(libraries.size());
        std::printf("rows: %lld, ten columns; ns of CPU (driver: less the data store's own cost)\n",
                    static_cast<long long>(rows));
        for (int round = 0; round < rounds; ++round)
        {
            for (size_t step = 0; step < libraries.size(); ++step)
            {
                const size_t library = (static_cast<size_t>(round) + step) % libraries.size();
                figures[library].push_back(MeasureRoundApart(DriverLibraries::DataSource(library), rows, round));
                const Round& last = figures[library].back();
                std::printf("round %d %-8s bound %.1f/row, arrays %.1f/row, SQLGetData %.1f/call, extra over a "
                            "bound cell %.1f/call, keeping the scope %.1f/call\n",
                            round + 1, libraries[library].first.c_str(), last.m_bound, last.m_arrays,
                            last.m_perCall, last.m_extra, last.m_perScopedCall);
            }
        }
        // Medians, and minimums (the rounds least disturbed by other work).
        const auto spread = [&figures](size_t library, double Round::*field, bool isMinimum) {
            std::vector<double> values;
            for (const Round& round : figures[library])
            {
                values.push_back(round.*field);
            }
            return isMinimum ? *std::min_element(values.begin(), values.end()) : DriverLibraries::Median(values);
        };
        for (const bool isMinimum : {false, true})
        {
            std::printf("%-13s %-10s %12s %12s %16s %16s %16s\n", isMinimum ? "minimums (ns)" : "medians (ns)",
                        "library", "bound/row", "arrays/row", "SQLGetData/call", "over bound cell", "scoped/call");
            for (size_t library = 0; library < libraries.size(); ++library)
            {
                const auto figure = [&](double Round::*field) { return spread(library, field, isMinimum); };
                std::printf("%-13s %-10s %12.1f %12.1f %16.1f %16.1f %16.1f", "", libraries[library].first.c_str(),
                            figure(&Round::m_bound), figure(&Round::m_arrays), figure(&Round::m_perCall),
                            figure(&Round::m_extra), figure(&Round::m_perScopedCall));
                if (0 != library)
                {
                    std::printf("   this / %s: %.2fx bound, %.2fx over bound cell", libraries[library].first.c_str(),
                                spread(0, &Round::m_bound, isMinimum) / figure(&Round::m_bound),
                                spread(0, &Round::m_extra, isMinimum) / figure(&Round::m_extra));
                }
                std::printf("\n");
            }
        }
        return 0;
    }

    Orvel::Support::Platform::InitializePlatform();
    // A road alone measures the last library given.
    Session session(DriverLibraries::DataSource(libraries.size() - 1));
    if (nullptr != only)
    {
        for (int road = 0; road < ROADS; ++road)
        {
            if (0 == std::strcmp(only, ROAD_NAMES[road]))
            {
                for (int round = 0; round < rounds; ++round)
                {
                    std::printf("%s: %.1f ns per row\n", ROAD_NAMES[road],
                                Measure(session, road, rows) * 1e9 / static_cast<double>(rows));
                }
                return 0;
            }
        }
        std::fprintf(stderr, "unknown road %s\n", only);
        return 2;
    }

    // One warm-up of the driver's roads, then the rounds.
    WarmUp(session, rows);
    std::vector<double> store, single, arrays, perCall, extra, perScopedCall;
    std::printf("rows: %lld, ten columns; ns of CPU (driver: less the data store's own cost)\n",
                static_cast<long long>(rows));
    for (int round = 0; round < rounds; ++round)
    {
        const Round figures = MeasureRound(session, rows, round);
        store.push_back(figures.m_store);
        single.push_back(figures.m_bound);
        arrays.push_back(figures.m_arrays);
        perCall.push_back(figures.m_perCall);
        extra.push_back(figures.m_extra);
        perScopedCall.push_back(figures.m_perScopedCall);
        std::printf("round %d: store %.1f/row, bound %.1f/row, arrays %.1f/row, SQLGetData %.1f/call, "
                    "extra over a bound cell %.1f/call, keeping the scope %.1f/call\n",
                    round + 1, figures.m_store, figures.m_bound, figures.m_arrays, figures.m_perCall,
                    figures.m_extra, figures.m_perScopedCall);
    }
    std::printf("%-40s %8s  %8s  %8s\n", "over the rounds (ns)", "min", "median", "max");
    PrintSpread("data store alone, per row", store);
    PrintSpread("bound, 1 row per SQLFetch, per row", single);
    PrintSpread("bound, arrays of 1000, per row", arrays);
    PrintSpread("SQLGetData, per call", perCall);
    PrintSpread("SQLGetData over the bound cell, per call", extra);
    PrintSpread("SQLGetData keeping the scope, per call", perScopedCall);
    return 0;
}
