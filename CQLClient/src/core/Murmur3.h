#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Orvel::CQLClient {

// Cassandra's Murmur3Partitioner token: MurmurHash3 x64 128 (seed 0) as the
// server computes it: blocks read little-endian as signed 64-bit, tail bytes
// sign-extended (Java bytes), the first half taken as a signed 64-bit token,
// and the minimum token mapped to the maximum.
namespace Murmur3 {
int64_t token(const uint8_t* data, size_t size);
inline int64_t token(std::string_view bytes) {
  return token(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
// Routing key of a composite partition key: per component a 2-byte length,
// the bytes, and a 0 byte. A single component is used as it stands.
std::vector<uint8_t> routingKey(const std::vector<std::string_view>& components);
} // namespace Murmur3

} // namespace Orvel::CQLClient
