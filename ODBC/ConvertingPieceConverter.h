#pragma once

#include "ODBC/PieceConverter.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"

namespace Orvel {
namespace ODBC {

class HandleDiagnostics;

// A value delivered in pieces through a scalar SQL-to-C converter run over
// each piece of the source: binary data into binary buffers, binary data as
// hexadecimal text, character data into binary buffers. A piece is as many
// source bytes as the target holds converted.
class ConvertingPieceConverter : public PieceConverter
{
public:
    ConvertingPieceConverter(PieceDataRetriever& owner, DataSource& source, int16_t cType,
                             HandleDiagnostics* diagnostics, bool reportTotals);

    bool ConvertNextPiece(int64_t* length, int64_t* indicator) override;

protected:
    void Reset() override { m_lastLength = 0; }

private:
    // Target bytes per source byte: two hexadecimal digits of the target's
    // code-unit size for binary data going to text, else 1.
    int64_t TargetBytesPerSourceByte() const;

    HandleDiagnostics* m_diagnostics;
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    // Describes the whole target buffer of the current piece.
    Support::CDataWrapper m_pieceTarget;
    int64_t m_lastLength;
    // The target length the converter was made for; -1 before the first.
    int64_t m_madeForLength;
};

} // namespace ODBC
} // namespace Orvel
