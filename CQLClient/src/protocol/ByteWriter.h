#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Orvel::CQLClient {

// Big-endian writer appending to a byte vector.
class ByteWriter {
public:
  explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

  void writeByte(uint8_t value) { m_out.push_back(value); }
  void writeShort(uint16_t value);
  void writeInt(int32_t value);
  void writeLong(int64_t value);
  void writeRaw(const void* data, size_t size);
  void writeString(std::string_view text);      // [string]
  void writeLongString(std::string_view text);  // [long string]
  void writeShortBytes(std::string_view bytes); // [short bytes]
  void writeBytes(const void* data, size_t size); // [bytes]
  void writeNullBytes() { writeInt(-1); }
  void writeStringMap(const std::vector<std::pair<std::string_view, std::string_view>>& entries);
  // Overwrites an [int] written earlier at offset.
  void patchInt(size_t offset, int32_t value);
  size_t size() const { return m_out.size(); }

private:
  std::vector<uint8_t>& m_out;
};

} // namespace Orvel::CQLClient
