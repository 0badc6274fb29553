#include "CQLClient/src/core/ReplicaPlacement.h"

#include <gtest/gtest.h>

namespace Orvel::CQLClient {
namespace {

TEST(ReplicaPlacementTest, SimpleStrategyWalksTheRing) {
  ReplicaPlacement placement({{300, 2}, {-100, 0}, {100, 1}}, {{"dc1", "r1"}, {"dc1", "r1"}, {"dc1", "r1"}});
  auto replicas = placement.place({{"class", "org.apache.cassandra.locator.SimpleStrategy"}, {"replication_factor", "2"}});
  // Ring sorted: -100 (host 0), 100 (host 1), 300 (host 2).
  EXPECT_EQ(placement.positionOf(-500), 0u);
  EXPECT_EQ(placement.positionOf(-100), 0u);
  EXPECT_EQ(placement.positionOf(50), 1u);
  EXPECT_EQ(placement.positionOf(301), 0u); // wraps
  EXPECT_EQ(replicas[0], (std::vector<size_t>{0, 1}));
  EXPECT_EQ(replicas[2], (std::vector<size_t>{2, 0}));
}

TEST(ReplicaPlacementTest, NetworkTopologyPrefersDistinctRacksPerDc) {
  // dc1: hosts 0 (r1), 1 (r1), 2 (r2); dc2: host 3.
  ReplicaPlacement placement({{0, 0}, {10, 1}, {20, 3}, {30, 2}},
                             {{"dc1", "r1"}, {"dc1", "r1"}, {"dc1", "r2"}, {"dc2", "r1"}});
  auto replicas = placement.place({{"class", "NetworkTopologyStrategy"}, {"dc1", "2"}, {"dc2", "1"}});
  // From token 0: host 0 (dc1 r1), host 1 skipped (r1 used), host 3 (dc2), host 2 (dc1 r2).
  EXPECT_EQ(replicas[0], (std::vector<size_t>{0, 3, 2}));
  // Factor above the hosts of a DC takes them all; unknown DCs are ignored.
  auto all = placement.place({{"class", "NetworkTopologyStrategy"}, {"dc1", "5"}, {"dc9", "3"}});
  EXPECT_EQ(all[0], (std::vector<size_t>{0, 2, 1}));
  // Unknown strategy: the owner only.
  auto local = placement.place({{"class", "LocalStrategy"}});
  EXPECT_EQ(local[1], (std::vector<size_t>{1}));
}

} // namespace
} // namespace Orvel::CQLClient
