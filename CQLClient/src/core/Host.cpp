/*
 * A host counts as up while at least one of its connections is ready.
 */
#include "CQLClient/src/core/Host.h"

#include "CQLClient/src/net/Connection.h"

namespace Orvel::CQLClient {

bool Host::isUp() const {
  for (const Connection* connection : connections)
    if (connection->isReady()) return true;
  return false;
}

} // namespace Orvel::CQLClient
