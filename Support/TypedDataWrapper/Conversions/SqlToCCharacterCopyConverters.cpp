#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterCopyConverters.h"

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"

namespace Orvel {
namespace Support {

SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::SqlToCConverter(
    const SqlToCConverterSettings& settings)
    : m_settings(settings),
      m_isUtf8ToWide(Utf8WideTranscoder::Serves(settings.SourceEncoding, settings.TargetEncoding))
{}

AutoPtr<ISqlToCConverter>
SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::Create(const SqlTypeMetadata& source,
                                                               const SqlCTypeMetadata& target)
{
    return CreateWithSettings(MakeSqlToCConverterSettings(source, target));
}

AutoPtr<ISqlToCConverter> SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::CreateWithSettings(
    const SqlToCConverterSettings& settings)
{
    return AutoPtr<ISqlToCConverter>(new SqlToCConverter(settings));
}

ConversionResult* SqlToCConverter<TDW_SQL_CHAR, TDW_C_CHAR, Transcoding>::Convert(SqlData& source,
                                                                                  CDataWrapper& target)
{
    void* targetAddress = nullptr;
    if (!BeginSqlToCConversion(source, target, targetAddress))
    {
        return nullptr;
    }
    ConversionResultCollector collector;
    const void* text = source.GetBuffer();
    Utf8WideTranscoder::Outcome outcome;
    if (m_isUtf8ToWide &&
        Utf8WideTranscoder::Copy(static_cast<const char*>(text), source.GetLength(), targetAddress,
                                 m_settings.BufferLength, m_settings.TargetEncoding, outcome))
    {
        if (outcome.Truncated)
        {
            collector.PostResult(ConversionResult::GetStrRightTrunc());
        }
        target.OutputLength = static_cast<int64_t>(outcome.TotalLength);
        return collector.TakeResult();
    }
    uint64_t totalLength = 0;
    ConversionUtilities::CopyCharData(text, source.GetLength(), m_settings.SourceEncoding, targetAddress,
                                      m_settings.BufferLength, m_settings.TargetEncoding, nullptr,
                                      &totalLength, m_converter, collector);
    target.OutputLength = static_cast<int64_t>(totalLength);
    return collector.TakeResult();
}

} // namespace Support
} // namespace Orvel
