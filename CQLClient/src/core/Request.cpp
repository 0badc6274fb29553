#include "CQLClient/src/core/Request.h"

#include "CQLClient/src/core/Future.h"

#include <algorithm>
#include <string_view>

namespace Orvel::CQLClient {

namespace {

bool isWordByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Where a text literal, quoted name or comment opening at position ends (one
// past it; an unterminated one runs to the end), or position itself.
size_t endOfQuotedOrComment(const std::string& text, size_t position) {
  const size_t size = text.size();
  const char c = text[position];
  const char next = position + 1 < size ? text[position + 1] : '\0';
  if (c == '\'' || c == '"') {
    for (size_t i = position + 1; i < size; ++i) {
      if (text[i] != c) continue;
      if (i + 1 < size && text[i + 1] == c) {
        ++i;
        continue;
      }
      return i + 1;
    }
    return size;
  }
  size_t close = std::string::npos;
  size_t closeLength = 0;
  if (c == '$' && next == '$') {
    close = text.find("$$", position + 2);
    closeLength = 2;
  } else if ((c == '-' && next == '-') || (c == '/' && next == '/')) {
    close = text.find('\n', position + 2);
    closeLength = 1;
  } else if (c == '/' && next == '*') {
    close = text.find("*/", position + 2);
    closeLength = 2;
  } else {
    return position;
  }
  return close == std::string::npos ? size : close + closeLength;
}

// Whether the CQL text may write several partitions, or under a condition,
// so that a node finding too few replicas for one part may have applied
// another: a word IN or IF outside literals, quoted names and comments, or an
// unlogged or counter batch (a logged one is checked whole before its batch
// log is written). ASCII case is folded by hand: the host locale must not
// matter. Only a word's first letters are kept, so a long literal is never
// copied.
bool mayWriteSeveralPartitionsOrConditionally(const std::string& text) {
  constexpr size_t KEPT = 9;
  char word[KEPT] = {};
  size_t wordIndex = 0;
  bool isBatch = false;
  size_t position = 0;
  while (position < text.size()) {
    const size_t skipped = endOfQuotedOrComment(text, position);
    if (skipped != position) {
      // A literal or quoted name is a word of its own.
      if (text[position] == '\'' || text[position] == '"' || text[position] == '$') ++wordIndex;
      position = skipped;
      continue;
    }
    if (!isWordByte(text[position])) {
      ++position;
      continue;
    }
    size_t length = 0;
    for (; position < text.size() && isWordByte(text[position]); ++position, ++length) {
      const char c = text[position];
      if (length < KEPT) word[length] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view kept(word, std::min(length, KEPT));
    if (length <= KEPT && (kept == "IN" || kept == "IF")) return true;
    if (wordIndex == 0) isBatch = length <= KEPT && kept == "BEGIN";
    if (isBatch && wordIndex == 1 && length <= KEPT && (kept == "UNLOGGED" || kept == "COUNTER")) return true;
    ++wordIndex;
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
  // Functions run while the coordinator makes the mutations, before any is
  // sent (a condition's before its proposal).
  case CASS_ERROR_SERVER_FUNCTION_FAILURE:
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
