// SQL_ATTR_QUERY_TIMEOUT and SQLCancel through unixODBC and the driver
// library on the plain test node: the limit and a cancel hold for the
// statement's whole execution, engine work included, and the statement works
// afterwards.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/Support/TestDirectory.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

using Clock = std::chrono::steady_clock;

// Cancels the statement after a bound, so that a limit the driver fails to
// apply ends the test instead of letting it run for minutes.
class CancelAfter
{
public:
    CancelAfter(SQLHSTMT statement, std::chrono::seconds bound)
        : m_thread([this, statement, bound] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_wake.wait_for(lock, bound, [this] { return m_isDone; }))
              {
                  m_hasCanceled = true;
                  SQLCancel(statement);
              }
          })
    {}
    ~CancelAfter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_isDone = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Whether the bound passed and the cancel was sent.
    bool HasCanceled()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hasCanceled;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_isDone = false;
    bool m_hasCanceled = false;
    std::thread m_thread;
};

// The driver reads its settings once per process: a test that needs a
// memory limit runs again in a process of its own whose driver reads it.
constexpr const char* MEMORY_LIMIT_PROCESS = "ORVEL_TEST_MEMORY_LIMIT_PROCESS";

bool IsProcessWithMemoryLimit()
{
    return nullptr != getenv(MEMORY_LIMIT_PROCESS);
}

// Runs the running test again in a new process whose driver reads a memory
// limit of the megabytes; checks that it passed.
void RunInProcessWithMemoryLimit(unsigned megabytes)
{
    char program[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    EXPECT_LT(0, length);
    const Support::Test::TestDirectory home;
    Support::Test::TestDirectory::WriteFile(home / ".orvel.cassandraodbc.ini",
                                            "[Driver]\nMemoryManagerMemoryLimit = " + std::to_string(megabytes) +
                                                "\n");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = "HOME=" + home.Path() + " " + MEMORY_LIMIT_PROCESS + "=1 " + program +
                                " --gtest_filter=" + test->test_suite_name() + "." + test->name();
    int status = -1;
    const std::string output = RunCommand(command, &status);
    EXPECT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

class QueryTimeoutEndToEndTest : public DriverEndToEndTest
{
protected:
    // A table of sixty rows (id = v = 0 … 59) of the test's keyspace, named
    // after the test (tests run side by side): m_sixty.
    void MakeSixtyRows()
    {
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace("h6_query_timeout"));
        ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(id int PRIMARY KEY, v int)"));
        m_sixty = Table(TestTableName());
        for (int id = 0; id < 60; ++id)
        {
            ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + m_sixty + " (id, v) VALUES (" + std::to_string(id) + ", " +
                                        std::to_string(id) + ")"));
        }
    }

    std::string m_sixty;
};

// A four-way cross join with a condition only the engine evaluates makes
// tens of millions of combinations and a handful of requests: a 1 s time-out
// ends it with HYT00, and the statement runs the next query.
TEST_F(QueryTimeoutEndToEndTest, TimeoutBoundsEngineWork)
{
    ASSERT_NO_FATAL_FAILURE(MakeSixtyRows());
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string t = m_sixty;
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0));
    const std::string join = "SELECT COUNT(*) FROM " + t + " a, " + t + " b, " + t + " c, " + t +
                             " d WHERE a.v + b.v + c.v + d.v < 0";
    SQLRETURN result;
    Clock::duration waited;
    {
        const CancelAfter bound(m_statement, std::chrono::seconds(30));
        const Clock::time_point start = Clock::now();
        result = ExecDirect(join);
        if (SQL_SUCCEEDED(result))
        {
            result = SQLFetch(m_statement);
        }
        waited = Clock::now() - start;
    }
    EXPECT_EQ(SQL_ERROR, result);
    const std::string diagnostics = StatementDiagnostics();
    EXPECT_EQ(0u, diagnostics.find("HYT00:")) << diagnostics;
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(TextRows({{"60"}}), Query("SELECT COUNT(*) FROM " + t));
}

// A five-way cross join only the engine evaluates makes 777 million
// combinations (minutes of work). A cancel 1 s in ends the running call with
// HY008 within seconds, in the SQL mode and in the mode that falls back to
// CQL, with a time-out set (60 s, which also bounds the test should the
// cancel fail) and without one (the calls take a shorter road then), run
// directly and prepared; the call after it does not see the cancel. The
// cancelled call leaves no cursor: the statement runs again as it is, without
// SQLFreeStmt(SQL_CLOSE), as unixODBC (which took the cursor as closed at the
// cancel) lets it.
TEST_F(QueryTimeoutEndToEndTest, CancelEndsEngineWork)
{
    ASSERT_NO_FATAL_FAILURE(MakeSixtyRows());
    const std::string t = m_sixty;
    const std::string join = "SELECT a.id FROM " + t + " a, " + t + " b, " + t + " c, " + t + " d, " + t +
                             " e WHERE a.v + b.v + c.v + d.v + e.v < 0";
    const std::string count = "SELECT COUNT(*) FROM " + t;
    struct Run
    {
        const char* m_mode;
        uintptr_t m_timeout;
        bool m_isPrepared;
    };
    const Run runs[] = {{"QueryMode=0;", 60, false},
                        {"QueryMode=2;", 60, false},
                        {"QueryMode=0;", 0, false},
                        {"QueryMode=0;", 0, true},
                        {"QueryMode=2;", 60, true}};
    for (const Run& run : runs)
    {
        SCOPED_TRACE(std::string(run.m_mode) + " time-out " + std::to_string(run.m_timeout) +
                     (run.m_isPrepared ? " prepared" : " direct"));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, run.m_mode));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT,
                                              reinterpret_cast<SQLPOINTER>(run.m_timeout), 0));
        if (run.m_isPrepared)
        {
            ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)join.c_str(), SQL_NTS))
                << StatementDiagnostics();
        }
        // Executes the join (again when prepared) and fetches from it until
        // the cancel ends the call.
        const auto cancelJoin = [&]() {
            SQLRETURN result;
            Clock::duration waited;
            bool hasCanceled = false;
            {
                CancelAfter cancel(m_statement, std::chrono::seconds(1));
                const Clock::time_point start = Clock::now();
                result = run.m_isPrepared ? SQLExecute(m_statement)
                                          : SQLExecDirect(m_statement, (SQLCHAR*)join.c_str(), SQL_NTS);
                if (SQL_SUCCEEDED(result))
                {
                    result = SQLFetch(m_statement);
                }
                waited = Clock::now() - start;
                hasCanceled = cancel.HasCanceled();
            }
            ASSERT_TRUE(hasCanceled);
            EXPECT_EQ(SQL_ERROR, result);
            const std::string diagnostics = StatementDiagnostics();
            EXPECT_EQ(0u, diagnostics.find("HY008:")) << diagnostics;
            EXPECT_LT(waited, std::chrono::seconds(10));
        };
        ASSERT_NO_FATAL_FAILURE(cancelJoin());
        // The cancel was for the call it ended.
        const SQLRETURN next = SQLFetch(m_statement);
        const std::string nextDiagnostics = StatementDiagnostics();
        EXPECT_EQ(std::string::npos, nextDiagnostics.find("HY008")) << next << " " << nextDiagnostics;
        if (run.m_isPrepared)
        {
            // Still prepared: it executes again.
            ASSERT_NO_FATAL_FAILURE(cancelJoin());
        }
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)count.c_str(), SQL_NTS)))
            << StatementDiagnostics();
        EXPECT_EQ(TextRows({{"60"}}), FetchText());
    }
}

// A correlated subquery of the select list runs when its cell is read: a
// SQLGetData of 777 million combinations. Without a time-out (the call's
// shorter road) a cancel 1 s in ends it with HY008; with 1 s set it ends with
// HYT00. Either way within seconds, and the statement runs the next query
// (after a cancel as it is: unixODBC took its cursor as closed, and so did
// the driver).
TEST_F(QueryTimeoutEndToEndTest, CancelAndTimeoutEndEngineWorkOfSQLGetData)
{
    ASSERT_NO_FATAL_FAILURE(MakeSixtyRows());
    const std::string t = m_sixty;
    const std::string query = "SELECT o.id, (SELECT COUNT(*) FROM " + t + " b, " + t + " c, " + t + " d, " + t +
                              " e, " + t + " f WHERE b.v + c.v + d.v + e.v + f.v < o.v - 1000) FROM " + t +
                              " o WHERE o.id = 7";
    struct Case
    {
        uintptr_t m_timeout;
        const char* m_state;
    };
    for (const Case& each : {Case{0, "HY008:"}, Case{1, "HYT00:"}})
    {
        SCOPED_TRACE(each.m_state);
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_QUERY_TIMEOUT,
                                              reinterpret_cast<SQLPOINTER>(each.m_timeout), 0));
        {
            // The row comes at once: the subquery waits for its cell.
            const CancelAfter bound(m_statement, std::chrono::seconds(30));
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(query)) << StatementDiagnostics();
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        }
        SQLINTEGER id = 0;
        SQLLEN indicator = 0;
        ASSERT_EQ(SQL_SUCCESS, SQLGetData(m_statement, 1, SQL_C_SLONG, &id, 0, &indicator));
        EXPECT_EQ(7, id);
        SQLBIGINT count = 0;
        SQLRETURN result;
        Clock::duration waited;
        bool hasCanceled = false;
        {
            CancelAfter cancel(m_statement, std::chrono::seconds((0 == each.m_timeout) ? 1 : 30));
            const Clock::time_point start = Clock::now();
            result = SQLGetData(m_statement, 2, SQL_C_SBIGINT, &count, 0, &indicator);
            waited = Clock::now() - start;
            hasCanceled = cancel.HasCanceled();
        }
        EXPECT_EQ(0 == each.m_timeout, hasCanceled);
        EXPECT_EQ(SQL_ERROR, result);
        const std::string diagnostics = StatementDiagnostics();
        EXPECT_EQ(0u, diagnostics.find(each.m_state)) << diagnostics;
        EXPECT_LT(waited, std::chrono::seconds(10));
        if (!hasCanceled)
        {
            EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
        }
        const std::string countAll = "SELECT COUNT(*) FROM " + t;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(m_statement, (SQLCHAR*)countAll.c_str(), SQL_NTS)))
            << StatementDiagnostics();
        EXPECT_EQ(TextRows({{"60"}}), FetchText());
    }
}

// Rows a fetch takes from the engine's memory and swap: a join whose inner
// side outgrows a 2 MB limit goes by hash partitions, and a sort past it
// merges its runs. Another thread cancels at a point of the fetching (a
// share of the time all rows take); the fetches run on, timed. A cancel
// that arrives within a fetch ends it with HY008 (or, when it arrived as
// unixODBC was leaving the call, the next fetch); one that arrives between
// fetches is unixODBC's: it took the cursor as closed, and the next fetch is
// its HY010. Never are the remaining rows delivered, never does the driver
// answer HY010, and the statement runs the next query.
TEST_F(QueryTimeoutEndToEndTest, CancelEndsFetchOfRowsFromEngineMemory)
{
    constexpr int ROWS = 30000;
    const std::string table = "h6_query_timeout." + TestTableName();
    if (!IsProcessWithMemoryLimit())
    {
        // Rows (id, s): 90 characters shared by ids 2k and 2k + 1.
        ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace("h6_query_timeout"));
        ASSERT_NO_FATAL_FAILURE(CreateTable(TestTableName(), "(id int PRIMARY KEY, s text)"));
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        const std::string insert = "INSERT INTO " + table + " (id, s) VALUES (?, ?)";
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
        constexpr size_t SET = 1000;
        constexpr size_t TEXT = 91;
        std::vector<SQLINTEGER> ids(SET);
        std::vector<char> texts(SET * TEXT);
        std::vector<SQLLEN> lengths(SET, SQL_NTS);
        SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SET), 0);
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                ids.data(), 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, TEXT - 1,
                                                0, texts.data(), TEXT, lengths.data()));
        for (int first = 0; first < ROWS; first += static_cast<int>(SET))
        {
            for (size_t i = 0; i < SET; ++i)
            {
                ids[i] = first + static_cast<int>(i);
                std::string text = std::to_string(ids[i] / 2) + "-";
                while (text.size() < TEXT - 1)
                {
                    text += text;
                }
                std::memcpy(&texts[i * TEXT], text.c_str(), TEXT - 1);
                texts[i * TEXT + TEXT - 1] = '\0';
            }
            ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
        }
        Disconnect();
        RunInProcessWithMemoryLimit(2);
        return;
    }
    struct Read
    {
        std::string m_text;
        size_t m_rows;
    };
    const Read queries[] = {
        {"SELECT a.id, b.id FROM " + table + " a JOIN " + table + " b ON a.s = b.s", 2 * ROWS},
        {"SELECT id, s FROM " + table + " ORDER BY s DESC, id", ROWS},
    };
    for (const Read& query : queries)
    {
        SCOPED_TRACE(query.m_text);
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
        SQLINTEGER id = 0;
        SQLCHAR cell[100] = {};
        SQLLEN indicators[2] = {};
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &id, 0, &indicators[0]));
        ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, cell, sizeof(cell), &indicators[1]));
        // Every row, uncancelled: the count, that the engine wrote to swap,
        // and the time the fetching takes.
        const uint64_t written = WrittenBytes();
        ASSERT_EQ(SQL_SUCCESS, ExecDirect(query.m_text)) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
        EXPECT_LT(written + (1u << 20), WrittenBytes());
        const Clock::time_point start = Clock::now();
        size_t rows = 1;
        SQLRETURN result;
        while (SQL_SUCCESS == (result = SQLFetch(m_statement)))
        {
            ++rows;
        }
        const Clock::duration whole = Clock::now() - start;
        ASSERT_EQ(SQL_NO_DATA, result) << StatementDiagnostics();
        ASSERT_EQ(query.m_rows, rows);
        size_t canceled = 0;
        for (int share = 1; share <= 8; ++share)
        {
            SCOPED_TRACE("cancel at " + std::to_string(share) + "/10");
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(query.m_text)) << StatementDiagnostics();
            ASSERT_EQ(SQL_SUCCESS, SQLFetch(m_statement)) << StatementDiagnostics();
            struct Call
            {
                Clock::time_point m_start;
                Clock::time_point m_end;
            };
            std::vector<Call> calls;
            calls.reserve(query.m_rows + 1);
            Call cancel;
            std::thread canceller([&] {
                std::this_thread::sleep_for(whole * share / 10);
                cancel.m_start = Clock::now();
                SQLCancel(m_statement);
                cancel.m_end = Clock::now();
            });
            do
            {
                calls.push_back({Clock::now(), {}});
                result = SQLFetch(m_statement);
                calls.back().m_end = Clock::now();
            } while (SQL_SUCCESS == result);
            canceller.join();
            const std::string diagnostics = StatementDiagnostics();
            if (SQL_NO_DATA == result)
            {
                // Every row came before the cancel could arrive.
                size_t afterCancel = 0;
                for (const Call& call : calls)
                {
                    afterCancel += (cancel.m_end < call.m_start) ? 1 : 0;
                }
                EXPECT_EQ(0u, afterCancel) << "fetches after SQLCancel returned, of " << calls.size();
                continue;
            }
            EXPECT_EQ(SQL_ERROR, result) << diagnostics;
            // Fetches that began once SQLCancel had returned: the last one
            // only (the one after a fetch the cancel arrived in as it left).
            size_t afterCancel = 0;
            for (const Call& call : calls)
            {
                afterCancel += (cancel.m_end < call.m_start) ? 1 : 0;
            }
            EXPECT_LE(afterCancel, 1u) << "of " << calls.size();
            // unixODBC closes its cursor as the cancel arrives: a fetch that
            // had not yet passed its check is its HY010.
            const bool isCanceled = (0 == diagnostics.find("HY008:"));
            canceled += isCanceled ? 1 : 0;
            EXPECT_TRUE(isCanceled || ((0 == diagnostics.find("HY010:")) &&
                                       (std::string::npos != diagnostics.find("[Driver Manager]"))))
                << diagnostics;
            EXPECT_LT(calls.back().m_end - calls.back().m_start, std::chrono::seconds(5));
            EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_CLOSE));
            EXPECT_EQ(SQL_SUCCESS, SQLFreeStmt(m_statement, SQL_UNBIND));
            EXPECT_EQ(TextRows({{std::to_string(ROWS)}}), Query("SELECT COUNT(*) FROM " + table));
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 1, SQL_C_SLONG, &id, 0, &indicators[0]));
            ASSERT_EQ(SQL_SUCCESS, SQLBindCol(m_statement, 2, SQL_C_CHAR, cell, sizeof(cell), &indicators[1]));
        }
        // Most cancels arrive within a fetch.
        EXPECT_LT(0u, canceled);
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
