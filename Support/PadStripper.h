#pragma once

#include <cstdint>

#include "Support/AutoByteArray.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

class IStringConverter;

// Removes trailing blanks (U+0020) and tabs (U+0009) from encoded character
// data, for comparisons that ignore trailing pad. A stripper belongs to one
// user and one thread at a time.
class PadStripper
{
public:
    struct Result
    {
        const void* m_data;
        uint32_t m_byteLength;
    };

    virtual ~PadStripper() = default;

    // Null data gives {null, 0}; a length of 0 gives {data, 0}.
    virtual Result Strip(const void* data, uint32_t byteLength) = 0;

    // The stripper for an encoding: a backward scan over the caller's bytes
    // for the byte-oriented sets (blank 0x20) and for UTF-16 and UTF-32 in
    // either byte order; decoding, trimming and encoding again for every other
    // set, through the string converter (not owned; it must outlive the
    // stripper).
    static AutoPtr<PadStripper> Create(EncodingType encoding, IStringConverter& converter);

    // The same with the platform's string converter (the one registered with
    // orvel_wstring). Only the transcoding kind needs it: without a registered
    // converter it throws InvalidOperationException.
    static AutoPtr<PadStripper> Create(EncodingType encoding);
};

// Byte-oriented sets whose blank is the byte 0x20: drops trailing bytes 0x20
// and 0x09. Returns the caller's pointer.
class BytePadStripper : public PadStripper
{
public:
    Result Strip(const void* data, uint32_t byteLength) override;
};

// UTF-16 and UTF-32: drops trailing code units U+0020 and U+0009 stored in
// the encoding's byte order, after cutting the length to whole units.
// Returns the caller's pointer.
template <uint32_t UnitWidth, bool BigEndian> class UnitPadStripper : public PadStripper
{
public:
    Result Strip(const void* data, uint32_t byteLength) override;
};

typedef UnitPadStripper<2, false> Utf16LePadStripper;
typedef UnitPadStripper<2, true> Utf16BePadStripper;
typedef UnitPadStripper<4, false> Utf32LePadStripper;
typedef UnitPadStripper<4, true> Utf32BePadStripper;

// Every other set (EBCDIC, double-byte and stateful sets, and those whose
// blank is not the byte 0x20): decodes, trims and encodes again into a buffer
// of its own, sized by the encoded length of the trimmed text. The result
// points into that buffer and stays valid until the next Strip or the
// stripper's destruction.
class TranscodingPadStripper : public PadStripper
{
public:
    TranscodingPadStripper(EncodingType encoding, IStringConverter& converter);

    Result Strip(const void* data, uint32_t byteLength) override;

private:
    IStringConverter& m_converter;
    orvel_wstring m_text;
    AutoByteArray m_buffer;
    const EncodingType m_encoding;
};

} // namespace Support
} // namespace Orvel
