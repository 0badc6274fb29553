#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Cluster/ClusterNodeControl.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// A driver test against the three-node cluster: its nodes' addresses and
// names, the Host and Port keys that name them all, and a keyspace with two
// replicas in dc1 (the first two nodes) and one in dc2.
class ClusterEndToEndTest : public DriverEndToEndTest
{
protected:
    // Connects in CQL mode and makes the keyspace's tables (name, columns)
    // anew; fails without the cluster's environment.
    void SetUpTables(const std::string& keyspace, const std::vector<std::pair<std::string, std::string>>& tables)
    {
        m_addresses = SplitList(std::getenv("ORVEL_TEST_CASSANDRA_CLUSTER"));
        m_names = SplitList(std::getenv("ORVEL_TEST_CASSANDRA_CLUSTER_NODES"));
        ASSERT_EQ(3u, m_addresses.size()) << "ORVEL_TEST_CASSANDRA_CLUSTER must name the cluster's three nodes";
        ASSERT_EQ(3u, m_names.size()) << "ORVEL_TEST_CASSANDRA_CLUSTER_NODES must name the cluster's three nodes";
        m_hosts = "Host=" + m_addresses[0] + "," + m_addresses[1] + "," + m_addresses[2] + ";Port=9042;";
        ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, m_hosts));
        ASSERT_NO_FATAL_FAILURE(Run("CREATE KEYSPACE IF NOT EXISTS " + keyspace +
                                    " WITH replication = {'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}"));
        for (const auto& [name, columns] : tables)
        {
            ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + keyspace + "." + name));
            ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + keyspace + "." + name + " " + columns));
        }
    }

    std::vector<std::string> m_addresses;
    std::vector<std::string> m_names;
    std::string m_hosts;
};

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
