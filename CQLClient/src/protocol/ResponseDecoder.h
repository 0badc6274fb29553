#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CQLClient/src/protocol/Frame.h"
#include "CQLClient/src/protocol/ResultData.h"

namespace Orvel::CQLClient {

// Decoding of response bodies. Each function raises ProtocolError on a
// malformed body; nothing reads past the body's end.
namespace ResponseDecoder {

// Offset of the message proper inside a body, past the tracing id, warnings
// and custom payload the flags announce.
size_t messageOffset(uint8_t flags, const std::vector<uint8_t>& body);

ServerError decodeError(const uint8_t* data, size_t size);

// Takes the body. fallbackMetadata serves rows sent without metadata.
std::shared_ptr<ResultData> decodeResult(int version, std::vector<uint8_t> body, size_t offset,
                                         std::shared_ptr<const ResultMetadata> fallbackMetadata = nullptr);

// AUTHENTICATE: the authenticator class name.
std::string decodeAuthenticate(const uint8_t* data, size_t size);

// EVENT: type ("TOPOLOGY_CHANGE", "STATUS_CHANGE", "SCHEMA_CHANGE") and change.
struct Event {
  std::string type;
  std::string change;
};
Event decodeEvent(const uint8_t* data, size_t size);

} // namespace ResponseDecoder

} // namespace Orvel::CQLClient
