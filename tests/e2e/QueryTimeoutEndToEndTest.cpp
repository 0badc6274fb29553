// SQL_ATTR_QUERY_TIMEOUT through unixODBC and the driver library on the
// plain test node: the limit holds for the statement's whole execution,
// engine work included, and the statement works afterwards.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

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

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_isDone = false;
    std::thread m_thread;
};

class QueryTimeoutEndToEndTest : public DriverEndToEndTest
{
};

// A four-way cross join with a condition only the engine evaluates makes
// tens of millions of combinations and a handful of requests: a 1 s time-out
// ends it with HYT00, and the statement runs the next query.
TEST_F(QueryTimeoutEndToEndTest, TimeoutBoundsEngineWork)
{
    ASSERT_NO_FATAL_FAILURE(ConnectWithKeyspace("h6_query_timeout"));
    ASSERT_NO_FATAL_FAILURE(CreateTable("sixty", "(id int PRIMARY KEY, v int)"));
    for (int id = 0; id < 60; ++id)
    {
        ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + Table("sixty") + " (id, v) VALUES (" + std::to_string(id) +
                                    ", " + std::to_string(id) + ")"));
    }
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, "QueryMode=0;"));
    const std::string t = Table("sixty");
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

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
