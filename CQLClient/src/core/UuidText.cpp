/*
 * Converts a UUID held as two 64-bit halves to and from 36-character text, walking its 32 hex
 * digits from the highest down and treating the four dash positions apart.
 */
#include "CQLClient/src/core/UuidText.h"

namespace Orvel::CQLClient::UuidText {

namespace {
constexpr bool isDash(size_t position) { return position == 8 || position == 13 || position == 18 || position == 23; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
} // namespace

std::string format(const CassUuid& uuid) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  int nibble = 0;
  for (size_t position = 0; position < 36; ++position) {
    if (isDash(position)) {
      text += '-';
      continue;
    }
    uint64_t half = nibble < 16 ? uuid.time_and_version : uuid.clock_seq_and_node;
    // Digits 0 to 15 come from the first half and 16 to 31 from the second: digit 0 is shifted by
    // 60, digit 15 by 0 and digit 16 by 60 again.
    int shift = 60 - 4 * (nibble % 16);
    text += digits[(half >> shift) & 0xF];
    ++nibble;
  }
  return text;
}

bool parse(std::string_view text, CassUuid& uuid) {
  if (text.size() != 36) return false;
  uint64_t halves[2] = {0, 0};
  int nibble = 0;
  for (size_t position = 0; position < 36; ++position) {
    if (isDash(position)) {
      if (text[position] != '-') return false;
      continue;
    }
    int digit = hexDigit(text[position]);
    if (digit < 0) return false;
    uint64_t& half = halves[nibble / 16];
    half = (half << 4) | static_cast<uint64_t>(digit);
    ++nibble;
  }
  // Assigned only once the whole text has passed, so a failed parse leaves the caller's value as
  // it was.
  uuid.time_and_version = halves[0];
  uuid.clock_seq_and_node = halves[1];
  return true;
}

} // namespace Orvel::CQLClient::UuidText
