/*
 * Checks partition tokens against known values for int keys, and the byte layout of routing keys.
 */
#include "CQLClient/src/core/Murmur3.h"

#include <gtest/gtest.h>

namespace Orvel::CQLClient {
namespace {

std::string intKey(int32_t value) {
  std::string key(4, '\0');
  // Most significant byte first: i = 0 shifts by 24 and i = 3 by 0, so 1 becomes 0, 0, 0, 1.
  for (int i = 0; i < 4; ++i) key[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (24 - 8 * i));
  return key;
}

TEST(Murmur3Test, TokensMatchTheServersPartitioner) {
  struct Case {
    std::string key;
    int64_t token;
  };
  // token(k) as the server reports it for int partition keys 1, 2, 3.
  const Case cases[] = {
      {intKey(1), -4069959284402364209LL},
      {intKey(2), -3248873570005575792LL},
      {intKey(3), 9010454139840013625LL},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Murmur3::token(c.key), c.token) << c.key.size();
}

TEST(Murmur3Test, CompositeRoutingKeyFramesEachComponent) {
  // Each of several components gets a two-byte length and a closing zero; a single one is used
  // bare.
  std::vector<uint8_t> key = Murmur3::routingKey({"ab", "c"});
  std::vector<uint8_t> expected = {0, 2, 'a', 'b', 0, 0, 1, 'c', 0};
  EXPECT_EQ(key, expected);
  EXPECT_EQ(Murmur3::routingKey({"xyz"}), (std::vector<uint8_t>{'x', 'y', 'z'}));
}

} // namespace
} // namespace Orvel::CQLClient
