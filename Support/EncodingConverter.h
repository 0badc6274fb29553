#pragma once

#include <cstdint>

#include "Support/IEncodingConverter.h"

namespace Orvel {
namespace Support {

// Common state of the encoding converters. With the NUL-terminate flag every
// target keeps room for a terminating zero code unit, receives only whole
// characters and ends with that terminator; a character that does not fit is
// carried whole into the next target. Without it targets are filled with
// whole characters too, but nothing is reserved and no terminator is written.
class EncodingConverter : public IEncodingConverter
{
public:
    ~EncodingConverter() override = default;

    void SetSource(const void* data, int64_t length) override;
    // A negative length is refused (HY090): an output buffer is never measured
    // by what it held before.
    int64_t SetTarget(void* buffer, int64_t length) override;
    bool HasEncodings(EncodingType source, EncodingType target) const override;
    int32_t Convert(bool last) override;
    bool HasMoreInput() const override;
    void ClearPending() override;

    EncodingType GetSourceEncoding() const noexcept { return m_sourceEncoding; }
    EncodingType GetTargetEncoding() const noexcept { return m_targetEncoding; }

protected:
    EncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding, bool nulTerminate);

    // One conversion step into the current target; flush is true on the last
    // chunk of a value. ConvertStepTerminated also writes the terminator.
    virtual void ConvertStep(bool flush) = 0;
    virtual void ConvertStepTerminated(bool flush) = 0;

    // True when a flushing step still has something to do although the
    // source is used up (a stateful encoding's closing sequence).
    virtual bool NeedsFlush() const { return false; }

    // Bytes left in the current target and in the current source chunk.
    int64_t GetTargetRoom() const noexcept { return m_targetLength - (m_targetPosition - m_targetStart); }
    int64_t GetSourceAvailable() const noexcept
    {
        return m_sourceLength - (m_sourcePosition - m_sourceStart);
    }

    const EncodingType m_sourceEncoding;
    const EncodingType m_targetEncoding;
    const bool m_nulTerminate;
    bool m_sourceDone; // the current chunk is used up; true before the first SetSource
    bool m_targetFull; // the current target can take nothing more
    bool m_pending;    // converted output (or source) is still waiting to be written
    const char* m_sourceStart;
    const char* m_sourcePosition;
    int64_t m_sourceLength;
    char* m_targetStart;
    char* m_targetPosition;
    int64_t m_targetLength;
    int32_t m_written; // bytes written into the current target, terminator not counted
    const uint8_t m_targetWidth;
    const uint8_t m_targetMaxBytesPerChar;
};

} // namespace Support
} // namespace Orvel
