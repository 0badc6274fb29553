#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace Orvel::CQLClient {

class Connection;

// A node known to the session. Touched only on the session's I/O thread.
// Hosts are never removed while the session lives (pointers stay valid).
struct Host {
  std::string address; // IP text
  sockaddr_storage socketAddress{};
  std::string dataCenter;
  std::string rack;
  std::string releaseVersion;
  std::vector<int64_t> tokens;
  bool eligible = false; // passes the filters and the load-balancing policy
  std::vector<Connection*> connections;
  bool reconnectScheduled = false;
  double latencyAverageMs = 0;
  uint64_t latencySamples = 0;

  bool isUp() const;
};

} // namespace Orvel::CQLClient
