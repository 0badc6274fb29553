// A parameter array written through unixODBC while a node of the three-node
// cluster stops: the rows reported written are in the table, and any other
// row in it is one the diagnostics say may have been partly written. Fails,
// never skips, without the cluster.
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Cluster/ClusterNodeControl.h"
#include "tests/e2e/DriverEndToEndFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

const char* const KEYSPACE = "h2a_cluster_written";

// Stops the node in the background from construction on; starts it again
// (the script waits for the ring) in Start or, when the test failed before,
// on destruction.
class NodeStop
{
public:
    explicit NodeStop(const std::string& name) : m_name(name)
    {
        m_stopper = std::thread([this] { m_stopStatus = ControlNode("stop", m_name); });
    }
    ~NodeStop()
    {
        if (!m_isStarted)
        {
            Start();
        }
    }
    NodeStop(const NodeStop&) = delete;
    NodeStop& operator=(const NodeStop&) = delete;

    int Start()
    {
        if (m_stopper.joinable())
        {
            m_stopper.join();
        }
        m_isStarted = true;
        EXPECT_EQ(0, m_stopStatus) << "stop " << m_name;
        return ControlNode("start", m_name);
    }

private:
    std::string m_name;
    std::thread m_stopper;
    int m_stopStatus = -1;
    bool m_isStarted = false;
};

class ClusterWrittenRowsEndToEndTest : public DriverEndToEndTest
{};

TEST_F(ClusterWrittenRowsEndToEndTest, RowsReportedWrittenWhileANodeStopsAreExactlyTheTablesRows)
{
    const std::vector<std::string> addresses = SplitList(getenv("ORVEL_TEST_CASSANDRA_CLUSTER"));
    const std::vector<std::string> names = SplitList(getenv("ORVEL_TEST_CASSANDRA_CLUSTER_NODES"));
    ASSERT_EQ(3u, addresses.size()) << "ORVEL_TEST_CASSANDRA_CLUSTER must name the cluster's three nodes";
    ASSERT_EQ(3u, names.size()) << "ORVEL_TEST_CASSANDRA_CLUSTER_NODES must name the cluster's three nodes";
    const std::string hosts = "Host=" + addresses[0] + "," + addresses[1] + "," + addresses[2] + ";Port=9042;";
    const std::string table = std::string(KEYSPACE) + ".rows";
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, hosts));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE KEYSPACE IF NOT EXISTS " + std::string(KEYSPACE) +
                                " WITH replication = {'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}"));
    ASSERT_NO_FATAL_FAILURE(Run("DROP TABLE IF EXISTS " + table));
    ASSERT_NO_FATAL_FAILURE(Run("CREATE TABLE " + table + " (k int PRIMARY KEY, v int)"));

    const SQLULEN count = 200000;
    std::vector<SQLINTEGER> keys(count);
    for (SQLULEN i = 0; i < count; ++i)
    {
        keys[i] = static_cast<SQLINTEGER>(i + 1);
    }
    std::vector<SQLUSMALLINT> statuses(count, 0xFFFF);
    SQLULEN processed = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(SQL_DSN, hosts + "QueryMode=0;"));
    const std::string insert = "INSERT INTO " + table + " (k, v) VALUES (?, ?)";
    ASSERT_EQ(SQL_SUCCESS, SQLPrepare(m_statement, (SQLCHAR*)insert.c_str(), SQL_NTS)) << StatementDiagnostics();
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMSET_SIZE, (SQLPOINTER)count, 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0));
    ASSERT_EQ(SQL_SUCCESS, SQLSetStmtAttr(m_statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0));
    for (SQLUSMALLINT parameter = 1; parameter <= 2; ++parameter)
    {
        ASSERT_EQ(SQL_SUCCESS, SQLBindParameter(m_statement, parameter, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER,
                                                0, 0, keys.data(), 0, nullptr));
    }
    SQLRETURN result = SQL_ERROR;
    std::string diagnostics;
    {
        // The first contact point, which also carries the control connection.
        NodeStop stop(names[0]);
        result = SQLExecute(m_statement);
        diagnostics = StatementDiagnostics();
        ASSERT_EQ(0, stop.Start()) << "start " << names[0];
    }

    // Rows the diagnostics leave open.
    std::vector<std::pair<SQLULEN, SQLULEN>> open;
    const std::regex partly("Rows ([0-9]+) to ([0-9]+) of the statement may have been partly written");
    for (std::sregex_iterator match(diagnostics.begin(), diagnostics.end(), partly), end; match != end; ++match)
    {
        open.emplace_back(std::stoull((*match)[1]), std::stoull((*match)[2]));
    }
    const auto isOpen = [&open](SQLULEN row) {
        for (const auto& range : open)
        {
            if ((row >= range.first) && (row <= range.second))
            {
                return true;
            }
        }
        return false;
    };

    // Read at ALL once the node is back: every replica answers.
    ASSERT_NO_FATAL_FAILURE(Connect(CQL_DSN, hosts + "TunableConsistency=5;"));
    std::set<SQLULEN> written;
    for (const std::vector<std::string>& row : Query("SELECT k FROM " + table))
    {
        written.insert(std::stoull(row[0]));
    }
    SQLULEN used = 0;
    SQLULEN reported = 0;
    for (SQLULEN row = 1; row <= count; ++row)
    {
        const SQLUSMALLINT status = statuses[row - 1];
        if (SQL_PARAM_UNUSED != status)
        {
            ASSERT_EQ(row - 1, used) << "set " << row << " processed after an unused one";
            ++used;
        }
        if (SQL_PARAM_SUCCESS == status)
        {
            ++reported;
            EXPECT_EQ(1u, written.count(row)) << "set " << row << " reported written is not in the table\n"
                                              << diagnostics;
        }
        else if (0 != written.count(row))
        {
            EXPECT_TRUE(isOpen(row)) << "row " << row << " is in the table, its set reported " << status << "\n"
                                     << diagnostics;
        }
    }
    EXPECT_EQ(used, processed);
    // The call fails when no set was written or the run stopped with sets
    // left.
    if ((0 == reported) || (used < count))
    {
        EXPECT_EQ(SQL_ERROR, result) << diagnostics;
    }
    else
    {
        EXPECT_TRUE(SQL_SUCCEEDED(result)) << diagnostics;
        EXPECT_EQ((reported == count) ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO, result) << diagnostics;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
