/*
 * Encodes integers, strings and byte blocks in big-endian order at the end of the caller's vector.
 * Composite writers emit a count or length first, through writeShort or writeInt, then the content
 * through writeRaw, so bytes land in call order. patchInt alone changes bytes already written.
 */
#include "CQLClient/src/protocol/ByteWriter.h"

namespace Orvel::CQLClient {

void ByteWriter::writeShort(uint16_t value) {
  m_out.push_back(static_cast<uint8_t>(value >> 8));
  m_out.push_back(static_cast<uint8_t>(value));
}

void ByteWriter::writeInt(int32_t value) {
  // Shifting an unsigned copy keeps the bit pattern of negative numbers: -1 goes out as FF FF FF
  // FF.
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  m_out.insert(m_out.end(), bytes, bytes + 4);
}

void ByteWriter::writeLong(int64_t value) {
  uint64_t v = static_cast<uint64_t>(value);
  uint8_t bytes[8];
  // Filled from the last byte back, since each step yields the lowest byte left.
  for (int i = 7; i >= 0; --i) {
    bytes[i] = static_cast<uint8_t>(v);
    v >>= 8;
  }
  m_out.insert(m_out.end(), bytes, bytes + 8);
}

void ByteWriter::writeRaw(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_out.insert(m_out.end(), p, p + size);
}

void ByteWriter::writeString(std::string_view text) {
  writeShort(static_cast<uint16_t>(text.size()));
  writeRaw(text.data(), text.size());
}

void ByteWriter::writeLongString(std::string_view text) {
  writeInt(static_cast<int32_t>(text.size()));
  writeRaw(text.data(), text.size());
}

void ByteWriter::writeShortBytes(std::string_view bytes) { writeString(bytes); }

void ByteWriter::writeBytes(const void* data, size_t size) {
  writeInt(static_cast<int32_t>(size));
  writeRaw(data, size);
}

void ByteWriter::writeStringMap(const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
  writeShort(static_cast<uint16_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    writeString(key);
    writeString(value);
  }
}

// The four bytes at offset must already exist; the vector's size stays the same.
void ByteWriter::patchInt(size_t offset, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  m_out[offset] = uint8_t(v >> 24);
  m_out[offset + 1] = uint8_t(v >> 16);
  m_out[offset + 2] = uint8_t(v >> 8);
  m_out[offset + 3] = uint8_t(v);
}

} // namespace Orvel::CQLClient
