#pragma once

#include "ODBC/PieceConverter.h"
#include "Support/EncodingType.h"

namespace Orvel {
namespace ODBC {

// Text already in the target's encoding, copied piece by piece. Each piece
// holds whole characters of the encoding (never half a UTF-8 sequence, a
// surrogate pair or a code unit, so a wide buffer of an odd byte length
// takes whole code units) and a terminator of one code unit.
class SameEncodingPieceConverter : public PieceConverter
{
public:
    // width: the code-unit size of the encoding (1, 2 or 4 bytes).
    SameEncodingPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                               Support::EncodingType encoding, int32_t width, bool reportTotals);

    bool ConvertNextPiece(int64_t* length, int64_t* indicator) override;

private:
    // The bytes of the value from offset on.
    int64_t RemainingLength(int64_t offset);

    Support::EncodingType m_encoding;
    int32_t m_width;
};

} // namespace ODBC
} // namespace Orvel
