#include "Support/TypedDataWrapper/Conversions/CToSqlIntervalConverters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Support/EncodingRegistry.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"
#include "Support/TypedDataWrapper/IntervalRecordSupport.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "integer records are written as little-endian bytes");

// Fractional precisions are taken within what a fraction field can carry,
// leading precisions within what a leading field can show: every buffer
// below is sized by these bounds, never by an application's value.
constexpr int16_t MAX_FRACTION_DIGITS = 9;
constexpr int64_t MAX_LEADING_DIGITS = 9;

// The sign, nine leading digits, three two-digit fields with separators,
// the point, nine fraction digits and a NUL.
constexpr size_t TEXT_CAPACITY = (1 + MAX_LEADING_DIGITS) + 3 * 3 + 1 + MAX_FRACTION_DIGITS + 1;

using IntervalRecordSupport::PowerOfTen;

int32_t OverflowInfo(bool isNegative)
{
    return isNegative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

int32_t FractionInfo(bool isNegative)
{
    return isNegative ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
}

// The fields of the kind's layout out of the application's structure, copied
// byte-wise (the buffer need not be aligned). Only a sign of 1 is negative.
// A parameter without a buffer posts "ConvInvalidData" and gives false.
bool ReadFields(const CDataWrapper& source, const IntervalLayout& layout, IntervalValue& value,
                IConversionListener& listener)
{
    const void* address = GetCSourceAddress(source);
    if (nullptr == address)
    {
        listener.PostResult(ConversionResult::GetConvInvalidData());
        return false;
    }
    unsigned char bytes[sizeof(CIntervalStruct)];
    std::memcpy(bytes, address, sizeof(bytes));
    value = IntervalValue{};
    for (uint32_t i = 0; i < layout.WholeFieldCount; ++i)
    {
        std::memcpy(&value.Whole[i], bytes + layout.Offsets[i], sizeof(uint32_t));
    }
    if (layout.HasFraction)
    {
        std::memcpy(&value.Fraction, bytes + IntervalLayout::FRACTION_OFFSET, sizeof(uint32_t));
    }
    int16_t sign;
    std::memcpy(&sign, bytes + offsetof(CIntervalStruct, IntervalSign), sizeof(sign));
    value.IsNegative = (1 == sign);
    return true;
}

// Every field after the leading one below its unit in the field above it
// (hours below 24, minutes and seconds below 60, months below 12).
bool LowerFieldsInRange(const IntervalValue& value, const IntervalLayout& layout)
{
    for (uint32_t i = 1; i < layout.WholeFieldCount; ++i)
    {
        if (value.Whole[i] >= layout.Units[i - 1] / layout.Units[i])
        {
            return false;
        }
    }
    return true;
}

int16_t ClampFractionDigits(int64_t precision)
{
    return static_cast<int16_t>(std::clamp<int64_t>(precision, 0, MAX_FRACTION_DIGITS));
}

// A fraction of units of 10^-precision second, brought to at most nine
// digits of precision: a finer precision loses its last digits.
struct Fraction
{
    uint64_t Value;
    int16_t Digits;
    bool LostNonZero;
};

Fraction NormaliseFraction(uint32_t fraction, int16_t precision)
{
    Fraction result = {fraction, ClampFractionDigits(precision), false};
    for (int32_t extra = precision - MAX_FRACTION_DIGITS; (0 < extra) && (0 != result.Value); --extra)
    {
        result.LostNonZero = result.LostNonZero || (0 != result.Value % 10);
        result.Value /= 10;
    }
    return result;
}

// ---- Into SQL intervals ------------------------------------------------------

struct IntervalKinds
{
    int32_t Source;
    int32_t Target;
};

IntervalKinds ResolveKinds(const CDataWrapper& source, const SqlData& target, TDWType classSource,
                           TDWType classTarget)
{
    const int32_t targetKind = IntervalLayout::CIntervalTypeOf(target.GetMetadata()->m_tdwType);
    int32_t sourceKind =
        source.Metadata.IsNull() ? 0 : IntervalLayout::CIntervalTypeOf(source.Metadata->m_tdwType);
    if (0 == sourceKind)
    {
        // The default C type of an interval parameter is its own kind.
        sourceKind = targetKind;
    }
    if ((0 == targetKind) || (0 == sourceKind) ||
        (IntervalLayout::Of(sourceKind).IsYearMonth != IntervalLayout::Of(targetKind).IsYearMonth))
    {
        return {IntervalLayout::CIntervalTypeOf(classSource), IntervalLayout::CIntervalTypeOf(classTarget)};
    }
    return {sourceKind, targetKind};
}

// The fraction at the target's precision q; cut is set when a non-zero
// digit goes or the fraction had more digits than its own precision (its
// leading q digits are kept then).
uint32_t RescaleFraction(uint32_t fraction, int16_t sourcePrecision, int16_t targetPrecision, bool& cut)
{
    const Fraction from = NormaliseFraction(fraction, sourcePrecision);
    const int16_t q = ClampFractionDigits(targetPrecision);
    cut = from.LostNonZero || (from.Value >= PowerOfTen(from.Digits));
    uint64_t value = from.Value;
    if (q < from.Digits)
    {
        const uint64_t divisor = PowerOfTen(from.Digits - q);
        cut = cut || (0 != value % divisor);
        value /= divisor;
    }
    else
    {
        // Below 2^32 × 10^9: no wrap.
        value *= PowerOfTen(q - from.Digits);
    }
    while (value >= PowerOfTen(q))
    {
        value /= 10;
    }
    return static_cast<uint32_t>(value);
}

void StoreIntervalRecord(SqlData& target, const IntervalLayout& layout, const uint64_t* fields,
                         uint32_t fraction, bool isNegative)
{
    unsigned char record[sizeof(TDWDaySecondInterval)] = {};
    size_t offset = 0;
    bool isZero = (0 == fraction);
    for (uint32_t i = 0; i < layout.WholeFieldCount; ++i, offset += sizeof(uint32_t))
    {
        const uint32_t field = static_cast<uint32_t>(fields[i]);
        std::memcpy(record + offset, &field, sizeof(field));
        isZero = isZero && (0 == field);
    }
    if (layout.HasFraction)
    {
        std::memcpy(record + offset, &fraction, sizeof(fraction));
        offset += sizeof(uint32_t);
    }
    // A zero value is never negative.
    record[offset] = (isNegative && !isZero) ? 1 : 0;
    ConversionUtilities::StoreRecord(target, record, static_cast<uint32_t>(layout.RecordSize()));
}

// ---- Into interval text ------------------------------------------------------

void AppendTwoDigits(char* text, size_t& length, uint32_t value)
{
    text[length++] = static_cast<char>('0' + value / 10);
    text[length++] = static_cast<char>('0' + value % 10);
}

// The fraction's leading digits (all of them when it has no more than
// digits) in exactly digits characters, zero-filled on the left.
void AppendFraction(char* text, size_t& length, uint32_t fraction, int16_t digits)
{
    const int32_t has = NumberConverter::GetUInt32DigitCount(fraction);
    uint32_t shown = (has > digits) ? fraction / PowerOfTen(has - digits) : fraction;
    for (int16_t i = digits; i > 0; --i)
    {
        text[length + i - 1] = static_cast<char>('0' + shown % 10);
        shown /= 10;
    }
    length += static_cast<size_t>(digits);
}

// The checked value's text; returns its length (the NUL not counted).
size_t BuildText(const IntervalValue& value, const IntervalLayout& layout, int64_t leadingPrecision,
                 int16_t fractionDigits, char (&text)[TEXT_CAPACITY])
{
    char leading[MAX_LEADING_DIGITS + 2];
    const int64_t padding = std::clamp<int64_t>(leadingPrecision, 0, MAX_LEADING_DIGITS);
    const char* start = ConversionUtilities::FormatIntervalLeadingField(value.Whole[0], value.IsNegative,
                                                                        padding, leading, sizeof(leading));
    size_t length = static_cast<size_t>(leading + sizeof(leading) - 1 - start);
    std::memcpy(text, start, length);
    for (uint32_t i = 1; i < layout.WholeFieldCount; ++i)
    {
        text[length++] = layout.Separators[i - 1];
        AppendTwoDigits(text, length, value.Whole[i]);
    }
    if (layout.HasFraction && (0 < fractionDigits))
    {
        text[length++] = '.';
        AppendFraction(text, length, value.Fraction, fractionDigits);
    }
    text[length] = '\0';
    return length;
}

// The text and a terminator unit in the target: bytes, or code units of the
// target's encoding when wide. The data length leaves the terminator out.
void WriteText(const char* text, size_t length, SqlData& target, bool wide, IConversionListener& listener)
{
    const EncodingType encoding = target.GetMetadata()->m_encoding;
    const uint64_t unit = wide ? static_cast<uint64_t>(EncodingRegistry::GetCodeUnitWidth(encoding)) : 1;
    const uint64_t needed = (length + 1) * unit;
    target.SetTag(static_cast<int64_t>(length * unit));
    target.SetLength(static_cast<uint32_t>(needed));
    if (target.GetLength() < needed)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (wide)
    {
        int64_t room = static_cast<int64_t>(target.GetLength());
        ConversionUtilities::WriteTextInEncoding(text, static_cast<uint32_t>(length), target.GetBuffer(),
                                                 room, encoding);
    }
    else
    {
        std::memcpy(target.GetBuffer(), text, length + 1);
    }
}

// ---- Into numbers --------------------------------------------------------------

// C SECOND as an exact number at the target's scale; false after posting
// why it cannot be one.
bool SecondsToExactNumeric(const IntervalValue& value, int16_t sourcePrecision, const SqlTypeMetadata& target,
                           TDWExactNumericType& number, IConversionListener& listener)
{
    if ((value.Whole[0] > IntervalLayout::MAX_LEADING_FIELD) ||
        (value.Fraction > IntervalLayout::MAX_LEADING_FIELD))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
        return false;
    }
    const int32_t precision = target.m_precision;
    const int32_t scale = target.m_scale;
    // A scale beyond the precision leaves the whole digits unchecked.
    if ((scale <= precision) && (NumberConverter::GetUInt32DigitCount(value.Whole[0]) > precision - scale))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfo(value.IsNegative)));
        return false;
    }
    if (NumberConverter::GetUInt32DigitCount(value.Fraction) > scale)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return false;
    }
    const Fraction fraction = NormaliseFraction(value.Fraction, sourcePrecision);
    // At most 999999999 × 10^9 + 2^32: 64 bits hold it.
    const uint64_t mantissa = value.Whole[0] * uint64_t{PowerOfTen(fraction.Digits)} + fraction.Value;
    number = TDWExactNumericType(mantissa);
    number.Exponent = static_cast<int16_t>(-fraction.Digits);
    if (scale > fraction.Digits)
    {
        number.ScaleUp(scale - fraction.Digits);
    }
    else if (scale < fraction.Digits)
    {
        number.ScaleDown(fraction.Digits - scale);
    }
    if (0 != number.IsInvalid)
    {
        // The record cannot carry that many decimals: never a capped exponent.
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfo(value.IsNegative)));
        return false;
    }
    return true;
}

} // namespace

void ConvertCIntervalToInterval(const CDataWrapper& source, SqlData& target, TDWType classSource,
                                TDWType classTarget, IConversionListener& listener)
{
    const IntervalKinds kinds = ResolveKinds(source, target, classSource, classTarget);
    const IntervalLayout& from = IntervalLayout::Of(kinds.Source);
    const IntervalLayout& to = IntervalLayout::Of(kinds.Target);
    target.SetTag(static_cast<int64_t>(to.RecordSize()));
    IntervalValue value;
    if (!ReadFields(source, from, value, listener))
    {
        return;
    }
    if (!LowerFieldsInRange(value, from))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
        return;
    }

    // The value in seconds or months (below 2^49), split over the target's fields.
    uint64_t rest = 0;
    for (uint32_t i = 0; i < from.WholeFieldCount; ++i)
    {
        rest += value.Whole[i] * from.Units[i];
    }
    uint64_t fields[IntervalLayout::MAX_WHOLE_FIELDS] = {};
    for (uint32_t i = 0; i < to.WholeFieldCount; ++i)
    {
        fields[i] = rest / to.Units[i];
        rest %= to.Units[i];
    }
    const bool dropped = (0 != rest) || (!to.HasFraction && (0 != value.Fraction));
    bool fractionCut = false;
    uint32_t fraction = 0;
    if (from.HasFraction && to.HasFraction)
    {
        fraction = RescaleFraction(value.Fraction, source.Metadata->m_precision,
                                   target.GetMetadata()->m_precision, fractionCut);
    }

    const bool leadingFits = fields[0] <= IntervalLayout::MAX_LEADING_FIELD;
    if (leadingFits)
    {
        StoreIntervalRecord(target, to, fields, fraction, value.IsNegative);
    }
    if (!leadingFits ||
        (NumberConverter::GetUInt64DigitCount(fields[0]) > target.GetMetadata()->m_lengthOrIntervalPrecision))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(OverflowInfo(value.IsNegative)));
    }
    else if (dropped)
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
    }
    else if (fractionCut)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(value.IsNegative)));
    }
}

void ConvertCIntervalToText(const CDataWrapper& source, SqlData& target, TDWType cType, bool wide,
                            IConversionListener& listener)
{
    const IntervalLayout& layout = IntervalLayout::OfTypeId(cType);
    IntervalValue value;
    if (!ReadFields(source, layout, value, listener))
    {
        return;
    }
    if ((value.Whole[0] > IntervalLayout::MAX_LEADING_FIELD) || !LowerFieldsInRange(value, layout) ||
        (layout.HasFraction && (value.Fraction > IntervalLayout::MAX_LEADING_FIELD)))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
        return;
    }
    const SqlCTypeMetadata& metadata = *source.Metadata;
    if (NumberConverter::GetUInt32DigitCount(value.Whole[0]) > metadata.m_length)
    {
        listener.PostResult(ConversionResult::GetInvalidLeadingPrecision());
        return;
    }
    char text[TEXT_CAPACITY];
    const size_t length =
        BuildText(value, layout, metadata.m_length, ClampFractionDigits(metadata.m_precision), text);
    WriteText(text, length, target, wide, listener);
}

void ConvertCIntervalToInteger(const CDataWrapper& source, SqlData& target, TDWType cType, uint32_t width,
                               bool isSigned, IConversionListener& listener)
{
    target.SetTag(width);
    IntervalValue value;
    if (!ReadFields(source, IntervalLayout::OfTypeId(cType), value, listener))
    {
        return;
    }
    const uint64_t magnitude = value.Whole[0];
    const uint32_t bits = 8 * width;
    bool fits;
    if (isSigned)
    {
        const uint64_t maximum = (uint64_t{1} << (bits - 1)) - 1;
        fits = value.IsNegative ? (magnitude <= maximum + 1) : (magnitude <= maximum);
    }
    else
    {
        // Every negative interval, a zero one included.
        fits = !value.IsNegative && ((64 == bits) || (magnitude < (uint64_t{1} << bits)));
    }
    if (!fits)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfo(value.IsNegative)));
        return;
    }
    // Two's complement in the low width bytes.
    const uint64_t stored = value.IsNegative ? 0 - magnitude : magnitude;
    std::memcpy(target.GetBuffer(), &stored, width);
}

void ConvertCIntervalToNumeric(const CDataWrapper& source, SqlData& target, TDWType cType,
                               IConversionListener& listener)
{
    target.SetTag(sizeof(TDWExactNumericType));
    target.SetLength(sizeof(TDWExactNumericType));
    const IntervalLayout& layout = IntervalLayout::OfTypeId(cType);
    IntervalValue value;
    if (!ReadFields(source, layout, value, listener))
    {
        return;
    }
    TDWExactNumericType number;
    if (!layout.HasFraction)
    {
        number = TDWExactNumericType(static_cast<uint64_t>(value.Whole[0]));
    }
    else if (!SecondsToExactNumeric(value, source.Metadata->m_precision, *target.GetMetadata(), number,
                                    listener))
    {
        return;
    }
    if (value.IsNegative)
    {
        number.Negate();
    }
    std::memcpy(target.GetBuffer(), &number, sizeof(number));
}

} // namespace Support
} // namespace Orvel
