#include "CQLClient/src/core/Request.h"

#include "CQLClient/src/core/Future.h"

namespace Orvel::CQLClient {

void Request::timeOut(const std::string& message) {
  future->setError(CASS_ERROR_LIB_REQUEST_TIMED_OUT, message);
  deadline = 0;
}

Request::~Request() {
  if (future) {
    // A request dropped without an answer must not leave its waiter hanging.
    future->setError(CASS_ERROR_LIB_INTERNAL_ERROR, "Request dropped without a response");
    future->release();
  }
}

} // namespace Orvel::CQLClient
