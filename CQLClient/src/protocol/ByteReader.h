#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Orvel::CQLClient {

// Big-endian reader over a borrowed buffer. Every read checks the remaining
// length first and raises ProtocolError instead of reading past the end.
class ByteReader {
public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  size_t remaining() const { return m_size - m_offset; }
  size_t offset() const { return m_offset; }
  const uint8_t* current() const { return m_data + m_offset; }

  uint8_t readByte();
  int16_t readShort();
  uint16_t readUnsignedShort();
  int32_t readInt();
  int64_t readLong();
  // [string]: a [short] n, then n bytes.
  std::string_view readString();
  // [long string]: an [int] n, then n bytes.
  std::string_view readLongString();
  // [short bytes]
  std::string_view readShortBytes();
  // [bytes]: an [int] n, then n bytes; n < 0 is null (size reported as -1).
  const uint8_t* readBytes(int32_t& size);
  // [string list]
  void skipStringList();
  // [bytes map]
  void skipBytesMap();
  void skip(size_t count);
  const uint8_t* take(size_t count);

private:
  void need(size_t count) const;

  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
};

} // namespace Orvel::CQLClient
