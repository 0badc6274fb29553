#pragma once

#include <string>
#include <vector>

#include "CQLClient/src/net/SslContext.h"
#include "CQLClient/src/protocol/Frame.h"

namespace Orvel::CQLClient {

enum class LoadBalancing { DcAware, RoundRobin };

// Everything cass_cluster_* sets; the session takes a copy at connect.
struct ClusterSettings {
  std::vector<std::string> contactPoints;
  int port = 9042;
  std::string username;
  std::string password;
  bool hasCredentials = false;
  SslContextPtr ssl;
  unsigned connectTimeoutMs = 5000;
  unsigned requestTimeoutMs = 12000;
  unsigned nodeTimeoutMs = 0; // a node silent this long is stalled; 0 = never
  LoadBalancing loadBalancing = LoadBalancing::DcAware;
  bool tokenAware = true;
  bool latencyAware = false;
  bool clientTimestamps = false;
  // Tables and columns are read per keyspace when first asked for
  // (Session::loadSchema), not all at connect.
  bool schemaOnDemand = false;
  std::vector<std::string> hostWhitelist;
  std::vector<std::string> hostBlacklist;
  std::vector<std::string> dcWhitelist;
  std::vector<std::string> dcBlacklist;
  unsigned connectionsPerHost = 2;
  unsigned reconnectDelayMs = 2000;
  unsigned heartbeatIntervalMs = 30000;
  // Largest request body sent; larger requests fail before they are sent.
  // Only tests lower it.
  uint32_t maxRequestBody = kMaxFrameBody;

  // Comma-separated list, blanks trimmed, empty entries dropped.
  static std::vector<std::string> splitList(const char* text);
};

} // namespace Orvel::CQLClient
