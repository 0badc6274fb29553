#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {

// Id of one of the 117 character encodings the driver knows (0 to 116), or
// ENC_UNSET. The ICU converter name and the sizes of each id are given by
// EncodingRegistry.
typedef int32_t EncodingType;

// Not set: for the ANSI encoding, ICU's default converter decides; in type
// metadata, the type has no encoding.
constexpr EncodingType ENC_UNSET = -1;

constexpr EncodingType ENC_UTF8 = 0;
constexpr EncodingType ENC_UTF16_LE = 1;
constexpr EncodingType ENC_UTF16_BE = 2;
constexpr EncodingType ENC_UTF32_LE = 3;
constexpr EncodingType ENC_UTF32_BE = 4;
constexpr EncodingType ENC_LATIN1 = 5;
constexpr EncodingType ENC_CP1252 = 6;
constexpr EncodingType ENC_US_ASCII = 7;

// Number of valid ids: 0 to ENCODING_TYPE_COUNT - 1.
constexpr EncodingType ENCODING_TYPE_COUNT = 117;

} // namespace Support
} // namespace Orvel
