#pragma once

#include "Support/EncodingConverter.h"

namespace Orvel {
namespace Support {

// The converter for text that needs no conversion (equal encodings, or
// US-ASCII into an ASCII-compatible byte encoding): bytes are copied. A cut
// at the end of a target keeps characters whole: a UTF-8 sequence or a
// UTF-16 surrogate pair that does not fit goes whole into the next target. A
// chunk that ends inside a character (not the value's last) leaves the cut
// piece held until the next chunk completes it, as ICU's converter does.
// Only encodings whose character boundaries can be seen from the bytes alone
// get this converter (see EncodingConverterFactory).
class CopyEncodingConverter : public EncodingConverter
{
public:
    CopyEncodingConverter(EncodingType sourceEncoding, EncodingType targetEncoding, bool nulTerminate);

    // True for the encodings whose character boundaries this converter finds:
    // UTF-8, UTF-16, UTF-32 and the sets with one byte per character.
    static bool CanCopy(EncodingType encoding);

    // Bytes at the end of length bytes of text in the encoding that start a
    // character they do not finish (a cut UTF-8 sequence, a UTF-16 lead
    // surrogate or part of a code unit): what a piece of the text must leave
    // for the next piece.
    static int64_t IncompleteTailLength(const void* text, int64_t length, EncodingType encoding);

    void ClearPending() override;

protected:
    void ConvertStep(bool flush) override;
    void ConvertStepTerminated(bool flush) override;

private:
    // Copies up to room bytes (whole characters) from the held piece and the
    // source chunk; flush is true on the value's last chunk.
    void CopyStep(int64_t room, bool flush);
    // Completes the held character from the chunk and writes it when it fits
    // room; false when the step can go no further.
    bool WriteHeld(int64_t& room, bool flush);
    // Bytes at the end of what is left of the chunk that start a character
    // they do not finish.
    int64_t IncompleteTail() const;
    // The held bytes form a whole character (or a piece no later byte can
    // complete).
    bool IsHeldComplete() const;
    // The largest cut at or below room bytes of what is left of the chunk
    // that does not split a character.
    int64_t WholeCharacterCut(int64_t room) const;

    // The start of a character cut at the end of a chunk: at most 4 bytes.
    unsigned char m_held[4];
    int64_t m_heldCount;
};

} // namespace Support
} // namespace Orvel
