/*
 * Serializes a collection: items are gathered length first, and their count is put in front when
 * encoding.
 */
#include "CQLClient/src/core/Collection.h"

#include "CQLClient/src/protocol/ValueCodec.h"

namespace Orvel::CQLClient {

std::vector<uint8_t>& Collection::beginItem(size_t size) {
  ValueCodec::encodeInt32(items, static_cast<int32_t>(size));
  ++itemCount;
  return items;
}

void Collection::encode(std::vector<uint8_t>& out) const {
  // Six map items are three keys and three values, so 3 is written.
  size_t count = type == CASS_COLLECTION_TYPE_MAP ? itemCount / 2 : itemCount;
  ValueCodec::encodeInt32(out, static_cast<int32_t>(count));
  out.insert(out.end(), items.begin(), items.end());
}

} // namespace Orvel::CQLClient
