/*
 * Provides the shared base for tests that talk to a real node. SetUp reads the address from the
 * environment and connects, the helpers run or prepare CQL on that session, and TearDown releases
 * it. The smart pointers free results and futures when they go out of scope, while statements and
 * prepared handles remain the caller's to free.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "cassandra.h"

namespace Orvel::CQLClient {

struct ResultDeleter {
  void operator()(const CassResult* result) const { cass_result_free(result); }
};
using ResultPtr = std::unique_ptr<const CassResult, ResultDeleter>;

struct FutureDeleter {
  void operator()(CassFuture* future) const { cass_future_free(future); }
};
using FuturePtr = std::unique_ptr<CassFuture, FutureDeleter>;

// Copies the text into a string, so it outlives the future. It may be called on a successful
// future too, as runStatement does.
inline std::string futureMessage(CassFuture* future) {
  const char* text = nullptr;
  size_t length = 0;
  cass_future_error_message(future, &text, &length);
  return std::string(text, length);
}

// A session on the plain test node (ORVEL_TEST_CASSANDRA_PLAIN = host[:port]).
// Fails, never skips, when the variable is unset or the node is absent.
class LiveSessionTest : public ::testing::Test {
protected:
  static std::string endpoint(const char* variable, int& port) {
    const char* value = std::getenv(variable);
    // An unset and an empty variable are treated alike: the empty host makes SetUp fail, and port
    // is left as it was.
    if (!value || !*value) return {};
    std::string text = value;
    port = 9042;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos && text.find(':') == colon) {
      port = std::atoi(text.c_str() + colon + 1);
      text.resize(colon);
    }
    return text;
  }

  void SetUp() override {
    int port = 9042;
    std::string host = endpoint("ORVEL_TEST_CASSANDRA_PLAIN", port);
    ASSERT_FALSE(host.empty()) << "ORVEL_TEST_CASSANDRA_PLAIN is not set";
    m_cluster = cass_cluster_new();
    cass_cluster_set_contact_points(m_cluster, host.c_str());
    cass_cluster_set_port(m_cluster, port);
    cass_cluster_set_connect_timeout(m_cluster, 10000);
    // The largest signed 32-bit number of milliseconds, about 24 days, so in practice no request
    // ends by the client's timeout.
    cass_cluster_set_request_timeout(m_cluster, 2147483647u);
    m_session = cass_session_new();
    FuturePtr connect(cass_session_connect(m_session, m_cluster));
    ASSERT_EQ(cass_future_error_code(connect.get()), CASS_OK) << futureMessage(connect.get());
  }

  void TearDown() override {
    // GoogleTest calls TearDown even when an assertion in SetUp has failed, so both members may
    // still be null; a test may also have freed the session and cleared the pointer.
    if (m_session) cass_session_free(m_session);
    if (m_cluster) cass_cluster_free(m_cluster);
  }

  // Runs a text statement; fails the test on an error.
  ResultPtr run(const std::string& cql) {
    CassStatement* statement = cass_statement_new(cql.c_str(), 0);
    FuturePtr future(cass_session_execute(m_session, statement));
    cass_statement_free(statement);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The test
    // therefore continues after an error, and callers may get an empty pointer.
    EXPECT_EQ(cass_future_error_code(future.get()), CASS_OK) << cql << ": " << futureMessage(future.get());
    return ResultPtr(cass_future_get_result(future.get()));
  }

  // Prepares; fails the test on an error.
  const CassPrepared* prepare(const std::string& cql) {
    FuturePtr future(cass_session_prepare(m_session, cql.c_str()));
    EXPECT_EQ(cass_future_error_code(future.get()), CASS_OK) << cql << ": " << futureMessage(future.get());
    // The caller owns the handle and must pass it to cass_prepared_free; after a failure, check
    // for null first.
    return cass_future_get_prepared(future.get());
  }

  // Executes and returns the error code (message in lastMessage).
  CassError runStatement(CassStatement* statement, ResultPtr* result = nullptr) {
    FuturePtr future(cass_session_execute(m_session, statement));
    CassError rc = cass_future_error_code(future.get());
    // Overwritten by each call, successful or not, so read it before running the next statement.
    lastMessage = futureMessage(future.get());
    if (result) result->reset(cass_future_get_result(future.get()));
    return rc;
  }

  // A fresh keyspace per test run, so that tests never see each other's data.
  std::string makeKeyspace(const std::string& stem) {
    // The process id separates parallel runs, as in "cqlclient_bigpage_4711". Ids are reused, so a
    // keyspace left by an aborted run is dropped first.
    std::string name = stem + "_" + std::to_string(::getpid());
    run("DROP KEYSPACE IF EXISTS " + name);
    run("CREATE KEYSPACE " + name +
        " WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}");
    return name;
  }

  std::string lastMessage;
  CassCluster* m_cluster = nullptr;
  CassSession* m_session = nullptr;
};

} // namespace Orvel::CQLClient
