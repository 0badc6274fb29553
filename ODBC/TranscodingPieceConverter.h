#pragma once

#include "ODBC/PieceConverter.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingConverter.h"

namespace Orvel {
namespace ODBC {

// Text in an encoding other than the target's, transcoded piece by piece:
// the source is read in chunks, each piece holds whole characters and a
// terminator, and what did not fit waits in the encoding converter for the
// next piece.
class TranscodingPieceConverter : public PieceConverter
{
public:
    // chunkSize: source bytes read at a time; countLimit: the most source
    // bytes read to count the length of a cut value (beyond it the length
    // is reported as not known).
    TranscodingPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                              Support::EncodingType sourceEncoding, Support::EncodingType targetEncoding,
                              int64_t chunkSize, int64_t countLimit, bool reportTotals);

    bool ConvertNextPiece(int64_t* length, int64_t* indicator) override;

protected:
    void Reset() override { m_converter->ClearPending(); }

private:
    enum ChunkRead
    {
        CHUNK_READ,
        CHUNK_END, // the value has no more bytes
        CHUNK_NULL // the value is NULL, delivered as such
    };
    // Reads the next chunk at the offset into the encoding converter.
    ChunkRead ReadChunk(int64_t* indicator);
    // The length of the whole converted value from the piece of produced
    // bytes on: converts the rest into a scratch buffer. The counted bytes
    // are not delivered afterwards (only the first piece of a bound value is).
    int64_t CountRemaining(int64_t produced);
    // Flushes into the current target until nothing waits; the bytes produced.
    int64_t FlushInto(char* scratch, int64_t scratchLength);
    static int32_t CheckedCount(int32_t count);

    Support::AutoPtr<Support::EncodingConverter> m_converter;
    int32_t m_targetWidth;
    int64_t m_chunkSize;
    int64_t m_countLimit;
};

} // namespace ODBC
} // namespace Orvel
