#pragma once

#include <cstdint>
#include <vector>

#include "cassandra.h"

namespace Orvel::CQLClient {

// Items already serialized as [bytes]; a map holds key, value, key, value...
struct Collection {
  CassCollectionType type = CASS_COLLECTION_TYPE_LIST;
  size_t itemCount = 0;
  std::vector<uint8_t> items;

  // Appends the item's [int] length; the caller then appends its bytes.
  std::vector<uint8_t>& beginItem(size_t size);
  // The collection's value: [int n] then the items (n = pairs for a map).
  void encode(std::vector<uint8_t>& out) const;
};

} // namespace Orvel::CQLClient
