#pragma once

#include <memory>
#include <string>

#include "CQLClient/src/protocol/ResultData.h"

namespace Orvel::CQLClient {

// What PREPARE returned, with the text needed to prepare it again elsewhere.
struct Prepared {
  std::string id;
  std::string query;
  std::string keyspace; // keyspace of the bound columns, for routing
  std::shared_ptr<const ResultMetadata> bindMetadata;
  std::shared_ptr<const ResultMetadata> resultMetadata;
};

using PreparedPtr = std::shared_ptr<const Prepared>;

} // namespace Orvel::CQLClient
