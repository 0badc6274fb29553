#pragma once

#include "Support/EncodingConverter.h"

namespace Orvel
{
namespace Support
{

// The converter for text that needs no conversion (equal encodings, or
// US-ASCII into an ASCII-compatible byte encoding): bytes are copied. A cut
// at the end of a target keeps characters whole: a UTF-8 sequence or a
// UTF-16 surrogate pair that does not fit goes whole into the next target.
// Only encodings whose character boundaries can be seen from the bytes alone
// get this converter (see EncodingConverterFactory).
class CopyEncodingConverter : public EncodingConverter
{
public:
    CopyEncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding, bool nulTerminate);

    // True for the encodings whose character boundaries this converter finds:
    // UTF-8, UTF-16, UTF-32 and the sets with one byte per character.
    static bool CanCopy(EncodingType encoding);

protected:
    void ConvertStep(bool flush) override;
    void ConvertStepTerminated(bool flush) override;

private:
    // Copies up to room bytes (whole characters) from the source chunk.
    void CopyStep(int64_t room);
    // The largest cut at or below room bytes of what is left of the chunk
    // that does not split a character.
    int64_t WholeCharacterCut(int64_t room) const;
};

} // namespace Support
} // namespace Orvel
