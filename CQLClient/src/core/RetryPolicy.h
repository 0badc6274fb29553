#pragma once

#include "CQLClient/src/core/Request.h"

namespace Orvel::CQLClient {

// Whether, and where, a user request goes again after a failure. Only a
// request that Cassandra applies alike however often it arrives (marked
// idempotent) may go again once a node may have it; one never written, or
// refused before it ran, always may. A coordinator's time-out under plain
// overload is not answered with more load: as peers' default policies do, a
// read goes once more to its coordinator only when enough replicas answered
// but not the one asked for the data, and a write only when the batch log
// could not be written. While a node of the session is stalled, a time-out
// most likely waited for it, and the request goes on (see Session).
class RetryPolicy {
public:
  enum class Decision {
    Fail,      // the failure stands
    SameHost,  // once more to the node that answered (then the next hosts)
    NextHost,  // to the next host of the plan not tried yet and not stalled
    AwaitStall // decide again once the heartbeats to the other nodes are answered or not
  };

  // isAnyStalled: a node of the session is stalled now; isStallWatched: the
  // session finds stalled nodes (a node time-out is set).
  static Decision onFailure(const Request& request, const Response& response, bool isAnyStalled,
                            bool isStallWatched);
  // Whether onFailure's decision for the response reads the request's idempotent mark.
  static bool turnsOnIdempotence(const Response& response);
  // Whether a request held by a stalled connection may go to another node
  // (sent: the node may have it).
  static bool mayLeaveStalled(const Request& request, bool sent);
  // While a node is stalled: whether a request its coordinator timed out,
  // sent there again and still unanswered goes there afresh.
  static bool mayResendToCoordinator(const Request& request, bool sent);

  // How many times a request goes afresh to its coordinator while a node is
  // stalled.
  static constexpr int kResendsToCoordinator = 10;
};

} // namespace Orvel::CQLClient
