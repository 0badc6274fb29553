/*
 * Decodes big-endian integers, length-prefixed strings and byte values from a message in memory,
 * moving one offset forward. Every read goes through take, which checks the remaining size before
 * advancing, so a short message ends in a ProtocolError instead of a read past the end. Strings
 * and byte values are returned as views into the message and are valid only as long as its buffer.
 */
#include "CQLClient/src/protocol/ByteReader.h"

#include "CQLClient/src/protocol/ProtocolError.h"

namespace Orvel::CQLClient {

void ByteReader::need(size_t count) const {
  // Compares with what is left rather than adding to the offset, so a huge count cannot wrap
  // around. It relies on m_offset never exceeding m_size, which take preserves. With size 10 and
  // offset 8, a count of 4 exceeds 2 and throws.
  if (count > m_size - m_offset) {
    throw ProtocolError("truncated message: " + std::to_string(count) + " bytes needed, " +
                        std::to_string(m_size - m_offset) + " left");
  }
}

const uint8_t* ByteReader::take(size_t count) {
  need(count);
  const uint8_t* start = m_data + m_offset;
  m_offset += count;
  return start;
}

void ByteReader::skip(size_t count) { take(count); }

uint8_t ByteReader::readByte() { return *take(1); }

uint16_t ByteReader::readUnsignedShort() {
  const uint8_t* p = take(2);
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

int16_t ByteReader::readShort() { return static_cast<int16_t>(readUnsignedShort()); }

int32_t ByteReader::readInt() {
  const uint8_t* p = take(4);
  // Widening to unsigned first keeps a top byte of 0x80 or more from being shifted into the sign
  // bit of an int.
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                              uint32_t(p[3]));
}

int64_t ByteReader::readLong() {
  const uint8_t* p = take(8);
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | p[i];
  return static_cast<int64_t>(value);
}

// If the text is cut short, the exception leaves the offset after the two length bytes, not at the
// start.
std::string_view ByteReader::readString() {
  uint16_t length = readUnsignedShort();
  const uint8_t* p = take(length);
  return std::string_view(reinterpret_cast<const char*>(p), length);
}

std::string_view ByteReader::readLongString() {
  int32_t length = readInt();
  if (length < 0) throw ProtocolError("negative long string length");
  const uint8_t* p = take(static_cast<size_t>(length));
  return std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
}

std::string_view ByteReader::readShortBytes() { return readString(); }

// Any negative length means no value: size becomes -1 and the result is null. A length of 0 is an
// empty value, so callers tell the two apart by size.
const uint8_t* ByteReader::readBytes(int32_t& size) {
  int32_t length = readInt();
  if (length < 0) {
    size = -1;
    return nullptr;
  }
  size = length;
  return take(static_cast<size_t>(length));
}

void ByteReader::skipStringList() {
  uint16_t count = readUnsignedShort();
  for (uint16_t i = 0; i < count; ++i) readString();
}

void ByteReader::skipBytesMap() {
  uint16_t count = readUnsignedShort();
  for (uint16_t i = 0; i < count; ++i) {
    readString();
    int32_t size;
    readBytes(size);
  }
}

} // namespace Orvel::CQLClient
