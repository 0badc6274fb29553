/*
 * Turns interval records into narrow text, text in a chosen encoding, numeric structures, C
 * interval structures and 64-bit seconds. The text routines meet in RecordToText, which reads the
 * record through its layout, builds the complete text in a local buffer and only then decides
 * whether it fits, may lose fraction digits or must be refused. The interval-to-interval path
 * reduces the source to one count of seconds or months and splits it again by the target's units.
 * Outcomes such as truncation and overflow go to the listener, and most writers accept a null
 * target, for which they still report results and lengths.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "Support/EncodingRegistry.h"
#include "Support/IcuStringConverter.h"
#include "Support/InvalidOperationException.h"
#include "Support/NumberConversionException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionTextSettings.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/IntervalValueLayout.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {

namespace {

// Leading precisions and fractional precisions beyond what the type system
// allows are taken at its bounds, so that the scratch below always suffices.
constexpr int64_t MAX_LEADING_PRECISION = 9;
// Besides clamping, this bound sizes the digit buffer in AppendFixedDigits, so raising it also
// calls for a new look at TEXT_CAPACITY.
constexpr int16_t MAX_FRACTIONAL_PRECISION = 9;

// The leading field (at most ten characters, the sign included), three
// two-digit fields with their separators, ".", nine digits and the NUL fit
// with room to spare.
constexpr size_t TEXT_CAPACITY = 48;

// The sign alone decides the side: a negative value that is too large in magnitude lies below the
// minimum, any other above the maximum.
int32_t OverflowInfo(bool isNegative)
{
    return isNegative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM;
}

// Dropping fraction digits moves a value toward zero, so the listener needs the sign to know
// whether the result became larger or smaller than the source.
int32_t FractionInfo(bool isNegative)
{
    return isNegative ? CONV_FRACTION_NEGATIVE : CONV_FRACTION_NON_NEGATIVE;
}

// Raised when the digits of a leading field already fill the scratch and no place remains for the
// minus sign.
[[noreturn]] void RaiseNumberTooWide()
{
    throw NumberConversionInvalidDataException(orvel_wstring(u"NumToStrConvFailed"));
}

// The text of one interval value, and the length of its whole fields (the
// part that is never cut).
struct IntervalText
{
    // Kept NUL-terminated after every append. Length does not count the NUL, so a copy of the
    // complete text takes Length + 1 bytes.
    char Chars[TEXT_CAPACITY];
    int64_t Length;
    int64_t WholeLength;
};

// There is no bounds check here: the callers' clamped precisions and two-digit fields keep the
// total within TEXT_CAPACITY. The NUL is rewritten each time, so the text can be copied whole
// after any append.
void Append(IntervalText& text, const char* chars, size_t count)
{
    std::memcpy(text.Chars + text.Length, chars, count);
    text.Length += static_cast<int64_t>(count);
    text.Chars[text.Length] = '\0';
}

// value in exactly digits characters, zero-filled on the left; raises when
// it has more digits.
void AppendFixedDigits(IntervalText& text, uint32_t value, int16_t digits)
{
    char field[MAX_FRACTIONAL_PRECISION + 2];
    // The size counts the NUL. The digits end right before it, so the gap to fill lies at the
    // front: value 7 in two digits gives size 3, the digit at field[1], and one '0' set before it,
    // hence "07".
    const uint16_t size = static_cast<uint16_t>(digits + 1);
    char* start = NumberConverter::FormatUnsignedChecked(value, size, field);
    std::memset(field, '0', static_cast<size_t>(start - field));
    Append(text, field, static_cast<size_t>(digits));
}

void BuildIntervalText(const IntervalValue& value, const IntervalLayout& layout, int64_t leadingPrecision,
                       int16_t fractionalPrecision, IntervalText& text)
{
    // The caller passes uninitialised storage, so the length must be reset before the first Append
    // uses it as an offset.
    text.Length = 0;
    text.Chars[0] = '\0';

    const int64_t precision = std::clamp<int64_t>(leadingPrecision, 0, MAX_LEADING_PRECISION);
    char leading[MAX_LEADING_PRECISION + 2];
    // One place for the sign, precision digits and the NUL. At precision 2 the width is 4, which
    // holds "-12" and its NUL.
    const uint16_t width = static_cast<uint16_t>(precision + 2);
    const char* start = ConversionUtilities::FormatIntervalLeadingField(value.Whole[0], value.IsNegative,
                                                                        precision, leading, width);
    // The field is right-aligned in its scratch, so its length is measured from the returned start
    // to the NUL at leading + width - 1. For "-5" at width 4 the start is leading + 1 and the
    // count is 2.
    Append(text, start, static_cast<size_t>(leading + width - 1 - start));

    // Separators[i - 1] stands between fields i - 1 and i, which is why the loop starts at 1. The
    // trailing fields are fixed at two digits, so a value of 100 or more raises instead of
    // shifting the text.
    for (uint32_t i = 1; i < layout.WholeFieldCount; ++i)
    {
        Append(text, &layout.Separators[i - 1], 1);
        AppendFixedDigits(text, value.Whole[i], 2);
    }
    // Must be taken before the fraction is appended: the writers use it as the shortest length to
    // which a text may be cut.
    text.WholeLength = text.Length;

    // With zero digits the point is left out too. The fraction is a count of units of the last
    // decimal, so 5 at three digits becomes ".005"; a fraction with more digits than the precision
    // raises.
    const int16_t digits = std::clamp<int16_t>(fractionalPrecision, 0, MAX_FRACTIONAL_PRECISION);
    if (layout.HasFraction && (0 < digits))
    {
        Append(text, ".", 1);
        AppendFixedDigits(text, value.Fraction, digits);
    }
}

// The narrow rules; returns the length the text reports.
int64_t WriteNarrowText(const IntervalText& text, bool mayCutFraction, bool isNegative, char* target,
                        int64_t capacity, IConversionListener& listener)
{
    // The NUL must fit as well: a text of five characters needs a capacity of 6. Text without a
    // fraction has Length equal to WholeLength, so if it fails here it also fails the cutting test
    // below.
    if (text.Length + 1 <= capacity)
    {
        if (nullptr != target)
        {
            std::memcpy(target, text.Chars, static_cast<size_t>(text.Length + 1));
        }
        return text.Length;
    }
    // Cutting inside the whole fields would give another value: only
    // fraction digits (and the point) may go.
    if (mayCutFraction && (text.WholeLength + 1 <= capacity))
    {
        if (nullptr != target)
        {
            // For "5.250" and a capacity of 4, the whole part needs 2 bytes, so three characters
            // "5.2" and the NUL are written and 3 is returned. Digits are cut, not rounded.
            std::memcpy(target, text.Chars, static_cast<size_t>(capacity - 1));
            target[capacity - 1] = '\0';
        }
        // Posted for a null target too, so a call that only asks for the length learns of the
        // truncation.
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(isNegative)));
        return capacity - 1;
    }
    // The target stays untouched, and the full length is returned so that the caller can tell how
    // much room the text needs.
    listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
    return text.Length;
}

// count ASCII characters as code units of the encoding, then a zero unit.
// The caller has checked that they fit.
void WriteUnits(const char* chars, int64_t count, void* target, int64_t capacity, EncodingType encoding)
{
    int64_t length = capacity;
    ConversionUtilities::WriteTextInEncoding(chars, static_cast<uint32_t>(count), target, length, encoding);
}

// Capacity and the returned length are in bytes, while the texts are counted in characters. The
// result is the count from the narrow pass times the unit width, which can exceed what was
// written: "5.250" at two bytes a unit and a capacity of 8 writes "5.2" and returns 10.
int64_t WriteWideText(const IntervalText& text, bool mayCutFraction, bool isNegative, void* target,
                      int64_t capacity, EncodingType encoding, IConversionListener& listener)
{
    const int64_t unit = EncodingRegistry::GetCodeUnitWidth(encoding);
    // The narrow rules decide first, as if the buffer held single bytes.
    const int64_t count = WriteNarrowText(text, mayCutFraction, isNegative, nullptr, capacity, listener);
    // A count below the full length means the narrow pass cut the fraction, which counts as
    // fitting. An equal count is ambiguous, since both success and refusal return the full length,
    // so the capacity is tested again.
    const bool narrowFits = (count < text.Length) ? true : (text.Length + 1 <= capacity);
    if (!narrowFits)
    {
        // The narrow pass has already posted the out-of-range result, so posting here would report
        // it twice.
        return count * unit;
    }
    // Now the real size in bytes, the zero unit included: five characters at two bytes a unit need
    // 12 bytes.
    if ((count + 1) * unit <= capacity)
    {
        if (nullptr != target)
        {
            WriteUnits(text.Chars, count, target, capacity, encoding);
        }
    }
    else if (mayCutFraction && ((text.WholeLength + 1) * unit <= capacity))
    {
        if (nullptr != target)
        {
            // The division finds how many whole units fit, and one is kept for the terminator: 8 /
            // 2 - 1 leaves three characters. An odd spare byte is dropped by the division.
            WriteUnits(text.Chars, capacity / unit - 1, target, capacity, encoding);
        }
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(isNegative)));
    }
    else
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
    }
    return count * unit;
}

// The text routines of every record: length enters as the buffer's byte
// length (a negative one is no room) and leaves as the text's length.
void RecordToText(int32_t kind, const void* record, int64_t leadingPrecision, int16_t fractionalPrecision,
                  bool wide, void* target, int64_t& length, EncodingType encoding,
                  IConversionListener& listener)
{
    // The layout drives everything that follows: how the raw record is read, which separators are
    // used and whether a fraction exists. The kind must therefore match the record's actual type,
    // which the pointer cannot show.
    const IntervalLayout& layout = IntervalLayout::Of(kind);
    const IntervalValue value = layout.Read(record);
    IntervalText text;
    BuildIntervalText(value, layout, leadingPrecision, fractionalPrecision, text);
    // Raising a negative length to 0 makes every fit test fail, because even an empty text needs
    // room for its terminator.
    const int64_t capacity = std::max<int64_t>(length, 0);
    // HasFraction doubles as the permission to cut, so a kind without seconds is either written
    // whole or refused.
    length =
        wide ? WriteWideText(text, layout.HasFraction, value.IsNegative, target, capacity, encoding, listener)
             : WriteNarrowText(text, layout.HasFraction, value.IsNegative, static_cast<char*>(target),
                               capacity, listener);
}

void SingleFieldToCNumeric(const TDWSingleFieldInterval& value, void* target, int64_t storedPrecision,
                           int16_t targetPrecision, int16_t targetScale, IConversionListener& listener)
{
    // The digits left of the decimal point that the target allows. Precision 5 and scale 2 leave
    // three, so 999 passes and 1234 is refused. The subtraction is done in 32 bits, and a negative
    // scale adds digits.
    const int32_t wholeDigits = static_cast<int32_t>(targetPrecision) - targetScale;
    if (NumberConverter::GetUInt32DigitCount(value.Value) > wholeDigits)
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(OverflowInfo(value.IsNegative)));
        return;
    }
    if (nullptr != target)
    {
        // Starting from zeros matters, as the loop below fills only the four lowest bytes of the
        // value. The structure carries the stored precision and scale 0; the target's precision
        // and scale serve the range check alone.
        CNumericStruct numeric = {};
        numeric.Precision = static_cast<uint8_t>(storedPrecision);
        numeric.Scale = 0;
        // Here 1 means non-negative and 0 negative, the reverse of the sign written by
        // IntervalRecordToCInterval.
        numeric.Sign = value.IsNegative ? 0 : 1;
        for (size_t i = 0; i < sizeof(value.Value); ++i)
        {
            // Lowest byte first, whatever the byte order of the machine: 300 is 0x012C, so
            // Value[0] is 0x2C and Value[1] is 0x01.
            numeric.Value[i] = static_cast<uint8_t>(value.Value >> (8 * i));
        }
        // Copied from a local structure, so the target needs no particular alignment.
        std::memcpy(target, &numeric, sizeof(numeric));
    }
}

// Builds the exact number of seconds, Second × 10^q + Fraction at q
// decimals (below 2^32 × 10^9 + 2^32, so 64 bits hold it unscaled), and
// leaves every rescaling to the exact-numeric writer.
void SecondsToCNumeric(const TDWSecondInterval& value, void* target, int64_t fractionalPrecision,
                       int16_t targetPrecision, int16_t targetScale, IConversionListener& listener)
{
    const int16_t decimals =
        static_cast<int16_t>(std::clamp<int64_t>(fractionalPrecision, 0, MAX_FRACTIONAL_PRECISION));
    // The 64-bit type is needed before the multiplications, since 32 bits would wrap at nine
    // decimals even for 5 seconds.
    uint64_t units = value.Second;
    for (int16_t i = 0; i < decimals; ++i)
    {
        units *= 10;
    }
    // The fraction already counts units of the last decimal, so it is simply added. 12 seconds
    // with fraction 345 at three decimals give 12000 + 345 = 12345, and the scaling by 10^-3 below
    // makes that 12.345.
    units += value.Fraction;
    TDWExactNumericType number(units);
    number.MultiplyByTenToThePowerOf(static_cast<int16_t>(-decimals));
    if (value.IsNegative)
    {
        number.Negate();
    }
    ConversionUtilities::ExactNumericToCNumeric(number, number.GetPrecision(), static_cast<CNumericStruct*>(target),
                                                targetPrecision, targetScale, listener);
}

} // namespace

// Builds the field backwards in scratch, digits first, then optional zeros, then the sign, and
// returns its first character, which need not be scratch itself. The text ends with the NUL at
// scratch[width - 1], so scratch must hold width characters and stay alive while the result is
// used.
char* ConversionUtilities::FormatIntervalLeadingField(uint32_t value, bool isNegative,
                                                      int64_t leadingPrecision, char* scratch, uint16_t width)
{
    char* start = NumberConverter::FormatUnsignedChecked(value, width, scratch);
    // Padding has to come before the sign, or the zeros would land in front of the minus. With
    // padding on, 5 at precision 3 becomes "005" and, if negative, "-005".
    if (ConversionTextSettings::IntervalLeadingFieldPadding())
    {
        const char* end = scratch + width - 1;
        // The second condition stops the zeros at the front of scratch when the width is smaller
        // than the precision asks for.
        while ((end - start < leadingPrecision) && (start > scratch))
        {
            *--start = '0';
        }
    }
    if (isNegative)
    {
        // With width 4, the value 123 takes all three places. It is returned as it is when
        // non-negative, but raises when negative, because losing the sign would change the value.
        if (start == scratch)
        {
            RaiseNumberTooWide();
        }
        *--start = '-';
    }
    return start;
}

template <typename Record>
void ConversionUtilities::IntervalToChar(const Record& value, char* target, int64_t& length,
                                         int64_t leadingPrecision, IConversionListener& listener)
{
    // Ties the overload to the kind at compile time, so a record with seconds cannot lose its
    // fraction precision unnoticed. The 0 and ENC_UNSET passed below are placeholders that the
    // narrow path does not use for such a kind.
    static_assert(!IntervalLayout::Of(INTERVAL_RECORD_KIND<Record>).HasFraction, "a kind without seconds");
    RecordToText(INTERVAL_RECORD_KIND<Record>, &value, leadingPrecision, 0, false, target, length, ENC_UNSET,
                 listener);
}

template <typename Record>
void ConversionUtilities::IntervalToChar(const Record& value, char* target, int64_t& length,
                                         int64_t leadingPrecision, int16_t fractionalPrecision,
                                         IConversionListener& listener)
{
    static_assert(IntervalLayout::Of(INTERVAL_RECORD_KIND<Record>).HasFraction, "a kind with seconds");
    RecordToText(INTERVAL_RECORD_KIND<Record>, &value, leadingPrecision, fractionalPrecision, false, target,
                 length, ENC_UNSET, listener);
}

template <typename Record>
void ConversionUtilities::IntervalToChar(const IntervalTextSettings& settings, const Record& value,
                                         char* target, int64_t& length, IConversionListener& listener)
{
    // The incoming length is ignored here: the settings supply the buffer size, and the argument
    // serves as output only. Forwarding to the overload without a fractional precision limits this
    // form to kinds without seconds.
    length = settings.TargetLength;
    IntervalToChar(value, target, length, settings.LeadingPrecision, listener);
}

// Unlike the narrow form, the length going in and coming out counts bytes of the target encoding,
// not characters.
template <typename Record>
void ConversionUtilities::IntervalToWChar(const Record& value, void* target, int64_t& length,
                                          int64_t leadingPrecision, EncodingType encoding,
                                          IConversionListener& listener)
{
    static_assert(!IntervalLayout::Of(INTERVAL_RECORD_KIND<Record>).HasFraction, "a kind without seconds");
    RecordToText(INTERVAL_RECORD_KIND<Record>, &value, leadingPrecision, 0, true, target, length, encoding,
                 listener);
}

template <typename Record>
void ConversionUtilities::IntervalToWChar(const Record& value, void* target, int64_t& length,
                                          int64_t leadingPrecision, int16_t fractionalPrecision,
                                          EncodingType encoding, IConversionListener& listener)
{
    static_assert(IntervalLayout::Of(INTERVAL_RECORD_KIND<Record>).HasFraction, "a kind with seconds");
    RecordToText(INTERVAL_RECORD_KIND<Record>, &value, leadingPrecision, fractionalPrecision, true, target,
                 length, encoding, listener);
}

// The meaning of sourcePrecision depends on the record: for seconds it is the number of decimals
// in Fraction, for a single field the precision stored in the structure.
template <typename Record>
void ConversionUtilities::IntervalToCNumeric(const Record& value, void* target, int64_t& length,
                                             int64_t sourcePrecision, int16_t targetPrecision,
                                             int16_t targetScale, IConversionListener& listener)
{
    // Set before any check, so the caller gets the structure's size even when the value is
    // refused. The incoming length is not read, so the target must have room for a whole
    // CNumericStruct.
    length = sizeof(CNumericStruct);
    if constexpr (std::is_same_v<Record, TDWSecondInterval>)
    {
        SecondsToCNumeric(value, target, sourcePrecision, targetPrecision, targetScale, listener);
    }
    else
    {
        // The condition depends on Record, so it is evaluated only when this branch is
        // instantiated, and any other record type fails to compile.
        static_assert(std::is_same_v<Record, TDWSingleFieldInterval>,
                      "single-field or SECOND intervals only");
        SingleFieldToCNumeric(value, target, sourcePrecision, targetPrecision, targetScale, listener);
    }
}

void ConversionUtilities::IntervalRecordToCInterval(int32_t sourceKind, const void* record,
                                                    int32_t targetKind, void* target,
                                                    bool checkLeadingPrecision, int64_t leadingPrecision,
                                                    IConversionListener& listener)
{
    // The two kinds come from different numberings: the source is looked up by type id, the target
    // by layout kind. Swapping the lookups would select the wrong layouts.
    const IntervalLayout& from = IntervalLayout::OfTypeId(sourceKind);
    const IntervalLayout& to = IntervalLayout::Of(targetKind);
    if ((0 == from.WholeFieldCount) || (0 == to.WholeFieldCount) || (from.IsYearMonth != to.IsYearMonth))
    {
        // The converter table has no cell that mixes the two families.
        listener.PostResult(ConversionResult::GetConvLogicError());
        return;
    }
    const IntervalValue value = from.Read(record);

    // The value as one count of seconds (or months); 64 bits hold any record,
    // even one whose fields exceed their usual ranges.
    uint64_t rest = 0;
    // Units[i] is the weight of field i in the common unit. One day and two hours give 86400 +
    // 7200 = 93600 seconds.
    for (uint32_t i = 0; i < from.WholeFieldCount; ++i)
    {
        rest += static_cast<uint64_t>(value.Whole[i]) * from.Units[i];
    }
    uint64_t fields[IntervalLayout::MAX_WHOLE_FIELDS] = {};
    // Goes from the largest unit to the smallest, each field taking what it can and passing on the
    // remainder. The leading field has no upper limit of its own: 93630 seconds as hours and
    // minutes give 26 and 0, with 30 left in rest.
    for (uint32_t i = 0; i < to.WholeFieldCount; ++i)
    {
        fields[i] = rest / to.Units[i];
        rest %= to.Units[i];
    }
    // Rest covers whole seconds only, so a fraction that the target has no field for must be
    // noticed separately.
    const bool dropsFraction = from.HasFraction && !to.HasFraction && (0 != value.Fraction);

    // A leading field of ten digits still fits the structure: it is written,
    // and the leading-precision check below reports it. One past 32 bits
    // would wrap: refused, nothing written.
    if (fields[0] > std::numeric_limits<uint32_t>::max())
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(OverflowInfo(value.IsNegative)));
        return;
    }
    if (nullptr != target)
    {
        // The members are copied by offset, so the target needs no alignment. Only the type, the
        // sign and the fields of the target kind are written; the rest of the structure keeps its
        // former content.
        unsigned char* bytes = static_cast<unsigned char*>(target);
        const int32_t type = targetKind;
        const int16_t sign = value.IsNegative ? 1 : 0;
        std::memcpy(bytes + offsetof(CIntervalStruct, IntervalType), &type, sizeof(type));
        std::memcpy(bytes + offsetof(CIntervalStruct, IntervalSign), &sign, sizeof(sign));
        for (uint32_t i = 0; i < to.WholeFieldCount; ++i)
        {
            const uint32_t field = static_cast<uint32_t>(fields[i]);
            std::memcpy(bytes + to.Offsets[i], &field, sizeof(field));
        }
        if (to.HasFraction)
        {
            // A source without a fraction still writes 0, so that no old value stays in the field.
            // An existing fraction is copied as it stands, without rescaling.
            const uint32_t fraction = from.HasFraction ? value.Fraction : 0;
            std::memcpy(bytes + IntervalLayout::FRACTION_OFFSET, &fraction, sizeof(fraction));
        }
    }
    // One report covers both losses, a remainder below the target's smallest unit and a dropped
    // fraction. It comes after the write, since the truncated value is still delivered.
    if ((0 != rest) || dropsFraction)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(value.IsNegative)));
    }
    // Tests the converted leading field, not the source's: one day and two hours become 26 hours,
    // which has two digits and is reported at a leading precision of 1. This can follow a
    // truncation report for the same value.
    if (checkLeadingPrecision && (static_cast<uint64_t>(NumberConverter::GetUInt64DigitCount(fields[0])) >
                                  static_cast<uint64_t>(leadingPrecision)))
    {
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(OverflowInfo(value.IsNegative)));
    }
}

// Delivers the whole seconds and cuts the fraction toward zero, so minus 5 seconds with a non-zero
// fraction gives -5 and a truncation report. A buffer shorter than eight bytes is refused before
// anything is written.
void ConversionUtilities::SecondIntervalToInt64(const TDWSecondInterval& value, void* target,
                                                int64_t targetLength, IConversionListener& listener)
{
    if (targetLength < static_cast<int64_t>(sizeof(int64_t)))
    {
        listener.PostResult(ConversionResult::GetNumericValOutOfRange(CONV_INFO_UNSPECIFIED));
        return;
    }
    if (nullptr != target)
    {
        // The cast must come before the minus: negating the unsigned 32-bit value would wrap. Any
        // 32-bit count fits in the signed 64-bit result with either sign.
        const int64_t seconds = value.IsNegative ? -static_cast<int64_t>(value.Second) : value.Second;
        std::memcpy(target, &seconds, sizeof(seconds));
    }
    if (0 != value.Fraction)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(FractionInfo(value.IsNegative)));
    }
}

// The records each routine serves.
template void ConversionUtilities::IntervalToChar(const TDWSingleFieldInterval&, char*, int64_t&, int64_t,
                                                  IConversionListener&);
// The template bodies live in this source file, so other sources can link only to the
// instantiations listed here. Serving another record type means adding its line to this list.
template void ConversionUtilities::IntervalToChar(const TDWYearMonthInterval&, char*, int64_t&, int64_t,
                                                  IConversionListener&);
template void ConversionUtilities::IntervalToChar(const TDWDayHourInterval&, char*, int64_t&, int64_t,
                                                  IConversionListener&);
template void ConversionUtilities::IntervalToChar(const TDWDayMinuteInterval&, char*, int64_t&, int64_t,
                                                  IConversionListener&);
template void ConversionUtilities::IntervalToChar(const TDWHourMinuteInterval&, char*, int64_t&, int64_t,
                                                  IConversionListener&);
// From here on the records have seconds, so they use the overload with the extra int16_t
// fractional precision; the static assertions reject a record listed under the wrong form.
template void ConversionUtilities::IntervalToChar(const TDWDaySecondInterval&, char*, int64_t&, int64_t,
                                                  int16_t, IConversionListener&);
template void ConversionUtilities::IntervalToChar(const TDWHourSecondInterval&, char*, int64_t&, int64_t,
                                                  int16_t, IConversionListener&);
template void ConversionUtilities::IntervalToChar(const TDWMinuteSecondInterval&, char*, int64_t&, int64_t,
                                                  int16_t, IConversionListener&);
template void ConversionUtilities::IntervalToChar(const TDWSecondInterval&, char*, int64_t&, int64_t, int16_t,
                                                  IConversionListener&);
template void ConversionUtilities::IntervalToChar(const IntervalTextSettings&, const TDWSingleFieldInterval&,
                                                  char*, int64_t&, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWSingleFieldInterval&, void*, int64_t&, int64_t,
                                                   EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWYearMonthInterval&, void*, int64_t&, int64_t,
                                                   EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWDayHourInterval&, void*, int64_t&, int64_t,
                                                   EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWDayMinuteInterval&, void*, int64_t&, int64_t,
                                                   EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWHourMinuteInterval&, void*, int64_t&, int64_t,
                                                   EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWDaySecondInterval&, void*, int64_t&, int64_t,
                                                   int16_t, EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWHourSecondInterval&, void*, int64_t&, int64_t,
                                                   int16_t, EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWMinuteSecondInterval&, void*, int64_t&, int64_t,
                                                   int16_t, EncodingType, IConversionListener&);
template void ConversionUtilities::IntervalToWChar(const TDWSecondInterval&, void*, int64_t&, int64_t,
                                                   int16_t, EncodingType, IConversionListener&);
// The numeric conversion exists for these two records alone, matching the two branches in its
// body.
template void ConversionUtilities::IntervalToCNumeric(const TDWSingleFieldInterval&, void*, int64_t&, int64_t,
                                                      int16_t, int16_t, IConversionListener&);
template void ConversionUtilities::IntervalToCNumeric(const TDWSecondInterval&, void*, int64_t&, int64_t,
                                                      int16_t, int16_t, IConversionListener&);

} // namespace Support
} // namespace Orvel
