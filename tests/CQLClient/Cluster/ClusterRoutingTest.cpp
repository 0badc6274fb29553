/*
 * Checks where the client sends its requests by asking the nodes what they coordinated, not the
 * client. The routing and policy tests create tables, send a known number of requests through a
 * session from connect, and compare each node's count with the expected one. Counts are cumulative
 * per table, so a test either takes a fresh table for each session or subtracts an earlier reading
 * with minus. The remaining tests use the same per-node sessions to count opened connections and
 * to see whether a new table is known everywhere.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "tests/CQLClient/Cluster/ClusterFixture.h"

namespace Orvel::CQLClient {
namespace {

// With two nodes in dc1 and one in dc2 this puts a replica of every row on every node, so token
// awareness by itself rules no node out.
const char* const kEveryDatacenter = "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}";

// Subtracts position by position: {5, 7, 3} minus {5, 2, 1} is {0, 5, 2}. Entries without an
// earlier value stay as they are.
std::vector<int64_t> minus(const std::vector<int64_t>& after, const std::vector<int64_t>& before)
{
    std::vector<int64_t> delta = after;
    for (size_t i = 0; i < delta.size() && i < before.size(); ++i)
        delta[i] -= before[i];
    return delta;
}

// The owner of a token when each node has one replica: the node of the first
// ring token at or after it, wrapping round.
size_t ownerOf(const std::vector<std::pair<int64_t, size_t>>& ring, int64_t token)
{
    // Needs a sorted ring that is not empty. Pairing the token with node 0, the smallest index,
    // makes an equal ring token count as found. With ring {-50, node 0}, {10, node 1}, {70, node
    // 2}, token 10 gives node 1, 11 gives node 2, and 71 runs past the end and wraps to node 0.
    auto next = std::lower_bound(ring.begin(), ring.end(), std::make_pair(token, size_t{0}));
    return next == ring.end() ? ring.front().second : next->second;
}

// The expected owner of each key is worked out from the nodes' own ring and the server's token(k),
// independently of the client, so a client that hashed a key differently would send it to the
// wrong node and fail here.
TEST_F(ClusterTest, TokenAwareRoutingSendsEachKeyedRequestToItsReplica)
{
    // One replica per key leaves exactly one right node for each request, which is what makes
    // exact counts possible.
    std::string ks = makeKeyspace("cluster_token", "{'class': 'SimpleStrategy', 'replication_factor': 1}");
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".keys (k int PRIMARY KEY)"), CASS_OK)
        << m_admin->lastMessage;
    // Each mode gets its own table, so its counts start at zero and need no earlier reading. The
    // keys table stays apart so that filling it does not add to them.
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".routed (k int PRIMARY KEY, v int)"), CASS_OK);
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".unrouted (k int PRIMARY KEY, v int)"), CASS_OK);

    // The ring and the keys' tokens as the nodes see them.
    std::vector<std::pair<int64_t, size_t>> ring;
    for (size_t node = 0; node < m_nodes.size(); ++node)
    {
        ResultPtr result;
        // Each node reports only its own tokens here, so the ring has to be gathered through all
        // the node sessions.
        ASSERT_EQ(nodeSession(node).execute("SELECT tokens FROM system.local", CASS_CONSISTENCY_ONE, &result),
                  CASS_OK);
        forEachRow(result.get(), [&](const CassRow* row) {
            CassIterator* tokens = cass_iterator_from_collection(cass_row_get_column(row, 0));
            while (cass_iterator_next(tokens))
            {
                const char* text = nullptr;
                size_t length = 0;
                cass_value_get_string(cass_iterator_get_value(tokens), &text, &length);
                // The text is not null-terminated, so it is copied by length. Tokens become signed
                // 64-bit numbers because the ring is ordered by value, not by spelling.
                ring.emplace_back(std::stoll(std::string(text, length)), node);
            }
            cass_iterator_free(tokens);
        });
    }
    // ownerOf does a binary search and depends on this order.
    std::sort(ring.begin(), ring.end());
    ASSERT_GE(ring.size(), 2 * m_nodes.size()) << "several tokens per node expected";
    // 300 keys are meant to be plenty for the 60 picked below, though how they fall depends on the
    // ring; the ASSERT on expected stops the test if a node has too few.
    for (int k = 0; k < 300; ++k)
        ASSERT_EQ(m_admin->execute("INSERT INTO " + ks + ".keys (k) VALUES (" + std::to_string(k) + ")"),
                  CASS_OK);
    ResultPtr tokens;
    ASSERT_EQ(m_admin->execute("SELECT k, token(k) FROM " + ks + ".keys", CASS_CONSISTENCY_ALL, &tokens),
              CASS_OK);

    // 10 keys of the first node, 20 of the second, 30 of the third: counts
    // that requests spread without regard to the key would not give.
    std::vector<std::vector<int32_t>> keysOf(m_nodes.size());
    forEachRow(tokens.get(), [&](const CassRow* row) {
        cass_int64_t token = 0;
        cass_value_get_int64(cass_row_get_column(row, 1), &token);
        size_t owner = ownerOf(ring, token);
        // The quota grows with the index: node 0 stops at 10 keys, node 1 at 20, node 2 at 30.
        // Further keys are ignored.
        if (keysOf[owner].size() < 10 * (owner + 1))
            keysOf[owner].push_back(intOf(row, 0));
    });
    std::vector<int64_t> expected;
    for (const auto& keys : keysOf)
        expected.push_back(static_cast<int64_t>(keys.size()));
    ASSERT_EQ(expected, (std::vector<int64_t>{10, 20, 30}));

    for (bool tokenAware : {true, false})
    {
        SCOPED_TRACE(tokenAware ? "token-aware" : "token-unaware");
        // Both passes use round robin underneath and differ in tokenAware alone, so a difference
        // in the counts comes from that switch.
        SessionOptions options = roundRobin();
        options.tokenAware = tokenAware;
        std::unique_ptr<ClusterSession> session = connect(options);
        std::string table = tokenAware ? "routed" : "unrouted";
        // Binding to a prepared statement lets the client know which parameter is the partition
        // key, and so compute the token to route by.
        PreparedPtr insert(session->prepare("INSERT INTO " + ks + "." + table + " (k, v) VALUES (?, ?)"));
        PreparedPtr select(session->prepare("SELECT v FROM " + ks + "." + table + " WHERE k = ?"));
        ASSERT_TRUE(insert && select) << session->lastMessage;
        for (const auto& keys : keysOf)
        {
            for (int32_t key : keys)
            {
                // One write and one read per key, so both views should show the same 10, 20 and
                // 30.
                for (const CassPrepared* prepared : {insert.get(), select.get()})
                {
                    CassStatement* statement = cass_prepared_bind(prepared);
                    cass_statement_bind_int32(statement, 0, key);
                    // Only the INSERT has a second parameter.
                    if (prepared == insert.get())
                        cass_statement_bind_int32(statement, 1, key);
                    cass_statement_set_consistency(statement, CASS_CONSISTENCY_ONE);
                    EXPECT_EQ(session->execute(statement), CASS_OK) << session->lastMessage;
                    cass_statement_free(statement);
                }
            }
        }
        std::vector<int64_t> writes = nodeCounts("coordinator_write_latency", ks, table);
        std::vector<int64_t> reads = nodeCounts("coordinator_read_latency", ks, table);
        if (tokenAware)
        {
            EXPECT_EQ(writes, expected);
            EXPECT_EQ(reads, expected);
        }
        else
        {
            // Round robin alone spreads them evenly, not as the keys lie:
            // what the counts above show is the routing, not chance.
            EXPECT_NE(writes, expected);
            // 60 writes over three nodes make 20 each, with 15 to 25 accepted. Writes take every
            // second turn because reads alternate with them, yet turns 0, 2, 4 modulo 3 are 0, 2,
            // 1, so they still reach all nodes.
            for (int64_t count : writes)
                EXPECT_NEAR(count, 20, 5);
        }
    }
}

TEST_F(ClusterTest, DiscoveryFromOneContactPointOpensConnectionsToEveryNode)
{
    // Each row of system_views.clients is one connection open on the answering node; a failed
    // query counts as 0.
    auto connections = [this] {
        std::vector<int64_t> counts;
        for (size_t node = 0; node < m_nodes.size(); ++node)
        {
            ResultPtr result;
            EXPECT_EQ(nodeSession(node).execute("SELECT port FROM system_views.clients", CASS_CONSISTENCY_ONE,
                                                &result),
                      CASS_OK);
            counts.push_back(result ? static_cast<int64_t>(cass_result_row_count(result.get())) : 0);
        }
        return counts;
    };
    // This first call also opens the per-node sessions. They are kept, so their own connections
    // are in both readings and cancel out.
    std::vector<int64_t> before = connections();
    SessionOptions options = roundRobin();
    options.contactPoints = m_nodes[0].address;
    // Has to stay alive until the second reading, since closing it would close the connections
    // being counted.
    std::unique_ptr<ClusterSession> session = connect(options);
    std::vector<int64_t> opened = minus(connections(), before);
    // A pool on every node, and the control connection on the contact point.
    EXPECT_GE(opened[0], 3) << "on " << m_nodes[0].name;
    EXPECT_GE(opened[1], 2) << "on " << m_nodes[1].name;
    EXPECT_GE(opened[2], 2) << "on " << m_nodes[2].name;
}

// Which nodes coordinate the requests of a session, per load-balancing
// policy and filter: all of them, each some, no other.
TEST_F(ClusterTest, EachPolicySendsRequestsToItsNodesOnly)
{
    std::string ks = makeKeyspace("cluster_policy", kEveryDatacenter);
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".t (k int PRIMARY KEY, v int)"), CASS_OK);
    const std::string& n1 = m_nodes[0].address;
    const std::string& n2 = m_nodes[1].address;
    const std::string& n3 = m_nodes[2].address;
    // The fields before nodes follow the order of SessionOptions, so they can be passed on by
    // position. The set holds the m_nodes indices that must each get requests; every other node
    // must get none.
    struct Case
    {
        const char* what;
        std::string contactPoints;
        bool roundRobin;
        bool tokenAware;
        std::string hostWhitelist;
        std::string hostBlacklist;
        std::string dcWhitelist;
        std::string dcBlacklist;
        std::set<size_t> nodes;
    };
    // In the datacenter-aware cases without filters the contact point decides which datacenter is
    // local: n1 leads to nodes 0 and 1, n3 to node 2 alone.
    const Case cases[] = {
        {"round robin from one contact point", n1, true, true, "", "", "", "", {0, 1, 2}},
        {"datacenter-aware, contact point in dc1", n1, false, true, "", "", "", "", {0, 1}},
        {"datacenter-aware, contact point in dc2", n3, false, true, "", "", "", "", {2}},
        {"datacenter-aware, token-unaware", n1, false, false, "", "", "", "", {0, 1}},
        {"host white list", n1 + "," + n2, true, true, n2, "", "", "", {1}},
        {"host black list", n1 + "," + n2, true, true, "", n1, "", "", {1, 2}},
        {"datacenter white list dc2, contact point in dc1", n1, false, true, "", "", "dc2", "", {2}},
        {"datacenter black list dc1", n1 + "," + n3, true, true, "", "", "", "dc1", {2}},
        {"datacenter black list dc2", n3 + "," + n1, true, true, "", "", "", "dc2", {0, 1}},
    };
    const int requests = 30;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases write to the same table, so each measures only what it adds to this reading.
        std::vector<int64_t> before = nodeCounts("coordinator_write_latency", ks, "t");
        std::unique_ptr<ClusterSession> session =
            connect({c.contactPoints, c.roundRobin, c.tokenAware, c.hostWhitelist, c.hostBlacklist,
                     c.dcWhitelist, c.dcBlacklist});
        PreparedPtr insert(session->prepare("INSERT INTO " + ks + ".t (k, v) VALUES (?, ?)"));
        ASSERT_TRUE(insert) << session->lastMessage;
        for (int i = 0; i < requests; ++i)
        {
            // Half keyed (bound), half plain text.
            CassStatement* statement = nullptr;
            // Bound statements carry a routing key and take the token-aware path where it is on;
            // plain text has none and follows the base policy. Each case thus tries its filter on
            // both paths, 15 requests each.
            if (i % 2 == 0)
            {
                statement = cass_prepared_bind(insert.get());
                cass_statement_bind_int32(statement, 0, i);
                cass_statement_bind_int32(statement, 1, i);
            }
            else
            {
                std::string cql = "INSERT INTO " + ks + ".t (k, v) VALUES (" + std::to_string(i) + ", 0)";
                statement = cass_statement_new(cql.c_str(), 0);
            }
            cass_statement_set_consistency(statement, CASS_CONSISTENCY_ONE);
            EXPECT_EQ(session->execute(statement), CASS_OK) << session->lastMessage;
            cass_statement_free(statement);
        }
        // The node sessions only read, so they add nothing to the write counts being compared.
        std::vector<int64_t> delta = minus(nodeCounts("coordinator_write_latency", ks, "t"), before);
        int64_t total = 0;
        for (size_t node = 0; node < delta.size(); ++node)
        {
            total += delta[node];
            if (c.nodes.count(node))
                EXPECT_GT(delta[node], 0) << m_nodes[node].name << " got none";
            else
                EXPECT_EQ(delta[node], 0) << m_nodes[node].name << " is excluded";
        }
        // Catches a request counted twice or not at all, which the per-node checks could miss:
        // round robin might give 10 + 10 + 10, the host white list 0 + 30 + 0, and both have to
        // add up to 30.
        EXPECT_EQ(total, requests);
    }
}

// A schema change completes once every node has it, whichever node
// coordinated it: each node then runs statements on the new table at once.
TEST_F(ClusterTest, SchemaChangeCompletesOnceEveryNodeHasIt)
{
    std::string ks = makeKeyspace("cluster_schema", kEveryDatacenter);
    // Opens the per-node sessions beforehand, so the first SELECT follows the schema change at
    // once; the time spent connecting could otherwise hide a node that lags behind.
    for (size_t node = 0; node < m_nodes.size(); ++node)
        nodeSession(node);
    std::unique_ptr<ClusterSession> session = connect(roundRobin());
    // Six changes under round robin, so that different nodes get to coordinate one.
    for (int i = 0; i < 6; ++i)
    {
        std::string table = ks + ".t" + std::to_string(i);
        // No wait or retry follows: the call's return is itself taken as the sign that the table
        // is known everywhere.
        ASSERT_EQ(session->execute("CREATE TABLE " + table + " (k int PRIMARY KEY)"), CASS_OK)
            << session->lastMessage;
        // Each query is pinned to one node, so a node that does not know the table yet fails it
        // instead of another node answering in its place.
        for (size_t node = 0; node < m_nodes.size(); ++node)
            EXPECT_EQ(nodeSession(node).execute("SELECT k FROM " + table), CASS_OK)
                << table << " on " << m_nodes[node].name << ": " << nodeSession(node).lastMessage;
    }
}

} // namespace
} // namespace Orvel::CQLClient
