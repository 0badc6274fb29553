/*
 * Sets up the converter that turns column or parameter values into the application's C type, and
 * finishes the reads that ended with a conversion result or NULL. The inline Retrieve does the
 * usual reads itself; it calls MakeConverter when the target's type or length has changed, and
 * Finish for the rest.
 */
#include "ODBC/ColumnDataRetriever.h"

#include "ODBC/HandleDiagnostics.h"
#include "ODBC/ValueChunks.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

// m_source owns the column source, and m_columnSource is a second, typed pointer to the same
// object. Setting m_result is what later allows reading by records; a source passed to the other
// constructor leaves it null.
ColumnDataRetriever::ColumnDataRetriever(DSI::IResult* result, SqlTypeMetadata* metadata,
                                         uint16_t columnIndex, HandleDiagnostics* diagnostics)
    : ColumnDataRetriever(AutoPtr<DataSource>(new ResultColumnSource(result, metadata, columnIndex)),
                          static_cast<uint16_t>(columnIndex + 1), diagnostics)
{
    m_columnSource = static_cast<ResultColumnSource*>(m_source.Get());
    m_result = result;
    m_sourceMetadata = m_columnSource->GetMetadata();
    m_columnIndex = columnIndex;
}

ColumnDataRetriever::ColumnDataRetriever(AutoPtr<DataSource> source, uint16_t number,
                                         HandleDiagnostics* diagnostics)
    : m_source(std::move(source)), m_columnSource(nullptr), m_result(nullptr), m_sourceMetadata(nullptr),
      m_columnIndex(0), m_target(nullptr), m_diagnostics(diagnostics), m_number(number), m_madeForCType(0),
      m_madeForLength(-1), m_recordSize(0)
{}

ColumnDataRetriever::~ColumnDataRetriever() = default;

void ColumnDataRetriever::MakeConverter(SqlData& data)
{
    // Cleared first, so that record reading stays off if creating the converter throws.
    m_recordSize = 0;
    m_converter = SqlConverterFactory::GetInstance()->CreateSqlToCConverter(data, *m_target, m_diagnostics);
    const SqlCTypeMetadata& targetType = *m_target->Metadata;
    // Retrieve compares these two values with the target before each read to decide whether the
    // converter can be kept.
    m_madeForCType = targetType.m_cType;
    m_madeForLength = targetType.GetEffectiveOctetLength();
    if ((nullptr != m_result) && !m_converter.IsNull() && m_converter->TakesRecords())
    {
        m_recordSize = SqlFixedLengthType::GetRecordSize(data.GetMetadata()->GetTDWType());
    }
}

bool ColumnDataRetriever::Finish(ConversionResult* conversionResult, int64_t* length, int64_t* indicator,
                                 int64_t row, bool leavesCutText)
{
    // Owns the result from here on, so it is freed on every way out, including an exception.
    AutoPtr<ConversionResult> result(conversionResult);
    // A number's text that is cut (01004) or whose whole digits do not fit
    // (22003) continues in pieces.
    if (leavesCutText && !result.IsNull() && !m_target->IsNull &&
        ((CONV_STRING_RIGHT_TRUNCATION == result->ConversionResultCode) ||
         (CONV_NUMERIC_VALUE_OUT_OF_RANGE == result->ConversionResultCode)) &&
        m_source->GetMetadata()->m_isExactNumeric)
    {
        // The application may have asked for the default C type, so it is resolved before the test
        // for character targets.
        const int16_t cType =
            PieceDataRetriever::ResolveCType(m_target->Metadata->m_cType, *m_source->GetMetadata());
        if ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType))
        {
            // Nothing is stored or reported: the caller learns of the cut through TakeCut and
            // reads the value in pieces.
            m_isCut = true;
            return false;
        }
    }
    // The lengths are stored before the result is raised, because a conversion error leaves as an
    // exception.
    if (!m_target->IsNull)
    {
        if (indicator != length)
        {
            StoreApplicationLength(indicator, 0);
        }
        StoreApplicationLength(length, m_target->OutputLength);
    }
    if (!result.IsNull())
    {
        result->RaiseAsDiagnostic(m_diagnostics, static_cast<int16_t>(m_number), row);
    }
    if (m_target->IsNull)
    {
        if (nullptr == indicator)
        {
            RaiseNullWithoutIndicator(row, m_number);
        }
        StoreApplicationLength(indicator, INDICATOR_NULL_DATA);
    }
    return !result.IsNull();
}

} // namespace ODBC
} // namespace Orvel
