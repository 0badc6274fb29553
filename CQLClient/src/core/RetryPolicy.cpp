#include "CQLClient/src/core/RetryPolicy.h"

namespace Orvel::CQLClient {

RetryPolicy::Decision RetryPolicy::onFailure(const Request& request, const Response& response, bool isAnyStalled,
                                             bool isStallWatched) {
  // Never written: no node can have it.
  if (response.unsent) return Decision::NextHost;
  // Refused before it ran (a node shutting down answers every request so
  // until its connections close).
  if (response.error == CASS_ERROR_SERVER_OVERLOADED || response.error == CASS_ERROR_SERVER_IS_BOOTSTRAPPING)
    return Decision::NextHost;
  if (!turnsOnIdempotence(response) || !request.idempotent) return Decision::Fail;
  // The node, or replicas an earlier attempt reached, may have applied it.
  if (response.error != CASS_ERROR_SERVER_READ_TIMEOUT && response.error != CASS_ERROR_SERVER_WRITE_TIMEOUT)
    return Decision::NextHost;
  if (!request.retriedOnCoordinator) {
    const ServerError& server = response.server;
    // Enough replicas answered, only not with the data: the coordinator asks
    // for it again at once.
    if (response.error == CASS_ERROR_SERVER_READ_TIMEOUT && server.received >= server.blockFor &&
        !server.dataPresent)
      return Decision::SameHost;
    // Nothing was applied yet: the batch log could not be written.
    if (response.error == CASS_ERROR_SERVER_WRITE_TIMEOUT && server.writeType == "BATCH_LOG")
      return Decision::SameHost;
  }
  if (isAnyStalled) return request.retriedOnCoordinator ? Decision::NextHost : Decision::SameHost;
  if (isStallWatched && !request.stallAwaited) return Decision::AwaitStall;
  return Decision::Fail;
}

bool RetryPolicy::turnsOnIdempotence(const Response& response) {
  if (response.unsent) return false;
  switch (response.error) {
  case CASS_ERROR_LIB_CONNECTION_LOST:
  case CASS_ERROR_LIB_WRITE_ERROR:
  case CASS_ERROR_LIB_REQUEST_TIMED_OUT:
  case CASS_ERROR_SERVER_UNAVAILABLE:
  case CASS_ERROR_SERVER_READ_TIMEOUT:
  case CASS_ERROR_SERVER_WRITE_TIMEOUT:
    return true;
  default:
    return false;
  }
}

bool RetryPolicy::mayLeaveStalled(const Request& request, bool sent) { return request.idempotent || !sent; }

bool RetryPolicy::mayResendToCoordinator(const Request& request, bool sent) {
  return sent && request.idempotent && request.retriedOnCoordinator &&
         request.resendsToCoordinator < kResendsToCoordinator;
}

} // namespace Orvel::CQLClient
