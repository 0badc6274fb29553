#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <sstream>
#include <thread>

#include "tests/CQLClient/Cluster/ClusterFixture.h"

namespace Orvel::CQLClient {
namespace {

using namespace std::chrono_literals;

const char* const kEveryDatacenter = "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}";

// Stops one node in the background, as a node goes away while requests run,
// and starts it again at the latest when the test ends, also on failure.
class NodeOutage
{
public:
    explicit NodeOutage(ClusterNode node) : m_node(std::move(node)) {}
    ~NodeOutage()
    {
        if (m_down)
            restart();
    }
    NodeOutage(const NodeOutage&) = delete;
    NodeOutage& operator=(const NodeOutage&) = delete;

    void beginStop()
    {
        m_down = true;
        m_stopper = std::thread([this] {
            m_stopStatus = controlClusterNode("stop", m_node);
            m_stopped = true;
        });
    }
    bool stopped() const { return m_stopped; }
    // The stop's exit status once it is over.
    int awaitStop()
    {
        if (m_stopper.joinable())
            m_stopper.join();
        return m_stopStatus;
    }
    // Starts the node and waits until the ring takes writes at ALL again.
    int restart()
    {
        awaitStop();
        int status = controlClusterNode("start", m_node);
        if (status == 0)
            m_down = false;
        return status;
    }

private:
    ClusterNode m_node;
    std::thread m_stopper;
    std::atomic<bool> m_stopped{false};
    int m_stopStatus = -1;
    bool m_down = false;
};

// What a request may fail with while its node goes away: the connection is
// lost under it (a write on it fails; while other nodes serve, a request not
// marked idempotent fails as NODE_LOST), or a coordinator still counts on
// the leaving node.
bool isNodeLossError(CassError error)
{
    switch (error)
    {
    case CASS_ERROR_LIB_NODE_LOST:
    case CASS_ERROR_LIB_CONNECTION_LOST:
    case CASS_ERROR_LIB_WRITE_ERROR:
    case CASS_ERROR_LIB_REQUEST_TIMED_OUT:
    case CASS_ERROR_SERVER_UNAVAILABLE:
    case CASS_ERROR_SERVER_READ_TIMEOUT:
    case CASS_ERROR_SERVER_READ_FAILURE:
    case CASS_ERROR_SERVER_WRITE_TIMEOUT:
    case CASS_ERROR_SERVER_WRITE_FAILURE:
        return true;
    default:
        return false;
    }
}

class ClusterNodeLossTest : public ClusterTest
{
protected:
    // Every key of the table, read in pages at the given consistency.
    std::vector<int32_t> readKeys(ClusterSession& session, const std::string& table,
                                  CassConsistency consistency)
    {
        std::vector<int32_t> keys;
        CassStatement* statement = cass_statement_new(("SELECT k FROM " + table).c_str(), 0);
        cass_statement_set_consistency(statement, consistency);
        cass_statement_set_paging_size(statement, 1000);
        for (bool more = true; more;)
        {
            ResultPtr page;
            CassError rc = session.execute(statement, &page);
            EXPECT_EQ(rc, CASS_OK) << session.lastMessage;
            if (rc != CASS_OK)
                break;
            forEachRow(page.get(), [&](const CassRow* row) { keys.push_back(intOf(row, 0)); });
            more = cass_result_has_more_pages(page.get());
            if (more)
                cass_statement_set_paging_state(statement, page.get());
        }
        cass_statement_free(statement);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    static std::vector<int32_t> range(int32_t count)
    {
        std::vector<int32_t> keys;
        for (int32_t k = 0; k < count; ++k)
            keys.push_back(k);
        return keys;
    }

    // Runs request() until a node coordinates a request of the table again
    // (its counts start from nothing after a restart), for at most a minute.
    int64_t awaitRequestsOn(size_t node, const std::string& view, const std::string& keyspace,
                            const std::string& table, const std::function<void()>& request)
    {
        int64_t count = 0;
        for (auto until = std::chrono::steady_clock::now() + 60s;
             count == 0 && std::chrono::steady_clock::now() < until;)
        {
            for (int i = 0; i < 10; ++i)
                request();
            count = nodeCount(node, view, keyspace, table);
        }
        return count;
    }
};

// A scan in pages at ONE over all nodes, round robin, loses the node that
// carries the control connection. A request is never sent twice by the
// client: a page whose connection is lost fails cleanly and the application
// asks for it again with the same paging state; the other pages go on to the
// remaining nodes. Each row arrives exactly once.
TEST_F(ClusterNodeLossTest, PagedScanGoesOnWithoutTheLostNodeAndUsesItAgainWhenItReturns)
{
    std::string ks = makeKeyspace("cluster_scan", kEveryDatacenter);
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".rows (k int PRIMARY KEY, v int)"), CASS_OK);
    const int32_t rowCount = 1000;
    {
        PreparedPtr insert(m_admin->prepare("INSERT INTO " + ks + ".rows (k, v) VALUES (?, ?)"));
        ASSERT_TRUE(insert) << m_admin->lastMessage;
        for (int32_t k = 0; k < rowCount; ++k)
        {
            CassStatement* statement = cass_prepared_bind(insert.get());
            cass_statement_bind_int32(statement, 0, k);
            cass_statement_bind_int32(statement, 1, k);
            cass_statement_set_consistency(statement, CASS_CONSISTENCY_ALL);
            ASSERT_EQ(m_admin->execute(statement), CASS_OK) << m_admin->lastMessage;
            cass_statement_free(statement);
        }
    }
    std::unique_ptr<ClusterSession> session = connect(roundRobin());
    const size_t lost = 0; // the first contact point: the control connection's node
    NodeOutage outage(m_nodes[lost]);

    CassStatement* scan = cass_statement_new(("SELECT k FROM " + ks + ".rows").c_str(), 0);
    cass_statement_set_consistency(scan, CASS_CONSISTENCY_ONE);
    cass_statement_set_paging_size(scan, 10); // 100 pages
    std::vector<int32_t> keys;
    std::vector<std::string> failures;
    int pages = 0;
    for (bool more = true; more;)
    {
        if (pages == 10)
            outage.beginStop();
        // Slow down while the node drains; the last pages run with it gone.
        if (pages > 10 && pages < 80 && !outage.stopped())
            std::this_thread::sleep_for(100ms);
        if (pages == 80)
        {
            ASSERT_EQ(outage.awaitStop(), 0);
        }
        ResultPtr page;
        CassError rc = session->execute(scan, &page);
        if (rc != CASS_OK)
        {
            EXPECT_TRUE(isNodeLossError(rc))
                << "error " << std::hex << rc << std::dec << ": " << session->lastMessage;
            EXPECT_FALSE(session->lastMessage.empty());
            failures.push_back(session->lastMessage);
            ASSERT_LT(failures.size(), 10u) << "the scan does not get past the lost node";
            continue; // the same page again
        }
        forEachRow(page.get(), [&](const CassRow* row) { keys.push_back(intOf(row, 0)); });
        ++pages;
        more = cass_result_has_more_pages(page.get());
        if (more)
            cass_statement_set_paging_state(scan, page.get());
    }
    cass_statement_free(scan);
    EXPECT_GT(pages, 80) << "the node was to go away in the middle of the scan";
    RecordProperty("failed_pages", static_cast<int>(failures.size()));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, range(rowCount)) << failures.size() << " pages failed";

    // Back, the node coordinates the session's scans again.
    ASSERT_EQ(outage.restart(), 0);
    EXPECT_GT(awaitRequestsOn(lost, "coordinator_scan_latency", ks, "rows",
                              [&] {
                                  CassStatement* again = cass_statement_new(
                                      ("SELECT k FROM " + ks + ".rows LIMIT 5").c_str(), 0);
                                  session->execute(again);
                                  cass_statement_free(again);
                              }),
              0)
        << m_nodes[lost].name << " is not used again";
}

// Writes of keys 0, 1, 2... with a number of them in flight at once. A write
// whose connection goes away may or may not have been applied: the client
// does not send it again; the stream, as the application, does.
class WriteStream
{
public:
    WriteStream(ClusterSession& session, const CassPrepared* insert) : m_session(session), m_insert(insert) {}
    ~WriteStream() { drain(); }

    // Keeps `window` writes in flight until `count` more keys have gone out.
    void write(int32_t count, size_t window)
    {
        for (int32_t end = m_next + count; m_next < end;)
        {
            if (m_inFlight.size() >= window)
                settleOldest();
            send(m_next++);
        }
    }
    void drain()
    {
        while (!m_inFlight.empty())
            settleOldest();
    }
    int32_t written() const { return m_next; }
    // Failed writes (then sent again), with their codes and messages.
    const std::vector<std::string>& failures() const { return m_failures; }
    size_t unexpectedFailures() const { return m_unexpected; }

private:
    void send(int32_t key)
    {
        CassStatement* statement = cass_prepared_bind(m_insert);
        cass_statement_bind_int32(statement, 0, key);
        cass_statement_bind_int32(statement, 1, key);
        cass_statement_set_consistency(statement, CASS_CONSISTENCY_ONE);
        m_inFlight.push_back({key, cass_session_execute(m_session.get(), statement)});
        cass_statement_free(statement);
    }
    void settleOldest()
    {
        auto [key, future] = m_inFlight.front();
        m_inFlight.pop_front();
        CassError rc = cass_future_error_code(future);
        if (rc != CASS_OK)
        {
            std::ostringstream text;
            text << "key " << key << ": error " << std::hex << rc << ": " << futureMessage(future);
            m_failures.push_back(text.str());
            if (!isNodeLossError(rc))
                ++m_unexpected;
            if (m_failures.size() < 1000)
                send(key);
        }
        cass_future_free(future);
    }

    ClusterSession& m_session;
    const CassPrepared* m_insert;
    std::deque<std::pair<int32_t, CassFuture*>> m_inFlight;
    int32_t m_next = 0;
    std::vector<std::string> m_failures;
    size_t m_unexpected = 0;
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A stream of writes at ONE (replication factor 3) from a datacenter-aware
// session loses one of its two local nodes: the writes go on to the other
// local node (never to the remote datacenter), none written before is lost,
// and the returned node takes writes again.
TEST_F(ClusterNodeLossTest, WritesAtOneGoOnWhileALocalNodeIsDownAndNoneIsLost)
{
    std::string ks = makeKeyspace("cluster_writes", kEveryDatacenter);
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".log (k int PRIMARY KEY, v int)"), CASS_OK);
    const std::string table = ks + ".log";
    SessionOptions options;
    options.contactPoints = m_nodes[0].address; // local datacenter dc1: the first two nodes
    std::unique_ptr<ClusterSession> session = connect(options);
    PreparedPtr insert(session->prepare("INSERT INTO " + table + " (k, v) VALUES (?, ?)"));
    ASSERT_TRUE(insert) << session->lastMessage;
    const size_t lost = 1;
    const size_t remote = 2;
    const size_t window = 16;
    int64_t remoteBefore = nodeCount(remote, "coordinator_write_latency", ks, "log");
    NodeOutage outage(m_nodes[lost]);
    WriteStream stream(*session, insert.get());

    stream.write(500, window);
    stream.drain();
    ASSERT_TRUE(stream.failures().empty()) << joined(stream.failures());
    outage.beginStop();
    while (!outage.stopped())
        stream.write(20, window);
    ASSERT_EQ(outage.awaitStop(), 0);
    stream.drain();
    EXPECT_EQ(stream.unexpectedFailures(), 0u) << joined(stream.failures());
    RecordProperty("failed_writes", static_cast<int>(stream.failures().size()));
    size_t failedBefore = stream.failures().size();
    stream.write(500, window);
    stream.drain();
    EXPECT_EQ(stream.failures().size(), failedBefore) << "with " << m_nodes[lost].name << " down:\n"
                                                      << joined(stream.failures());
    EXPECT_EQ(readKeys(*session, table, CASS_CONSISTENCY_QUORUM), range(stream.written()));
    EXPECT_EQ(nodeCount(remote, "coordinator_write_latency", ks, "log"), remoteBefore)
        << "the remote datacenter was used while a local node was up";

    ASSERT_EQ(outage.restart(), 0);
    EXPECT_GT(awaitRequestsOn(lost, "coordinator_write_latency", ks, "log", [&] { stream.write(1, 1); }), 0)
        << m_nodes[lost].name << " is not used again";
    stream.drain();
    // Every replica answers at ALL: the returned node's hints and repairs included.
    EXPECT_EQ(readKeys(*session, table, CASS_CONSISTENCY_ALL), range(stream.written()));
}

} // namespace
} // namespace Orvel::CQLClient
