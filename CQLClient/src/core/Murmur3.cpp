/*
 * Turns a partition key into its ring token. routingKey joins the key's components into one byte
 * string, and token hashes such a string: whole 16-byte blocks first, then the up to 15 bytes
 * left, then a final mix of both 64-bit halves. The arithmetic is unsigned, so it wraps modulo
 * 2^64 as the hash needs, and the result turns signed only at the end.
 */
#include "CQLClient/src/core/Murmur3.h"

#include <limits>

namespace Orvel::CQLClient::Murmur3 {

namespace {

// shift must lie in 1 to 63: with 0 the right shift would be by 64, which is undefined.
uint64_t rotl(uint64_t value, int shift) { return (value << shift) | (value >> (64 - shift)); }

uint64_t fmix(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

// Assembled byte by byte, so neither the host's byte order nor alignment matters: bytes 01 02
// followed by zeros give 0x0201.
uint64_t block(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// A tail byte as the server reads it: a signed Java byte widened to long.
uint64_t signedByte(uint8_t byte) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(byte))); }

} // namespace

int64_t token(const uint8_t* data, size_t size) {
  const uint64_t c1 = 0x87c37b91114253d5ULL;
  const uint64_t c2 = 0x4cf5ad432745937fULL;
  uint64_t h1 = 0, h2 = 0;
  size_t blocks = size / 16;
  for (size_t i = 0; i < blocks; ++i) {
    uint64_t k1 = block(data + i * 16);
    uint64_t k2 = block(data + i * 16 + 8);
    k1 *= c1;
    k1 = rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = rotl(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= c2;
    k2 = rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = rotl(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  const uint8_t* tail = data + blocks * 16;
  uint64_t k1 = 0, k2 = 0;
  // Enters at the last leftover byte and falls through to the first: 20 bytes leave 4, so only k1
  // is mixed. Through sign extension a byte of 0x80 or more also flips the bits above its own:
  // 0x80 in tail[1] contributes 0xFFFFFFFFFFFF8000.
  switch (size & 15) {
  case 15: k2 ^= signedByte(tail[14]) << 48; [[fallthrough]];
  case 14: k2 ^= signedByte(tail[13]) << 40; [[fallthrough]];
  case 13: k2 ^= signedByte(tail[12]) << 32; [[fallthrough]];
  case 12: k2 ^= signedByte(tail[11]) << 24; [[fallthrough]];
  case 11: k2 ^= signedByte(tail[10]) << 16; [[fallthrough]];
  case 10: k2 ^= signedByte(tail[9]) << 8; [[fallthrough]];
  case 9:
    k2 ^= signedByte(tail[8]);
    k2 *= c2;
    k2 = rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    [[fallthrough]];
  case 8: k1 ^= signedByte(tail[7]) << 56; [[fallthrough]];
  case 7: k1 ^= signedByte(tail[6]) << 48; [[fallthrough]];
  case 6: k1 ^= signedByte(tail[5]) << 40; [[fallthrough]];
  case 5: k1 ^= signedByte(tail[4]) << 32; [[fallthrough]];
  case 4: k1 ^= signedByte(tail[3]) << 24; [[fallthrough]];
  case 3: k1 ^= signedByte(tail[2]) << 16; [[fallthrough]];
  case 2: k1 ^= signedByte(tail[1]) << 8; [[fallthrough]];
  case 1:
    k1 ^= signedByte(tail[0]);
    k1 *= c1;
    k1 = rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    break;
  default:
    break;
  }
  h1 ^= size;
  h2 ^= size;
  h1 += h2;
  h2 += h1;
  h1 = fmix(h1);
  h2 = fmix(h2);
  h1 += h2;
  int64_t result = static_cast<int64_t>(h1);
  if (result == std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::max();
  return result;
}

std::vector<uint8_t> routingKey(const std::vector<std::string_view>& components) {
  std::vector<uint8_t> key;
  if (components.size() == 1) {
    key.assign(components[0].begin(), components[0].end());
    return key;
  }
  // "ab" and "c" become 00 02 61 62 00 00 01 63 00, the length's high byte first. No components
  // give an empty key.
  for (std::string_view component : components) {
    key.push_back(static_cast<uint8_t>(component.size() >> 8));
    key.push_back(static_cast<uint8_t>(component.size()));
    key.insert(key.end(), component.begin(), component.end());
    key.push_back(0);
  }
  return key;
}

} // namespace Orvel::CQLClient::Murmur3
