#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>

#include "CQLClient/src/protocol/ByteWriter.h"
#include "cassandra.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"

namespace Orvel::CQLClient {
namespace {

using Frame = ScriptedServer::Frame;
using Action = ScriptedServer::Action;

// Three scripted nodes on 127.0.0.11-13 sharing one port; node 3 is in dc2.
// Ring: node 1 owns up to -4e18, node 2 up to 0, node 3 up to 9e18, node 1 wraps.
class SessionRoutingTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* addresses[3] = {"127.0.0.11", "127.0.0.12", "127.0.0.13"};
    const char* dcs[3] = {"dc1", "dc1", "dc2"};
    const char* tokens[3] = {"-4000000000000000000", "0", "9000000000000000000"};
    int port = 0;
    for (int i = 0; i < 3; ++i) {
      m_servers[i] = std::make_unique<ScriptedServer>([this, i](const Frame& f) { return answer(i, f); },
                                                      addresses[i], port);
      ASSERT_GT(m_servers[i]->port(), 0) << "cannot listen on " << addresses[i];
      port = m_servers[i]->port();
      ScriptedServer::Node local;
      local.dataCenter = dcs[i];
      local.token = tokens[i];
      m_servers[i]->setLocal(local);
      for (int j = 0; j < 3; ++j) {
        if (j == i) continue;
        ScriptedServer::Node peer;
        peer.address = addresses[j];
        peer.dataCenter = dcs[j];
        peer.token = tokens[j];
        m_servers[i]->addPeer(peer);
      }
      m_servers[i]->addKeyspace("ks", 1);
    }
    m_port = port;
  }

  Action answer(int node, const Frame& request) {
    if (request.opcode == 0x09) { // PREPARE "... ks.t (k) ...": one int bind column, the partition key
      std::vector<uint8_t> body;
      ByteWriter writer(body);
      writer.writeInt(4);
      writer.writeShortBytes("PID");
      writer.writeInt(1);
      writer.writeInt(1);
      writer.writeInt(1);
      writer.writeShort(0);
      writer.writeString("ks");
      writer.writeString("t");
      writer.writeString("k");
      writer.writeShort(CASS_VALUE_TYPE_INT);
      writer.writeInt(0x0004);
      writer.writeInt(0);
      return {ScriptedServer::frame(request, 0x08, body), false};
    }
    if (m_timingOut[node] > 0 && request.opcode == 0x07) { // a replica the coordinator waited for did not answer
      --m_timingOut[node];
      ++m_timedOut[node];
      std::vector<uint8_t> body;
      ByteWriter writer(body);
      const TimeOut& timeOut = m_timeOut;
      writer.writeInt(timeOut.writeType ? 0x1100 : 0x1200);
      writer.writeString("Operation timed out - received only " + std::to_string(timeOut.received) + " responses.");
      writer.writeShort(0x0004);
      writer.writeInt(timeOut.received);
      writer.writeInt(timeOut.blockFor);
      if (timeOut.writeType)
        writer.writeString(timeOut.writeType);
      else
        body.push_back(timeOut.dataPresent ? 1 : 0);
      return {ScriptedServer::frame(request, 0x00, body), false};
    }
    if (m_unavailable[node] && request.opcode == 0x07) { // too few replicas alive
      ++m_refused[node];
      std::vector<uint8_t> body;
      ByteWriter writer(body);
      writer.writeInt(0x1000);
      writer.writeString("Cannot achieve consistency level QUORUM");
      writer.writeShort(0x0004);
      writer.writeInt(2);
      writer.writeInt(1);
      return {ScriptedServer::frame(request, 0x00, body), false};
    }
    if (m_holding[node] > 0 && request.opcode == 0x07) { // waits for a replica that is paused
      --m_holding[node];
      ++m_held[node];
      return {{}, false, true};
    }
    if (m_refusing[node]) { // as a node does while it shuts down
      ++m_refused[node];
      std::vector<uint8_t> body;
      ByteWriter writer(body);
      writer.writeInt(0x1001);
      writer.writeString("Server is shutting down");
      return {ScriptedServer::frame(request, 0x00, body), false};
    }
    ++m_served[node];
    if (request.opcode == 0x07) ++m_answered[node];
    return {ScriptedServer::voidResult(request), false};
  }

  CassSession* connect(bool roundRobin, bool tokenAware, const char* dcWhitelist = "", unsigned nodeTimeoutMs = 0) {
    CassCluster* cluster = cass_cluster_new();
    if (nodeTimeoutMs != 0) cass_cluster_set_node_timeout(cluster, nodeTimeoutMs);
    cass_cluster_set_whitelist_dc_filtering(cluster, dcWhitelist);
    cass_cluster_set_contact_points(cluster, "127.0.0.11");
    cass_cluster_set_port(cluster, m_port);
    if (roundRobin) cass_cluster_set_load_balance_round_robin(cluster);
    cass_cluster_set_token_aware_routing(cluster, tokenAware ? cass_true : cass_false);
    CassSession* session = cass_session_new();
    CassFuture* future = cass_session_connect(session, cluster);
    EXPECT_EQ(cass_future_error_code(future), CASS_OK);
    cass_future_free(future);
    cass_cluster_free(cluster);
    return session;
  }

  void execute(CassSession* session, CassStatement* statement) {
    CassFuture* future = cass_session_execute(session, statement);
    EXPECT_EQ(cass_future_error_code(future), CASS_OK);
    cass_future_free(future);
  }

  std::array<int, 3> served() const { return {m_served[0].load(), m_served[1].load(), m_served[2].load()}; }
  void reset() {
    for (auto& count : m_served) count = 0;
  }

  // What a coordinator's time-out says (a write time-out when writeType is set).
  struct TimeOut {
    int received = 1;
    int blockFor = 2;
    bool dataPresent = true;
    const char* writeType = nullptr;
  };

  std::array<std::unique_ptr<ScriptedServer>, 3> m_servers;
  TimeOut m_timeOut;
  std::array<std::atomic<bool>, 3> m_unavailable{};
  std::array<std::atomic<int>, 3> m_served{};
  std::array<std::atomic<int>, 3> m_refused{};
  std::array<std::atomic<bool>, 3> m_refusing{};
  std::array<std::atomic<int>, 3> m_timingOut{};
  std::array<std::atomic<int>, 3> m_timedOut{};
  std::array<std::atomic<int>, 3> m_holding{};
  std::array<std::atomic<int>, 3> m_held{};
  std::array<std::atomic<int>, 3> m_answered{}; // queries only
  int m_port = 0;
};

TEST_F(SessionRoutingTest, BoundStatementsGoToTheTokenOwner) {
  CassSession* session = connect(true, true);
  CassFuture* prepared = cass_session_prepare(session, "INSERT INTO ks.t (k) VALUES (?)");
  const CassPrepared* insert = cass_future_get_prepared(prepared);
  ASSERT_NE(insert, nullptr);
  cass_future_free(prepared);
  struct Case {
    int32_t key;
    int owner;
  };
  // token(1) = -4069959284402364209, token(2) = -3248873570005575792, token(3) = 9010454139840013625
  for (Case c : {Case{1, 0}, Case{2, 1}, Case{3, 0}}) {
    reset();
    for (int i = 0; i < 6; ++i) {
      CassStatement* bound = cass_prepared_bind(insert);
      cass_statement_bind_int32(bound, 0, c.key);
      execute(session, bound);
      cass_statement_free(bound);
    }
    std::array<int, 3> expected{};
    expected[static_cast<size_t>(c.owner)] = 6;
    EXPECT_EQ(served(), expected) << "key " << c.key;
  }
  cass_prepared_free(insert);
  cass_session_free(session);
}

TEST_F(SessionRoutingTest, DcAwareStaysInTheLocalDcAndRoundRobinUsesAll) {
  CassStatement* statement = cass_statement_new("SELECT 1", 0);
  CassSession* dcAware = connect(false, true);
  reset();
  for (int i = 0; i < 30; ++i) execute(dcAware, statement);
  std::array<int, 3> counts = served();
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_EQ(counts[2], 0);
  cass_session_free(dcAware);

  // The contact point's DC filtered out: the allowed DC becomes the local one.
  CassSession* remote = connect(false, true, "dc2");
  reset();
  for (int i = 0; i < 5; ++i) execute(remote, statement);
  EXPECT_EQ(served(), (std::array<int, 3>{0, 0, 5}));
  cass_session_free(remote);

  CassSession* roundRobin = connect(true, false);
  reset();
  for (int i = 0; i < 30; ++i) execute(roundRobin, statement);
  EXPECT_EQ(served(), (std::array<int, 3>{10, 10, 10}));
  cass_session_free(roundRobin);
  cass_statement_free(statement);
}

// A request that a node refused without running it goes to the next host;
// refused by every host, it fails with the last refusal.
TEST_F(SessionRoutingTest, RequestsRefusedUnrunGoToTheNextHostOnce) {
  CassSession* session = connect(true, false);
  CassStatement* statement = cass_statement_new("INSERT INTO ks.t (k) VALUES (1)", 0);
  m_refusing[0] = true;
  reset();
  for (int i = 0; i < 30; ++i) execute(session, statement);
  EXPECT_GT(m_refused[0].load(), 0);
  std::array<int, 3> counts = served();
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[1] + counts[2], 30);

  for (auto& refusing : m_refusing) refusing = true;
  for (auto& refused : m_refused) refused = 0;
  CassFuture* future = cass_session_execute(session, statement);
  EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_SERVER_OVERLOADED);
  const char* message = nullptr;
  size_t length = 0;
  cass_future_error_message(future, &message, &length);
  EXPECT_EQ(std::string(message, length), "Server is shutting down");
  cass_future_free(future);
  EXPECT_EQ((std::array<int, 3>{m_refused[0].load(), m_refused[1].load(), m_refused[2].load()}),
            (std::array<int, 3>{1, 1, 1}));
  cass_statement_free(statement);
  cass_session_free(session);
}

// A coordinator's time-out with no node stalled: as peers' default policies
// do, once more on that coordinator only for a read whose replicas answered
// without the data, or an idempotent write whose batch log was not written;
// otherwise the time-out stands at once, without adding load.
TEST_F(SessionRoutingTest, TimedOutRequestsGoAgainOnlyWhenPeersWould) {
  struct Case {
    const char* name;
    TimeOut timeOut;
    bool idempotent;
    unsigned nodeTimeoutMs; // the stall watch on: heartbeats find no stalled node
    int timeOuts;           // each node's next answers that time out
    int attempts;           // all on the first coordinator
    CassError expected;
  };
  const Case cases[] = {
      {"read, replicas missing", {1, 2, true, nullptr}, true, 0, 1, 1, CASS_ERROR_SERVER_READ_TIMEOUT},
      {"read, replicas missing, watched", {1, 2, false, nullptr}, true, 300, 1, 1, CASS_ERROR_SERVER_READ_TIMEOUT},
      {"read, data came", {2, 2, true, nullptr}, true, 0, 1, 1, CASS_ERROR_SERVER_READ_TIMEOUT},
      {"read, no data", {2, 2, false, nullptr}, true, 0, 1, 2, CASS_OK},
      {"read, no data twice", {2, 2, false, nullptr}, true, 0, 2, 2, CASS_ERROR_SERVER_READ_TIMEOUT},
      {"write", {1, 2, false, "SIMPLE"}, true, 0, 1, 1, CASS_ERROR_SERVER_WRITE_TIMEOUT},
      {"batch log", {0, 1, false, "BATCH_LOG"}, true, 0, 1, 2, CASS_OK},
      {"batch log, not idempotent", {0, 1, false, "BATCH_LOG"}, false, 0, 1, 1, CASS_ERROR_SERVER_WRITE_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CassSession* session = connect(true, false, "", c.nodeTimeoutMs);
    CassStatement* statement = cass_statement_new("SELECT k FROM ks.t", 0);
    cass_statement_set_is_idempotent(statement, c.idempotent ? cass_true : cass_false);
    m_timeOut = c.timeOut;
    for (int node = 0; node < 3; ++node) {
      m_timingOut[node] = c.timeOuts;
      m_timedOut[node] = 0;
      m_answered[node] = 0;
    }
    CassFuture* future = cass_session_execute(session, statement);
    ASSERT_TRUE(cass_future_wait_timed(future, 5 * 1000 * 1000));
    EXPECT_EQ(cass_future_error_code(future), c.expected);
    cass_future_free(future);
    int coordinators = 0;
    int attempts = 0;
    for (int node = 0; node < 3; ++node) {
      const int tries = m_timedOut[node] + m_answered[node];
      coordinators += tries > 0 ? 1 : 0;
      attempts += tries;
    }
    EXPECT_EQ(coordinators, 1);
    EXPECT_EQ(attempts, c.attempts);
    cass_statement_free(statement);
    cass_session_free(session);
  }
}

// A stalled node gets no request again: refused as Unavailable by the nodes
// that answer, the request fails at once rather than wait on the stalled one.
TEST_F(SessionRoutingTest, RequestsRefusedElsewhereNeverGoToAStalledNode) {
  CassSession* session = connect(true, false, "", 300);
  CassStatement* statement = cass_statement_new("INSERT INTO ks.t (k) VALUES (1)", 0);
  cass_statement_set_is_idempotent(statement, cass_true);
  m_servers[1]->setSilent(true);
  for (int i = 0; i < 6; ++i) execute(session, statement);
  const int unanswered = m_servers[1]->unansweredRequests();
  m_unavailable[0] = true;
  m_unavailable[2] = true;
  for (int i = 0; i < 3; ++i) {
    CassFuture* future = cass_session_execute(session, statement);
    ASSERT_TRUE(cass_future_wait_timed(future, 2 * 1000 * 1000)) << "the request went to the stalled node";
    EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_SERVER_UNAVAILABLE);
    cass_future_free(future);
  }
  EXPECT_EQ(m_servers[1]->unansweredRequests(), unanswered);
  m_servers[1]->setSilent(false);
  cass_statement_free(statement);
  cass_session_free(session);
}

// While a node is stalled, a coordinator that timed out a read may hold it
// again for as long (it keeps counting on the stalled replica until its own
// request to it expires): unanswered for the node time-out, the read goes
// to it afresh, and the fresh one's answer completes it.
// The session need not have found the node stalled before: a coordinator's
// time-out makes it ask every other node for a heartbeat.
TEST_F(SessionRoutingTest, TimedOutReadsHeldAgainWhileANodeStallsGoToTheCoordinatorAfresh) {
  for (const bool isStallKnown : {true, false}) {
  SCOPED_TRACE(isStallKnown ? "stall known" : "stall found by the time-out");
  CassSession* session = connect(true, false, "", 300);
  CassStatement* statement = cass_statement_new("SELECT k FROM ks.t", 0);
  cass_statement_set_is_idempotent(statement, cass_true);
  // Node 2 stops answering; reads sent to it move on, and it is found stalled.
  m_servers[1]->setSilent(true);
  for (int i = 0; isStallKnown && i < 6; ++i) execute(session, statement);
  for (int node : {0, 2}) {
    m_timingOut[node] = 1;
    m_holding[node] = 2;
    m_timedOut[node] = 0;
    m_held[node] = 0;
    m_answered[node] = 0;
  }
  CassFuture* future = cass_session_execute(session, statement);
  ASSERT_TRUE(cass_future_wait_timed(future, 10 * 1000 * 1000)) << "the read stayed with its coordinator";
  EXPECT_EQ(cass_future_error_code(future), CASS_OK);
  cass_future_free(future);
  // Timed out, held twice, then answered: all by one coordinator.
  const std::array<int, 3> counts = {m_answered[0].load(), m_answered[1].load(), m_answered[2].load()};
  const int coordinator = (m_timedOut[0] == 1) ? 0 : 2;
  EXPECT_EQ(m_timedOut[coordinator].load(), 1);
  EXPECT_EQ(m_held[coordinator].load(), 2);
  EXPECT_EQ(counts[coordinator], 1);
  EXPECT_EQ(m_timedOut[2 - coordinator].load() + m_held[2 - coordinator].load() + counts[2 - coordinator], 0);
  m_servers[1]->setSilent(false);
  cass_statement_free(statement);
  cass_session_free(session);
  }
}

} // namespace
} // namespace Orvel::CQLClient
