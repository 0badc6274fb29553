/*
 * Turns requests into protocol frame bodies and converts the 9-byte frame header to and from
 * bytes. Bound values are collected in BoundValues, where begin() and finish() bracket each
 * value's bytes; the message encoders then copy the live ones into a RequestBody through
 * ByteWriter. QUERY and EXECUTE share writeParameters, and BATCH shares only writeValues with
 * them. Bodies carry no header, since the stream id is not known when they are encoded.
 */
#include "CQLClient/src/protocol/Frame.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "CQLClient/src/protocol/ByteReader.h"
#include "CQLClient/src/protocol/ProtocolError.h"
#include "CQLClient/src/protocol/ByteWriter.h"

namespace Orvel::CQLClient {

// The caller provides kFrameHeaderSize writable bytes. Multi-byte fields go high byte first, so a
// length of 300 ends in 01 2C.
void FrameHeader::encode(uint8_t* out) const {
  out[0] = version;
  out[1] = flags;
  out[2] = static_cast<uint8_t>(static_cast<uint16_t>(stream) >> 8);
  out[3] = static_cast<uint8_t>(stream);
  out[4] = opcode;
  out[5] = static_cast<uint8_t>(length >> 24);
  out[6] = static_cast<uint8_t>(length >> 16);
  out[7] = static_cast<uint8_t>(length >> 8);
  out[8] = static_cast<uint8_t>(length);
}

FrameHeader FrameHeader::decode(const uint8_t* in) {
  FrameHeader header;
  header.version = in[0];
  header.flags = in[1];
  // The cast to int16_t restores the sign: bytes FF FF give stream -1.
  header.stream = static_cast<int16_t>((in[2] << 8) | in[3]);
  header.opcode = in[4];
  header.length = (uint32_t(in[5]) << 24) | (uint32_t(in[6]) << 16) | (uint32_t(in[7]) << 8) | uint32_t(in[8]);
  return header;
}

// Must follow begin() and the appending of one value, with no other begin() between them, because
// only one pending index and offset are kept.
void BoundValues::finish() {
  Slot& slot = slots[m_pendingIndex];
  size_t size = data.size() - m_pendingOffset;
  // The new bytes move from the tail into the slot's own space and the tail is cut off. The slot
  // lies before the tail, so the forward copy is sound, and capacity keeps its full size for later
  // values.
  if (size <= slot.capacity) {
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(m_pendingOffset), data.end(),
              data.begin() + static_cast<std::ptrdiff_t>(slot.offset));
    data.resize(m_pendingOffset);
    slot.size = static_cast<int32_t>(size);
    return;
  }
  // The old space is given up. Take a slot of 4 bytes rebound with 10: 4 are dead and 10 live, so
  // nothing moves. Rebound with 11, it has 14 dead against 11 live, and compact() shrinks the
  // buffer to 11.
  m_dead += slot.capacity;
  slot = Slot{m_pendingOffset, static_cast<int32_t>(size), size};
  if (m_dead > data.size() - m_dead) compact();
}

// Rewrites the offsets of the slots and swaps the buffer, so views from valueBytes() taken earlier
// no longer hold.
void BoundValues::compact() {
  if (m_dead == 0) return;
  std::vector<uint8_t> live;
  live.reserve(data.size() - m_dead);
  for (Slot& slot : slots) {
    size_t offset = live.size();
    if (slot.size > 0) {
      auto start = data.begin() + static_cast<std::ptrdiff_t>(slot.offset);
      live.insert(live.end(), start, start + slot.size);
    }
    slot.offset = offset;
    // Null, unset and empty slots lose their reserved space here, and shortened values keep only
    // what they use.
    slot.capacity = slot.size > 0 ? static_cast<size_t>(slot.size) : 0;
  }
  data.swap(live);
  m_dead = 0;
}

int64_t nextTimestamp() {
  static std::atomic<int64_t> s_last{0};
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  int64_t last = s_last.load(std::memory_order_relaxed);
  int64_t next = 0;
  // A failed exchange reloads last with the value another thread stored, and next is worked out
  // again from it, so no two callers get the same number. If now is 1000 and last is 1005, the
  // result is 1006.
  do {
    next = now > last ? now : last + 1;
  } while (!s_last.compare_exchange_weak(last, next, std::memory_order_relaxed));
  return next;
}

namespace Messages {

namespace {

constexpr uint8_t kFlagValues = 0x01;
constexpr uint8_t kFlagPageSize = 0x04;
constexpr uint8_t kFlagPagingState = 0x08;
constexpr uint8_t kFlagDefaultTimestamp = 0x20;

void writeValues(ByteWriter& writer, int version, const BoundValues& values) {
  writer.writeShort(static_cast<uint16_t>(values.slots.size()));
  for (size_t i = 0; i < values.slots.size(); ++i) {
    int32_t size = values.slots[i].size;
    if (size == -2 && version < 4) size = -1; // v3 has no "unset": send null
    // Null and unset are a bare negative length; an empty value is length 0 with no bytes after
    // it.
    if (size < 0) {
      writer.writeInt(size);
    } else {
      std::string_view bytes = values.valueBytes(i);
      writer.writeBytes(bytes.data(), bytes.size());
    }
  }
}

void writeParameters(ByteWriter& writer, int version, const QueryParameters& parameters) {
  writer.writeShort(static_cast<uint16_t>(parameters.consistency));
  uint8_t flags = 0;
  // An empty value list counts as no values, so neither the flag nor a zero count is sent.
  bool hasValues = parameters.values && !parameters.values->slots.empty();
  if (hasValues) flags |= kFlagValues;
  if (parameters.pageSize > 0) flags |= kFlagPageSize;
  if (parameters.pagingState && !parameters.pagingState->empty()) flags |= kFlagPagingState;
  if (parameters.timestamp != kNoTimestamp) flags |= kFlagDefaultTimestamp;
  writer.writeByte(flags);
  // The optional fields carry no tags: the receiver finds them by the flags and this fixed order,
  // so both must stay in step.
  if (hasValues) writeValues(writer, version, *parameters.values);
  if (flags & kFlagPageSize) writer.writeInt(parameters.pageSize);
  if (flags & kFlagPagingState) writer.writeBytes(parameters.pagingState->data(), parameters.pagingState->size());
  if (flags & kFlagDefaultTimestamp) writer.writeLong(parameters.timestamp);
}

// An upper bound of the bytes writeParameters writes besides the statement:
// reserved so that a large value is not copied again as the body grows.
size_t parametersSize(const QueryParameters& parameters) {
  // The 64 covers the fixed parts: consistency 2, flags 1, page size 4, paging state length 4 and
  // timestamp 8, plus the statement's own length of up to 4.
  return 64 + (parameters.values ? parameters.values->encodedSize() : 0) +
         (parameters.pagingState ? parameters.pagingState->size() : 0);
}

} // namespace

RequestBody startup() {
  RequestBody body;
  body.opcode = Opcode::Startup;
  ByteWriter writer(body.bytes);
  writer.writeStringMap({{"CQL_VERSION", "3.0.0"}});
  return body;
}

RequestBody options() {
  RequestBody body;
  body.opcode = Opcode::Options;
  return body;
}

RequestBody authResponse(std::string_view token) {
  RequestBody body;
  body.opcode = Opcode::AuthResponse;
  ByteWriter writer(body.bytes);
  writer.writeBytes(token.data(), token.size());
  return body;
}

RequestBody query(int version, std::string_view cql, const QueryParameters& parameters) {
  RequestBody body;
  body.opcode = Opcode::Query;
  body.bytes.reserve(cql.size() + parametersSize(parameters));
  ByteWriter writer(body.bytes);
  writer.writeLongString(cql);
  writeParameters(writer, version, parameters);
  return body;
}

std::string_view queryText(const RequestBody& body) {
  // Goes through encoded() because the bytes may have moved to the shared buffer. The returned
  // view lives only as long as that buffer.
  const std::vector<uint8_t>& bytes = body.encoded();
  try {
    return ByteReader(bytes.data(), bytes.size()).readLongString();
  } catch (const ProtocolError&) {
    return {};
  }
}

RequestBody prepare(std::string_view cql) {
  RequestBody body;
  body.opcode = Opcode::Prepare;
  ByteWriter writer(body.bytes);
  writer.writeLongString(cql);
  return body;
}

RequestBody execute(int version, std::string_view preparedId, const QueryParameters& parameters) {
  RequestBody body;
  body.opcode = Opcode::Execute;
  body.bytes.reserve(preparedId.size() + parametersSize(parameters));
  ByteWriter writer(body.bytes);
  writer.writeShortBytes(preparedId);
  writeParameters(writer, version, parameters);
  return body;
}

RequestBody registerEvents(const std::vector<std::string_view>& events) {
  RequestBody body;
  body.opcode = Opcode::Register;
  ByteWriter writer(body.bytes);
  writer.writeShort(static_cast<uint16_t>(events.size()));
  for (std::string_view event : events) writer.writeString(event);
  return body;
}

RequestBody batch(int version, CassBatchType type, const std::vector<BatchEntry>& entries,
                  CassConsistency consistency, int64_t timestamp) {
  RequestBody body;
  body.opcode = Opcode::Batch;
  // Type, count, consistency, flags and timestamp take at most 14 bytes. Per entry, 8 covers the
  // kind byte and the statement length; an entry without values still needs 2 for its zero count.
  size_t size = 16;
  for (const BatchEntry& entry : entries)
    size += 8 + entry.preparedId.size() + entry.query.size() + (entry.values ? entry.values->encodedSize() : 2);
  body.bytes.reserve(size);
  ByteWriter writer(body.bytes);
  writer.writeByte(static_cast<uint8_t>(type));
  writer.writeShort(static_cast<uint16_t>(entries.size()));
  for (const BatchEntry& entry : entries) {
    // The kind byte tells the receiver how to read what follows: 1 for a prepared id with a short
    // length, 0 for query text with an int length.
    if (!entry.preparedId.empty()) {
      writer.writeByte(1);
      writer.writeShortBytes(entry.preparedId);
    } else {
      writer.writeByte(0);
      writer.writeLongString(entry.query);
    }
    if (entry.values) {
      writeValues(writer, version, *entry.values);
    } else {
      writer.writeShort(0);
    }
  }
  writer.writeShort(static_cast<uint16_t>(consistency));
  if (timestamp == kNoTimestamp) {
    writer.writeByte(0);
  } else {
    writer.writeByte(kFlagDefaultTimestamp);
    writer.writeLong(timestamp);
  }
  return body;
}

std::string plainAuthToken(std::string_view user, std::string_view password) {
  std::string token;
  token.reserve(user.size() + password.size() + 2);
  // Appended as a char, the zero byte is kept; user "ab" and password "cd" give 6 bytes.
  token += '\0';
  token += user;
  token += '\0';
  token += password;
  return token;
}

} // namespace Messages

} // namespace Orvel::CQLClient
