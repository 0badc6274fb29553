/*
 * Gathers the bound values of a prepared statement's partition key columns, in index order, into
 * routing bytes; an unprepared statement or a key value that is absent or has a negative size
 * gives an empty key.
 */
#include "CQLClient/src/core/Statement.h"

#include "CQLClient/src/core/Murmur3.h"

namespace Orvel::CQLClient {

std::vector<uint8_t> Statement::routingKey() const {
  if (!prepared || !prepared->bindMetadata || prepared->bindMetadata->partitionKeyIndexes.empty()) return {};
  std::vector<std::string_view> components;
  for (uint16_t index : prepared->bindMetadata->partitionKeyIndexes) {
    if (index >= values.slots.size() || values.slots[index].size < 0) return {};
    components.push_back(values.valueBytes(index));
  }
  return Murmur3::routingKey(components);
}

} // namespace Orvel::CQLClient
