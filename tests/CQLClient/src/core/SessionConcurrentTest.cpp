#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "cassandra.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"

namespace Orvel::CQLClient {
namespace {

using Frame = ScriptedServer::Frame;
using Action = ScriptedServer::Action;

// Holds the I/O thread inside the log call made just before the last pool
// connection completes the connect, until the test lets it go.
std::atomic<int> s_readyCount{0};
std::atomic<bool> s_held{false};
std::atomic<bool> s_release{false};

void holdAtLastPoolConnection(const CassLogMessage* message, void*) {
  if (std::strncmp(message->message, "Connection to ", 14) != 0 || !std::strstr(message->message, " ready")) return;
  if (++s_readyCount != 2) return; // two pooled connections per host
  s_held = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!s_release && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(SessionConcurrentTest, ConcurrentFreeWhileConnectingIsNotOverriddenByTheConnect) {
  s_readyCount = 0;
  s_held = false;
  s_release = false;
  ScriptedServer server([](const Frame& request) { return Action{ScriptedServer::voidResult(request), false}; });
  cass_log_set_callback(holdAtLastPoolConnection, nullptr);
  cass_log_set_level(CASS_LOG_DEBUG);
  CassCluster* cluster = cass_cluster_new();
  cass_cluster_set_contact_points(cluster, "127.0.0.1");
  cass_cluster_set_port(cluster, server.port());
  CassSession* session = cass_session_new();
  CassFuture* connect = cass_session_connect(session, cluster);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!s_held && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(s_held.load());
  // The session starts closing while the loop is about to finish the connect.
  std::thread closer([session] { cass_session_free(session); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s_release = true;
  // Once close() has begun, the session must not become "connected" again:
  // that would let other threads submit past close()'s barrier.
  EXPECT_NE(cass_future_error_code(connect), CASS_OK);
  closer.join();
  cass_future_free(connect);
  cass_cluster_free(cluster);
  cass_log_set_level(CASS_LOG_DISABLED);
  cass_log_set_callback(nullptr, nullptr);
}

} // namespace
} // namespace Orvel::CQLClient
