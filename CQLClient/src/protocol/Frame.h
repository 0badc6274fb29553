#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "cassandra.h"

namespace Orvel::CQLClient {

enum class Opcode : uint8_t {
  Error = 0x00,
  Startup = 0x01,
  Ready = 0x02,
  Authenticate = 0x03,
  Options = 0x05,
  Supported = 0x06,
  Query = 0x07,
  Result = 0x08,
  Prepare = 0x09,
  Execute = 0x0A,
  Register = 0x0B,
  Event = 0x0C,
  Batch = 0x0D,
  AuthChallenge = 0x0E,
  AuthResponse = 0x0F,
  AuthSuccess = 0x10,
};

constexpr size_t kFrameHeaderSize = 9;
// The protocol's largest frame body.
constexpr uint32_t kMaxFrameBody = 256u * 1024u * 1024u;

namespace FrameFlag {
constexpr uint8_t Compression = 0x01;
constexpr uint8_t Tracing = 0x02;
constexpr uint8_t CustomPayload = 0x04;
constexpr uint8_t Warning = 0x08;
} // namespace FrameFlag

struct FrameHeader {
  uint8_t version = 0; // with the direction bit (0x80 on responses)
  uint8_t flags = 0;
  int16_t stream = 0;
  uint8_t opcode = 0;
  uint32_t length = 0;

  void encode(uint8_t* out) const;
  static FrameHeader decode(const uint8_t* in);
};

// Body of one request, encoded once; the connection adds the header with its
// own stream id when it writes the frame.
struct RequestBody {
  Opcode opcode = Opcode::Options;
  std::vector<uint8_t> bytes;
  // The bytes once a write took them without a copy (a large body): shared
  // with the writes in progress, and kept for a request sent again.
  std::shared_ptr<const std::vector<uint8_t>> shared;

  const std::vector<uint8_t>& encoded() const { return shared ? *shared : bytes; }
};

// Bound values in one flat buffer. size -1 = null, -2 = unset.
//
// A rebound slot reuses its bytes when the new value fits in them; otherwise
// the value goes to the end and the old bytes are dead until the buffer is
// compacted, which happens once dead bytes outweigh live ones, so rebinding
// one statement never grows it without bound.
struct BoundValues {
  struct Slot {
    size_t offset = 0;
    int32_t size = -2;
    size_t capacity = 0; // bytes owned at offset (kept across null/unset)
  };
  std::vector<Slot> slots;
  std::vector<uint8_t> data;

  void resize(size_t count) { slots.resize(count); }
  void setNull(size_t index) { slots[index].size = -1; }
  // Returns the buffer the value's bytes must be appended to, after which
  // finish() records them.
  std::vector<uint8_t>& begin(size_t index) {
    m_pendingIndex = index;
    m_pendingOffset = data.size();
    return data;
  }
  void finish();
  // Drops dead bytes (a copy kept for a batch carries only live ones).
  void compact();
  size_t deadBytes() const { return m_dead; }
  // Bytes the values take in a request: the count, then each value's length
  // and bytes.
  size_t encodedSize() const {
    size_t size = 2;
    for (const Slot& slot : slots) size += 4 + (slot.size > 0 ? static_cast<size_t>(slot.size) : 0);
    return size;
  }
  std::string_view valueBytes(size_t index) const {
    const Slot& slot = slots[index];
    return slot.size > 0 ? std::string_view(reinterpret_cast<const char*>(data.data()) + slot.offset,
                                            static_cast<size_t>(slot.size))
                         : std::string_view();
  }

private:
  size_t m_pendingIndex = 0;
  size_t m_pendingOffset = 0;
  size_t m_dead = 0;
};

// No client-side write time: the coordinator chooses one.
constexpr int64_t kNoTimestamp = INT64_MIN;

// A client-side write time: the clock in microseconds since the epoch, or one
// more than the last one given in the process when the clock has not moved
// past it, so that writes sent in turn are applied in turn.
int64_t nextTimestamp();

struct QueryParameters {
  CassConsistency consistency = CASS_CONSISTENCY_LOCAL_ONE;
  const BoundValues* values = nullptr;
  int32_t pageSize = -1;          // -1: unpaged
  const std::string* pagingState = nullptr;
  int64_t timestamp = kNoTimestamp; // the default write time, microseconds
};

// Encoders of the request messages.
namespace Messages {
RequestBody startup();
RequestBody options();
RequestBody authResponse(std::string_view token);
RequestBody query(int version, std::string_view cql, const QueryParameters& parameters);
RequestBody prepare(std::string_view cql);
// The CQL text a QUERY or PREPARE body carries (a view into it); empty for a
// body too short to hold it.
std::string_view queryText(const RequestBody& body);
RequestBody execute(int version, std::string_view preparedId, const QueryParameters& parameters);
RequestBody registerEvents(const std::vector<std::string_view>& events);

struct BatchEntry {
  std::string_view preparedId; // empty for a query text entry
  std::string_view query;
  const BoundValues* values = nullptr;
};
RequestBody batch(int version, CassBatchType type, const std::vector<BatchEntry>& entries,
                  CassConsistency consistency, int64_t timestamp = kNoTimestamp);

// The SASL PLAIN token of PasswordAuthenticator: \0user\0password.
std::string plainAuthToken(std::string_view user, std::string_view password);
} // namespace Messages

} // namespace Orvel::CQLClient
