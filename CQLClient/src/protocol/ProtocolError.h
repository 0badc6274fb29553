#pragma once

#include <stdexcept>
#include <string>

namespace Orvel::CQLClient {

// A frame or value that does not follow the protocol (truncated, hostile or
// unknown content). Raised while decoding and turned into an error on the
// request the frame belongs to.
class ProtocolError : public std::runtime_error {
public:
  explicit ProtocolError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Orvel::CQLClient
