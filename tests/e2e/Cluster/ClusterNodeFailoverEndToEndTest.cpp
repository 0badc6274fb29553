// Statements that run through unixODBC on four connections to the three-node
// cluster (replication factor 3) while a node is killed (SIGKILL) or paused
// (SIGSTOP): reads and writes that set values go on on the nodes that
// answer, each completes in a bounded time, and every row reported written
// is read back through CQL. A counter update, which a second sending could
// apply twice, may fail, but with a state that keeps the connection.
// Fails, never skips, without the cluster.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Cluster/ClusterEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

using Clock = std::chrono::steady_clock;

const char* const KEYSPACE = "node_failover";
// Rows of the scanned table; v = id % 10.
constexpr int SCANNED_ROWS = 3000;

// What one statement call did.
struct Outcome
{
    Clock::time_point m_start;
    Clock::time_point m_end;
    std::string m_kind;
    std::string m_state; // empty on success
    std::string m_diagnostics;
};

// One ODBC connection of its own, run on its own thread.
class Worker
{
public:
    Worker(SQLHENV environment, const std::string& connect) : m_environment(environment), m_connect(connect) {}
    ~Worker()
    {
        if (SQL_NULL_HANDLE != m_statement)
        {
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        }
        if (SQL_NULL_HANDLE != m_connection)
        {
            SQLDisconnect(m_connection);
            SQLFreeHandle(SQL_HANDLE_DBC, m_connection);
        }
    }

    bool Connect()
    {
        SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &m_connection);
        SQLSetConnectAttr(m_connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
        const SQLRETURN result = SQLDriverConnect(m_connection, nullptr, (SQLCHAR*)m_connect.c_str(), SQL_NTS,
                                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        m_connectError = Diagnostics(SQL_HANDLE_DBC, m_connection);
        return SQL_SUCCEEDED(result) &&
               SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement));
    }

    // The scan the engine filters itself, with the count and least id it
    // must find; then a row of its own written with a new key.
    void RunOnce(int round, int worker, bool withCounter)
    {
        const SQLINTEGER wanted = round % 10;
        SQLINTEGER count = -1;
        SQLINTEGER least = -1;
        Run("scan", [&] {
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            SQLINTEGER value = wanted;
            SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &value, 0, nullptr);
            const std::string text = "SELECT COUNT(*), MIN(id) FROM " + std::string(KEYSPACE) +
                                     ".scanned WHERE v + 0 = ?";
            SQLRETURN result = SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
            if (SQL_SUCCEEDED(result))
            {
                result = SQLFetch(m_statement);
            }
            if (SQL_SUCCEEDED(result))
            {
                SQLGetData(m_statement, 1, SQL_C_SLONG, &count, 0, nullptr);
                SQLGetData(m_statement, 2, SQL_C_SLONG, &least, 0, nullptr);
            }
            return result;
        });
        if (m_outcomes.back().m_state.empty() && ((SCANNED_ROWS / 10 != count) || (wanted != least)))
        {
            m_outcomes.back().m_state = "wrong";
            m_outcomes.back().m_diagnostics =
                "count " + std::to_string(count) + ", least " + std::to_string(least) + " for " +
                std::to_string(wanted);
        }
        const int key = worker * 1000000 + round;
        Run("insert", [&] {
            SQLFreeStmt(m_statement, SQL_CLOSE);
            SQLFreeStmt(m_statement, SQL_RESET_PARAMS);
            const std::string text = "INSERT INTO " + std::string(KEYSPACE) + ".written (k, v) VALUES (" +
                                     std::to_string(key) + ", " + std::to_string(round) + ")";
            return SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
        });
        if (m_outcomes.back().m_state.empty())
        {
            m_written.push_back(key);
        }
        if (!withCounter)
        {
            return;
        }
        Run("counter", [&] {
            SQLFreeStmt(m_statement, SQL_CLOSE);
            const std::string text = "UPDATE " + std::string(KEYSPACE) + ".counted SET n = n + 1 WHERE k = " +
                                     std::to_string(worker);
            return SQLExecDirect(m_statement, (SQLCHAR*)text.c_str(), SQL_NTS);
        });
    }

    // Rounds until told to stop.
    void Loop(int worker, bool withCounter, const std::atomic<bool>& stop)
    {
        for (int round = 0; !stop.load(); ++round)
        {
            RunOnce(round, worker, withCounter);
        }
    }

    std::vector<Outcome> m_outcomes;
    std::vector<int> m_written;
    std::string m_connectError;

private:
    template <typename Call>
    void Run(const char* kind, Call call)
    {
        Outcome outcome;
        outcome.m_kind = kind;
        outcome.m_start = Clock::now();
        const SQLRETURN result = call();
        outcome.m_end = Clock::now();
        if (!SQL_SUCCEEDED(result))
        {
            outcome.m_diagnostics = Diagnostics(SQL_HANDLE_STMT, m_statement);
            outcome.m_state = outcome.m_diagnostics.substr(0, 5);
        }
        m_outcomes.push_back(outcome);
    }

    SQLHENV m_environment;
    std::string m_connect;
    SQLHDBC m_connection = SQL_NULL_HANDLE;
    SQLHSTMT m_statement = SQL_NULL_HANDLE;
};

// Brings the node back when it goes, also when the test failed: a killed
// node is started (the script waits for the ring), a paused one resumed,
// after 25 s at the latest.
class NodeFault
{
public:
    NodeFault(const std::string& name, bool isKill) : m_name(name), m_isKill(isKill)
    {
        m_status = ControlNode(isKill ? "kill" : "pause", name);
        if (!isKill)
        {
            m_watchdog = std::thread([this] {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::seconds(25), [this] { return m_isRestored; });
                RestoreLocked();
            });
        }
    }
    ~NodeFault()
    {
        Restore();
        if (m_watchdog.joinable())
        {
            m_watchdog.join();
        }
    }
    NodeFault(const NodeFault&) = delete;
    NodeFault& operator=(const NodeFault&) = delete;

    int Status() const { return m_status; }
    // The paused node was killed: nothing is left to resume.
    void Forget()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_isRestored = true;
        }
        m_wake.notify_all();
    }
    void Restore()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            RestoreLocked();
        }
        m_wake.notify_all();
    }

private:
    void RestoreLocked()
    {
        if (!m_isRestored)
        {
            m_isRestored = true;
            EXPECT_EQ(0, ControlNode(m_isKill ? "start" : "resume", m_name)) << m_name;
        }
    }

    std::string m_name;
    bool m_isKill;
    int m_status = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_isRestored = false;
    std::thread m_watchdog;
};

class ClusterNodeFailoverEndToEndTest : public ClusterEndToEndTest
{
protected:
    void SetUp() override
    {
        DriverEndToEndTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpTables(KEYSPACE, {{"scanned", "(id int PRIMARY KEY, v int)"},
                                                       {"written", "(k int PRIMARY KEY, v int)"},
                                                       {"counted", "(k int PRIMARY KEY, n counter)"}}));

        // The scanned rows, as one parameter array at ALL.
        ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, m_hosts + "QueryMode=0;TunableConsistency=5;"));
        std::vector<SQLINTEGER> ids(SCANNED_ROWS);
        std::vector<SQLINTEGER> values(SCANNED_ROWS);
        for (int i = 0; i < SCANNED_ROWS; ++i)
        {
            ids[i] = i;
            values[i] = i % 10;
        }
        const std::string insert = "INSERT INTO " + std::string(KEYSPACE) + ".scanned (id, v) VALUES (?, ?)";
        ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
        ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)SCANNED_ROWS, 0));
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                ids.data(), 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                                values.data(), 0, nullptr));
        ASSERT_EQ(SQL_SUCCESS, SQLExecute(m_statement)) << StatementDiagnostics();
        Disconnect();
    }

    // A node a test killed and left down runs again.
    void TearDown() override
    {
        if (!m_names.empty() && (0 != ControlNode("status", m_names[1])))
        {
            EXPECT_EQ(0, ControlNode("start", m_names[1]));
        }
        DriverEndToEndTest::TearDown();
    }

    // Four workers, two at ONE and two at QUORUM, each paging the scan in
    // pages of 200 rows. They run for the lead, then the fault is made, and
    // they go on for the rest. With a kill they update counters too (a
    // paused node holds the one it was sent until it runs again).
    void RunWorkers(bool isKill, std::chrono::milliseconds lead, std::chrono::milliseconds rest)
    {
        for (int worker = 0; worker < 4; ++worker)
        {
            const std::string consistency = (worker < 2) ? "1" : "4";
            m_workers.emplace_back(new Worker(m_environment, std::string("DSN=") + SQL_DSN + ";" + m_hosts +
                                                                 "QueryMode=0;RowsPerPage=200;TunableConsistency=" +
                                                                 consistency + ";"));
            ASSERT_TRUE(m_workers.back()->Connect()) << m_workers.back()->m_connectError;
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int worker = 0; worker < 4; ++worker)
        {
            threads.emplace_back([this, worker, isKill, &stop] { m_workers[worker]->Loop(worker, isKill, stop); });
        }
        std::this_thread::sleep_for(lead);
        m_faultTime = Clock::now();
        {
            // The node the first contact point is not: its loss leaves the
            // control connection.
            NodeFault fault(m_names[1], isKill);
            EXPECT_EQ(0, fault.Status()) << m_names[1];
            std::this_thread::sleep_for(rest);
            stop = true;
            for (std::thread& thread : threads)
            {
                thread.join();
            }
            m_endTime = Clock::now();
        }
    }

    // Every row reported written is in the table, read at ALL once the node is back.
    void ExpectWrittenRowsRead()
    {
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, m_hosts + "TunableConsistency=5;"));
        std::set<int> stored;
        for (const std::vector<std::string>& row : Query("SELECT k FROM " + std::string(KEYSPACE) + ".written"))
        {
            stored.insert(std::stoi(row[0]));
        }
        size_t reported = 0;
        for (const std::unique_ptr<Worker>& worker : m_workers)
        {
            for (const int key : worker->m_written)
            {
                ++reported;
                EXPECT_EQ(1u, stored.count(key)) << "row " << key << " reported written is not in the table";
            }
        }
        EXPECT_LT(0u, reported);
        // One by its key, through CQL.
        const int key = m_workers[0]->m_written.back();
        const TextRows rows =
            Query("SELECT v FROM " + std::string(KEYSPACE) + ".written WHERE k = " + std::to_string(key));
        EXPECT_EQ(1u, rows.size()) << key;
    }

    // Cassandra's own read time-out of a scan at QUORUM (workers 2 and 3): a
    // live coordinator counted on the lost or paused replica.
    static bool IsQuorumReadTimeOut(size_t worker, const Outcome& outcome)
    {
        return (worker >= 2) && ("scan" == outcome.m_kind) && ("HYT00" == outcome.m_state) &&
               (std::string::npos != outcome.m_diagnostics.find("Operation timed out"));
    }

    static double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

    std::vector<std::unique_ptr<Worker>> m_workers;
    Clock::time_point m_faultTime;
    Clock::time_point m_endTime;
};

// At QUORUM a live coordinator may count on the killed replica until it
// finds it down: a range read can then end in Cassandra's own read time-out
// (HYT00), once more where the coordinator answered it, never as a lost
// connection.
TEST_F(ClusterNodeFailoverEndToEndTest, StatementsInFlightOnAKilledNodeGoOnOnTheOthers)
{
    ASSERT_NO_FATAL_FAILURE(RunWorkers(true, std::chrono::milliseconds(2000), std::chrono::milliseconds(6000)));
    size_t afterFault = 0;
    for (size_t index = 0; index < m_workers.size(); ++index)
    {
        const std::unique_ptr<Worker>& worker = m_workers[index];
        bool isPreviousFailed = false;
        for (const Outcome& outcome : worker->m_outcomes)
        {
            afterFault += (outcome.m_end > m_faultTime) ? 1 : 0;
            if ("counter" == outcome.m_kind)
            {
                // Not sent again: it may fail, never as a lost connection,
                // and the connection serves the next statement.
                EXPECT_NE("08S01", outcome.m_state) << outcome.m_diagnostics;
                if (!outcome.m_state.empty())
                {
                    EXPECT_NE(std::string::npos, outcome.m_diagnostics.find("may have been")) << outcome.m_diagnostics;
                }
                EXPECT_FALSE(isPreviousFailed && !outcome.m_state.empty()) << "two counter updates failed in a row";
                isPreviousFailed = !outcome.m_state.empty();
                continue;
            }
            if (IsQuorumReadTimeOut(index, outcome))
            {
                continue;
            }
            EXPECT_EQ("", outcome.m_state) << outcome.m_kind << " at "
                                           << Seconds(outcome.m_end - m_faultTime) << " s after the kill: "
                                           << outcome.m_diagnostics;
        }
    }
    EXPECT_LT(0u, afterFault);
    ExpectWrittenRowsRead();
}

// At ONE a statement waits for the paused node once, for the request
// time-out (2 s by default), and then goes on with the others. A live
// coordinator that counts on the paused replica (at QUORUM for every range
// read that needs it; rarely at ONE, when its dynamic snitch prefers the
// replica it has no latency for) holds the read until its own time-out, and
// until its own request to the replica expires whenever it is sent again;
// the driver sends it again until the coordinator answers. When that is
// (the coordinator's dynamic snitch or failure detector giving the replica
// up) is Cassandra's and depends on what the nodes saw before; the driver's
// part is measured against plain requests by bench/paused_node_bench.py.
TEST_F(ClusterNodeFailoverEndToEndTest, APausedNodeDelaysStatementsByTheRequestTimeOutOnly)
{
    const std::chrono::seconds pause(20);
    ASSERT_NO_FATAL_FAILURE(RunWorkers(false, std::chrono::milliseconds(3000), pause));
    // By consistency (workers 0 and 1 at ONE, 2 and 3 at QUORUM).
    double usual[2] = {0, 0};
    double longest[2] = {0, 0};
    size_t duringPause[2] = {0, 0};
    size_t slow[2] = {0, 0};
    // Statements begun and ended in the pause once the driver found the node
    // stalled, in their usual time.
    size_t quickInPause[2] = {0, 0};
    for (size_t index = 0; index < m_workers.size(); ++index)
    {
        const size_t level = (index < 2) ? 0 : 1;
        for (const Outcome& outcome : m_workers[index]->m_outcomes)
        {
            if (!IsQuorumReadTimeOut(index, outcome))
            {
                EXPECT_EQ("", outcome.m_state) << outcome.m_kind << ": " << outcome.m_diagnostics;
            }
            const double took = Seconds(outcome.m_end - outcome.m_start);
            if (outcome.m_end < m_faultTime)
            {
                usual[level] = std::max(usual[level], took);
                continue;
            }
            longest[level] = std::max(longest[level], took);
            duringPause[level] += (outcome.m_end < m_endTime - std::chrono::seconds(1)) ? 1 : 0;
            const bool isSlow = took > 2.0 + 3 * std::max(usual[level], 0.5);
            slow[level] += isSlow ? 1 : 0;
            quickInPause[level] += (!isSlow && (outcome.m_start > m_faultTime + std::chrono::seconds(3)) &&
                                    (outcome.m_end < m_faultTime + pause))
                                       ? 1
                                       : 0;
        }
    }
    for (size_t level = 0; level < 2; ++level)
    {
        std::cout << ((0 == level) ? "ONE" : "QUORUM") << ": longest statement before the pause " << usual[level]
                  << " s, during it " << longest[level] << " s; " << duringPause[level]
                  << " statements completed during it, " << slow[level] << " slower than 2 s + 3 x usual, "
                  << quickInPause[level] << " begun and ended in it as quickly as usual" << std::endl;
    }
    // At most one statement per worker held by a coordinator at ONE.
    EXPECT_GE(2u, slow[0]);
    EXPECT_LT(20u, duringPause[0]);
    // Cassandra's read time-out and a margin.
    EXPECT_LT(longest[0], 20.0);
    // At most the pause and a margin.
    EXPECT_LT(longest[1], 20.0 + 10.0);
    ExpectWrittenRowsRead();
}

// A counter update is not sent again: held by a paused node that is then
// killed, it fails as possibly applied (HY000) while another node serves
// the connection, which runs the next statement, and as a lost connection
// (08S01) when none does. The counter read back holds each update reported
// written, and the lost one at most once.
TEST_F(ClusterNodeFailoverEndToEndTest, AnUpdateThatCannotBeSentAgainFailsByWhetherANodeStillServes)
{
    struct Case
    {
        std::string m_nodes; // WhitelistFilteringHosts
        const char* m_state;
    };
    const Case cases[] = {{m_addresses[0] + "," + m_addresses[1], "HY000"}, {m_addresses[1], "08S01"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_nodes);
        // One request per update (CQL text), in turn to the listed nodes.
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, m_hosts + "COLoadBalancingPolicy=1;WhitelistFilteringHosts=" +
                                                     test.m_nodes + ";"));
        ASSERT_NO_FATAL_FAILURE(Run("UPDATE " + std::string(KEYSPACE) + ".counted SET n = n + 0 WHERE k = 9"));
        const std::string update = "UPDATE " + std::string(KEYSPACE) + ".counted SET n = n + 1 WHERE k = 9";
        int64_t written = 0;
        SQLRETURN result = SQL_SUCCESS;
        std::string diagnostics;
        {
            NodeFault pause(m_names[1], false);
            ASSERT_EQ(0, pause.Status());
            // Until an update waits on the paused node.
            for (int attempt = 0; attempt < 6; ++attempt)
            {
                std::atomic<bool> isDone{false};
                std::thread runner([&] {
                    result = ExecDirect(update);
                    diagnostics = StatementDiagnostics();
                    isDone = true;
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                if (isDone)
                {
                    runner.join();
                    ASSERT_TRUE(SQL_SUCCEEDED(result)) << diagnostics;
                    ++written;
                    continue;
                }
                EXPECT_EQ(0, ControlNode("kill", m_names[1]));
                pause.Forget();
                runner.join();
                break;
            }
        }
        ASSERT_FALSE(SQL_SUCCEEDED(result)) << "no update waited on the paused node";
        EXPECT_EQ(test.m_state, diagnostics.substr(0, 5)) << diagnostics;
        if (std::string("HY000") == test.m_state)
        {
            EXPECT_NE(std::string::npos, diagnostics.find("may have been applied")) << diagnostics;
            // Cassandra may still count on the killed node for counter
            // writes: the connection is checked with a read.
            EXPECT_EQ(1u, Query("SELECT release_version FROM system.local").size());
        }
        ASSERT_EQ(0, ControlNode("start", m_names[1]));
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, m_hosts + "TunableConsistency=5;"));
        const TextRows rows = Query("SELECT n FROM " + std::string(KEYSPACE) + ".counted WHERE k = 9");
        ASSERT_EQ(1u, rows.size());
        const int64_t stored = std::stoll(rows[0][0]);
        EXPECT_TRUE((written == stored) || (written + 1 == stored)) << written << " written, " << stored << " stored";
        ASSERT_NO_FATAL_FAILURE(Run("TRUNCATE " + std::string(KEYSPACE) + ".counted"));
    }
}


// Writes that a second arrival would apply again (a list set whole, a now()
// key) run in CQL mode on eight connections, at QUORUM and at ONE, while a
// node is paused three times: whatever each call reports, every list read
// back at ALL holds its elements once and every tag has one now() row.
TEST_F(ClusterNodeFailoverEndToEndTest, WritesThatCannotBeSentAgainAreNeverAppliedTwice)
{
    const std::string lists = std::string(KEYSPACE) + ".lists";
    const std::string stamped = std::string(KEYSPACE) + ".stamped";
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, m_hosts));
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + lists));
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + stamped));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + lists + " (id int PRIMARY KEY, l list<int>)"));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + stamped + " (tag int, id timeuuid, v text, PRIMARY KEY (tag, id))"));
    Disconnect();
    constexpr int WORKERS = 8;
    std::atomic<bool> stop{false};
    std::atomic<int> succeeded{0};
    std::atomic<int> failed{0};
    std::vector<std::string> connectErrors(WORKERS);
    std::vector<std::thread> threads;
    for (int worker = 0; worker < WORKERS; ++worker)
    {
        threads.emplace_back([&, worker] {
            SQLHDBC connection = SQL_NULL_HANDLE;
            SQLHSTMT statement = SQL_NULL_HANDLE;
            SQLAllocHandle(SQL_HANDLE_DBC, m_environment, &connection);
            SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
            const std::string connect = std::string("DSN=") + CQL_DSN + ";" + m_hosts +
                                        "TunableConsistency=" + ((worker % 2 == 0) ? "4" : "1") + ";";
            if (!SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0,
                                                nullptr, SQL_DRIVER_NOPROMPT)) ||
                !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)))
            {
                connectErrors[worker] = Diagnostics(SQL_HANDLE_DBC, connection);
            }
            for (int round = 0; connectErrors[worker].empty() && !stop.load(); ++round)
            {
                const std::string id = std::to_string(worker * 1000000 + round);
                for (const std::string& text :
                     {"INSERT INTO " + lists + " (id, l) VALUES (" + id + ", [1, 2, 3])",
                      "INSERT INTO " + stamped + " (tag, id, v) VALUES (" + id + ", now(), 'x')"})
                {
                    SQLFreeStmt(statement, SQL_CLOSE);
                    const bool isDone = SQL_SUCCEEDED(SQLExecDirect(statement, (SQLCHAR*)text.c_str(), SQL_NTS));
                    ++(isDone ? succeeded : failed);
                }
            }
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            SQLDisconnect(connection);
            SQLFreeHandle(SQL_HANDLE_DBC, connection);
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (int pause = 0; pause < 3; ++pause)
    {
        {
            NodeFault fault(m_names[1], false);
            EXPECT_EQ(0, fault.Status()) << m_names[1];
            std::this_thread::sleep_for(std::chrono::seconds(6));
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    stop = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (const std::string& error : connectErrors)
    {
        EXPECT_EQ("", error);
    }
    std::cout << succeeded.load() << " writes succeeded, " << failed.load() << " failed" << std::endl;
    EXPECT_LT(1000, succeeded.load());

    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, m_hosts + "TunableConsistency=5;"));
    ASSERT_NO_FATAL_FAILURE(Run("INSERT INTO " + lists + " (id, l) VALUES (-1, [1, 2, 3])"));
    const std::string once = Query("SELECT l FROM " + lists + " WHERE id = -1").at(0).at(0);
    size_t doubledLists = 0;
    const TextRows listRows = Query("SELECT id, l FROM " + lists);
    for (const std::vector<std::string>& row : listRows)
    {
        doubledLists += (row[1] != once) ? 1 : 0;
        EXPECT_EQ(once, row[1]) << "list " << row[0];
    }
    std::map<std::string, int> rowsOfTag;
    const TextRows stampedRows = Query("SELECT tag FROM " + stamped);
    for (const std::vector<std::string>& row : stampedRows)
    {
        ++rowsOfTag[row[0]];
    }
    size_t doubledTags = 0;
    for (const auto& [tag, count] : rowsOfTag)
    {
        doubledTags += (count > 1) ? 1 : 0;
        EXPECT_EQ(1, count) << "tag " << tag;
    }
    std::cout << listRows.size() << " lists read at ALL, " << doubledLists << " doubled; " << rowsOfTag.size()
              << " now() tags, " << doubledTags << " with more than one row" << std::endl;
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
