/*
 * Delivers one value in several buffers by converting a slice of the source for each call.
 * ConvertNextPiece works out how many source bytes fill the target once converted, fetches them at
 * m_offset, runs the scalar converter and moves m_offset on. It returns true while data is left,
 * and stores the length and indicator for the application on the way.
 */
#include "ODBC/ConvertingPieceConverter.h"

#include <sqlext.h>

#include "ODBC/HandleDiagnostics.h"
#include "ODBC/PieceDataRetriever.h"
#include "ODBC/SqlDataSource.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

ConvertingPieceConverter::ConvertingPieceConverter(PieceDataRetriever& owner, DataSource& source,
                                                   int16_t cType, HandleDiagnostics* diagnostics,
                                                   bool reportTotals)
    : PieceConverter(owner, source, cType, true, reportTotals), m_diagnostics(diagnostics),
      m_pieceTarget(cType), m_lastLength(0), m_madeForLength(-1)
{}

int64_t ConvertingPieceConverter::TargetBytesPerSourceByte() const
{
    if (!m_source.GetMetadata()->m_isBinary)
    {
        return 1;
    }
    if (SQL_C_CHAR == m_cType)
    {
        return 2;
    }
    if (SQL_C_WCHAR == m_cType)
    {
        return 2 * EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding());
    }
    return 1;
}

bool ConvertingPieceConverter::ConvertNextPiece(int64_t* length, int64_t* indicator)
{
    void* at = m_target->GetTargetAddress();
    const int64_t capacity = TargetCapacity(*m_target);
    const int64_t perByte = TargetBytesPerSourceByte();
    // Source bytes whose conversion fits with its terminator.
    const int64_t terminator = (1 == perByte) ? 0 : perByte / 2;
    // The terminator takes one code unit, half of the two digits a byte becomes. For SQL_C_CHAR
    // and a capacity of 10 this gives (10 - 1) / 2 = 4 source bytes, that is 8 digits and the
    // terminator; a capacity of 1 gives an empty piece.
    const int64_t pieceSize = (capacity <= terminator) ? 0 : (capacity - terminator) / perByte;

    SqlData* chunk = m_source.GetData(m_offset, pieceSize);
    if (chunk->IsNull())
    {
        DeliverNull(indicator);
        return false;
    }
    m_pieceTarget.Data = at;
    m_pieceTarget.DataOffset = 0;
    m_pieceTarget.BufferLength = capacity;
    m_pieceTarget.HasBuffer = (nullptr != at);
    m_pieceTarget.Metadata->m_octetLength = capacity;
    // The converter is made for one target length, so a call with another buffer size needs a new
    // one.
    if (m_converter.IsNull() || (capacity != m_madeForLength))
    {
        m_converter =
            SqlConverterFactory::GetInstance()->CreateSqlToCConverter(*chunk, m_pieceTarget, m_diagnostics);
        m_madeForLength = capacity;
    }
    AutoPtr<ConversionResult> result(m_converter->Convert(*chunk, m_pieceTarget));
    // Moves on by what the source returned, which may be less than pieceSize at the end of the
    // value.
    m_offset += chunk->GetLength();
    m_moreData = m_source.HasDataLeft();
    m_target->IsNull = false;
    // A cut piece is reported by the retriever ("01004"); errors leave here.
    if (!result.IsNull() && (!result->IsWarning() || !m_moreData))
    {
        result->RaiseAsDiagnostic(m_diagnostics, static_cast<int16_t>(m_owner.GetNumber()), m_owner.GetRow());
    }
    m_lastLength = m_pieceTarget.OutputLength;
    StoreApplicationLength(indicator, 0);
    if (!m_moreData)
    {
        m_target->OutputLength = m_lastLength;
        StoreApplicationLength(length, m_lastLength);
        return false;
    }
    // The total is counted from this piece on: a last length of 8 with 6 source bytes left at two
    // digits each reports 8 + 12 = 20.
    const int64_t reported = m_reportTotals
                                 ? m_lastLength + m_source.GetData(m_offset, -1)->GetLength() * perByte
                                 : LENGTH_NO_TOTAL;
    m_target->OutputLength = reported;
    StoreApplicationLength(length, reported);
    return true;
}

} // namespace ODBC
} // namespace Orvel
