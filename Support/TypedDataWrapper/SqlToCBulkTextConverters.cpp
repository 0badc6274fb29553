/*
 * Converts character data into C CHAR and C WCHAR by one of two routes: equal source and target
 * encodings get a converter that copies code units, different ones get the transcoding step
 * defined here. The creator compares the encodings once per converter. The step settles in its
 * constructor whether the UTF-8 to wide shortcut may be tried, so for each value only the text
 * itself decides between the shortcut and the general copy.
 */
#include "Support/TypedDataWrapper/SqlToCBulkTextConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

int32_t BulkCodeUnitWidth(EncodingType encoding) noexcept
{
    if ((ENC_UTF16_LE == encoding) || (ENC_UTF16_BE == encoding))
    {
        return 2;
    }
    if ((ENC_UTF32_LE == encoding) || (ENC_UTF32_BE == encoding))
    {
        return 4;
    }
    return 1;
}

SqlToCBulkBodyStep<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::SqlToCBulkBodyStep(
    const SqlToCConverterSettings& settings)
    : m_settings(settings),
      m_isUtf8ToWide(Utf8WideTranscoder::Serves(settings.SourceEncoding, settings.TargetEncoding))
{}

int64_t SqlToCBulkBodyStep<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::operator()(const void* value, int64_t length,
                                                                             void* target, int64_t targetLength,
                                                                             IBulkConversionListener& listener)
{
    Utf8WideTranscoder::Outcome outcome;
    // Copy is reached only for an encoding pair it serves, and the outcome is read only after it
    // returns true. A false return drops through to the general copy, which starts again from the
    // first byte of the value.
    if (m_isUtf8ToWide && Utf8WideTranscoder::Copy(static_cast<const char*>(value), length, target, targetLength,
                                                   m_settings.TargetEncoding, outcome))
    {
        if (outcome.Truncated)
        {
            listener.PostResult(ConversionResult::GetStrRightTrunc());
        }
        return static_cast<int64_t>(outcome.TotalLength);
    }
    uint64_t totalLength = 0;
    ConversionUtilities::CopyCharData(value, length, m_settings.SourceEncoding, target, targetLength,
                                      m_settings.TargetEncoding, nullptr, &totalLength, m_converter, listener);
    return static_cast<int64_t>(totalLength);
}

AutoPtr<SqlToCBulkConverter> CreateSqlToCBulkTextConverter(DSI::IConnection* connection,
                                                           const SqlTypeMetadata& source,
                                                           const SqlCTypeMetadata& target)
{
    if (source.m_encoding != target.m_encoding)
    {
        return SqlToCBulkConverterOf<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::Create(connection, source, target);
    }
    // Both encodings are equal here, so the source's width holds for the target too: UTF-16LE on
    // both sides gives 2 and the Width2 class. UTF-16LE into UTF-16BE has equal widths as well,
    // but was sent to transcoding above because the bytes differ.
    switch (BulkCodeUnitWidth(source.m_encoding))
    {
    case 2:
        return SqlToCBulkConverterOf<TDW_SQL_CHAR, TDW_C_CHAR, Width2>::Create(connection, source, target);
    case 4:
        return SqlToCBulkConverterOf<TDW_SQL_CHAR, TDW_C_CHAR, Width4>::Create(connection, source, target);
    default:
        return SqlToCBulkConverterOf<TDW_SQL_CHAR, TDW_C_CHAR, Width1>::Create(connection, source, target);
    }
}

} // namespace Support
} // namespace Orvel
