/*
 * Connects a test to the three-node cluster named by the environment and lets it read, on each
 * node, how many requests that node took. ClusterTest's SetUp runs openCluster, which fills
 * m_nodes and m_admin; the other helpers need both, so it has to come first. Test traffic runs
 * through sessions from connect, while counts are read through nodeSession, whose sessions are
 * opened on first use and kept for the rest of the test. makeKeyspace records each name so that
 * closeCluster can drop it while m_admin is still open. Failed requests come back as a CassError
 * with the text in lastMessage.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cassandra.h"
#include "tests/CQLClient/Live/LiveFixture.h"

namespace Orvel::CQLClient {

// One position of the three environment lists. The name is what the control script is given; the
// address serves for contact points, host filters and the check in nodeSession.
struct ClusterNode
{
    std::string name;
    std::string address;
    std::string dataCenter;
};

// What a session of a test is connected with; empty lists are no filter.
struct SessionOptions
{
    std::string contactPoints; // empty: every node of the cluster
    bool roundRobin = false;   // otherwise the default, datacenter-aware
    // Works on top of whichever base policy roundRobin selects: a request with a known routing key
    // goes to a replica of that key first.
    bool tokenAware = true;
    std::string hostWhitelist;
    std::string hostBlacklist;
    std::string dcWhitelist;
    std::string dcBlacklist;
};

// One session of the client library on the cluster.
class ClusterSession
{
public:
    // The contact points come as an argument of their own because options.contactPoints may be
    // empty; the caller resolves that case first. A failed connection still gives an object, so
    // the caller has to look at connectError.
    ClusterSession(const std::string& contactPoints, const SessionOptions& options)
    {
        m_cluster = cass_cluster_new();
        cass_cluster_set_contact_points(m_cluster, contactPoints.c_str());
        // Both limits are in milliseconds: 20 seconds to connect, 60 seconds for a request.
        cass_cluster_set_connect_timeout(m_cluster, 20000);
        cass_cluster_set_request_timeout(m_cluster, 60000);
        if (options.roundRobin)
            cass_cluster_set_load_balance_round_robin(m_cluster);
        cass_cluster_set_token_aware_routing(m_cluster, options.tokenAware ? cass_true : cass_false);
        cass_cluster_set_whitelist_filtering(m_cluster, options.hostWhitelist.c_str());
        cass_cluster_set_blacklist_filtering(m_cluster, options.hostBlacklist.c_str());
        cass_cluster_set_whitelist_dc_filtering(m_cluster, options.dcWhitelist.c_str());
        cass_cluster_set_blacklist_dc_filtering(m_cluster, options.dcBlacklist.c_str());
        m_session = cass_session_new();
        FuturePtr connect(cass_session_connect(m_session, m_cluster));
        // Asking for the error code blocks until the attempt is over, so the outcome is settled
        // when the constructor returns.
        connectError = cass_future_error_code(connect.get());
        connectMessage = futureMessage(connect.get());
    }
    ~ClusterSession()
    {
        cass_session_free(m_session);
        cass_cluster_free(m_cluster);
    }
    // A copy would free the same two raw handles a second time.
    ClusterSession(const ClusterSession&) = delete;
    ClusterSession& operator=(const ClusterSession&) = delete;

    // Runs a statement; the message of a failure goes to lastMessage.
    CassError execute(const CassStatement* statement, ResultPtr* result = nullptr)
    {
        // The statement stays the caller's, so it can be run again, for instance with the next
        // paging state.
        FuturePtr future(cass_session_execute(m_session, statement));
        CassError rc = cass_future_error_code(future.get());
        // Overwritten by each request and each prepare; read it before the next call on this
        // session.
        lastMessage = futureMessage(future.get());
        // After a failed request the future has no result and the caller's pointer becomes null,
        // which forEachRow accepts.
        if (result)
            result->reset(cass_future_get_result(future.get()));
        return rc;
    }
    CassError execute(const std::string& cql, CassConsistency consistency = CASS_CONSISTENCY_ONE,
                      ResultPtr* result = nullptr)
    {
        // Zero parameters: the values have to be written into the CQL text itself.
        CassStatement* statement = cass_statement_new(cql.c_str(), 0);
        cass_statement_set_consistency(statement, consistency);
        CassError rc = execute(statement, result);
        cass_statement_free(statement);
        return rc;
    }
    // Blocks until the server has answered. Returns null on failure, with the reason in
    // lastMessage; otherwise the caller owns the result and normally wraps it in PreparedPtr.
    const CassPrepared* prepare(const std::string& cql)
    {
        FuturePtr future(cass_session_prepare(m_session, cql.c_str()));
        lastMessage = futureMessage(future.get());
        return cass_future_get_prepared(future.get());
    }

    // Lends the handle for asynchronous requests; it stays owned here and ends with this object.
    CassSession* get() const { return m_session; }

    CassError connectError = CASS_OK;
    std::string connectMessage;
    std::string lastMessage;

private:
    CassCluster* m_cluster = nullptr;
    CassSession* m_session = nullptr;
};

struct PreparedDeleter
{
    void operator()(const CassPrepared* prepared) const { cass_prepared_free(prepared); }
};
using PreparedPtr = std::unique_ptr<const CassPrepared, PreparedDeleter>;

// "stop" or "start" one node of the cluster through scripts/cassandra; the
// exit status (-1 when the script is not known).
inline int controlClusterNode(const std::string& action, const ClusterNode& node)
{
    const char* script = std::getenv("ORVEL_TEST_CASSANDRA_SCRIPT");
    // An unset and an empty variable are treated alike: nothing is run.
    if (!script || !*script)
        return -1;
    // The quotes keep a script path with spaces in one piece, as in '/my dir/cassandra' stop
    // node1.
    std::string command = std::string("'") + script + "' " + action + " " + node.name;
    // Blocks until the script ends, so a test that wants requests to run meanwhile calls this from
    // another thread.
    return std::system(command.c_str());
}

// The three-node, two-datacenter cluster of scripts/cassandra, found through
// ORVEL_TEST_CASSANDRA_CLUSTER, _CLUSTER_NODES and _CLUSTER_DCS. What the
// nodes did is read on the nodes themselves: each node's per-table request
// counts in system_views, through a session that only that node serves.
// A fixture opens it in SetUp and closes it in TearDown; it fails, never
// skips, when the cluster is absent.
class ClusterProbe
{
protected:
    // A failed ASSERT leaves only this function, but as a fatal failure in SetUp it also keeps the
    // test body from running. TearDown still follows, possibly with no m_admin, hence the check in
    // closeCluster.
    void openCluster()
    {
        m_nodes = nodesFromEnvironment();
        ASSERT_EQ(m_nodes.size(), 3u)
            << "ORVEL_TEST_CASSANDRA_CLUSTER, _CLUSTER_NODES and _CLUSTER_DCS must name"
               " the three nodes of the test cluster (scripts/cassandra env)";
        m_admin = std::make_unique<ClusterSession>(allAddresses(), roundRobin());
        ASSERT_EQ(m_admin->connectError, CASS_OK) << m_admin->connectMessage;
    }

    void closeCluster()
    {
        for (const std::string& keyspace : m_keyspaces)
            if (m_admin)
                m_admin->execute("DROP KEYSPACE IF EXISTS " + keyspace);
    }

    // Null or empty text gives no items. "a,b" gives a and b, "a,,b" keeps the empty middle item,
    // and "a," gives just a, because the loop ends once the rest is empty.
    static std::vector<std::string> split(const char* text)
    {
        std::vector<std::string> items;
        std::string rest = text ? text : "";
        while (!rest.empty())
        {
            size_t comma = rest.find(',');
            items.push_back(rest.substr(0, comma));
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        }
        return items;
    }

    static std::vector<ClusterNode> nodesFromEnvironment()
    {
        std::vector<std::string> addresses = split(std::getenv("ORVEL_TEST_CASSANDRA_CLUSTER"));
        std::vector<std::string> names = split(std::getenv("ORVEL_TEST_CASSANDRA_CLUSTER_NODES"));
        std::vector<std::string> dcs = split(std::getenv("ORVEL_TEST_CASSANDRA_CLUSTER_DCS"));
        std::vector<ClusterNode> nodes;
        // The lists are matched by position, so unequal lengths cannot be paired; the empty answer
        // then fails the size check in openCluster.
        if (addresses.size() != names.size() || addresses.size() != dcs.size())
            return nodes;
        for (size_t i = 0; i < addresses.size(); ++i)
            nodes.push_back({names[i], addresses[i], dcs[i]});
        return nodes;
    }

    std::string allAddresses() const
    {
        std::string list;
        for (const ClusterNode& node : m_nodes)
            list += (list.empty() ? "" : ",") + node.address;
        return list;
    }

    static SessionOptions roundRobin()
    {
        SessionOptions options;
        options.roundRobin = true;
        return options;
    }

    // Never returns null: a failed connection is recorded as a test failure and the session is
    // handed over all the same.
    std::unique_ptr<ClusterSession> connect(const SessionOptions& options)
    {
        auto session = std::make_unique<ClusterSession>(
            options.contactPoints.empty() ? allAddresses() : options.contactPoints, options);
        EXPECT_EQ(session->connectError, CASS_OK) << session->connectMessage;
        return session;
    }

    // A keyspace of this test process, dropped after the test.
    std::string makeKeyspace(const std::string& stem, const std::string& replication)
    {
        // The process id keeps simultaneous runs apart: stem cluster_scan in process 4242 becomes
        // cluster_scan_4242. The drop that follows clears a leftover from an earlier process with
        // the same id.
        std::string name = stem + "_" + std::to_string(::getpid());
        m_admin->execute("DROP KEYSPACE IF EXISTS " + name);
        EXPECT_EQ(m_admin->execute("CREATE KEYSPACE " + name + " WITH replication = " + replication), CASS_OK)
            << m_admin->lastMessage;
        m_keyspaces.push_back(name);
        return name;
    }

    // The session that only the given node serves; checked to reach that node.
    ClusterSession& nodeSession(size_t node)
    {
        // The index is a position in m_nodes. A session is stored even when its checks fail, so
        // they run once per node and test.
        auto& slot = m_nodeSessions[node];
        if (!slot)
        {
            SessionOptions options = roundRobin();
            options.contactPoints = m_nodes[node].address;
            // The contact point alone would not pin the session, since the client discovers the
            // other nodes from it; the white list keeps requests off them.
            options.hostWhitelist = m_nodes[node].address;
            slot = std::make_unique<ClusterSession>(options.contactPoints, options);
            EXPECT_EQ(slot->connectError, CASS_OK) << slot->connectMessage;
            ResultPtr result;
            // system.local describes the node that answers, so its address shows who really served
            // the query.
            EXPECT_EQ(
                slot->execute("SELECT broadcast_address FROM system.local", CASS_CONSISTENCY_ONE, &result),
                CASS_OK);
            EXPECT_EQ(firstInet(result.get()), m_nodes[node].address)
                << "a node session reached another node";
        }
        return *slot;
    }

    // A node's count of one table's requests from system_views: view is
    // coordinator_write_latency, coordinator_read_latency, local_write_latency...
    int64_t nodeCount(size_t node, const std::string& view, const std::string& keyspace,
                      const std::string& table)
    {
        ResultPtr result;
        ClusterSession& session = nodeSession(node);
        CassError rc = session.execute("SELECT count FROM system_views." + view + " WHERE keyspace_name = '" +
                                           keyspace + "' AND table_name = '" + table + "'",
                                       CASS_CONSISTENCY_ONE, &result);
        EXPECT_EQ(rc, CASS_OK) << session.lastMessage;
        // Stays 0 when the node has no row for the table yet or the query failed.
        cass_int64_t count = 0;
        forEachRow(result.get(), [&](const CassRow* row) {
            EXPECT_EQ(cass_value_get_int64(cass_row_get_column(row, 0), &count), CASS_OK);
        });
        return count;
    }

    // Ordered like m_nodes. The counts keep growing, so a caller either uses a fresh table or
    // subtracts an earlier reading.
    std::vector<int64_t> nodeCounts(const std::string& view, const std::string& keyspace,
                                    const std::string& table)
    {
        std::vector<int64_t> counts;
        for (size_t node = 0; node < m_nodes.size(); ++node)
            counts.push_back(nodeCount(node, view, keyspace, table));
        return counts;
    }

    // A row is valid only until the iterator moves on, so visit has to copy what it wants to keep.
    static void forEachRow(const CassResult* result, const std::function<void(const CassRow*)>& visit)
    {
        if (!result)
            return;
        CassIterator* rows = cass_iterator_from_result(result);
        while (cass_iterator_next(rows))
            visit(cass_iterator_get_row(rows));
        cass_iterator_free(rows);
    }

    // A null or a value of another type is recorded as a failure and read as 0.
    static int32_t intOf(const CassRow* row, size_t column)
    {
        cass_int32_t value = 0;
        EXPECT_EQ(cass_value_get_int32(cass_row_get_column(row, column), &value), CASS_OK);
        return value;
    }

    static std::string firstInet(const CassResult* result)
    {
        std::string text;
        forEachRow(result, [&](const CassRow* row) {
            CassInet inet{};
            char buffer[INET6_ADDRSTRLEN] = {0};
            // The first readable address wins; later rows are passed over because text is no
            // longer empty. Four bytes mean IPv4, any other length is read as IPv6.
            if (text.empty() && cass_value_get_inet(cass_row_get_column(row, 0), &inet) == CASS_OK &&
                inet_ntop(inet.address_length == 4 ? AF_INET : AF_INET6, inet.address, buffer, sizeof buffer))
                text = buffer;
        });
        return text;
    }

    std::vector<ClusterNode> m_nodes;
    std::unique_ptr<ClusterSession> m_admin;
    std::map<size_t, std::unique_ptr<ClusterSession>> m_nodeSessions;
    std::vector<std::string> m_keyspaces;
};

// The helpers are inherited as protected, so test bodies and derived fixtures can call them
// directly.
class ClusterTest : public ::testing::Test, protected ClusterProbe
{
protected:
    void SetUp() override { openCluster(); }
    void TearDown() override { closeCluster(); }
};

} // namespace Orvel::CQLClient
