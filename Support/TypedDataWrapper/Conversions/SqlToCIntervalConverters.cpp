/*
 * Converts a SQL interval value held in a SqlData into the C type an application asked for: text,
 * integer, numeric, raw bytes or another C interval. ConvertIntervalToC is the entry; it checks
 * the holder's length against the record size and then dispatches on the target type. The text,
 * integer and numeric helpers pick a record struct from the source type, copy it out with
 * ReadRecord and work on that copy, while the binary and C interval paths pass the holder's buffer
 * on directly. Problems found here go to the listener rather than being thrown, and an int64_t
 * length is returned on each path.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToCIntervalConverters.h"

#include <cstring>
#include <limits>

#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace Support {

namespace {

// The holder of an interval type keeps its record inline; copy it out, since
// nothing promises the record's alignment.
template <typename Record> Record ReadRecord(SqlData& value)
{
    // Copies sizeof(Record) bytes without checking the holder's length, so it relies on the test
    // in ConvertIntervalToC having run first. Record must be trivially copyable for the memcpy to
    // be valid.
    Record record;
    std::memcpy(static_cast<void*>(&record), value.GetBuffer(), sizeof(Record));
    return record;
}

// Serves the kinds with no seconds field, so only the leading precision goes to the helper. The
// local length starts as the buffer length, and whatever it holds after the call is returned.
template <typename Record>
int64_t TextWithoutSeconds(const Record& record, bool wide, const SqlToCConverterSettings& settings,
                           void* target, IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    if (wide)
    {
        ConversionUtilities::IntervalToWChar(record, target, length, settings.SourceLeadingPrecision,
                                             settings.DriverManagerEncoding, listener);
    }
    else
    {
        ConversionUtilities::IntervalToChar(record, static_cast<char*>(target), length,
                                            settings.SourceLeadingPrecision, listener);
    }
    return length;
}

// Same flow as TextWithoutSeconds, but the helper also gets SourcePrecision, which selects the
// overloads for records that carry seconds.
template <typename Record>
int64_t TextWithSeconds(const Record& record, bool wide, const SqlToCConverterSettings& settings,
                        void* target, IConversionListener& listener)
{
    int64_t length = settings.BufferLength;
    if (wide)
    {
        ConversionUtilities::IntervalToWChar(record, target, length, settings.SourceLeadingPrecision,
                                             settings.SourcePrecision, settings.DriverManagerEncoding,
                                             listener);
    }
    else
    {
        ConversionUtilities::IntervalToChar(record, static_cast<char*>(target), length,
                                            settings.SourceLeadingPrecision, settings.SourcePrecision,
                                            listener);
    }
    return length;
}

// Narrow text in the application's encoding, or wide text in the driver
// manager's encoding as it was when the converter was made.
int64_t IntervalToText(TDWType source, bool wide, const SqlToCConverterSettings& settings, SqlData& value,
                       void* target, IConversionListener& listener)
{
    switch (source)
    {
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return TextWithoutSeconds(ReadRecord<TDWYearMonthInterval>(value), wide, settings, target, listener);
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return TextWithoutSeconds(ReadRecord<TDWDayHourInterval>(value), wide, settings, target, listener);
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return TextWithoutSeconds(ReadRecord<TDWDayMinuteInterval>(value), wide, settings, target, listener);
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return TextWithoutSeconds(ReadRecord<TDWHourMinuteInterval>(value), wide, settings, target, listener);
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return TextWithSeconds(ReadRecord<TDWDaySecondInterval>(value), wide, settings, target, listener);
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return TextWithSeconds(ReadRecord<TDWHourSecondInterval>(value), wide, settings, target, listener);
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return TextWithSeconds(ReadRecord<TDWMinuteSecondInterval>(value), wide, settings, target, listener);
    case TDW_SQL_INTERVAL_SECOND:
        return TextWithSeconds(ReadRecord<TDWSecondInterval>(value), wide, settings, target, listener);
    // Every source not listed above is read as a single-field record. A new kind with several
    // fields needs its own case, or its bytes would be read with the wrong layout.
    default:
        return TextWithoutSeconds(ReadRecord<TDWSingleFieldInterval>(value), wide, settings, target,
                                  listener);
    }
}

// Width in bytes and inclusive range of a C integer target. IsSigned is kept apart from Minimum
// because a negative zero passes a test against a minimum of 0 and has to be caught by sign.
struct CIntegerShape
{
    int64_t Width;
    bool IsSigned;
    int64_t Minimum;
    int64_t Maximum;
};

CIntegerShape ShapeOf(TDWType target)
{
    switch (target)
    {
    case TDW_C_STINYINT:
        return {1, true, std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max()};
    case TDW_C_UTINYINT:
        return {1, false, 0, std::numeric_limits<uint8_t>::max()};
    case TDW_C_SSHORT:
        return {2, true, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    case TDW_C_USHORT:
        return {2, false, 0, std::numeric_limits<uint16_t>::max()};
    case TDW_C_SLONG:
        return {4, true, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    case TDW_C_ULONG:
        return {4, false, 0, std::numeric_limits<uint32_t>::max()};
    case TDW_C_SBIGINT:
        return {8, true, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    // ConvertIntervalToC sends eight integer targets here and seven have cases, so this branch
    // stands for TDW_C_UBIGINT. Maximum stops at the int64_t limit because the bounds are stored
    // signed.
    default:
        // A 32-bit field always fits the magnitude; only the sign can fail.
        return {8, false, 0, std::numeric_limits<int64_t>::max()};
    }
}

// The value's low width bytes, two's complement, as the application's
// integer (little-endian).
void StoreLowBytes(int64_t number, int64_t width, void* target)
{
    // Signed to unsigned conversion is modulo 2^64, so the narrowing casts below keep the low
    // two's complement bits. For example, -5 at width 2 becomes 0xFFFB. Using memcpy means the
    // target address need not be aligned.
    const uint64_t bits = static_cast<uint64_t>(number);
    switch (width)
    {
    case 1:
    {
        const uint8_t narrow = static_cast<uint8_t>(bits);
        std::memcpy(target, &narrow, sizeof(narrow));
        break;
    }
    case 2:
    {
        const uint16_t narrow = static_cast<uint16_t>(bits);
        std::memcpy(target, &narrow, sizeof(narrow));
        break;
    }
    case 4:
    {
        const uint32_t narrow = static_cast<uint32_t>(bits);
        std::memcpy(target, &narrow, sizeof(narrow));
        break;
    }
    default:
        std::memcpy(target, &bits, sizeof(bits));
        break;
    }
}

// The field, or the whole seconds of SECOND; the bytes stay in the buffer
// when the value is out of the target's range.
int64_t IntervalToCInteger(TDWType source, TDWType target, const SqlToCConverterSettings& settings,
                           SqlData& value, void* targetAddress, IConversionListener& listener)
{
    uint32_t field = 0;
    // Stays 0 for single-field sources, so only SECOND can reach the truncation result at the end.
    uint32_t fraction = 0;
    bool isNegative = false;
    if (TDW_SQL_INTERVAL_SECOND == source)
    {
        const TDWSecondInterval record = ReadRecord<TDWSecondInterval>(value);
        field = record.Second;
        fraction = record.Fraction;
        isNegative = record.IsNegative;
    }
    else
    {
        const TDWSingleFieldInterval record = ReadRecord<TDWSingleFieldInterval>(value);
        field = record.Value;
        isNegative = record.IsNegative;
    }

    const CIntegerShape shape = ShapeOf(target);
    // This test comes before the write, so a buffer narrower than the integer is left untouched.
    // It applies even when the target address is null.
    if (settings.BufferLength < shape.Width)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return settings.BufferLength;
    }
    // Widening before negating matters: negating the uint32_t itself would wrap, turning 5 into
    // 4294967291 instead of -5.
    const int64_t number = isNegative ? -static_cast<int64_t>(field) : static_cast<int64_t>(field);
    // A null address skips only the store; the range and fraction checks still run and post.
    // Storing first is what leaves the low bytes behind on overflow: 300 into TDW_C_UTINYINT
    // writes 44 and then posts above maximum.
    if (nullptr != targetAddress)
    {
        StoreLowBytes(number, shape.Width, targetAddress);
    }
    // An unsigned target takes no negative interval, not even a negative zero.
    if ((number < shape.Minimum) || (!shape.IsSigned && isNegative))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
    }
    else if (number > shape.Maximum)
    {
        // At most one result is posted, and range comes before fraction. Minus 0.5 seconds gives
        // number 0: a signed target gets the negative truncation result, an unsigned one gets
        // below minimum instead.
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
    }
    else if (0 != fraction)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(isNegative ? CONV_FRACTION_NEGATIVE
                                                                            : CONV_FRACTION_NON_NEGATIVE));
    }
    return settings.BufferLength;
}

int64_t IntervalToCNumeric(TDWType source, const SqlToCConverterSettings& settings, SqlData& value,
                           void* target, IConversionListener& listener)
{
    // Starts at 0, unlike the text helpers, which start from the buffer length; its value after
    // the call is returned.
    int64_t length = 0;
    if (TDW_SQL_INTERVAL_SECOND == source)
    {
        // SECOND passes SourcePrecision in the position where the other kinds pass
        // SourceLeadingPrecision.
        ConversionUtilities::IntervalToCNumeric(ReadRecord<TDWSecondInterval>(value), target, length,
                                                settings.SourcePrecision, settings.TargetPrecision,
                                                settings.TargetScale, listener);
    }
    else
    {
        ConversionUtilities::IntervalToCNumeric(ReadRecord<TDWSingleFieldInterval>(value), target, length,
                                                settings.SourceLeadingPrecision, settings.TargetPrecision,
                                                settings.TargetScale, listener);
    }
    return length;
}

// Bytes of the value record a binary class copies; the class serves every
// source whose record has that size.
int64_t ImageSizeOf(TDWType source)
{
    switch (source)
    {
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return 12;
    case TDW_SQL_TYPE_TIMESTAMP:
        return 16;
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return 20;
    // Any source not named above counts as 24 bytes. This size drives both the length check and
    // the copy in ConvertIntervalToC, so a source with another record size needs its own case.
    default:
        return 24;
    }
}

// The pairs whose target leading field is compared with the target's
// leading precision: every day-time kind into SECOND, and DAY TO HOUR into
// the kinds that keep its day and hour.
bool ChecksLeadingPrecision(TDWType source, TDWType target)
{
    // DAY TO HOUR into DAY TO MINUTE gives true, while DAY TO HOUR into a plain HOUR target gives
    // false. The first test looks at the target alone and relies on callers pairing SECOND with
    // suitable sources.
    return (TDW_C_INTERVAL_SECOND == target) ||
           ((TDW_SQL_INTERVAL_DAY_TO_HOUR == source) &&
            ((TDW_C_INTERVAL_DAY_TO_HOUR == target) || (TDW_C_INTERVAL_DAY_TO_MINUTE == target) ||
             (TDW_C_INTERVAL_DAY_TO_SECOND == target)));
}

} // namespace

int64_t ConvertIntervalToC(TDWType source, TDWType target, const SqlToCConverterSettings& settings,
                           SqlData& value, void* targetAddress, IConversionListener& listener)
{
    // The table gives each class only sources whose records have its size;
    // a shorter holder is refused rather than read past its end.
    const int64_t recordSize = (TDW_C_BINARY == target)
                                   ? ImageSizeOf(source)
                                   : static_cast<int64_t>(IntervalLayout::OfTypeId(source).RecordSize());
    // Only a shorter holder is refused; a longer one passes and its extra bytes are ignored by the
    // record reads. On refusal the target is not written.
    if (value.GetLength() < recordSize)
    {
        listener.PostResult(ConversionResult::GetConvLogicError());
        return settings.BufferLength;
    }

    switch (target)
    {
    case TDW_C_CHAR:
        return IntervalToText(source, false, settings, value, targetAddress, listener);
    case TDW_C_WCHAR:
        return IntervalToText(source, true, settings, value, targetAddress, listener);
    case TDW_C_NUMERIC:
        return IntervalToCNumeric(source, settings, value, targetAddress, listener);
    case TDW_C_BINARY:
        // Uses the same ImageSizeOf value as the check above, so the size given for the copy never
        // exceeds the holder's length.
        return ConversionUtilities::CopyValueImage(value.GetBuffer(), ImageSizeOf(source), settings.BufferLength,
                                                   targetAddress, listener);
    case TDW_C_STINYINT:
    case TDW_C_UTINYINT:
    case TDW_C_SSHORT:
    case TDW_C_USHORT:
    case TDW_C_SLONG:
    case TDW_C_ULONG:
    case TDW_C_SBIGINT:
    case TDW_C_UBIGINT:
        return IntervalToCInteger(source, target, settings, value, targetAddress, listener);
    // Every remaining target is treated as a C interval type. LeadingPrecision is passed each
    // time, with the flag from ChecksLeadingPrecision telling the helper whether to compare
    // against it.
    default:
        ConversionUtilities::IntervalRecordToCInterval(
            source, value.GetBuffer(), IntervalLayout::CIntervalTypeOf(target), targetAddress,
            ChecksLeadingPrecision(source, target), settings.LeadingPrecision, listener);
        return settings.BufferLength;
    }
}

} // namespace Support
} // namespace Orvel
