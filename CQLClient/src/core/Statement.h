#pragma once

#include <string>

#include "CQLClient/src/core/Prepared.h"
#include "CQLClient/src/protocol/Frame.h"

namespace Orvel::CQLClient {

// A text statement (QUERY) or a bound prepared statement (EXECUTE).
struct Statement {
  std::string query;        // text statements
  PreparedPtr prepared;     // bound statements
  CassConsistency consistency = CASS_CONSISTENCY_LOCAL_ONE;
  int32_t pageSize = -1;
  std::string pagingState;
  BoundValues values;
  bool idempotent = false;

  // Bytes of the partition key, composed for routing; empty when unknown.
  std::vector<uint8_t> routingKey() const;
};

} // namespace Orvel::CQLClient
