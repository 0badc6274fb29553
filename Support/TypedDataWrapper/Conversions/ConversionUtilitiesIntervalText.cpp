/*
 * Parses interval text such as "1 02:30" or "5-3" and turns it into the fields of a requested
 * interval kind. A parser first splits the text into named parts; a fold step then carries them
 * into the kind's own fields and notes what was lost. One route ends in a C interval structure,
 * with results posted to a listener. The other returns the folded numbers and a status code, which
 * PostIntervalParseStatus can turn into a posted result. Folding must follow a successful parse,
 * since it relies on absent parts being zero.
 */
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

#include <cstring>

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/CDateTimeStructs.h"
#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionSupport.h"

namespace Orvel {
namespace Support {

namespace {

// The values index the parser's slots and separators, tell which part a text starts with, and are
// compared with FirstSlotOf. Their order must therefore match the structure's day, hour, minute,
// second and fraction slots.
enum DayTimeField : int32_t
{
    FIELD_DAY = 0,
    FIELD_HOUR = 1,
    FIELD_MINUTE = 2,
    FIELD_SECOND = 3,
    FIELD_FRACTION = 4
};

// Nine digits, the most ParseUpToNineDigits reads. Folding can go beyond it: 999999999 days make
// 23999999976 hours.
constexpr uint32_t MAX_LEADING_FIELD = 999999999;

// A plain range test, independent of the locale and of whether char is signed.
bool IsDigit(char c) noexcept
{
    return ('0' <= c) && (c <= '9');
}

// The sign travels inside the status code, because PostIntervalParseStatus gets no parsed fields
// and still has to tell below the minimum from above the maximum.
int32_t LeadingTooLong(bool negative) noexcept
{
    return negative ? ConversionUtilities::INTERVAL_TEXT_LEADING_TOO_LONG_NEG
                    : ConversionUtilities::INTERVAL_TEXT_LEADING_TOO_LONG_POS;
}

// The same split by sign, for parts lost in folding.
int32_t Dropped(bool negative) noexcept
{
    return negative ? ConversionUtilities::INTERVAL_TEXT_DROPPED_NEG
                    : ConversionUtilities::INTERVAL_TEXT_DROPPED_POS;
}

// 10^9 is the largest power of ten a uint32_t holds, so the exponent must not pass 9. The callers
// pass differences between digit counts and clamped precisions, which stay within that.
uint32_t PowerOfTen(int32_t exponent) noexcept
{
    uint32_t power = 1;
    for (int32_t i = 0; i < exponent; ++i)
    {
        power *= 10;
    }
    return power;
}

// Limits a requested precision to 0 to 9, the number of fraction digits the parser can keep.
int16_t ClampFractionalPrecision(int16_t precision) noexcept
{
    return (precision < 0) ? 0 : ((precision > 9) ? 9 : precision);
}

// The first field of a day-time text, told by the first character after the
// leading digits; -1 when the text cannot be an interval.
int32_t FindFirstField(const char* cursor, const char* end) noexcept
{
    // Only looks ahead: the caller's cursor stays on the first digit, and ParseIntervalNumber
    // reads the digits again.
    const char* scan = cursor;
    while ((scan < end) && IsDigit(*scan))
    {
        ++scan;
    }
    // A lone number is taken for a day here; FoldDayTime later reads it as the leading field of
    // whatever kind is wanted.
    if ((scan == end) || (' ' == *scan))
    {
        return FIELD_DAY;
    }
    if ('.' == *scan)
    {
        return FIELD_SECOND;
    }
    if (':' != *scan)
    {
        return -1;
    }
    // "m:s.f" starts with the minute, "h:m" and "h:m:s" with the hour.
    const char* look = scan + 1;
    while ((look < end) && IsDigit(*look))
    {
        ++look;
    }
    // "5:30.5" gives the minute. "5:30" and "5:30:10.5" give the hour, the latter because its
    // second run of digits ends at a colon.
    return ((look < end) && ('.' == *look)) ? FIELD_MINUTE : FIELD_HOUR;
}

// The fraction digits up to the end of the text: at most nine, scaled up to
// the precision when fewer were typed.
int32_t ParseFraction(const char* cursor, const char* end, int16_t fractionalPrecision,
                      ConversionUtilities::DayTimeIntervalText& fields)
{
    // A point with nothing after it, as in "5.", is malformed.
    if ((cursor == end) || !IsDigit(*cursor))
    {
        return ConversionUtilities::INTERVAL_TEXT_MALFORMED;
    }
    uint32_t fraction = 0;
    int32_t digits = 0;
    while ((cursor < end) && (digits < 9) && IsDigit(*cursor))
    {
        fraction = fraction * 10 + static_cast<uint32_t>(*cursor - '0');
        ++digits;
        ++cursor;
    }
    // More than nine digits were typed. The rest is still scanned, because it decides between two
    // failures: too long when it is all digits, malformed otherwise.
    if (cursor != end)
    {
        for (; cursor < end; ++cursor)
        {
            if (!IsDigit(*cursor))
            {
                return ConversionUtilities::INTERVAL_TEXT_MALFORMED;
            }
        }
        return ConversionUtilities::INTERVAL_TEXT_FRACTION_TOO_LONG;
    }
    const int16_t precision = ClampFractionalPrecision(fractionalPrecision);
    // "5.1" at precision 3 has one digit, so 1 becomes 100. A fraction with more digits than the
    // precision is left whole here; CharToCIntervalOfKind cuts it.
    if (digits < precision)
    {
        fraction *= PowerOfTen(precision - digits);
    }
    fields.Fraction = fraction;
    // The count as typed, not as scaled, so that the caller can tell whether digits remain to be
    // cut.
    fields.FractionDigits = digits;
    ++fields.FieldCount;
    return ConversionUtilities::INTERVAL_TEXT_OK;
}

// The fields of a kind, folded from the parsed text; all 64-bit so that no
// carry wraps. Fields[0] is the leading field.
struct FoldedFields
{
    // The meaning of an entry depends on the kind: day, hour and minute for C_IS_DAY_TO_MINUTE,
    // second and fraction for C_IS_SECOND. Entries past the kind's own stay 0.
    uint64_t Fields[5];
    // Set when the text held a part the kind has no field for; it ends as a truncation warning.
    bool Dropped;
};

// Decides which parser reads the text; a kind not named here goes to the day-time one.
bool IsYearMonthKind(int32_t kind) noexcept
{
    return (C_IS_YEAR == kind) || (C_IS_MONTH == kind) || (C_IS_YEAR_TO_MONTH == kind);
}

// These kinds have a fraction as the last of their fields, so the fractional precision matters to
// them alone.
bool HasSeconds(int32_t kind) noexcept
{
    return (C_IS_SECOND == kind) || (C_IS_DAY_TO_SECOND == kind) ||
           (C_IS_HOUR_TO_SECOND == kind) || (C_IS_MINUTE_TO_SECOND == kind);
}

// A lone number is the kind's leading field: for C_IS_MONTH "14" is 14 months, and "1-2" is 1 * 12
// + 2 = 14 as well.
FoldedFields FoldYearMonth(int32_t kind, const ConversionUtilities::YearMonthIntervalText& text)
{
    FoldedFields folded = {{0, 0, 0, 0, 0}, false};
    const uint64_t year = text.Year;
    const uint64_t month = text.Month;
    switch (kind)
    {
    case C_IS_YEAR:
        folded.Fields[0] = year;
        // A year count has no field for months, so a text with a month part is flagged.
        folded.Dropped = !text.IsSingleNumber;
        break;
    case C_IS_MONTH:
        folded.Fields[0] = text.IsSingleNumber ? year : year * 12 + month;
        break;
    // For a lone number the month is still the 0 the parser started from.
    default:
        folded.Fields[0] = year;
        folded.Fields[1] = month;
        break;
    }
    return folded;
}

FoldedFields FoldDayTime(int32_t kind, const ConversionUtilities::DayTimeIntervalText& text)
{
    FoldedFields folded = {{0, 0, 0, 0, 0}, false};
    uint64_t* out = folded.Fields;
    const uint64_t d = text.Day;
    const uint64_t h = text.Hour;
    const uint64_t m = text.Minute;
    const uint64_t s = text.Second;
    const uint64_t f = text.Fraction;
    // A text of one number gives the kind's leading field.
    const bool single = 1 == text.FieldCount;
    // "h:m" read as minutes and seconds by the kinds that end in seconds.
    const bool hourMinute = (2 == text.FieldCount) && (FIELD_HOUR == text.FirstField);
    switch (kind)
    {
    case C_IS_DAY:
        // "1 12" gives 1 day and flags the 12 hours as lost.
        out[0] = d + h / 24 + m / 1440 + s / 86400;
        folded.Dropped = (0 != h % 24) || (0 != m % 1440) || (0 != s % 86400) || (0 != f);
        break;
    case C_IS_HOUR:
        // "1 02:30" is 1 * 24 + 2 = 26 hours with the 30 minutes flagged, while a lone "26" is 26
        // hours and not 26 days.
        out[0] = single ? d : d * 24 + h + m / 60 + s / 3600;
        folded.Dropped = (0 != m % 60) || (0 != s % 3600) || (0 != f);
        break;
    case C_IS_MINUTE:
        // "5:30" keeps its reading as hours and minutes for this kind: 5 * 60 + 30 = 330 minutes.
        out[0] = single ? d : d * 1440 + h * 60 + m + s / 60;
        folded.Dropped = (0 != s % 60) || (0 != f);
        break;
    case C_IS_SECOND:
        // "5:30" means 5 minutes 30 seconds for this kind, so 330 seconds, though the parser
        // stored it as hour and minute. With three parts, as in "1:00:05", the stored names hold
        // and give 3605.
        out[0] = single ? d : (hourMinute ? h * 60 + m : d * 86400 + h * 3600 + m * 60 + s);
        out[1] = f;
        break;
    case C_IS_DAY_TO_HOUR:
    {
        // "1 25" carries: 25 hours are one more day and 1 hour, so the result is 2 days 1 hour.
        const uint64_t hours = h + m / 60 + s / 3600;
        out[0] = d + hours / 24;
        out[1] = hours % 24;
        folded.Dropped = (0 != m % 60) || (0 != s % 3600) || (0 != f);
        break;
    }
    case C_IS_DAY_TO_MINUTE:
    {
        // The carry runs from the lowest part up, so each step works on a finished sum. "0 23:99"
        // has 99 minutes, which bring the hours to 24 and leave 39 minutes: 1 day, 0 hours, 39
        // minutes.
        const uint64_t minutes = m + s / 60;
        const uint64_t hours = h + minutes / 60;
        out[0] = d + hours / 24;
        out[1] = hours % 24;
        out[2] = minutes % 60;
        folded.Dropped = (0 != s % 60) || (0 != f);
        break;
    }
    case C_IS_DAY_TO_SECOND:
    {
        // "1 23:59:75" carries through every part: 60 minutes, then 24 hours, giving 2 days, 0
        // hours, 0 minutes, 15 seconds. This kind has a field for each part, so nothing is
        // dropped.
        const uint64_t minutes = m + s / 60;
        const uint64_t hours = h + minutes / 60;
        out[0] = d + hours / 24;
        out[1] = hours % 24;
        out[2] = minutes % 60;
        out[3] = s % 60;
        out[4] = f;
        break;
    }
    case C_IS_HOUR_TO_MINUTE:
    {
        const uint64_t minutes = m + s / 60;
        // Hours lead this kind, so they are not reduced modulo 24: "1 02:30" is 26 hours 30
        // minutes.
        out[0] = single ? d : d * 24 + h + minutes / 60;
        out[1] = single ? 0 : minutes % 60;
        folded.Dropped = (0 != s % 60) || (0 != f);
        break;
    }
    case C_IS_HOUR_TO_SECOND:
    {
        const uint64_t minutes = m + s / 60;
        // A lone "5" is 5 hours; without the branch the number in d would be multiplied by 24.
        out[0] = single ? d : d * 24 + h + minutes / 60;
        out[1] = single ? 0 : minutes % 60;
        out[2] = single ? 0 : s % 60;
        out[3] = f;
        break;
    }
    default: // C_IS_MINUTE_TO_SECOND
        if (single)
        {
            out[0] = d;
        }
        else if (hourMinute)
        {
            // The stored hour and minute are really minutes and seconds: "5:90" becomes 6 minutes
            // 30 seconds. A text of this form has no fraction, so the third field stays 0.
            out[0] = h + m / 60;
            out[1] = m % 60;
        }
        else
        {
            // "1:02:03.5" gives 62 minutes, 3 seconds and the fraction.
            out[0] = d * 1440 + h * 60 + m + s / 60;
            out[1] = s % 60;
            out[2] = f;
        }
        break;
    }
    return folded;
}

// Parses and folds the text of a day-time kind; the status of the parse, or
// of the dropped parts.
int32_t FoldDayTimeText(int32_t kind, const char* text, uint64_t length, int16_t fractionalPrecision,
                        ConversionUtilities::FoldedIntervalText* out)
{
    ConversionUtilities::DayTimeIntervalText fields;
    const int32_t status =
        ConversionUtilities::ParseDayTimeIntervalText(text, length, &fields, fractionalPrecision);
    // On a parse failure out is left as the caller had it.
    if (ConversionUtilities::INTERVAL_TEXT_OK != status)
    {
        return status;
    }
    const FoldedFields folded = FoldDayTime(kind, fields);
    out->Leading = folded.Fields[0];
    out->Lower = folded.Fields[1];
    // The third field is the fraction only for C_IS_MINUTE_TO_SECOND; the other kinds passed in
    // leave it 0. A kind with a minute or second in that place would need another mapping.
    out->Fraction = static_cast<uint32_t>(folded.Fields[2]);
    out->IsNegative = fields.IsNegative;
    // A dropped status comes with out filled, so a caller can use the value and still warn.
    return folded.Dropped ? Dropped(fields.IsNegative) : ConversionUtilities::INTERVAL_TEXT_OK;
}

// How many of the kind's fields Fields[] holds: the type and sign are
// written, then these, and nothing else of the structure.
int32_t FieldCountOf(int32_t kind) noexcept
{
    switch (kind)
    {
    case C_IS_YEAR:
    case C_IS_MONTH:
    case C_IS_DAY:
    case C_IS_HOUR:
    case C_IS_MINUTE:
        return 1;
    // The second and its fraction count as two fields.
    case C_IS_SECOND:
    case C_IS_YEAR_TO_MONTH:
    case C_IS_DAY_TO_HOUR:
    case C_IS_HOUR_TO_MINUTE:
        return 2;
    case C_IS_DAY_TO_MINUTE:
    case C_IS_MINUTE_TO_SECOND:
        return 3;
    case C_IS_HOUR_TO_SECOND:
        return 4;
    // C_IS_DAY_TO_SECOND: day, hour, minute, second and fraction.
    default:
        return 5;
    }
}

// Where a kind's fields start in SQL_INTERVAL_STRUCT: MONTH keeps its count
// in the month slot, HOUR and MINUTE and the kinds they lead in the hour and
// minute slots, SECOND in the second slot.
int32_t FirstSlotOf(int32_t kind) noexcept
{
    switch (kind)
    {
    case C_IS_MONTH:
    case C_IS_HOUR:
    case C_IS_HOUR_TO_MINUTE:
    case C_IS_HOUR_TO_SECOND:
        return 1;
    case C_IS_MINUTE:
    case C_IS_MINUTE_TO_SECOND:
        return 2;
    case C_IS_SECOND:
        return 3;
    // The year, the day and the kinds they lead.
    default:
        return 0;
    }
}

// The shared body of CharToCInterval and WCharToCInterval: parse, fold, test the leading field,
// cut the fraction, write. An error posts its result and returns before the target is touched; a
// truncation is posted and the value is still written. lengthOut is set first, so it holds the
// structure's size on failure too.
void CharToCIntervalOfKind(int32_t kind, const char* text, uint64_t length, CIntervalStruct* target,
                           int64_t& lengthOut, int16_t fractionalPrecision, uint64_t leadingPrecision,
                           IConversionListener& listener)
{
    lengthOut = sizeof(CIntervalStruct);
    FoldedFields folded;
    bool negative = false;
    int32_t fractionDigits = 0;
    // Kinds without seconds take 0, which leaves the fraction unscaled: they do not store it and
    // only test whether it is non-zero.
    const int16_t precision = HasSeconds(kind) ? ClampFractionalPrecision(fractionalPrecision) : 0;
    if (IsYearMonthKind(kind))
    {
        ConversionUtilities::YearMonthIntervalText fields;
        const int32_t status = ConversionUtilities::ParseYearMonthIntervalText(text, length, &fields);
        if (ConversionUtilities::INTERVAL_TEXT_OK != status)
        {
            ConversionUtilities::PostIntervalParseStatus(status, listener);
            return;
        }
        folded = FoldYearMonth(kind, fields);
        negative = fields.IsNegative;
    }
    else
    {
        ConversionUtilities::DayTimeIntervalText fields;
        const int32_t status =
            ConversionUtilities::ParseDayTimeIntervalText(text, length, &fields, precision);
        if (ConversionUtilities::INTERVAL_TEXT_OK != status)
        {
            ConversionUtilities::PostIntervalParseStatus(status, listener);
            return;
        }
        // A text of several fields must start at the kind's leading field or
        // above it: "12:34:56" is no count of days.
        if ((1 < fields.FieldCount) && (fields.FirstField > FirstSlotOf(kind)))
        {
            // The comparison works because the DayTimeField numbers equal the structure's slots.
            // For C_IS_DAY a text starting with an hour has 1 > 0 and ends here; for C_IS_SECOND,
            // slot 3, every possible start passes.
            listener.PostResult(ConversionResult::GetInvalidCharValForCast());
            return;
        }
        folded = FoldDayTime(kind, fields);
        negative = fields.IsNegative;
        fractionDigits = fields.FractionDigits;
    }
    const uint64_t leading = folded.Fields[0];
    // A dropped lower part skips the leading-precision test.
    if (!folded.Dropped &&
        (static_cast<uint64_t>(NumberConverter::GetUInt64DigitCount(leading)) > leadingPrecision))
    {
        // "100" with a leading precision of 2 ends here, as it has three digits.
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(
            negative ? CONV_OVERFLOW_BELOW_MINIMUM : CONV_OVERFLOW_ABOVE_MAXIMUM));
        return;
    }
    // Catches large folded sums that the precision allows or that skipped its test. "99999999
    // 01:30" as hours is 2399999977 with 30 minutes dropped, so only this limit stops it.
    if (leading > MAX_LEADING_FIELD)
    {
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        return;
    }
    const int32_t fieldCount = FieldCountOf(kind);
    if (HasSeconds(kind) && (fractionDigits > precision))
    {
        // Cut to the precision; a warning only when a non-zero digit goes.
        uint64_t& fraction = folded.Fields[fieldCount - 1];
        const uint32_t divisor = PowerOfTen(fractionDigits - precision);
        // "5.129" at precision 2 divides 129 by 10: the remainder 9 raises the warning and 12 is
        // kept, while "5.120" is cut to 12 without one. The fold sets no flag for kinds with
        // seconds, so this assignment overwrites nothing.
        folded.Dropped = 0 != fraction % divisor;
        fraction /= divisor;
    }
    if (folded.Dropped)
    {
        listener.PostResult(ConversionResult::GetFractionalTrunc(negative ? CONV_FRACTION_NEGATIVE
                                                                          : CONV_FRACTION_NON_NEGATIVE));
    }
    // Without a target the caller still gets the length and the posted results.
    if (nullptr == target)
    {
        return;
    }
    // Every field is written: those of other kinds are 0.
    std::memset(static_cast<void*>(target), 0, sizeof(CIntervalStruct));
    target->IntervalType = kind;
    target->IntervalSign = negative ? 1 : 0;
    const int32_t firstSlot = FirstSlotOf(kind);
    for (int32_t i = 0; i < fieldCount; ++i)
    {
        // The fraction always has the last slot.
        const int32_t slot = (HasSeconds(kind) && (i == fieldCount - 1)) ? 4 : firstSlot + i;
        // C_IS_HOUR_TO_SECOND fills slots 1 to 4, C_IS_MINUTE only slot 2. The cast loses nothing:
        // the leading field was limited above, and the others are carry remainders, a month of at
        // most 11 or a fraction of at most nine digits.
        target->Value.Fields[slot] = static_cast<uint32_t>(folded.Fields[i]);
    }
}

} // namespace

// Posts the result that belongs to a parse status, using the sign in the code to choose the side.
// INTERVAL_TEXT_OK and unknown codes post nothing, so a caller need not test the status first.
void ConversionUtilities::PostIntervalParseStatus(int32_t status, IConversionListener& listener)
{
    switch (status)
    {
    case INTERVAL_TEXT_MALFORMED:
        listener.PostResult(ConversionResult::GetInvalidCharValForCast());
        break;
    case INTERVAL_TEXT_FRACTION_TOO_LONG:
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_INFO_UNSPECIFIED));
        break;
    case INTERVAL_TEXT_LEADING_TOO_LONG_NEG:
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_OVERFLOW_BELOW_MINIMUM));
        break;
    case INTERVAL_TEXT_LEADING_TOO_LONG_POS:
        listener.PostResult(ConversionResult::GetIntervalFieldOverflow(CONV_OVERFLOW_ABOVE_MAXIMUM));
        break;
    case INTERVAL_TEXT_DROPPED_NEG:
        listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NEGATIVE));
        break;
    case INTERVAL_TEXT_DROPPED_POS:
        listener.PostResult(ConversionResult::GetFractionalTrunc(CONV_FRACTION_NON_NEGATIVE));
        break;
    default:
        break;
    }
}

// Reads one to nine digits and moves the cursor past them; nine keep the number within 32 bits. A
// tenth digit is neither consumed nor reported: the cursor stops on it, and ParseIntervalNumber
// tests for that. The value is written only on success.
int32_t ConversionUtilities::ParseUpToNineDigits(const char*& cursor, const char* end, uint32_t* value)
{
    if ((cursor >= end) || !IsDigit(*cursor))
    {
        return INTERVAL_TEXT_MALFORMED;
    }
    uint32_t number = 0;
    for (int32_t digits = 0; (digits < 9) && (cursor < end) && IsDigit(*cursor); ++digits, ++cursor)
    {
        number = number * 10 + static_cast<uint32_t>(*cursor - '0');
    }
    *value = number;
    return INTERVAL_TEXT_OK;
}

// Reads one number and checks that its digits end there. A leading number may have nine digits,
// and a longer one is an overflow on the side of its sign. A lower number may have one or two, so
// "1 123" is malformed. What follows the number, such as a separator, is left to the caller.
int32_t ConversionUtilities::ParseIntervalNumber(const char*& cursor, const char* end, bool leading,
                                                 bool negative, uint32_t* out)
{
    if (leading)
    {
        const int32_t status = ParseUpToNineDigits(cursor, end, out);
        if (INTERVAL_TEXT_OK != status)
        {
            return status;
        }
    }
    else
    {
        if ((cursor >= end) || !IsDigit(*cursor))
        {
            return INTERVAL_TEXT_MALFORMED;
        }
        uint32_t number = static_cast<uint32_t>(*cursor++ - '0');
        if ((cursor < end) && IsDigit(*cursor))
        {
            number = number * 10 + static_cast<uint32_t>(*cursor++ - '0');
        }
        *out = number;
    }
    if ((cursor < end) && IsDigit(*cursor))
    {
        return leading ? LeadingTooLong(negative) : INTERVAL_TEXT_MALFORMED;
    }
    return INTERVAL_TEXT_OK;
}

// Splits a day-time text into its parts. A single '-' may come first, and spaces may stand only
// after the day or at the end. "1 02:03" gives Day 1, Hour 2, Minute 3, with FirstField at the day
// and a FieldCount of 3. After a failure the fields may be partly filled and must not be used.
int32_t ConversionUtilities::ParseDayTimeIntervalText(const char* text, uint64_t length,
                                                      DayTimeIntervalText* fields,
                                                      int16_t fractionalPrecision)
{
    // Absent parts must read as 0 in the fold, and FieldCount counts up from 0.
    std::memset(fields, 0, sizeof(*fields));
    const char* cursor = text;
    const char* end = text + length;
    if ((cursor < end) && ('-' == *cursor))
    {
        fields->IsNegative = true;
        ++cursor;
    }
    // The cursor bounds the trimming, so end[-1] is not read in front of the text even when it is
    // empty or only spaces.
    while ((cursor < end) && (' ' == end[-1]))
    {
        --end;
    }
    if (cursor == end)
    {
        return INTERVAL_TEXT_MALFORMED;
    }
    const int32_t first = FindFirstField(cursor, end);
    if (first < 0)
    {
        return INTERVAL_TEXT_MALFORMED;
    }
    fields->FirstField = first;
    // Entry n is the separator that follows field n: a space after the day, a point after the
    // second.
    static const char SEPARATORS[] = {' ', ':', ':', '.'};
    uint32_t* slots[] = {&fields->Day, &fields->Hour, &fields->Minute, &fields->Second};
    for (int32_t field = first; field < FIELD_FRACTION; ++field)
    {
        // Only the first number may be long. From there the text has to run through the fields in
        // order, without gaps, until it ends.
        const int32_t status =
            ParseIntervalNumber(cursor, end, field == first, fields->IsNegative, slots[field]);
        if (INTERVAL_TEXT_OK != status)
        {
            return status;
        }
        ++fields->FieldCount;
        if (cursor == end)
        {
            return INTERVAL_TEXT_OK;
        }
        // "1 2.5" fails here: after an hour only a colon may follow.
        if (SEPARATORS[field] != *cursor)
        {
            return INTERVAL_TEXT_MALFORMED;
        }
        ++cursor;
        // A separator may end a text of several fields, but a lone field
        // followed by its separator ("5:") says nothing about which field it is.
        if ((cursor == end) && (FIELD_SECOND != field))
        {
            return (1 == fields->FieldCount) ? INTERVAL_TEXT_MALFORMED : INTERVAL_TEXT_OK;
        }
    }
    // Reached only after a second followed by its point; every other ending has returned inside
    // the loop.
    return ParseFraction(cursor, end, fractionalPrecision, *fields);
}

// Accepts a year or a year and month, with one optional '-' in front: "-5-3" is minus 5 years 3
// months. IsSingleNumber records that no month was given, which lets the fold read a lone number
// as months. An empty text fails in the first ParseIntervalNumber.
int32_t ConversionUtilities::ParseYearMonthIntervalText(const char* text, uint64_t length,
                                                        YearMonthIntervalText* fields)
{
    std::memset(fields, 0, sizeof(*fields));
    const char* cursor = text;
    const char* end = text + length;
    if ((cursor < end) && ('-' == *cursor))
    {
        fields->IsNegative = true;
        ++cursor;
    }
    while ((cursor < end) && (' ' == end[-1]))
    {
        --end;
    }
    int32_t status = ParseIntervalNumber(cursor, end, true, fields->IsNegative, &fields->Year);
    if (INTERVAL_TEXT_OK != status)
    {
        return status;
    }
    if (cursor == end)
    {
        fields->IsSingleNumber = true;
        return INTERVAL_TEXT_OK;
    }
    if ('-' != *cursor++)
    {
        return INTERVAL_TEXT_MALFORMED;
    }
    status = ParseIntervalNumber(cursor, end, false, fields->IsNegative, &fields->Month);
    // Months do not carry as day-time parts do: "5-12" is malformed, not 6 years.
    if ((INTERVAL_TEXT_OK != status) || (cursor != end) || (fields->Month > 11))
    {
        return INTERVAL_TEXT_MALFORMED;
    }
    return INTERVAL_TEXT_OK;
}

// "48:00" gives 2 days: this route has no test of the first field, unlike CharToCIntervalOfKind. A
// non-zero rest returns a dropped status along with the days.
int32_t ConversionUtilities::IntervalTextToDays(const char* text, uint64_t length, FoldedIntervalText* out)
{
    return FoldDayTimeText(C_IS_DAY, text, length, 0, out);
}

// Precision 0 is enough, since a fraction can only affect the dropped status.
int32_t ConversionUtilities::IntervalTextToHours(const char* text, uint64_t length, FoldedIntervalText* out)
{
    return FoldDayTimeText(C_IS_HOUR, text, length, 0, out);
}

// Leading receives the hours and Lower the minutes: "1 02:30" gives 26 and 30.
int32_t ConversionUtilities::IntervalTextToHourMinute(const char* text, uint64_t length,
                                                      FoldedIntervalText* out)
{
    return FoldDayTimeText(C_IS_HOUR_TO_MINUTE, text, length, 0, out);
}

// "5:30.5" at precision 3 gives Leading 5, Lower 30 and Fraction 500.
int32_t ConversionUtilities::IntervalTextToMinuteSecond(const char* text, uint64_t length,
                                                        int16_t fractionalPrecision, FoldedIntervalText* out)
{
    return FoldDayTimeText(C_IS_MINUTE_TO_SECOND, text, length, fractionalPrecision, out);
}

// The kind is a template argument, so each one gets a function of its own with the same signature,
// while the work stays in one shared body.
template <int32_t KIND>
void ConversionUtilities::CharToCInterval(const char* text, uint64_t length, CIntervalStruct* target,
                                          int64_t& lengthOut, int16_t fractionalPrecision,
                                          uint64_t leadingPrecision, IConversionListener& listener)
{
    CharToCIntervalOfKind(KIND, text, length, target, lengthOut, fractionalPrecision, leadingPrecision,
                          listener);
}

// byteLength measures the encoded text; the parser works with the narrow length that the callback
// receives. lengthOut is set only inside the callback.
template <int32_t KIND>
void ConversionUtilities::WCharToCInterval(const void* text, uint64_t byteLength, EncodingType encoding,
                                           CIntervalStruct* target, int64_t& lengthOut,
                                           int16_t fractionalPrecision, uint64_t leadingPrecision,
                                           IConversionListener& listener)
{
    RunOnNarrowText(text, byteLength, encoding, listener, [&](const char* narrow, uint64_t length) {
        CharToCIntervalOfKind(KIND, narrow, length, target, lengthOut, fractionalPrecision, leadingPrecision,
                              listener);
    });
}

// One member per interval kind.
template void ConversionUtilities::CharToCInterval<C_IS_YEAR>(const char*, uint64_t, CIntervalStruct*,
                                                                   int64_t&, int16_t, uint64_t,
                                                                   IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_MONTH>(const char*, uint64_t, CIntervalStruct*,
                                                                    int64_t&, int16_t, uint64_t,
                                                                    IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_DAY>(const char*, uint64_t, CIntervalStruct*,
                                                                  int64_t&, int16_t, uint64_t,
                                                                  IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_HOUR>(const char*, uint64_t, CIntervalStruct*,
                                                                   int64_t&, int16_t, uint64_t,
                                                                   IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_MINUTE>(const char*, uint64_t, CIntervalStruct*,
                                                                     int64_t&, int16_t, uint64_t,
                                                                     IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_SECOND>(const char*, uint64_t, CIntervalStruct*,
                                                                     int64_t&, int16_t, uint64_t,
                                                                     IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_YEAR_TO_MONTH>(const char*, uint64_t,
                                                                            CIntervalStruct*, int64_t&,
                                                                            int16_t, uint64_t,
                                                                            IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_DAY_TO_HOUR>(const char*, uint64_t,
                                                                          CIntervalStruct*, int64_t&, int16_t,
                                                                          uint64_t, IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_DAY_TO_MINUTE>(const char*, uint64_t,
                                                                            CIntervalStruct*, int64_t&,
                                                                            int16_t, uint64_t,
                                                                            IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_DAY_TO_SECOND>(const char*, uint64_t,
                                                                            CIntervalStruct*, int64_t&,
                                                                            int16_t, uint64_t,
                                                                            IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_HOUR_TO_MINUTE>(const char*, uint64_t,
                                                                             CIntervalStruct*, int64_t&,
                                                                             int16_t, uint64_t,
                                                                             IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_HOUR_TO_SECOND>(const char*, uint64_t,
                                                                             CIntervalStruct*, int64_t&,
                                                                             int16_t, uint64_t,
                                                                             IConversionListener&);
template void ConversionUtilities::CharToCInterval<C_IS_MINUTE_TO_SECOND>(const char*, uint64_t,
                                                                               CIntervalStruct*, int64_t&,
                                                                               int16_t, uint64_t,
                                                                               IConversionListener&);

// The templates are defined in a source file, so other files can link only against the
// instantiations listed here. A new kind needs an entry in both lists and a look at the switches
// in the fold, FieldCountOf and FirstSlotOf, whose defaults would otherwise take it.
template void ConversionUtilities::WCharToCInterval<C_IS_YEAR>(const void*, uint64_t, EncodingType,
                                                                    CIntervalStruct*, int64_t&, int16_t,
                                                                    uint64_t, IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_MONTH>(const void*, uint64_t, EncodingType,
                                                                     CIntervalStruct*, int64_t&, int16_t,
                                                                     uint64_t, IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_DAY>(const void*, uint64_t, EncodingType,
                                                                   CIntervalStruct*, int64_t&, int16_t,
                                                                   uint64_t, IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_HOUR>(const void*, uint64_t, EncodingType,
                                                                    CIntervalStruct*, int64_t&, int16_t,
                                                                    uint64_t, IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_MINUTE>(const void*, uint64_t, EncodingType,
                                                                      CIntervalStruct*, int64_t&, int16_t,
                                                                      uint64_t, IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_SECOND>(const void*, uint64_t, EncodingType,
                                                                      CIntervalStruct*, int64_t&, int16_t,
                                                                      uint64_t, IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_YEAR_TO_MONTH>(const void*, uint64_t,
                                                                             EncodingType, CIntervalStruct*,
                                                                             int64_t&, int16_t, uint64_t,
                                                                             IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_DAY_TO_HOUR>(const void*, uint64_t,
                                                                           EncodingType, CIntervalStruct*,
                                                                           int64_t&, int16_t, uint64_t,
                                                                           IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_DAY_TO_MINUTE>(const void*, uint64_t,
                                                                             EncodingType, CIntervalStruct*,
                                                                             int64_t&, int16_t, uint64_t,
                                                                             IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_DAY_TO_SECOND>(const void*, uint64_t,
                                                                             EncodingType, CIntervalStruct*,
                                                                             int64_t&, int16_t, uint64_t,
                                                                             IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_HOUR_TO_MINUTE>(const void*, uint64_t,
                                                                              EncodingType, CIntervalStruct*,
                                                                              int64_t&, int16_t, uint64_t,
                                                                              IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_HOUR_TO_SECOND>(const void*, uint64_t,
                                                                              EncodingType, CIntervalStruct*,
                                                                              int64_t&, int16_t, uint64_t,
                                                                              IConversionListener&);
template void ConversionUtilities::WCharToCInterval<C_IS_MINUTE_TO_SECOND>(
    const void*, uint64_t, EncodingType, CIntervalStruct*, int64_t&, int16_t, uint64_t, IConversionListener&);

} // namespace Support
} // namespace Orvel
