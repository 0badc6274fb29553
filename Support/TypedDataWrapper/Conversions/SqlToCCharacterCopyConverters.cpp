/*
 * Copies character values into C character buffers, either unchanged or re-encoded.
 * CopyCharacterUnits moves bytes that are already in the target's encoding. The Transcoding
 * converter tries Utf8WideTranscoder first when the encoding pair allows it, and otherwise uses
 * the general CopyCharData. On truncation CopyCharacterUnits returns the full source length, so
 * the caller can tell how much text there was.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterCopyConverters.h"

#include <algorithm>

#include "Support/CopyEncodingConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/Utf8WideTranscoder.h"

namespace Orvel {
namespace Support {

// The width is the size in bytes of one code unit, and so of the terminator; lengths and capacity
// are in bytes too.
int64_t CopyCharacterUnits(const SqlToCConverterSettings& settings, SqlData& source, void* target,
                           int32_t width, IConversionListener& listener)
{
    const int64_t length = source.GetLength();
    const int64_t capacity = std::max<int64_t>(settings.BufferLength, 0);
    // The terminator must fit as well: 6 bytes of 2-byte units need a capacity of 8. A null target
    // also goes this way, whatever the capacity, and posts no truncation here.
    if ((nullptr == target) || (length + width <= capacity))
    {
        int64_t written = 0;
        ConversionUtilities::CopyTerminatedText(source.GetBuffer(), length, target, &written, capacity, width,
                                                listener);
        return written;
    }
    listener.PostResult(ConversionResult::GetStrRightTrunc());
    // Not even a terminator fits, so the buffer is left untouched.
    if (capacity < width)
    {
        return length;
    }
    // Whole units before the terminator, then back to the last whole
    // character: a cut sequence would be invalid text in the buffer.
    int64_t count = (capacity - width) - (capacity - width) % width;
    // With UTF-8, width 1 and capacity 4, the count starts at 3. If the text is "ab" and a 3-byte
    // character, the third byte only begins that character, so the count drops to 2 and the
    // terminator goes to offset 2.
    count -= CopyEncodingConverter::IncompleteTailLength(source.GetBuffer(), count, settings.TargetEncoding);
    char* at = static_cast<char*>(target);
    // The count is 0 when the capacity holds just the terminator; the buffer then gets an empty
    // string.
    if (0 < count)
    {
        std::memcpy(at, source.GetBuffer(), static_cast<size_t>(count));
    }
    std::memset(at + count, 0, static_cast<size_t>(width));
    return length;
}

// The encoding pair is tested once here, since the settings stay the same for every value
// converted.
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
    // Has to come first, as it supplies the target address; when it returns false, the conversion
    // ends without a result.
    if (!BeginSqlToCConversion(source, target, targetAddress))
    {
        return nullptr;
    }
    ConversionResultCollector collector;
    const void* text = source.GetBuffer();
    Utf8WideTranscoder::Outcome outcome;
    // If Copy returns false, its outcome is ignored and the general path below converts the value
    // from its start.
    if (m_isUtf8ToWide &&
        Utf8WideTranscoder::Copy(static_cast<const char*>(text), source.GetLength(), targetAddress,
                                 m_settings.BufferLength, m_settings.TargetEncoding, outcome))
    {
        // Copy is given no listener, so the truncation it reports is posted here.
        if (outcome.Truncated)
        {
            collector.PostResult(ConversionResult::GetStrRightTrunc());
        }
        target.OutputLength = static_cast<int64_t>(outcome.TotalLength);
        return collector.TakeResult();
    }
    uint64_t totalLength = 0;
    // Gets the collector and posts its own results, so no truncation check follows.
    ConversionUtilities::CopyCharData(text, source.GetLength(), m_settings.SourceEncoding, targetAddress,
                                      m_settings.BufferLength, m_settings.TargetEncoding, nullptr,
                                      &totalLength, m_converter, collector);
    target.OutputLength = static_cast<int64_t>(totalLength);
    return collector.TakeResult();
}

} // namespace Support
} // namespace Orvel
