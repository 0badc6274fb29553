#pragma once

#include <cstdint>
#include <memory>

#include <unicode/ucnv.h>

#include "Support/EncodingConverter.h"

namespace Orvel {
namespace Support {

// Converts through ICU: the source chunk is decoded into a UTF-16 pivot and
// the pivot is encoded into the targets. A chunk is decoded once and written
// out into as many targets as it needs without further allocation.
//
// Targets receive whole characters only; the bytes of a character that does
// not fit are kept (already encoded) and written first into the next target.
// The last chunk of a value (Convert(true)) flushes both ICU converters: an
// incomplete sequence at the end of the source becomes a substitution
// character, and a stateful target encoding (ISO-2022, HZ, EBCDIC
// double-byte sets) gets the sequence that returns it to its initial state.
class IcuEncodingConverter : public EncodingConverter
{
public:
    // Opens both ICU converters: "ICUCreateUConverterErr" (parameter: the
    // ICU name) when either cannot be opened.
    IcuEncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding, bool nulTerminate);
    ~IcuEncodingConverter() override;

    IcuEncodingConverter(const IcuEncodingConverter&) = delete;
    IcuEncodingConverter& operator=(const IcuEncodingConverter&) = delete;

    void SetSource(const void* data, int64_t length) override;
    void ClearPending() override;

    // Code units of the pivot: a chunk is decoded in pieces of at most this many.
    static constexpr int32_t PIVOT_CAPACITY = 65536;

protected:
    void ConvertStep(bool flush) override;
    void ConvertStepTerminated(bool flush) override;
    bool NeedsFlush() const override { return !m_flushed; }

private:
    // Bytes of one code point in any encoding, shifts included, fit in this;
    // so do the bytes ICU holds back when a bulk write stops inside a
    // character, which is why a bulk write keeps this much room free.
    static constexpr int32_t CHARACTER_BYTES = 64;

    void Step(bool flush, bool terminate);
    // Decodes more of the chunk (or, with flush, what the decoder still
    // holds) into the empty pivot.
    void FillPivot(bool flush);
    // Encodes the pivot into the target up to limit; false when the target
    // could not take the next character (its bytes are then carried).
    bool DrainPivot(char* limit);
    // Copies bytes of whole characters into the target, or carries them
    // when they do not fit before limit; false when carried.
    bool Emit(const char* bytes, int32_t count, char* limit);

    UConverter* m_sourceConverter; // to UTF-16
    UConverter* m_targetConverter; // from UTF-16
    std::unique_ptr<UChar[]> m_pivot;
    UChar* m_pivotRead;
    UChar* m_pivotEnd;
    char m_carried[CHARACTER_BYTES]; // encoded characters that did not fit the previous target
    int32_t m_carriedCount;
    // The target is the pivot's own form (UTF-16LE on this little-endian
    // platform): whole characters are copied without the encoder.
    const bool m_isPivotTarget;
    // UTF-8 source, and the decoder has taken nothing of this value yet:
    // leading ASCII is widened into the pivot without it.
    const bool m_isUtf8Source;
    bool m_isDecoderClear;
    // The encoder took a lead surrogate that ended the pivot and waits for
    // its trail: the next units go through the encoder too.
    bool m_encoderHoldsLead;
    bool m_sourceFlushed; // the decoder was flushed for this value
    bool m_flushed;       // the value was flushed completely (closing sequence written or carried)
};

} // namespace Support
} // namespace Orvel
