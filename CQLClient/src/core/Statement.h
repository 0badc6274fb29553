#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "CQLClient/src/core/Prepared.h"
#include "CQLClient/src/core/SchemaSnapshot.h"
#include "CQLClient/src/protocol/Frame.h"

namespace Orvel::CQLClient {

// Whether a text statement is idempotent, from its text, the session's
// keyspace and the schema the session holds; names in missing a keyspace that
// schema lacks and the judgement needs.
using IdempotenceJudge = std::function<bool(std::string_view query, const std::string& keyspace,
                                            const SchemaSnapshotPtr& schema, std::string& missing)>;

// A text statement (QUERY) or a bound prepared statement (EXECUTE).
struct Statement {
  std::string query;        // text statements
  PreparedPtr prepared;     // bound statements
  CassConsistency consistency = CASS_CONSISTENCY_LOCAL_ONE;
  int32_t pageSize = -1;
  std::string pagingState;
  BoundValues values;
  bool idempotent = false;
  IdempotenceJudge idempotenceJudge; // text statements: in place of idempotent, asked when it matters

  // Bytes of the partition key, composed for routing; empty when unknown.
  std::vector<uint8_t> routingKey() const;
};

} // namespace Orvel::CQLClient
