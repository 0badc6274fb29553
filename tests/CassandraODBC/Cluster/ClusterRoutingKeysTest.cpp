// The driver's load-balancing keys, checked on the cluster's nodes: which
// nodes coordinate the requests of a connection made from them.

#include <set>

#include <gtest/gtest.h>

#include "tests/CQLClient/Cluster/ClusterFixture.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

// Subtracts an earlier reading of the per-node counters from a later one, node by node. Nodes that
// the earlier reading lacks keep their full count: {5, 7, 9} minus {1, 7} gives {4, 0, 9}.
std::vector<int64_t> Minus(const std::vector<int64_t>& after, const std::vector<int64_t>& before)
{
    std::vector<int64_t> delta = after;
    for (size_t i = 0; (i < delta.size()) && (i < before.size()); ++i)
    {
        delta[i] -= before[i];
    }
    return delta;
}

// Joins the parameters of an error into one line, so that a failed write shows the details behind
// its message key.
std::string Parameters(const Support::ErrorException& raised)
{
    std::string text;
    for (const auto& parameter : raised.GetMessageParameters())
    {
        text += parameter.ToUtf8String() + "; ";
    }
    return text;
}

} // namespace

// Combines the driver's live connections with an administrative view of the cluster: the driver
// sends the writes, and the probe creates the tables and reads each node's counters to show where
// the writes went.
class ClusterRoutingKeysTest : public LiveFixture, protected CQLClient::ClusterProbe
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        openCluster();
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the probe is closed while the fixture
        // beneath it still stands.
        closeCluster();
        LiveFixture::TearDown();
    }

    // Writes (key, 0) at ONE through a prepared statement of the driver's client.
    static void WriteKeyed(CassandraClient* client, const std::string& table, int32_t key)
    {
        // The context carries the request through its steps: PrepareText leaves the prepared
        // statement in it, the bound statement is made from that, and ExecuteStatement sends it.
        // The value of v is a literal, so the key is the only marker, at index 0.
        CQLQueryContext context(client->GetSession());
        client->PrepareText("INSERT INTO " + table + " (k, v) VALUES (?, 0)", context);
        context.m_statement.Reset(cass_prepared_bind(context.m_prepared.Get()));
        cass_statement_bind_int32(context.m_statement.Get(), 0, key);
        // A bound statement keeps the library's LOCAL_ONE, which a replica
        // in the other data centre cannot meet.
        cass_statement_set_consistency(context.m_statement.Get(), CASS_CONSISTENCY_ONE);
        // Filled by RaisedKey only when the call fails; it starts out empty because the failure
        // message reads it.
        Support::ErrorException raised(Support::orvel_wstring(u""));
        EXPECT_EQ("", RaisedKey([&]() { client->ExecuteStatement(context); }, &raised)) << Parameters(raised);
    }
};

// Which nodes coordinate a connection's requests, per policy and list key:
// each of them some, no other.
TEST_F(ClusterRoutingKeysTest, LoadBalancingKeysSendRequestsToTheirNodesOnly)
{
    // The replica counts match the nodes the cases expect in each data centre, two in dc1 and one
    // in dc2. Every node therefore holds every row, and token awareness alone excludes none of
    // them.
    const std::string ks =
        makeKeyspace("odbc_cluster_policy", "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}");
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".t (k int PRIMARY KEY, v int)"), CASS_OK)
        << m_admin->lastMessage;
    const std::string& n1 = m_nodes[0].address;
    const std::string& n2 = m_nodes[1].address;
    const std::string& n3 = m_nodes[2].address;
    struct Case
    {
        const char* what;
        // A key left out keeps the driver's default: the token-unaware case names no policy and
        // still expects the nodes that policy 0 gives.
        LiveKeys keys;
        // Zero-based positions in m_nodes. The host black list expects node 2 although Host does
        // not name it, because the driver also uses nodes it discovers through its contact points.
        std::set<size_t> nodes;
    };
    // Policy 0 is the library's data-centre-aware one, its local data centre
    // that of the first host.
    const Case cases[] = {
        {"round robin", {{"Host", n1}, {"COLoadBalancingPolicy", "1"}}, {0, 1, 2}},
        {"data-centre aware, host in dc1", {{"Host", n1}, {"COLoadBalancingPolicy", "0"}}, {0, 1}},
        {"data-centre aware, host in dc2", {{"Host", n3}, {"COLoadBalancingPolicy", "0"}}, {2}},
        {"data-centre aware, token-unaware", {{"Host", n1}, {"EnableTokenAware", "0"}}, {0, 1}},
        {"host white list",
         {{"Host", n1 + "," + n2}, {"COLoadBalancingPolicy", "1"}, {"WhitelistFilteringHosts", n2}},
         {1}},
        {"host black list",
         {{"Host", n1 + "," + n2}, {"COLoadBalancingPolicy", "1"}, {"BlacklistFilteringHosts", n1}},
         {1, 2}},
        {"data-centre white list dc2, host in dc1",
         {{"Host", n1}, {"WhitelistDatacenterFilteringHosts", "dc2"}},
         {2}},
        {"data-centre black list dc1",
         {{"Host", n1 + "," + n3},
          {"COLoadBalancingPolicy", "1"},
          {"BlacklistDatacenterFilteringHosts", "dc1"}},
         {2}},
        {"data-centre black list dc2",
         {{"Host", n3 + "," + n1},
          {"COLoadBalancingPolicy", "1"},
          {"BlacklistDatacenterFilteringHosts", "dc2"}},
         {0, 1}},
    };
    // Per case, 15 keyed writes with the even keys and 15 plain-text writes with the odd ones.
    const int requests = 30;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one table and its counters keep growing, so each case is measured
        // against a reading taken before its first write.
        const std::vector<int64_t> before = nodeCounts("coordinator_write_latency", ks, "t");
        Support::AutoPtr<COConnection> connection = Connect(c.keys);
        CassandraClient* client = connection->GetClient();
        ASSERT_NE(nullptr, client);
        for (int i = 0; i < requests; ++i)
        {
            // Half keyed (bound), half plain text.
            if (0 == (i % 2))
            {
                WriteKeyed(client, ks + ".t", i);
            }
            else
            {
                EXPECT_EQ(
                    "", Run(client, "INSERT INTO " + ks + ".t (k, v) VALUES (" + std::to_string(i) + ", 0)"));
            }
        }
        const std::vector<int64_t> delta = Minus(nodeCounts("coordinator_write_latency", ks, "t"), before);
        int64_t total = 0;
        for (size_t node = 0; node < delta.size(); ++node)
        {
            total += delta[node];
            if (0 != c.nodes.count(node))
            {
                EXPECT_GT(delta[node], 0) << m_nodes[node].name << " got none";
            }
            else
            {
                EXPECT_EQ(0, delta[node]) << m_nodes[node].name << " is excluded";
            }
        }
        // Every write must be counted exactly once; a write sent again or missing from the
        // counters would show here even if the right nodes were used.
        EXPECT_EQ(requests, total);
    }
}

// With one replica per key, a token-aware connection has each keyed write
// coordinated by its replica: per node, coordinated writes equal the node's
// own. Without it, round robin coordinates writes of one key on every node.
TEST_F(ClusterRoutingKeysTest, TokenAwareKeySendsKeyedRequestsToTheirReplica)
{
    const std::string ks =
        makeKeyspace("odbc_cluster_token", "{'class': 'SimpleStrategy', 'replication_factor': 1}");
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".routed (k int PRIMARY KEY, v int)"), CASS_OK)
        << m_admin->lastMessage;
    ASSERT_EQ(m_admin->execute("CREATE TABLE " + ks + ".unrouted (k int PRIMARY KEY, v int)"), CASS_OK);
    const std::string hosts = allAddresses();

    Support::AutoPtr<COConnection> routed =
        Connect({{"Host", hosts}, {"COLoadBalancingPolicy", "1"}, {"EnableTokenAware", "1"}});
    ASSERT_NE(nullptr, routed->GetClient());
    // Sixty different keys spread over the token ring, so that each node can be expected to own
    // some of them.
    for (int32_t key = 0; key < 60; ++key)
    {
        WriteKeyed(routed->GetClient(), ks + ".routed", key);
    }
    const std::vector<int64_t> coordinated = nodeCounts("coordinator_write_latency", ks, "routed");
    const std::vector<int64_t> owned = nodeCounts("local_write_latency", ks, "routed");
    // Compared as whole vectors, so the counts must agree on each node and not just in total.
    EXPECT_EQ(owned, coordinated);
    for (size_t node = 0; node < owned.size(); ++node)
    {
        // Without this check, equal counts would prove little if a single node owned all the keys.
        EXPECT_GT(owned[node], 0) << m_nodes[node].name << " owns none of the keys";
    }

    Support::AutoPtr<COConnection> unrouted =
        Connect({{"Host", hosts}, {"COLoadBalancingPolicy", "1"}, {"EnableTokenAware", "0"}});
    ASSERT_NE(nullptr, unrouted->GetClient());
    for (int i = 0; i < 30; ++i)
    {
        // The same key each time gives all 30 writes one replica, so any spread among coordinators
        // comes from the policy and not from the key.
        WriteKeyed(unrouted->GetClient(), ks + ".unrouted", 7);
    }
    // Round robin over three nodes gives 30 / 3 = 10 writes each. These are absolute counts, so
    // nothing else may write to this table.
    EXPECT_EQ((std::vector<int64_t>{10, 10, 10}), nodeCounts("coordinator_write_latency", ks, "unrouted"));
    int64_t ownedTotal = 0;
    size_t owners = 0;
    for (int64_t count : nodeCounts("local_write_latency", ks, "unrouted"))
    {
        ownedTotal += count;
        // Counts the nodes that stored anything. With one replica and one key, a single node must
        // hold all 30 writes, whichever node coordinated them.
        owners += (count > 0) ? 1 : 0;
    }
    EXPECT_EQ(30, ownedTotal);
    EXPECT_EQ(1u, owners);
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
