#pragma once

#include <cstdint>
#include <string>

#include "Support/EncodingType.h"

namespace Orvel {
namespace Support {

// The encoding table: the ICU converter name and the sizes of each
// EncodingType, and the lookup of encoding names (from settings, the
// environment or ICU) into ids. Names match without regard to ASCII letter
// case, whatever the host's locale.
class EncodingRegistry
{
public:
    // The id of a name; when the name itself is unknown, the first of ICU's
    // aliases of it that is known. Throws ErrorException "EncodingNotRecog"
    // (HY000, support component) when nothing matches.
    static EncodingType GetEncodingType(const std::string& name);

    // The registry lookup alone: the id of the name, or ENC_UNSET.
    static EncodingType LookupName(const std::string& name);

    // The id of ICU's default converter, through GetEncodingType.
    static EncodingType GetIcuDefaultEncoding();

    // The ICU converter name of an id; nullptr for an id outside 0 to 116.
    static const char* GetIcuName(EncodingType encoding);

    // True for the ids 0 to 116.
    static bool IsValid(EncodingType encoding) { return (0 <= encoding) && (encoding < ENCODING_TYPE_COUNT); }

    // Bytes of one code unit: 1, 2 (UTF-16) or 4 (UTF-32); 1 for any other value.
    static int32_t GetCodeUnitWidth(EncodingType encoding);

    // Most code units one character can take: 1, 2 or 4; 2 for any value out of range.
    static int32_t GetMaxCodeUnitsPerChar(EncodingType encoding);

    // Most bytes one character can take: code-unit width x most code units per character.
    static int32_t GetMaxBytesPerChar(EncodingType encoding);

    // True when the encoding is byte-oriented and its blank is the single byte 0x20.
    static bool IsByteOrientedEncoding(EncodingType encoding);

    // Bytes that byteLength bytes of text in the source encoding can need in
    // the target encoding (whole source code units only): source units x most
    // bytes per character of the target, or ICU's larger bound for EUC-JP and
    // the shifting encodings (ISO-2022, HZ). Computed in 64 bits: the result
    // can exceed 32 bits for large inputs.
    static uint64_t GetMaxConvertedLength(uint64_t byteLength, EncodingType source, EncodingType target);
};

} // namespace Support
} // namespace Orvel
