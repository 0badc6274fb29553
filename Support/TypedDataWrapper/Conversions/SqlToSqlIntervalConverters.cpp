#include "Support/TypedDataWrapper/Conversions/SqlToSqlIntervalConverters.h"

#include <algorithm>
#include <cstring>

#include "Support/EncodingRegistry.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace Support {

namespace {

constexpr int16_t MAX_FRACTIONAL_PRECISION = 9;
constexpr int64_t MAX_LEADING_PRECISION = 9;
constexpr uint64_t POWERS_OF_TEN[MAX_FRACTIONAL_PRECISION + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Interval text: a ten-character leading field with its sign, three
// two-digit fields with their separators, "." and nine digits fit.
constexpr size_t TEXT_CAPACITY = 48;
constexpr size_t MAX_CODE_UNIT_WIDTH = 4;

// The largest interval record (DAY TO SECOND).
constexpr size_t MAX_RECORD_SIZE = sizeof(TDWDaySecondInterval);

int32_t OverflowInfo(bool isNegative)
{
    return isNegative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

int32_t FractionInfo(bool isNegative)
{
    return isNegative ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
}

// The fractional seconds precision of a value's type, taken at the bounds
// of the type system so that it always indexes the powers above.
int16_t FractionalPrecisionOf(const SqlData& value)
{
    return std::clamp<int16_t>(value.GetMetadata()->m_precision, 0, MAX_FRACTIONAL_PRECISION);
}

int64_t LeadingPrecisionOf(const SqlData& value)
{
    return std::clamp<int64_t>(value.GetMetadata()->m_lengthOrIntervalPrecision, 0, MAX_LEADING_PRECISION);
}

// The table pairs every class with holders of its records; a holder too
// short for the record read or written is refused, never overrun.
bool HoldsRecord(const SqlData& value, size_t size, IConversionListener& listener)
{
    if (value.GetLength() >= size)
    {
        return true;
    }
    listener.PostResult(ConversionResult::GetConvLogicError());
    return false;
}

template <typename Record> Record ReadRecord(const SqlData& value)
{
    Record record;
    std::memcpy(static_cast<void*>(&record), value.GetBuffer(), sizeof(Record));
    return record;
}

// ---- Interval to interval -----------------------------------------------

int32_t FieldOfUnit(const IntervalLayout& layout, uint64_t unit)
{
    for (uint32_t i = 0; i < layout.WholeFieldCount; ++i)
    {
        if (layout.Units[i] == unit)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The source's whole fields in the target's: fields at least as coarse as
// the target's leading unit add up into its leading field; a finer leading
// field is divided down over the target's fields to its own unit; the other
// fields go to the target field of the same unit, as they stand. Returns
// whether a non-zero part finer than every target field is dropped. The
// sums stay far below 2^64 (at most four 32-bit fields times 86400).
bool SpreadWholeFields(const IntervalLayout& from, const IntervalValue& value, const IntervalLayout& to,
                       uint64_t* fields)
{
    const uint64_t leadingUnit = to.Units[0];
    bool dropsRemainder = false;
    uint32_t next = 0;
    if (from.Units[0] < leadingUnit)
    {
        uint64_t rest = value.Whole[0];
        for (uint32_t j = 0; (j < to.WholeFieldCount) && (to.Units[j] >= from.Units[0]); ++j)
        {
            const uint64_t ratio = to.Units[j] / from.Units[0];
            fields[j] = rest / ratio;
            rest %= ratio;
        }
        dropsRemainder = (0 != rest);
        next = 1;
    }
    for (uint32_t i = next; i < from.WholeFieldCount; ++i)
    {
        if (from.Units[i] >= leadingUnit)
        {
            fields[0] += static_cast<uint64_t>(value.Whole[i]) * (from.Units[i] / leadingUnit);
            continue;
        }
        const int32_t j = FieldOfUnit(to, from.Units[i]);
        if (0 <= j)
        {
            fields[j] = value.Whole[i];
        }
        else
        {
            dropsRemainder = dropsRemainder || (0 != value.Whole[i]);
        }
    }
    return dropsRemainder;
}

// A record of the layout: the whole fields, the fraction when it has one,
// the sign byte, zero filler.
void BuildRecord(const IntervalLayout& layout, const uint64_t* fields, uint64_t fraction, bool isNegative,
                 unsigned char* record)
{
    std::memset(record, 0, layout.RecordSize());
    unsigned char* at = record;
    for (uint32_t i = 0; i < layout.WholeFieldCount; ++i, at += sizeof(uint32_t))
    {
        const uint32_t field = static_cast<uint32_t>(fields[i]);
        std::memcpy(at, &field, sizeof(field));
    }
    if (layout.HasFraction)
    {
        const uint32_t field = static_cast<uint32_t>(fraction);
        std::memcpy(at, &field, sizeof(field));
        at += sizeof(uint32_t);
    }
    *at = isNegative ? 1 : 0;
}

void IntervalToInterval(TDWType sourceType, TDWType targetType, SqlData& source, SqlData& target,
                        IConversionListener& listener)
{
    const IntervalLayout& from = IntervalLayout::OfTypeId(sourceType);
    const IntervalLayout& to = IntervalLayout::OfTypeId(targetType);
    if (from.IsYearMonth != to.IsYearMonth)
    {
        // No cell mixes the two families.
        listener.PostResult(ConversionResult::GetConvLogicError());
        return;
    }
    if (!HoldsRecord(source, from.RecordSize(), listener) || !HoldsRecord(target, to.RecordSize(), listener))
    {
        return;
    }
    const IntervalValue value = from.Read(source.GetBuffer());

    uint64_t fields[IntervalLayout::MAX_WHOLE_FIELDS] = {};
    bool dropsRemainder = SpreadWholeFields(from, value, to, fields);
    uint64_t fraction = 0;
    bool cutsFraction = false;
    int16_t targetDigits = MAX_FRACTIONAL_PRECISION;
    if (from.HasFraction && to.HasFraction)
    {
        const int16_t sourceDigits = FractionalPrecisionOf(source);
        targetDigits = FractionalPrecisionOf(target);
        if (sourceDigits > targetDigits)
        {
            const uint64_t divisor = POWERS_OF_TEN[sourceDigits - targetDigits];
            cutsFraction = (0 != value.Fraction % divisor);
            fraction = value.Fraction / divisor;
        }
        else
        {
            fraction = value.Fraction * POWERS_OF_TEN[targetDigits - sourceDigits];
        }
    }
    else if (from.HasFraction)
    {
        dropsRemainder = dropsRemainder || (0 != value.Fraction);
    }

    const bool leadingFits = ConversionUtilities::FitsCIntervalLeadingField(
        fields[0], static_cast<uint64_t>(LeadingPrecisionOf(target)));
    // Only a source fraction of a second or more (an invalid record) gets
    // past the target's digits; a zero fraction fits any precision.
    const bool fractionFits = fraction < POWERS_OF_TEN[targetDigits];
    unsigned char record[MAX_RECORD_SIZE];
    if (leadingFits && fractionFits)
    {
        BuildRecord(to, fields, fraction, value.IsNegative, record);
    }
    else
    {
        // The fields mean nothing after a failure: none is left half-wrapped.
        const uint64_t none[IntervalLayout::MAX_WHOLE_FIELDS] = {};
        BuildRecord(to, none, 0, value.IsNegative, record);
    }
    ConversionUtilities::StoreRecord(target, record, static_cast<uint32_t>(to.RecordSize()));

    if (!leadingFits)
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(OverflowInfo(value.IsNegative)));
    }
    else if (!fractionFits || dropsRemainder)
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
    }
    else if (cutsFraction)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(value.IsNegative)));
    }
}

// ---- Intervals to numbers -----------------------------------------------

// The signed integer types; the others are unsigned.
bool IsSignedInteger(TDWType target)
{
    return (TDW_SQL_STINYINT == target) || (TDW_SQL_SSMALLINT == target) || (TDW_SQL_SINTEGER == target) ||
           (TDW_SQL_SBIGINT == target);
}

// The single field of a whole-unit record or the seconds of SECOND.
struct NumberParts
{
    uint32_t Whole;
    uint32_t Fraction;
    bool IsNegative;
};

bool ReadNumberParts(TDWType source, const SqlData& value, NumberParts& parts, IConversionListener& listener)
{
    if (TDW_SQL_INTERVAL_SECOND == source)
    {
        if (!HoldsRecord(value, sizeof(TDWSecondInterval), listener))
        {
            return false;
        }
        const TDWSecondInterval record = ReadRecord<TDWSecondInterval>(value);
        parts = {record.Second, record.Fraction, record.IsNegative};
        return true;
    }
    if (!HoldsRecord(value, sizeof(TDWSingleFieldInterval), listener))
    {
        return false;
    }
    const TDWSingleFieldInterval record = ReadRecord<TDWSingleFieldInterval>(value);
    parts = {record.Value, 0, record.IsNegative};
    return true;
}

// The value is written in the target's width (its low bytes, two's
// complement) before the range test, as the integer casts do.
void IntervalToInteger(TDWType source, TDWType target, SqlData& value, SqlData& result,
                       IConversionListener& listener)
{
    NumberParts parts;
    const uint32_t width = SqlFixedLengthType::GetRecordSize(target);
    if (!ReadNumberParts(source, value, parts, listener) || !HoldsRecord(result, width, listener))
    {
        return;
    }
    result.SetTag(width);
    const uint64_t magnitude = parts.Whole;
    const uint64_t bits = parts.IsNegative ? 0 - magnitude : magnitude;
    unsigned char* bytes = static_cast<unsigned char*>(result.GetBuffer());
    for (uint32_t i = 0; i < width; ++i)
    {
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    // The magnitudes the type holds on each side; a 32-bit field fits every
    // 64-bit type. An unsigned type takes no negative interval, not even a
    // negative zero.
    const uint32_t valueBits = 8 * width - (IsSignedInteger(target) ? 1 : 0);
    const uint64_t above = (valueBits < 64) ? (uint64_t{1} << valueBits) - 1 : ~uint64_t{0};
    const uint64_t below = IsSignedInteger(target) ? above + 1 : 0;
    if (parts.IsNegative && (!IsSignedInteger(target) || (magnitude > below)))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_BELOW_MINIMUM));
    }
    else if (!parts.IsNegative && (magnitude > above))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_OVERFLOW_ABOVE_MAXIMUM));
    }
    else if (0 != parts.Fraction)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(parts.IsNegative)));
    }
}

// The exact value: the whole field at exponent 0, or the seconds cut to the
// target's scale. Nothing is written on a failure.
void IntervalToExactNumeric(TDWType source, SqlData& value, SqlData& result, IConversionListener& listener)
{
    NumberParts parts;
    if (!ReadNumberParts(source, value, parts, listener) ||
        !HoldsRecord(result, sizeof(TDWExactNumericType), listener))
    {
        return;
    }
    result.SetTag(sizeof(TDWExactNumericType));
    const SqlTypeMetadata& metadata = *result.GetMetadata();
    const int32_t wholeDigits = static_cast<int32_t>(metadata.m_precision) - metadata.m_scale;
    const bool isSecond = (TDW_SQL_INTERVAL_SECOND == source);
    const int16_t sourceDigits = isSecond ? FractionalPrecisionOf(value) : 0;
    // A SECOND record beyond its limits is no value (a fraction of a second
    // or more would change the whole part).
    if (isSecond && ((parts.Whole > IntervalLayout::MAX_LEADING_FIELD) ||
                     (parts.Fraction >= POWERS_OF_TEN[sourceDigits])))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (static_cast<int32_t>(NumberConverter::GetUInt32DigitCount(parts.Whole)) > wholeDigits)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfo(parts.IsNegative)));
        return;
    }

    // Seconds × 10^p + fraction (below 10^18 + 10^9) at exponent -p, then
    // cut or padded to the target's scale.
    TDWExactNumericType number(static_cast<uint64_t>(parts.Whole) * POWERS_OF_TEN[sourceDigits] +
                               parts.Fraction);
    bool cutsFraction = false;
    if (isSecond)
    {
        number.MultiplyByTenToThePowerOf(static_cast<int16_t>(-sourceDigits));
        const int16_t scale = std::max<int16_t>(metadata.m_scale, 0);
        cutsFraction = (sourceDigits > scale) && (0 != parts.Fraction % POWERS_OF_TEN[sourceDigits - scale]);
        number.SetScale(scale);
        if (0 != number.IsInvalid)
        {
            listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfo(parts.IsNegative)));
            return;
        }
    }
    if (parts.IsNegative)
    {
        number.Negate();
    }
    ConversionUtilities::StoreRecord(result, &number, sizeof(number));
    if (cutsFraction)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(parts.IsNegative)));
    }
}

// ---- Intervals to text --------------------------------------------------

// Whether the record can be written as text: every field within its place
// (whole-unit kinds are bounded by the leading precision alone), and the
// leading field within the leading precision.
bool CheckTextFields(const IntervalLayout& layout, const IntervalValue& value, int64_t leadingPrecision,
                     int16_t fractionalPrecision, IConversionListener& listener)
{
    bool fieldsFit = true;
    if ((1 < layout.WholeFieldCount) || layout.HasFraction)
    {
        fieldsFit = (value.Whole[0] <= IntervalLayout::MAX_LEADING_FIELD);
        for (uint32_t i = 1; i < layout.WholeFieldCount; ++i)
        {
            fieldsFit = fieldsFit && (value.Whole[i] < layout.Units[i - 1] / layout.Units[i]);
        }
        // The text shows exactly fractionalPrecision digits: a wider
        // fraction has no text.
        fieldsFit = fieldsFit && (!layout.HasFraction || (0 == fractionalPrecision) ||
                                  (value.Fraction < POWERS_OF_TEN[fractionalPrecision]));
    }
    if (!fieldsFit)
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
        return false;
    }
    if (NumberConverter::GetUInt32DigitCount(value.Whole[0]) > leadingPrecision)
    {
        listener.PostResult(ConversionResult::GetInvalidLeadingPrecision());
        return false;
    }
    return true;
}

// The text of a checked record; returns its length. The fields are checked
// and the scratch holds any text: nothing is posted here.
template <typename Record>
int64_t FormatRecord(const SqlData& value, int64_t leadingPrecision, int16_t fractionalPrecision, char* text)
{
    ConversionResultCollector ignored;
    int64_t length = TEXT_CAPACITY;
    if constexpr (IntervalLayout::Of(INTERVAL_RECORD_KIND<Record>).HasFraction)
    {
        ConversionUtilities::IntervalToChar(ReadRecord<Record>(value), text, length, leadingPrecision,
                                            fractionalPrecision, ignored);
    }
    else
    {
        ConversionUtilities::IntervalToChar(ReadRecord<Record>(value), text, length, leadingPrecision,
                                            ignored);
    }
    return length;
}

// The text of a record of the class's shape.
int64_t FormatText(TDWType source, const SqlData& value, int64_t leadingPrecision,
                   int16_t fractionalPrecision, char* text)
{
    switch (source)
    {
    case TDW_SQL_INTERVAL_DAY_TO_HOUR:
        return FormatRecord<TDWDayHourInterval>(value, leadingPrecision, fractionalPrecision, text);
    case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
        return FormatRecord<TDWDayMinuteInterval>(value, leadingPrecision, fractionalPrecision, text);
    case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
        return FormatRecord<TDWHourMinuteInterval>(value, leadingPrecision, fractionalPrecision, text);
    case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
        return FormatRecord<TDWYearMonthInterval>(value, leadingPrecision, fractionalPrecision, text);
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return FormatRecord<TDWDaySecondInterval>(value, leadingPrecision, fractionalPrecision, text);
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return FormatRecord<TDWHourSecondInterval>(value, leadingPrecision, fractionalPrecision, text);
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return FormatRecord<TDWMinuteSecondInterval>(value, leadingPrecision, fractionalPrecision, text);
    case TDW_SQL_INTERVAL_SECOND:
        return FormatRecord<TDWSecondInterval>(value, leadingPrecision, fractionalPrecision, text);
    default:
        return FormatRecord<TDWSingleFieldInterval>(value, leadingPrecision, fractionalPrecision, text);
    }
}

// The text of length characters into a character target, one code unit of
// width unit per character (unit 1: the bytes as they are), without a
// terminator. The data length is the full text's. A target that cannot
// grow to it keeps the whole fields and loses fraction digits
// ("FractionalTrunc"), or gets nothing ("NumericValOutOfRange" 2) when even
// the whole fields do not fit: a number is never cut.
void StoreText(const char* text, int64_t length, int64_t wholeLength, bool isNegative, SqlData& result,
               bool wide, IConversionListener& listener)
{
    const EncodingType encoding = wide ? result.GetMetadata()->m_encoding : ENC_UTF8;
    const int64_t unit = wide ? EncodingRegistry::GetCodeUnitWidth(encoding) : 1;
    result.SetTag(length * unit);
    result.SetLength(static_cast<uint32_t>(length * unit));
    const int64_t room = static_cast<int64_t>(result.GetLength()) / unit;
    int64_t count = length;
    if (room < length)
    {
        if (room < wholeLength)
        {
            listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
            return;
        }
        // No point without a digit after it.
        count = (room > wholeLength + 1) ? room : wholeLength;
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(isNegative)));
    }
    if (wide)
    {
        unsigned char units[(TEXT_CAPACITY + 1) * MAX_CODE_UNIT_WIDTH];
        int64_t written = sizeof(units);
        ConversionUtilities::WriteTextInEncoding(text, static_cast<uint32_t>(count), units, written,
                                                 encoding);
        std::memcpy(result.GetBuffer(), units, static_cast<size_t>(count * unit));
    }
    else
    {
        std::memcpy(result.GetBuffer(), text, static_cast<size_t>(count));
    }
    result.SetLength(static_cast<uint32_t>(count * unit));
}

void IntervalToText(TDWType source, SqlData& value, SqlData& result, bool wide, IConversionListener& listener)
{
    const IntervalLayout& layout = IntervalLayout::OfTypeId(source);
    if (!HoldsRecord(value, layout.RecordSize(), listener))
    {
        return;
    }
    const IntervalValue fields = layout.Read(value.GetBuffer());
    const int64_t leadingPrecision = LeadingPrecisionOf(value);
    const int16_t fractionalPrecision = layout.HasFraction ? FractionalPrecisionOf(value) : 0;
    if (!CheckTextFields(layout, fields, leadingPrecision, fractionalPrecision, listener))
    {
        return;
    }
    char text[TEXT_CAPACITY];
    const int64_t length = FormatText(source, value, leadingPrecision, fractionalPrecision, text);
    const int64_t fractionLength = (0 < fractionalPrecision) ? fractionalPrecision + 1 : 0;
    StoreText(text, length, length - fractionLength, fields.IsNegative, result, wide, listener);
}

} // namespace

void ConvertSqlInterval(TDWType source, TDWType target, SqlData& value, SqlData& result,
                        IConversionListener& listener)
{
    switch (target)
    {
    case TDW_SQL_CHAR:
        IntervalToText(source, value, result, false, listener);
        break;
    case TDW_SQL_WCHAR:
        IntervalToText(source, value, result, true, listener);
        break;
    case TDW_SQL_BINARY:
    {
        const size_t size = IntervalLayout::OfTypeId(source).RecordSize();
        if (HoldsRecord(value, size, listener))
        {
            ConversionUtilities::StoreBinaryImage(result, value.GetBuffer(), static_cast<uint32_t>(size));
        }
        break;
    }
    case TDW_SQL_NUMERIC:
        IntervalToExactNumeric(source, value, result, listener);
        break;
    case TDW_SQL_STINYINT:
    case TDW_SQL_UTINYINT:
    case TDW_SQL_SSMALLINT:
    case TDW_SQL_USMALLINT:
    case TDW_SQL_SINTEGER:
    case TDW_SQL_UINTEGER:
    case TDW_SQL_SBIGINT:
    case TDW_SQL_UBIGINT:
        IntervalToInteger(source, target, value, result, listener);
        break;
    default:
        IntervalToInterval(source, target, value, result, listener);
        break;
    }
}

void RefuseMultiFieldIntervalAsNumber(TDWType target, SqlData& result, IConversionListener& listener)
{
    result.SetTag(SqlFixedLengthType::GetRecordSize(target));
    listener.PostResult(ConversionResult::GetInvalidMultiFieldIntervalConversion());
}

} // namespace Support
} // namespace Orvel
