/*
 * Delivers a character or binary value through a piece converter picked by the target's C type and
 * the value's encoding. A converter has to be chosen first, normally by setting a target, because
 * the retrieval calls use it without a null check. The row stored by the latest retrieval call is
 * what a NULL value without an indicator is reported against. A cut piece ends as a posted warning
 * on the SQLGetData path and as a thrown one on the bound path.
 */
#include "ODBC/PieceDataRetriever.h"

#include <sqlext.h>

#include "DSI/DSIDriverSingleton.h"
#include "ODBC/ConvertingPieceConverter.h"
#include "ODBC/DataWarningOrError.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/SameEncodingPieceConverter.h"
#include "ODBC/TranscodingPieceConverter.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

namespace {

// Row -2: the row is not known when the warning is built.
constexpr int64_t ROW_NUMBER_UNKNOWN = -2;
// The data store's default for its read-chunk and counting sizes, used
// before it has started.
constexpr int64_t DEFAULT_DATA_SIZE = 65532;

// Zero and negative sizes count as not set: 0 gives 65532, while 4096 stays 4096.
int64_t SizeOrDefault(int32_t size)
{
    return (0 < size) ? size : DEFAULT_DATA_SIZE;
}

} // namespace

void RaiseNullWithoutIndicator(int64_t row, int32_t column)
{
    throw DataWarningOrError(
        ErrorException(DIAG_22002, COMPONENT_ID_ODBC, u"NullIndPtrNotSupplied", row, column), true);
}

PieceDataRetriever::PieceDataRetriever(AutoPtr<DataSource> source, HandleDiagnostics* diagnostics,
                                       uint16_t number, bool reportTotals)
    : m_source(std::move(source)), m_diagnostics(diagnostics), m_row(0), m_number(number),
      m_truncationWarning(DIAG_01004, COMPONENT_ID_ODBC, u"StrRightTruncWarn", ROW_NUMBER_UNKNOWN, number),
      m_reportTotals(reportTotals)
{}

int16_t PieceDataRetriever::ResolveCType(int16_t cType, const SqlTypeMetadata& metadata)
{
    if (SQL_C_DEFAULT != cType)
    {
        return cType;
    }
    const TypeConversionInfo& info = TypeConversionInfo::GetInstance();
    return TypeConversionInfo::GetOdbcTypeCode(info.GetDefaultCType(metadata.GetTDWType()));
}

// A null target leaves the earlier converter and its target in place.
void PieceDataRetriever::SetTarget(CDataWrapper* target)
{
    if (nullptr == target)
    {
        return;
    }
    ChoosePieceConverter(target->Metadata->m_cType);
    m_converter->SetTarget(target);
}

void PieceDataRetriever::ChoosePieceConverter(int16_t cType)
{
    const int16_t resolved = ResolveCType(cType, *m_source->GetMetadata());
    if (m_converter.IsNull() || (m_converter->GetCType() != resolved))
    {
        // A new converter starts at offset 0 with no target. The old target is carried over, so a
        // caller that changes just the C type need not set it again.
        CDataWrapper* target = m_converter.IsNull() ? nullptr : m_converter->GetTarget();
        m_converter = MakePieceConverter(resolved);
        m_converter->SetTarget(target);
    }
}

AutoPtr<PieceConverter> PieceDataRetriever::MakePieceConverter(int16_t cType)
{
    const SqlTypeMetadata& metadata = *m_source->GetMetadata();
    // Binary on either side, or a value that is not text, goes through general conversion. Past
    // this point the value is known to be text.
    if ((SQL_C_BINARY == cType) || metadata.m_isBinary || !metadata.IsCharacterOrWide())
    {
        return AutoPtr<PieceConverter>(
            new ConvertingPieceConverter(*this, *m_source, cType, m_diagnostics, m_reportTotals));
    }
    const EncodingType targetEncoding =
        (SQL_C_CHAR == cType) ? orvel_wstring::GetAnsiEncoding() : orvel_wstring::GetDriverManagerEncoding();
    // Equal encodings need no transcoding. A UTF-8 value read as SQL_C_CHAR comes here if the ANSI
    // encoding is UTF-8 too, and is transcoded otherwise.
    if ((SQL_C_CHAR == cType || SQL_C_WCHAR == cType) && (metadata.m_encoding == targetEncoding))
    {
        const int32_t width = (SQL_C_CHAR == cType) ? 1 : EncodingRegistry::GetCodeUnitWidth(targetEncoding);
        return AutoPtr<PieceConverter>(
            new SameEncodingPieceConverter(*this, *m_source, cType, targetEncoding, width, m_reportTotals));
    }
    return AutoPtr<PieceConverter>(new TranscodingPieceConverter(
        *this, *m_source, cType, metadata.m_encoding, targetEncoding,
        SizeOrDefault(DSI::DSIDriverSingleton::GetLongDataSize()),
        SizeOrDefault(DSI::DSIDriverSingleton::GetStreamingBufferSize()), m_reportTotals));
}

void PieceDataRetriever::Restart()
{
    m_source->MarkDataPresent();
    if (!m_converter.IsNull())
    {
        m_converter->Restart();
    }
}

void PieceDataRetriever::RetrieveNext(int64_t* length, int64_t* indicator, int64_t row)
{
    // Stored before the conversion, because a NULL value found during it reads the row for its
    // "22002" error.
    m_row = row;
    if (m_converter->ConvertNextPiece(length, indicator))
    {
        m_diagnostics->PostTruncationWarning(m_truncationWarning);
    }
}

void PieceDataRetriever::RetrieveBound(int64_t* length, int64_t* indicator, int64_t row)
{
    m_row = row;
    if (m_converter->ConvertNextPiece(length, indicator))
    {
        // The piece is already in the application's buffer when this is thrown, so the catcher
        // must treat the cell as delivered. The row goes on this local warning; the member keeps
        // its unknown row.
        DataWarningOrError warning(m_truncationWarning, false);
        warning.SetRowNumber(row);
        throw warning;
    }
}

void PieceDataRetriever::DeliverNullIndicator(int64_t* indicator) const
{
    if (nullptr == indicator)
    {
        RaiseNullWithoutIndicator(m_row, m_number);
    }
    StoreApplicationLength(indicator, INDICATOR_NULL_DATA);
}

} // namespace ODBC
} // namespace Orvel
