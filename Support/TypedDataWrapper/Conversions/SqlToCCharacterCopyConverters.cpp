#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterCopyConverters.h"

#include "Support/EncodingConverterFactory.h"
#include "Support/EncodingRegistry.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

namespace Orvel {
namespace Support {

namespace {

// Transcodes one value into a terminated target of capacity bytes (null: no
// target) and returns the full converted length without the terminator. The
// cached converter is reused, reset, while it serves the same two encodings;
// each value ends with a flushing conversion, and the converter writes whole
// characters only, so a cut never splits one. When input is left over, the
// rest is converted into a scratch buffer, round after round, to learn the
// full length.
int64_t TranscodeCharData(const void* sourceBytes, int64_t sourceLength, EncodingType sourceEncoding,
                          void* target, int64_t capacity, EncodingType targetEncoding,
                          AutoPtr<EncodingConverter>& converter, IConversionListener& listener)
{
    if (converter.IsNull() || !converter->HasEncodings(sourceEncoding, targetEncoding))
    {
        const Platform* platform = Platform::GetInstance();
        converter = (nullptr != platform)
                        ? platform->GetTranscoderFactory()->Create(sourceEncoding, targetEncoding, true)
                        : EncodingConverterFactory().Create(sourceEncoding, targetEncoding, true);
    }
    else
    {
        converter->ClearPending();
    }
    converter->SetSource(sourceBytes, sourceLength);
    int64_t total = 0;
    if (nullptr != target)
    {
        converter->SetTarget(target, (capacity < 0) ? 0 : capacity);
        total = converter->Convert(true);
        if (converter->HasMoreInput())
        {
            listener.PostResult(ConversionResult::GetStrRightTrunc());
        }
    }
    char scratch[1024];
    while (converter->HasMoreInput())
    {
        converter->SetTarget(scratch, sizeof(scratch));
        const int32_t written = converter->Convert(true);
        if (written <= 0)
        {
            // A round that moves nothing would move nothing next time either.
            break;
        }
        total += written;
    }
    return total;
}

} // namespace

int64_t CopyCharacterUnits(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           int32_t width, IConversionListener& listener)
{
    int64_t length = 0;
    ConversionUtilities::CopyTerminatedText(source.GetBuffer(), source.GetLength(), target, &length,
                                            settings.BufferLength, width, listener);
    return length;
}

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
    target.OutputLength =
        TranscodeCharData(source.GetBuffer(), source.GetLength(), m_settings.SourceEncoding, targetAddress,
                          m_settings.BufferLength, m_settings.TargetEncoding, m_converter, collector);
    return collector.TakeResult();
}

} // namespace Support
} // namespace Orvel
