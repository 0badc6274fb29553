#include "CQLClient/src/core/Request.h"

#include "CQLClient/src/core/Future.h"

#include <algorithm>
#include <string_view>

namespace Orvel::CQLClient {

namespace {

// Whether the CQL text may write several partitions or under a condition:
// it holds the word IN or IF anywhere (quoted text included), or is a
// BATCH. ASCII case is folded by hand: the host locale must not matter. Only
// a word's first letters are kept, so a long literal is never copied.
bool mayWriteSeveralPartitionsOrConditionally(const std::string& text) {
  constexpr size_t KEPT = 6;
  char word[KEPT + 1] = {};
  size_t length = 0;
  bool isFirst = true;
  for (size_t position = 0; position <= text.size(); ++position) {
    const char c = position < text.size() ? text[position] : ' ';
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      if (length < KEPT) word[length] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      ++length;
      continue;
    }
    if (length == 0) continue;
    const std::string_view kept(word, std::min(length, KEPT));
    if (length <= 5 && (kept == "IN" || kept == "IF" || (isFirst && kept == "BEGIN"))) return true;
    isFirst = false;
    length = 0;
  }
  return false;
}

const std::string& textOf(const Statement& statement) {
  return statement.prepared ? statement.prepared->query : statement.query;
}

} // namespace

void Request::timeOut(const std::string& message) {
  fail(CASS_ERROR_LIB_REQUEST_TIMED_OUT, message);
  deadline = 0;
}

void Request::fail(CassError error, const std::string& message) {
  future->setError(error, message, mayHaveBeenApplied());
}

void Request::attemptFailed(const Response& response) {
  // Never written, this attempt was not applied; an earlier one it follows
  // keeps what it may have done.
  if (response.unsent) return;
  bool isRefusedUnrun = false;
  switch (response.error) {
  case CASS_ERROR_SERVER_OVERLOADED:
  case CASS_ERROR_SERVER_IS_BOOTSTRAPPING:
  case CASS_ERROR_SERVER_UNPREPARED:
  case CASS_ERROR_SERVER_PROTOCOL_ERROR:
  case CASS_ERROR_SERVER_BAD_CREDENTIALS:
  case CASS_ERROR_SERVER_SYNTAX_ERROR:
  case CASS_ERROR_SERVER_UNAUTHORIZED:
  case CASS_ERROR_SERVER_INVALID_QUERY:
  case CASS_ERROR_SERVER_CONFIG_ERROR:
  case CASS_ERROR_SERVER_ALREADY_EXISTS:
    isRefusedUnrun = true;
    break;
  case CASS_ERROR_SERVER_UNAVAILABLE:
    isRefusedUnrun = refusedWholeWhenUnavailable;
    break;
  default:
    break;
  }
  earlierAttemptMayBeApplied = earlierAttemptMayBeApplied || (latestAttemptMayBeApplied && !isRefusedUnrun);
  latestAttemptMayBeApplied = false;
}

bool Request::isRefusedWholeWhenUnavailable(const Statement& statement) {
  return !mayWriteSeveralPartitionsOrConditionally(textOf(statement));
}

bool Request::isRefusedWholeWhenUnavailable(const Batch& batch) {
  std::vector<uint8_t> firstKey;
  for (size_t index = 0; index < batch.statements.size(); ++index) {
    const Statement& statement = batch.statements[index];
    if (!isRefusedWholeWhenUnavailable(statement)) return false;
    // A logged batch is checked whole before its batch log is written;
    // another applies its partitions in turn.
    if (batch.type == CASS_BATCH_TYPE_LOGGED) continue;
    std::vector<uint8_t> key = statement.routingKey();
    if (index == 0) {
      firstKey = std::move(key);
    } else if (key.empty() || key != firstKey) {
      return false;
    }
  }
  return true;
}

Request::~Request() {
  if (future) {
    // A request dropped without an answer must not leave its waiter hanging.
    future->setError(CASS_ERROR_LIB_INTERNAL_ERROR, "Request dropped without a response", mayHaveBeenApplied());
    future->release();
  }
}

} // namespace Orvel::CQLClient
