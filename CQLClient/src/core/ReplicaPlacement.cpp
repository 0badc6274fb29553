/*
 * Works out, for each position of the token ring, which hosts hold its replicas. The constructor
 * sorts the ring and counts the hosts and racks of each data centre; place reads the strategy from
 * the replication map and makes one choice of hosts per ring position from those fields.
 * positionOf turns a token into an index of place's result, so both must be asked of the same
 * ring.
 */
#include "CQLClient/src/core/ReplicaPlacement.h"

#include <algorithm>
#include <set>

namespace Orvel::CQLClient {

namespace {

// Text without a leading digit gives 0. Stopping above 1000 keeps value from overflowing: "12345"
// ends as 1234.
size_t parseFactor(const std::string& text) {
  // "3" or, for transient replication, "3/1": the full count comes first.
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<size_t>(c - '0');
    if (value > 1000) break;
  }
  return value;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

ReplicaPlacement::ReplicaPlacement(std::vector<RingEntry> ring, std::vector<HostInfo> hosts)
    : m_ring(std::move(ring)), m_hosts(std::move(hosts)) {
  std::sort(m_ring.begin(), m_ring.end(), [](const RingEntry& a, const RingEntry& b) { return a.token < b.token; });
  std::map<std::string, std::set<std::string>> racks;
  std::set<size_t> seen;
  for (const RingEntry& entry : m_ring) {
    // A host has one entry per token but counts once. Hosts without a token are not counted, so
    // networkTopology does not wait for a host or rack that its walk cannot reach.
    if (entry.host >= m_hosts.size() || !seen.insert(entry.host).second) continue;
    const HostInfo& info = m_hosts[entry.host];
    racks[info.dataCenter].insert(info.rack);
    ++m_hostsInDc[info.dataCenter];
  }
  for (const auto& [dc, names] : racks) m_racksInDc[dc] = names.size();
}

// With ring tokens 10, 20 and 30, tokens 15 and 20 both give position 1, and 31 wraps to 0. An
// empty ring also gives 0, which is then no valid index, so check empty() first.
size_t ReplicaPlacement::positionOf(int64_t token) const {
  auto it = std::lower_bound(m_ring.begin(), m_ring.end(), token,
                             [](const RingEntry& entry, int64_t value) { return entry.token < value; });
  if (it == m_ring.end()) return 0;
  return static_cast<size_t>(it - m_ring.begin());
}

std::vector<std::vector<size_t>> ReplicaPlacement::place(const std::map<std::string, std::string>& replication) const {
  std::vector<std::vector<size_t>> replicas(m_ring.size());
  auto strategy = replication.find("class");
  std::string name = strategy == replication.end() ? std::string() : strategy->second;
  // Only the end of the name is compared, so it matches with or without a package prefix.
  if (endsWith(name, "SimpleStrategy")) {
    auto factor = replication.find("replication_factor");
    size_t count = factor == replication.end() ? 1 : parseFactor(factor->second);
    for (size_t i = 0; i < m_ring.size(); ++i) replicas[i] = simple(i, count);
  } else if (endsWith(name, "NetworkTopologyStrategy")) {
    std::map<std::string, size_t> factors;
    for (const auto& [key, value] : replication)
      if (key != "class") factors[key] = parseFactor(value);
    for (size_t i = 0; i < m_ring.size(); ++i) replicas[i] = networkTopology(i, factors);
  } else {
    for (size_t i = 0; i < m_ring.size(); ++i) replicas[i] = {m_ring[i].host};
  }
  return replicas;
}

std::vector<size_t> ReplicaPlacement::simple(size_t start, size_t factor) const {
  std::vector<size_t> result;
  // The step limit ends the walk after one turn when factor exceeds the number of hosts. Ring
  // hosts A, A, B with factor 2 give A, B.
  for (size_t step = 0; step < m_ring.size() && result.size() < factor; ++step) {
    size_t host = m_ring[(start + step) % m_ring.size()].host;
    if (std::find(result.begin(), result.end(), host) == result.end()) result.push_back(host);
  }
  return result;
}

// Walk the ring clockwise; in each data centre take hosts on racks not used
// yet first, and hosts on already-used racks only once every rack of that
// data centre holds a replica (the skipped ones first, in ring order).
std::vector<size_t> ReplicaPlacement::networkTopology(size_t start,
                                                       const std::map<std::string, size_t>& factors) const {
  // Keys that name no data centre on the ring are dropped, and a factor is cut to the hosts there:
  // 5 with 3 hosts becomes 3. Otherwise done() could never hold and each walk would go the full
  // circle.
  std::map<std::string, size_t> wanted;
  for (const auto& [dc, factor] : factors) {
    auto available = m_hostsInDc.find(dc);
    if (available == m_hostsInDc.end()) continue;
    wanted[dc] = std::min(factor, available->second);
  }
  std::vector<size_t> result;
  std::map<std::string, size_t> placed;
  std::map<std::string, std::set<std::string>> usedRacks;
  std::map<std::string, std::vector<size_t>> skipped;
  auto done = [&] {
    for (const auto& [dc, count] : wanted)
      if (placed[dc] < count) return false;
    return true;
  };
  for (size_t step = 0; step < m_ring.size() && !done(); ++step) {
    size_t host = m_ring[(start + step) % m_ring.size()].host;
    if (std::find(result.begin(), result.end(), host) != result.end()) continue;
    const HostInfo& info = m_hosts[host];
    auto want = wanted.find(info.dataCenter);
    if (want == wanted.end() || placed[info.dataCenter] >= want->second) continue;
    auto& racks = usedRacks[info.dataCenter];
    if (racks.count(info.rack) == 0) {
      result.push_back(host);
      ++placed[info.dataCenter];
      racks.insert(info.rack);
      // Take rack r1 with A and B, rack r2 with C, and ring order A, B, C. With factor 3, A is
      // placed, B waits, C completes the racks and B follows: A, C, B. With factor 2, B is left
      // out.
      if (racks.size() == m_racksInDc.at(info.dataCenter)) {
        auto& waiting = skipped[info.dataCenter];
        for (size_t other : waiting) {
          if (placed[info.dataCenter] >= want->second) break;
          result.push_back(other);
          ++placed[info.dataCenter];
        }
        waiting.clear();
      }
    } else if (racks.size() == m_racksInDc.at(info.dataCenter)) {
      result.push_back(host);
      ++placed[info.dataCenter];
    } else {
      auto& waiting = skipped[info.dataCenter];
      // A waiting host comes by again with each of its tokens and must not be queued twice.
      if (std::find(waiting.begin(), waiting.end(), host) == waiting.end()) waiting.push_back(host);
    }
  }
  return result;
}

} // namespace Orvel::CQLClient
