#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Orvel::CQLClient {

// Which hosts hold the replicas of each token range, for the two strategies
// the server ships (SimpleStrategy, NetworkTopologyStrategy). Hosts are
// indexes into the caller's host list. Pure: no I/O, no session state.
class ReplicaPlacement {
public:
  struct HostInfo {
    std::string dataCenter;
    std::string rack;
  };
  struct RingEntry {
    int64_t token;
    size_t host;
  };

  // ring: every host's tokens; sorted here.
  ReplicaPlacement(std::vector<RingEntry> ring, std::vector<HostInfo> hosts);

  // Replicas for every ring position, from a keyspace's replication map
  // ({"class": "...SimpleStrategy", "replication_factor": "3"} or per-DC
  // factors). Unknown strategies place one replica: the token's owner.
  std::vector<std::vector<size_t>> place(const std::map<std::string, std::string>& replication) const;

  // Ring position owning a token: the first ring token >= token, wrapping.
  size_t positionOf(int64_t token) const;
  bool empty() const { return m_ring.empty(); }

private:
  std::vector<size_t> simple(size_t start, size_t factor) const;
  std::vector<size_t> networkTopology(size_t start, const std::map<std::string, size_t>& factors) const;

  std::vector<RingEntry> m_ring;
  std::vector<HostInfo> m_hosts;
  std::map<std::string, size_t> m_racksInDc;
  std::map<std::string, size_t> m_hostsInDc;
};

} // namespace Orvel::CQLClient
