/*
 * Converts character text into the interval records that a SqlData value holds, by way of the C
 * interval structure. Each explicit instantiation at the end hands its kind and the matching text
 * routine to one shared function. That function sets the target's tag, turns infinity and NaN
 * words away, lets the routine parse into a zeroed CIntervalStruct, and packs the fields into the
 * target's buffer. A wrapping listener stands between the routine and the caller to decide whether
 * the parse counts as failed. Errors travel through the listener alone, and a failed conversion
 * leaves the buffer unwritten.
 */
#include <cstring>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

namespace {

bool IsAsciiLetter(char c) noexcept
{
    return (('a' <= c) && (c <= 'z')) || (('A' <= c) && (c <= 'Z'));
}

// The infinity and NaN words, as the integer parse knows them, name values
// beyond any interval: out of range rather than malformed. Only text that
// starts with a letter (after a "-") can be a word, and the integer parse
// reports such text out of range only when it is one.
bool PostInfinityWord(const char* text, uint64_t length, IConversionListener& listener)
{
    // "-inf" gives 1 and "inf" gives 0. A lone "-" has length 1 and letterAt 1, so the length test
    // below returns before text[1] could be read.
    const uint64_t letterAt = ((0 < length) && ('-' == text[0])) ? 1 : 0;
    if ((length <= letterAt) || !IsAsciiLetter(text[letterAt]))
    {
        return false;
    }
    // The trial parse posts into a private collector, so its reports never reach the caller's
    // listener. Text such as "abc" ends as a plain false here and is left to the interval parse to
    // report.
    ConversionResultCollector word;
    int64_t unused = 0;
    ConversionUtilities::CharToInt64(text, length, false, &unused, word);
    const AutoPtr<ConversionResult> result(word.TakeResult());
    if (result.IsNull() || (CONV_NUMERIC_VALUE_OUT_OF_RANGE != result->ConversionResultCode))
    {
        return false;
    }
    // The overflow info is carried over because it names the side: below the minimum for "-inf",
    // above the maximum for "inf", unspecified for "nan".
    listener.PostResult(ConversionResult::GetIntervalFieldOverflow(result->OverflowInfo));
    return true;
}

// Passes on what the text routine of the C interval structure reports, but
// refuses what it only warns about for a kind without seconds: a dropped
// lower part, which an application's structure may lose and a SQL value may not.
class SqlIntervalResults final : public IConversionListener
{
public:
    SqlIntervalResults(IConversionListener& listener, bool hasSeconds) noexcept
        : m_listener(listener), m_hasSeconds(hasSeconds), m_failed(false)
    {}

    void PostResult(const ConversionResult& result) override
    {
        // The truncation is replaced, not forwarded, so the caller sees one overflow report and
        // Failed() turns true. For a kind with seconds the same code takes the path below and is
        // judged by IsWarning().
        if (!m_hasSeconds && (CONV_FRACTIONAL_TRUNCATION == result.ConversionResultCode))
        {
            m_failed = true;
            m_listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
            return;
        }
        // The flag is sticky: a warning that follows an error cannot clear it.
        m_failed = m_failed || !result.IsWarning();
        m_listener.PostResult(result);
    }

    bool Failed() const noexcept { return m_failed; }

private:
    // Borrowed, so it must outlive this object; the one user keeps the object on its stack for a
    // single call.
    IConversionListener& m_listener;
    bool m_hasSeconds;
    bool m_failed;
};

using CIntervalTextRoutine = void (*)(const char* text, uint64_t length, CIntervalStruct* target,
                                      int64_t& lengthOut, int16_t fractionalPrecision,
                                      uint64_t leadingPrecision, IConversionListener& listener);

// The record of the kind from the structure's fields: the whole fields
// leading first, the fraction, the sign byte, zero padding.
void StoreIntervalRecord(const IntervalLayout& layout, const CIntervalStruct& parsed, SqlData& target)
{
    // Room for the largest count of whole fields, one fraction, and four bytes for the sign with
    // its padding. Two whole fields and a fraction put the sign at byte 12. The zero
    // initialisation is what makes the padding bytes defined when the record is copied out.
    unsigned char record[sizeof(uint32_t) * (IntervalLayout::MAX_WHOLE_FIELDS + 2)] = {};
    const unsigned char* fields = reinterpret_cast<const unsigned char*>(&parsed);
    size_t at = 0;
    for (uint32_t i = 0; i < layout.WholeFieldCount; ++i, at += sizeof(uint32_t))
    {
        // Offsets are counted in bytes from the start of the structure, so the layout alone
        // decides which members are read and no switch over the kind is needed.
        std::memcpy(record + at, fields + layout.Offsets[i], sizeof(uint32_t));
    }
    if (layout.HasFraction)
    {
        std::memcpy(record + at, fields + IntervalLayout::FRACTION_OFFSET, sizeof(uint32_t));
        at += sizeof(uint32_t);
    }
    record[at] = (0 != parsed.IntervalSign) ? 1 : 0;
    // Nothing here checks or grows the buffer; it must already have room for RecordSize() bytes.
    std::memcpy(target.GetBuffer(), record, layout.RecordSize());
}

// The text routine comes in as a pointer, which keeps this body out of the template: it exists
// once, not once per kind.
void CharToSqlIntervalOfKind(int32_t kind, CIntervalTextRoutine routine, const char* text, uint64_t length,
                             SqlData& target, IConversionListener& listener)
{
    const IntervalLayout& layout = IntervalLayout::Of(kind);
    // Set before anything can fail, so the tag gives the record size even when an error is posted
    // and no record is stored.
    target.SetTag(static_cast<int64_t>(layout.RecordSize()));
    if (PostInfinityWord(text, length, listener))
    {
        return;
    }
    const SqlTypeMetadata& metadata = *target.GetMetadata();
    // A leading precision below 0 allows no digit at all, as 0 does.
    const int64_t leadingPrecision = metadata.m_lengthOrIntervalPrecision;
    // Zeroed so that a field the routine does not set reads as 0 when the record is built.
    CIntervalStruct parsed = {};
    int64_t structureLength = 0;
    SqlIntervalResults results(listener, layout.HasFraction);
    // Kinds without a fraction pass 0 as the fractional precision. The leading precision is
    // clamped before the cast because -1 would otherwise become the largest unsigned value and
    // lift the limit. The routine's length output is not needed, since the tag already holds the
    // size.
    routine(text, length, &parsed, structureLength, layout.HasFraction ? metadata.m_precision : 0,
            (leadingPrecision < 0) ? 0 : static_cast<uint64_t>(leadingPrecision), results);
    // Warnings do not stop the store; just a result that SqlIntervalResults counts as a failure
    // does.
    if (!results.Failed())
    {
        StoreIntervalRecord(layout, parsed, target);
    }
}

} // namespace

// KIND picks both the layout and the parser, so the two cannot disagree. The body is defined in
// this source file, so a new kind needs its own explicit instantiation below before other sources
// can link to it.
template <int32_t KIND>
void ConversionUtilities::CharToSqlInterval(const char* text, uint64_t length, SqlData& target,
                                            IConversionListener& listener)
{
    CharToSqlIntervalOfKind(KIND, &CharToCInterval<KIND>, text, length, target, listener);
}

// One member per interval kind.
template void ConversionUtilities::CharToSqlInterval<C_IS_YEAR>(const char*, uint64_t, SqlData&,
                                                                IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_MONTH>(const char*, uint64_t, SqlData&,
                                                                 IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_DAY>(const char*, uint64_t, SqlData&,
                                                               IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_HOUR>(const char*, uint64_t, SqlData&,
                                                                IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_MINUTE>(const char*, uint64_t, SqlData&,
                                                                  IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_SECOND>(const char*, uint64_t, SqlData&,
                                                                  IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_YEAR_TO_MONTH>(const char*, uint64_t, SqlData&,
                                                                         IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_DAY_TO_HOUR>(const char*, uint64_t, SqlData&,
                                                                       IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_DAY_TO_MINUTE>(const char*, uint64_t, SqlData&,
                                                                         IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_DAY_TO_SECOND>(const char*, uint64_t, SqlData&,
                                                                         IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_HOUR_TO_MINUTE>(const char*, uint64_t, SqlData&,
                                                                          IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_HOUR_TO_SECOND>(const char*, uint64_t, SqlData&,
                                                                          IConversionListener&);
template void ConversionUtilities::CharToSqlInterval<C_IS_MINUTE_TO_SECOND>(const char*, uint64_t, SqlData&,
                                                                            IConversionListener&);

} // namespace Support
} // namespace Orvel
