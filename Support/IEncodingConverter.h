#pragma once

#include <cstdint>

#include "Support/EncodingType.h"

namespace Orvel {
namespace Support {

// Converts encoded text from one EncodingType into another, buffer to buffer,
// streaming: the source may come in chunks and the target may be a series of
// buffers; a conversion continues where a full target stopped it. Lengths are
// bytes; -3 (NUL_TERMINATED) means NUL-terminated where accepted.
//
// A converter belongs to one user and one thread at a time.
class IEncodingConverter
{
public:
    virtual ~IEncodingConverter() = default;

    // The next chunk of source text. A length of -3 takes the NUL-terminated
    // length in the source encoding.
    virtual void SetSource(const void* data, int64_t length) = 0;

    // The next target buffer; returns its length. Converted text that did not
    // fit into the previous target comes first.
    virtual int64_t SetTarget(void* buffer, int64_t length) = 0;

    // True when the converter was made for these two encodings; a caller then
    // reuses it (after ClearPending) for its next value.
    virtual bool HasEncodings(EncodingType source, EncodingType target) const = 0;

    // Converts into the current target. Returns the bytes written into it
    // (terminator not counted) when the target is full or last is true;
    // returns -1 when the chunk is used up and last is false (give more source
    // or call again with last true). last marks the end of the value: the
    // conversion is flushed, so a stateful encoding gets its closing sequence.
    virtual int32_t Convert(bool last) = 0;

    // True while source or converted output is waiting. After Convert(true)
    // that filled the target, true means the text did not fit.
    virtual bool HasMoreInput() const = 0;

    // Forgets the current conversion and resets the conversion state, so the
    // next SetSource starts a fresh value.
    virtual void ClearPending() = 0;
};

} // namespace Support
} // namespace Orvel
