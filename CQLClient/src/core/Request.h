#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CQLClient/src/core/Batch.h"
#include "CQLClient/src/core/Prepared.h"
#include "CQLClient/src/protocol/Frame.h"
#include "CQLClient/src/protocol/ResultData.h"
#include "cassandra.h"

namespace Orvel::CQLClient {

class Future;
struct Host;

// What came back for one request: a transport/decoding error, or a frame.
struct Response {
  CassError error = CASS_OK;
  std::string message;
  ServerError server;        // set when the frame was an ERROR
  uint8_t opcode = 0;
  uint8_t flags = 0;
  std::vector<uint8_t> body;
  size_t offset = 0;         // start of the message inside body
  bool unsent = false;       // failed before any byte of it was written
};

// One request travelling from an application thread (or the session itself)
// through a connection and back. Owned by exactly one party at a time: the
// submission queue, a connection, or the response handler.
struct Request {
  enum class Kind { User, Connect, Close, Internal, LoadSchema };
  using Handler = std::function<void(std::unique_ptr<Request>, Response&)>;

  Kind kind = Kind::Internal;
  RequestBody body;
  Handler onResponse;

  // User requests
  Future* future = nullptr;            // one reference held
  PreparedPtr prepared;                // EXECUTE: metadata for rows and re-prepare
  std::vector<PreparedPtr> batchPrepared; // BATCH: statements to re-prepare
  std::string keyspace;                // routing keyspace; LoadSchema: the keyspace to read
  bool allKeyspaces = false;           // LoadSchema: every keyspace
  bool hasToken = false;
  int64_t token = 0;
  std::string query;                   // PREPARE: the text, kept in the result
  int reprepareAttempts = 0;
  // Sending it again cannot change what it does (a read, a write that sets
  // values): it may go to another node after its node was lost or stalled.
  bool idempotent = false;
  // Decides idempotent the first time it matters (Session::judgeIdempotence).
  IdempotenceJudge idempotenceJudge;
  bool judgeSchemaRead = false;        // the schema the judge missed was read for it
  std::vector<Host*> triedHosts;       // hosts it may not go to again
  bool retriedOnCoordinator = false;   // sent again to a host that answered it timed out
  bool stallAwaited = false;           // timed out; held until heartbeats told whether a node stalls
  int resendsToCoordinator = 0;        // sent there afresh since, while a node was stalled
  Host* host = nullptr;
  void* connection = nullptr;          // set by the connection that sends it
  uint64_t sentAt = 0;                 // loop time (ms) it was given a stream
  uint64_t deadline = 0;               // loop time (ms) after which the future fails; 0 = none
  std::chrono::steady_clock::time_point started;
  // Too few replicas make Cassandra refuse it before it applies any of it:
  // it writes at most one partition, without a condition (see
  // isRefusedWholeWhenUnavailable).
  bool refusedWholeWhenUnavailable = false;
  // Whether an attempt may have been applied: the latest one (written to a
  // connection and not answered by a refusal that proves it was not run)
  // or an earlier one.
  bool latestAttemptMayBeApplied = false;
  bool earlierAttemptMayBeApplied = false;

  Request* next = nullptr;             // submission queue link

  // A user request whose deadline has passed and whose future is still owed
  // an answer by this party.
  bool overdue(uint64_t now) const { return future && deadline != 0 && deadline <= now; }
  // Fails the future with a time-out; a later answer is ignored.
  void timeOut(const std::string& message);
  // Fails the future, telling whether the request may have been applied.
  void fail(CassError error, const std::string& message);

  // The connection gives it a stream and writes it: an attempt left
  // unanswered before may have been applied, and so may this one.
  void attemptWritten() {
    earlierAttemptMayBeApplied = earlierAttemptMayBeApplied || latestAttemptMayBeApplied;
    latestAttemptMayBeApplied = true;
  }
  // An error answered the latest attempt (or it was never written).
  void attemptFailed(const Response& response);
  bool mayHaveBeenApplied() const { return earlierAttemptMayBeApplied || latestAttemptMayBeApplied; }

  // Whether Cassandra checks the replicas of everything the statement (or
  // batch) writes before it applies any of it: a statement that names one
  // partition and has no condition, or a logged batch of such statements,
  // or one whose statements all have one routing key. Judged from the text
  // (no IN, no IF, not a BATCH text) and so erring towards "may have been
  // applied".
  static bool isRefusedWholeWhenUnavailable(const Statement& statement);
  static bool isRefusedWholeWhenUnavailable(const Batch& batch);

  ~Request();
};

} // namespace Orvel::CQLClient
