// Whether a failed request may have been applied: any attempt written to a
// connection and not answered by an error that proves it was not run.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CQLClient/src/protocol/ByteWriter.h"
#include "cassandra.h"
#include "tests/CQLClient/src/net/ScriptedServer.h"

namespace Orvel::CQLClient {
namespace {

using Frame = ScriptedServer::Frame;
using Action = ScriptedServer::Action;

// What the node answers to one attempt.
enum class Answer {
  Done,
  WriteTimeout,
  BatchLogTimeout,
  Unavailable,
  Overloaded,
  FunctionFailure,
  SyntaxError,
  Lose,
  Silence
};

std::vector<uint8_t> errorFrame(const Frame& request, Answer answer) {
  std::vector<uint8_t> body;
  ByteWriter writer(body);
  switch (answer) {
  case Answer::WriteTimeout:
  case Answer::BatchLogTimeout:
    writer.writeInt(0x1100);
    writer.writeString("Operation timed out - received only 1 responses.");
    writer.writeShort(CASS_CONSISTENCY_LOCAL_QUORUM);
    writer.writeInt(1);
    writer.writeInt(2);
    writer.writeString(answer == Answer::BatchLogTimeout ? "BATCH_LOG" : "SIMPLE");
    break;
  case Answer::Unavailable:
    writer.writeInt(0x1000);
    writer.writeString("Cannot achieve consistency level LOCAL_QUORUM");
    writer.writeShort(CASS_CONSISTENCY_LOCAL_QUORUM);
    writer.writeInt(2);
    writer.writeInt(1);
    break;
  case Answer::Overloaded:
    writer.writeInt(0x1001);
    writer.writeString("Server is shutting down");
    break;
  case Answer::FunctionFailure:
    writer.writeInt(0x1400);
    writer.writeString("the operation 'int / int' failed: / by zero");
    writer.writeString("system");
    writer.writeString("_div");
    writer.writeShort(2);
    writer.writeString("int");
    writer.writeString("int");
    break;
  default:
    writer.writeInt(0x2000);
    writer.writeString("line 1:0 no viable alternative");
    break;
  }
  return ScriptedServer::frame(request, 0x00, body);
}

// One scripted node; each request text (BATCH: "batch") takes the next of
// its answers, then Done.
class SessionOutcomeTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_server = std::make_unique<ScriptedServer>([this](const Frame& request) { return answer(request); });
    m_server->setBeforeAnswer([this](const Frame& request) {
      if (request.query.find("FROM system_schema.columns") != std::string::npos) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_schemaReads.push_back(request.query);
      }
      return Action{};
    });
    CassCluster* cluster = cass_cluster_new();
    cass_cluster_set_schema_on_demand(cluster, cass_true);
    cass_cluster_set_contact_points(cluster, "127.0.0.1");
    cass_cluster_set_port(cluster, m_server->port());
    cass_cluster_set_request_timeout(cluster, 500);
    m_session = cass_session_new();
    CassFuture* connected = cass_session_connect(m_session, cluster);
    ASSERT_EQ(cass_future_error_code(connected), CASS_OK);
    cass_future_free(connected);
    cass_cluster_free(cluster);
  }

  void TearDown() override { cass_session_free(m_session); }

  Action answer(const Frame& request) {
    const std::string key = (request.opcode == 0x0D) ? "batch" : request.query;
    Answer next = Answer::Done;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      std::deque<Answer>& answers = m_answers[key];
      if (!answers.empty()) {
        next = answers.front();
        answers.pop_front();
      }
      ++m_attempts[key];
    }
    switch (next) {
    case Answer::Done:
      return {ScriptedServer::voidResult(request), false};
    case Answer::Lose:
      return {{}, true};
    case Answer::Silence:
      return {{}, false, true};
    default:
      return {errorFrame(request, next), false};
    }
  }

  void script(const std::string& key, std::deque<Answer> answers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[key] = std::move(answers);
    m_attempts[key] = 0;
  }

  int attempts(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_attempts[key];
  }

  std::unique_ptr<ScriptedServer> m_server;
  CassSession* m_session = nullptr;
  std::mutex m_mutex;
  std::map<std::string, std::deque<Answer>> m_answers;
  std::map<std::string, int> m_attempts;
  std::vector<std::string> m_schemaReads; // system_schema.columns queries
};

TEST_F(SessionOutcomeTest, AFailedStatementMayHaveBeenAppliedWhenAnyAttemptReachedANode) {
  struct Case {
    const char* text;
    bool idempotent;
    std::deque<Answer> answers;
    CassError error;
    int attempts;
    bool mayHaveBeenApplied;
  };
  const Case cases[] = {
      // The coordinator timed out (a replica may have applied it, or replay
      // its batch log), then refused the re-send: the first attempt still may
      // have been applied.
      {"INSERT INTO ks.t (k) VALUES (1)", true, {Answer::BatchLogTimeout, Answer::Unavailable},
       CASS_ERROR_SERVER_UNAVAILABLE, 2, true},
      // A plain write's time-out is not sent again, idempotent or not.
      {"INSERT INTO ks.t (k) VALUES (8)", true, {Answer::WriteTimeout}, CASS_ERROR_SERVER_WRITE_TIMEOUT, 1, true},
      {"INSERT INTO ks.t (k) VALUES (2)", false, {Answer::WriteTimeout}, CASS_ERROR_SERVER_WRITE_TIMEOUT, 1, true},
      // Refused before it ran.
      {"INSERT INTO ks.t (k) VALUES (3)", true, {Answer::Unavailable}, CASS_ERROR_SERVER_UNAVAILABLE, 1, false},
      {"INSERT INTO ks.t (k) VALUES (4)", false, {Answer::Overloaded}, CASS_ERROR_SERVER_OVERLOADED, 1, false},
      {"INSERT INTO ks.t (k) VALUES (", false, {Answer::SyntaxError}, CASS_ERROR_SERVER_SYNTAX_ERROR, 1, false},
      // A function fails while the coordinator makes the mutations, before
      // any is sent (a condition's too, before its proposal).
      {"UPDATE ks.t SET v = intasblob(1 / 0) WHERE k IN (15, 16) IF EXISTS", false, {Answer::FunctionFailure},
       CASS_ERROR_SERVER_FUNCTION_FAILURE, 1, false},
      // Several partitions, or a condition: a node may have written some
      // before it found too few replicas for another, or committed a
      // proposal that a later round completes.
      {"UPDATE ks.t SET v = 1 WHERE k IN (1, 2)", false, {Answer::Unavailable}, CASS_ERROR_SERVER_UNAVAILABLE, 1,
       true},
      {"INSERT INTO ks.t (k) VALUES (5) IF NOT EXISTS", false, {Answer::Unavailable},
       CASS_ERROR_SERVER_UNAVAILABLE, 1, true},
      {"/* note */ BEGIN UNLOGGED BATCH INSERT INTO ks.t (k) VALUES (9); INSERT INTO ks.t (k) VALUES (10); "
       "APPLY BATCH",
       false, {Answer::Unavailable}, CASS_ERROR_SERVER_UNAVAILABLE, 1, true},
      {"begin counter batch UPDATE ks.c SET n = n + 1 WHERE k = 1; APPLY BATCH", false, {Answer::Unavailable},
       CASS_ERROR_SERVER_UNAVAILABLE, 1, true},
      // The words in literals, quoted names and comments say nothing; a
      // logged batch is checked whole before its batch log is written.
      {"INSERT INTO ks.\"if\" (k, v) VALUES (11, 'log in if you can') -- in\n", false, {Answer::Unavailable},
       CASS_ERROR_SERVER_UNAVAILABLE, 1, false},
      {"INSERT INTO ks.t (k, v) VALUES (12, $$ IN $$) /* IF */", false, {Answer::Unavailable},
       CASS_ERROR_SERVER_UNAVAILABLE, 1, false},
      {"BEGIN BATCH INSERT INTO ks.t (k) VALUES (13); INSERT INTO ks.t (k) VALUES (14); APPLY BATCH", false,
       {Answer::Unavailable}, CASS_ERROR_SERVER_UNAVAILABLE, 1, false},
      // Lost with its connection, or left unanswered past the request time-out.
      {"INSERT INTO ks.t (k) VALUES (6)", false, {Answer::Lose}, CASS_ERROR_LIB_CONNECTION_LOST, 1, true},
      {"INSERT INTO ks.t (k) VALUES (7)", false, {Answer::Silence}, CASS_ERROR_LIB_REQUEST_TIMED_OUT, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    script(c.text, c.answers);
    CassStatement* statement = cass_statement_new(c.text, 0);
    cass_statement_set_is_idempotent(statement, c.idempotent ? cass_true : cass_false);
    CassFuture* future = cass_session_execute(m_session, statement);
    EXPECT_EQ(cass_future_error_code(future), c.error);
    EXPECT_EQ(attempts(c.text), c.attempts);
    EXPECT_EQ(cass_future_may_have_been_applied(future), c.mayHaveBeenApplied ? cass_true : cass_false);
    cass_future_free(future);
    cass_statement_free(statement);
  }
}

TEST_F(SessionOutcomeTest, ABatchRefusedForTooFewReplicasWasAppliedInPartOnlyWhenUnlogged) {
  for (const CassBatchType type : {CASS_BATCH_TYPE_LOGGED, CASS_BATCH_TYPE_UNLOGGED}) {
    SCOPED_TRACE(type);
    script("batch", {Answer::Unavailable});
    CassBatch* batch = cass_batch_new(type);
    for (const char* text : {"INSERT INTO ks.t (k) VALUES (1)", "INSERT INTO ks.t (k) VALUES (2)"}) {
      CassStatement* statement = cass_statement_new(text, 0);
      cass_batch_add_statement(batch, statement);
      cass_statement_free(statement);
    }
    CassFuture* future = cass_session_execute_batch(m_session, batch);
    EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_SERVER_UNAVAILABLE);
    EXPECT_EQ(cass_future_may_have_been_applied(future), (type == CASS_BATCH_TYPE_UNLOGGED) ? cass_true : cass_false);
    cass_future_free(future);
    cass_batch_free(batch);
  }
}

// What the test's judge answers, and what it was asked.
struct JudgeScript {
  bool idempotent = false;
  std::string missingUntilRead; // named missing until a schema read covered it
  int calls = 0;
};
JudgeScript g_judge;

cass_bool_t scriptedJudge(const char*, size_t, const char*, const CassSchemaMeta*, char* missing, size_t missingSize) {
  ++g_judge.calls;
  const std::string named = g_judge.calls == 1 ? g_judge.missingUntilRead : std::string();
  snprintf(missing, missingSize, "%s", named.c_str());
  return g_judge.idempotent ? cass_true : cass_false;
}

TEST_F(SessionOutcomeTest, ATextStatementIsJudgedOnlyWhenItsFailureTurnsOnIt) {
  struct Case {
    const char* text;
    std::deque<Answer> answers;
    bool idempotent;
    const char* missing;
    int attempts;
    int judged;
    bool schemaRead;
  };
  const Case cases[] = {
      // Answered, or refused for reasons that do not depend on it: never asked.
      {"INSERT INTO ks.t (k, l) VALUES (1, ?)", {}, true, "", 1, 0, false},
      {"INSERT INTO ks.t (k, l) VALUES (2, ?)", {Answer::SyntaxError}, true, "", 1, 0, false},
      {"INSERT INTO ks.t (k, l) VALUES (3, ?)", {Answer::Overloaded}, false, "", 1, 0, false},
      // The batch log could not be written: sent again only when idempotent.
      {"INSERT INTO ks.t (k, l) VALUES (4, ?)", {Answer::BatchLogTimeout}, true, "", 2, 1, false},
      {"INSERT INTO ks.t (k, l) VALUES (5, ?)", {Answer::BatchLogTimeout}, false, "", 1, 1, false},
      // The judge lacked the keyspace's schema: read, then asked again.
      {"INSERT INTO ks.t (k, l) VALUES (6, ?)", {Answer::BatchLogTimeout}, true, "ks", 2, 2, true},
      {"INSERT INTO ks.t (k, l) VALUES (7, ?)", {Answer::BatchLogTimeout}, false, "ks", 1, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    script(c.text, c.answers);
    g_judge = JudgeScript{c.idempotent, c.missing, 0};
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_schemaReads.clear();
    }
    CassStatement* statement = cass_statement_new(c.text, 0);
    // A mark set before is replaced by the judge.
    cass_statement_set_is_idempotent(statement, c.idempotent ? cass_false : cass_true);
    cass_statement_set_idempotence_judge(statement, scriptedJudge);
    CassFuture* future = cass_session_execute(m_session, statement);
    cass_future_wait(future);
    EXPECT_EQ(attempts(c.text), c.attempts);
    EXPECT_EQ(g_judge.calls, c.judged);
    std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_EQ(m_schemaReads.size() == 1 && m_schemaReads[0].find("'ks'") != std::string::npos, c.schemaRead);
    cass_future_free(future);
    cass_statement_free(statement);
  }
}

TEST_F(SessionOutcomeTest, ARequestNeverWrittenWasNotApplied) {
  // Not connected: the request goes nowhere.
  CassSession* idle = cass_session_new();
  CassStatement* statement = cass_statement_new("INSERT INTO ks.t (k) VALUES (1)", 0);
  CassFuture* future = cass_session_execute(idle, statement);
  EXPECT_EQ(cass_future_error_code(future), CASS_ERROR_LIB_NO_HOSTS_AVAILABLE);
  EXPECT_EQ(cass_future_may_have_been_applied(future), cass_false);
  cass_future_free(future);
  cass_session_free(idle);
  // A future that succeeded did not fail.
  future = cass_session_execute(m_session, statement);
  EXPECT_EQ(cass_future_error_code(future), CASS_OK);
  EXPECT_EQ(cass_future_may_have_been_applied(future), cass_false);
  cass_future_free(future);
  cass_statement_free(statement);
  EXPECT_EQ(cass_future_may_have_been_applied(nullptr), cass_false);
}

} // namespace
} // namespace Orvel::CQLClient
