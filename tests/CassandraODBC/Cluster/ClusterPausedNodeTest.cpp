// A statement's requests to a node that stops answering (its JVM paused with
// SIGSTOP): the query time-out and a cancel end the wait, the statement works
// again once the node runs, and a disconnect never waits for the node. The
// node is one of the cluster's, paused under the cluster's resource lock.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstdlib>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/COStatement.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIStatement.h"
#include "DSI/IDataEngine.h"
#include "DSI/IQueryExecutor.h"
#include "tests/CQLClient/Cluster/ClusterFixture.h"
#include "tests/CassandraODBC/Live/LiveFixture.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {

namespace {

using Clock = std::chrono::steady_clock;

// Whether the node answers an OPTIONS request on a connection of its own
// within the wait. A paused node's kernel still accepts the connection, but
// nothing reads the request.
bool AnswersOptions(const std::string& address, std::chrono::milliseconds wait)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(9042);
    if (1 != inet_pton(AF_INET, address.c_str(), &target.sin_addr))
    {
        return false;
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
    {
        return false;
    }
    // Version 4 request, stream 0, opcode OPTIONS, empty body.
    const unsigned char options[9] = {0x04, 0, 0, 0, 0x05, 0, 0, 0, 0};
    bool answered = false;
    if ((0 == ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof(target))) &&
        (static_cast<ssize_t>(sizeof(options)) == ::send(socket, options, sizeof(options), MSG_NOSIGNAL)))
    {
        pollfd readable{socket, POLLIN, 0};
        unsigned char reply = 0;
        answered = (1 == ::poll(&readable, 1, static_cast<int>(wait.count()))) && (1 == ::recv(socket, &reply, 1, 0));
    }
    ::close(socket);
    return answered;
}

// Pauses the node and lets it run again when it goes, also when the test
// fails, and after 20 s at the latest: a wait the driver fails to end then
// ends with the node's answer, and the test fails instead of hanging. The
// pause counts once the node leaves a request of its own unanswered.
class NodePause
{
public:
    explicit NodePause(const CQLClient::ClusterNode& node) : m_node(node)
    {
        if (0 == CQLClient::controlClusterNode("pause", m_node))
        {
            m_isPaused = true;
            m_isSilent = !AnswersOptions(m_node.address, std::chrono::milliseconds(500));
            EXPECT_TRUE(m_isSilent) << m_node.name << " at " << m_node.address << " still answers when paused";
        }
        m_watchdog = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return !m_isPaused; });
            ResumeLocked();
        });
    }
    ~NodePause()
    {
        Resume();
        m_watchdog.join();
    }
    NodePause(const NodePause&) = delete;
    NodePause& operator=(const NodePause&) = delete;

    bool IsPaused()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_isPaused && m_isSilent;
    }
    void Resume()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ResumeLocked();
        }
        m_wake.notify_all();
    }

private:
    void ResumeLocked()
    {
        if (m_isPaused)
        {
            m_isPaused = false;
            EXPECT_EQ(0, CQLClient::controlClusterNode("resume", m_node));
        }
    }

    CQLClient::ClusterNode m_node;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_isPaused = false;
    bool m_isSilent = false;
    std::thread m_watchdog;
};

} // namespace

class ClusterPausedNodeTest : public LiveFixture, protected CQLClient::ClusterProbe
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        // The Driver Manager's side sets the client kind before statements exist.
        m_environment->SetProperty(DSI::DSI_ENV_CLIENT_KIND, Support::AttributeData::MakeNewInt32AttributeData(0));
        m_nodes = nodesFromEnvironment();
        ASSERT_EQ(3u, m_nodes.size()) << "scripts/cassandra env names the cluster's nodes";
        const std::string& address = m_nodes[2].address;
        m_connection = Connect({{"Host", address}, {"WhitelistFilteringHosts", address}, {"QueryMode", "1"}});
        ASSERT_NE(nullptr, m_connection->GetClient());
        m_statement.reset(static_cast<COStatement*>(m_connection->CreateStatement().Detach()));
    }

    void TearDown() override
    {
        m_statement.reset();
        m_sqlConnection = Support::AutoPtr<COConnection>();
        m_connection = Support::AutoPtr<COConnection>();
        LiveFixture::TearDown();
    }

    void SetTimeout(uint64_t seconds)
    {
        m_statement->SetProperty(DSI::DSI_STMT_QUERY_TIMEOUT,
                                 Support::AttributeData::MakeNewUIntNativeAttributeData(seconds));
    }

    // Runs the text directly (prepared, and executed too when asked): the
    // state it fails with, DIAG_01000 on success.
    Support::DiagState Run(const char* text, bool execute = false)
    {
        Support::AutoPtr<DSI::IDataEngine> engine = m_statement->CreateDataEngine();
        engine->SetDirectExecution();
        try
        {
            Support::AutoPtr<DSI::IQueryExecutor> executor = engine->Prepare(Support::orvel_wstring::FromUtf8(text));
            if (execute)
            {
                executor->Execute(nullptr, nullptr, nullptr, nullptr);
            }
        }
        catch (const Support::ErrorException& failure)
        {
            m_key = failure.GetMessageKey().ToUtf8String();
            return failure.GetDiagState();
        }
        catch (const std::exception& failure)
        {
            m_key = failure.what();
            return Support::DIAG_HY000;
        }
        return Support::DIAG_01000;
    }

    Support::AutoPtr<COConnection> m_connection;
    // A SQL-mode connection, for the tests that need one.
    Support::AutoPtr<COConnection> m_sqlConnection;
    std::unique_ptr<COStatement> m_statement;
    std::string m_key;
};

TEST_F(ClusterPausedNodeTest, TimeOutAndCancelEndTheWaitAndTheStatementWorksAfterwards)
{
    const char* const query = "SELECT release_version FROM system.local";
    ASSERT_EQ(Support::DIAG_01000, Run(query));
    NodePause pause(m_nodes[2]);
    ASSERT_TRUE(pause.IsPaused());

    SetTimeout(2);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(Support::DIAG_HYT00, Run(query)) << m_key;
    Clock::duration waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::seconds(5));

    // No time-out: only the cancel from another thread ends the wait.
    SetTimeout(0);
    std::thread canceler([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        m_statement->OnCancel();
    });
    start = Clock::now();
    const Support::DiagState canceled = Run(query);
    waited = Clock::now() - start;
    canceler.join();
    EXPECT_EQ(Support::DIAG_HY008, canceled) << m_key;
    EXPECT_LT(waited, std::chrono::milliseconds(1500));

    pause.Resume();
    m_statement->ClearCancel();
    SetTimeout(20);
    EXPECT_EQ(Support::DIAG_01000, Run(query)) << m_key;
}

// Planning a SQL key lookup reads the table's indexes: those requests obey
// the statement's time-out and cancel as its own requests do.
TEST_F(ClusterPausedNodeTest, PlanningRequestsObeyTimeOutAndCancel)
{
    ASSERT_EQ(Support::DIAG_01000, Run("CREATE KEYSPACE IF NOT EXISTS h6_cluster WITH replication = "
                                       "{'class': 'SimpleStrategy', 'replication_factor': 3}"))
        << m_key;
    ASSERT_EQ(Support::DIAG_01000, Run("CREATE TABLE IF NOT EXISTS h6_cluster.keyed (k int PRIMARY KEY, v int)"))
        << m_key;
    const std::string& address = m_nodes[2].address;
    m_sqlConnection = Connect({{"Host", address}, {"WhitelistFilteringHosts", address}, {"QueryMode", "0"}});
    ASSERT_NE(nullptr, m_sqlConnection->GetClient());
    m_statement.reset(static_cast<COStatement*>(m_sqlConnection->CreateStatement().Detach()));
    const char* const lookup = "SELECT v FROM h6_cluster.keyed WHERE k = 1";
    ASSERT_EQ(Support::DIAG_01000, Run(lookup, true)) << m_key;
    {
        NodePause pause(m_nodes[2]);
        ASSERT_TRUE(pause.IsPaused());

        SetTimeout(2);
        Clock::time_point start = Clock::now();
        EXPECT_EQ(Support::DIAG_HYT00, Run(lookup, true)) << m_key;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));

        SetTimeout(0);
        std::thread canceler([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            m_statement->OnCancel();
        });
        start = Clock::now();
        const Support::DiagState canceled = Run(lookup, true);
        const Clock::duration waited = Clock::now() - start;
        canceler.join();
        EXPECT_EQ(Support::DIAG_HY008, canceled) << m_key;
        EXPECT_LT(waited, std::chrono::seconds(3));
    }
    m_statement->ClearCancel();
    SetTimeout(20);
    EXPECT_EQ(Support::DIAG_01000, Run(lookup, true)) << m_key;
}

// Connects that the node's pause catches anywhere in their handshake,
// start-up or schema reads end within their login time-out, whatever the
// outcome.
TEST_F(ClusterPausedNodeTest, ConnectsCaughtByAPauseEndWithinTheLoginTimeout)
{
    const std::string address = m_nodes[2].address;
    constexpr int COUNT = 80;
    std::vector<Clock::duration> waited(COUNT);
    std::vector<std::string> keys(COUNT);
    std::vector<std::thread> connects;
    // The pause lands while connects keep starting: some are caught in
    // their handshake, some in the reads after it.
    std::unique_ptr<NodePause> pause;
    std::thread pauser;
    for (int i = 0; i < COUNT; ++i)
    {
        if (COUNT / 2 == i)
        {
            pauser = std::thread([this, &pause] { pause.reset(new NodePause(m_nodes[2])); });
        }
        connects.emplace_back([this, &waited, &keys, address, i] {
            Support::AutoPtr<COConnection> connection = MakeConnection();
            connection->SetProperty(CONN_PROPERTY_LOGIN_TIMEOUT,
                                    Support::AttributeData::MakeNewUInt32AttributeData(3));
            const Clock::time_point start = Clock::now();
            keys[i] = RaisedKey([&]() {
                connection->Connect(ToSettings({{"Host", address}, {"WhitelistFilteringHosts", address}}));
            });
            waited[i] = Clock::now() - start;
            connection->Disconnect();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pauser.join();
    for (std::thread& connect : connects)
    {
        connect.join();
    }
    ASSERT_TRUE(pause->IsPaused());
    pause.reset();
    for (int i = 0; i < COUNT; ++i)
    {
        EXPECT_LT(waited[i], std::chrono::seconds(8)) << i << " " << keys[i];
    }
}

TEST_F(ClusterPausedNodeTest, DisconnectDoesNotWaitForAPausedNode)
{
    NodePause pause(m_nodes[2]);
    ASSERT_TRUE(pause.IsPaused());
    const Clock::time_point start = Clock::now();
    m_statement.reset();
    m_connection->Disconnect();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
