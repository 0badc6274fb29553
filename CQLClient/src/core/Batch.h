/*
 * A batch as the C API builds it: its type, its options and its statements in order.
 */
#pragma once

#include <vector>

#include "CQLClient/src/core/Statement.h"

namespace Orvel::CQLClient {

struct Batch {
  CassBatchType type = CASS_BATCH_TYPE_LOGGED;
  CassConsistency consistency = CASS_CONSISTENCY_LOCAL_ONE;
  std::vector<Statement> statements; // copies taken when added
  bool idempotent = false;
};

} // namespace Orvel::CQLClient
