/*
 * Converts interval records to and from text, checks them and orders them, with one set of
 * routines driven by a constant shape per record type. A shape gives the field limits, units,
 * separators and error code; the matching IntervalTraits copies a record into the wide
 * IntervalFields form and back. Text goes through ParseWide or ParseInto to ParseText, and numeric
 * constructors go through Construct to Validate; both write the record only after the checks have
 * passed. Both also clear the sign of a zero interval, which IsLess relies on. Printing and
 * comparing load the fields and leave the record untouched.
 */
#include "Support/TypedDataWrapper/TDWIntervals.h"

#include <cstring>
#include <type_traits>

#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/DateTimeText.h"
#include "Support/TypedDataWrapper/IntervalFieldReader.h"
#include "Support/TypedDataWrapper/IntervalRecordSupport.h"

namespace Orvel {
namespace Support {

namespace IntervalRecordSupport {

namespace {

// Limits are inclusive, so 11 is the highest month. Units are counted in the smallest field: 2
// years 3 months is 2 * 12 + 3 * 1 = 27. The last two numbers are the fewest and the most
// separators a text may have.
constexpr IntervalShape YEAR_MONTH_SHAPE = {
    SupportError::InvalidYearMonthIntervalValue, 2, false, {MAX_LEADING_FIELD, 11}, {12, 1}, {'-'}, 1, 1};
constexpr IntervalShape DAY_HOUR_SHAPE = {
    SupportError::InvalidDayHourIntervalValue, 2, false, {MAX_LEADING_FIELD, 23}, {24, 1}, {' '}, 1, 1};
// The separators stand in the order they are expected in the text: a blank after the days, then a
// colon before the minutes. Both are required, since the minimum and the maximum are 2.
constexpr IntervalShape DAY_MINUTE_SHAPE = {SupportError::InvalidDayMinuteIntervalValue,
                                            3,
                                            false,
                                            {MAX_LEADING_FIELD, 23, 59},
                                            {1440, 60, 1},
                                            {' ', ':'},
                                            2,
                                            2};
// The "." comes last among the separators, and the minimum is one below the maximum, so the
// fraction may be left out: "1 02:03:04" and "1 02:03:04.5" both have enough separators. The
// fraction is not one of the 4 whole fields and has no unit or limit here.
constexpr IntervalShape DAY_SECOND_SHAPE = {SupportError::InvalidDaySecondIntervalValue,
                                            4,
                                            true,
                                            {MAX_LEADING_FIELD, 23, 59, 59},
                                            {86400, 3600, 60, 1},
                                            {' ', ':', ':', '.'},
                                            3,
                                            4};
constexpr IntervalShape HOUR_MINUTE_SHAPE = {
    SupportError::InvalidHourMinuteIntervalValue, 2, false, {MAX_LEADING_FIELD, 59}, {60, 1}, {':'}, 1, 1};
constexpr IntervalShape HOUR_SECOND_SHAPE = {SupportError::InvalidHourSecondIntervalValue,
                                             3,
                                             true,
                                             {MAX_LEADING_FIELD, 59, 59},
                                             {3600, 60, 1},
                                             {':', ':', '.'},
                                             2,
                                             3};
// Minutes lead in this shape, so they are held to MAX_LEADING_FIELD and not to 59; only the
// seconds keep the clock limit.
constexpr IntervalShape MINUTE_SECOND_SHAPE = {SupportError::InvalidMinuteSecondIntervalValue,
                                               2,
                                               true,
                                               {MAX_LEADING_FIELD, 59},
                                               {60, 1},
                                               {':', '.'},
                                               1,
                                               2};
// No separator is required, as the only one is the "." of the optional fraction. ParseText
// therefore gets past the separator check with "5" as well as with "5.25".
constexpr IntervalShape SECOND_SHAPE = {
    SupportError::InvalidSecondIntervalValue, 1, true, {MAX_LEADING_FIELD}, {1}, {'.'}, 0, 1};
// With a maximum of 0 separators the scan in ParseText does not run, and all the text after the
// sign is read as one number. The shape does not say which time unit the value counts; its unit
// factor is simply 1.
constexpr IntervalShape SINGLE_FIELD_SHAPE = {
    SupportError::InvalidSingleFieldIntervalValue, 1, false, {MAX_LEADING_FIELD}, {1}, {}, 0, 0};

// Ends at 10^9, the largest power of ten that fits in 32 bits (the maximum is 4294967295).
// PowerOfTen keeps its index within these ten entries.
constexpr uint32_t POWERS_OF_TEN[10] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};

// Fields a shape lacks stay 0, and so does the fraction; the Load methods of records with a
// fraction set it afterwards.
IntervalFields MakeFields(bool isNegative, uint64_t f0, uint64_t f1 = 0, uint64_t f2 = 0, uint64_t f3 = 0)
{
    IntervalFields fields = {{f0, f1, f2, f3}, 0, isNegative};
    return fields;
}

// Drops the upper 32 bits without a check, so the range has to be settled before Store is called.
// Fields that come from a record or from ParseText fit; a leading field from Split may not.
uint32_t Narrow(uint64_t value)
{
    return static_cast<uint32_t>(value);
}

// Being noreturn, it lets ParseText go on after a call without a return: no path continues with
// missing separators or half-read values. The length is passed along, so the text need not end in
// a NUL.
[[noreturn]] void RaiseWithText(SupportError error, const char* text, size_t length)
{
    throw SupportException(error, {DateTimeText::ToParameter(text, length)});
}

} // namespace

// ---- Traits ------------------------------------------------------------------

const IntervalShape& IntervalTraits<TDWYearMonthInterval>::Shape() noexcept
{
    return YEAR_MONTH_SHAPE;
}
// The order of the arguments must match the order of limits and units in the shape, with the
// largest unit first. Store reads the same positions back.
IntervalFields IntervalTraits<TDWYearMonthInterval>::Load(const TDWYearMonthInterval& r) noexcept
{
    return MakeFields(r.IsNegative, r.Year, r.Month);
}
// Assigns the named members only, so any filler bytes in the record keep the zeros written by the
// default constructor.
void IntervalTraits<TDWYearMonthInterval>::Store(const IntervalFields& f, TDWYearMonthInterval& r) noexcept
{
    r.Year = Narrow(f.m_whole[0]);
    r.Month = Narrow(f.m_whole[1]);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWDayHourInterval>::Shape() noexcept
{
    return DAY_HOUR_SHAPE;
}
IntervalFields IntervalTraits<TDWDayHourInterval>::Load(const TDWDayHourInterval& r) noexcept
{
    return MakeFields(r.IsNegative, r.Day, r.Hour);
}
void IntervalTraits<TDWDayHourInterval>::Store(const IntervalFields& f, TDWDayHourInterval& r) noexcept
{
    r.Day = Narrow(f.m_whole[0]);
    r.Hour = Narrow(f.m_whole[1]);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWDayMinuteInterval>::Shape() noexcept
{
    return DAY_MINUTE_SHAPE;
}
// The third whole field is the minute here, whereas it is the second in the hour-to-second record;
// only the shape paired with these traits gives the position its meaning.
IntervalFields IntervalTraits<TDWDayMinuteInterval>::Load(const TDWDayMinuteInterval& r) noexcept
{
    return MakeFields(r.IsNegative, r.Day, r.Hour, r.Minute);
}
void IntervalTraits<TDWDayMinuteInterval>::Store(const IntervalFields& f, TDWDayMinuteInterval& r) noexcept
{
    r.Day = Narrow(f.m_whole[0]);
    r.Hour = Narrow(f.m_whole[1]);
    r.Minute = Narrow(f.m_whole[2]);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWDaySecondInterval>::Shape() noexcept
{
    return DAY_SECOND_SHAPE;
}
IntervalFields IntervalTraits<TDWDaySecondInterval>::Load(const TDWDaySecondInterval& r) noexcept
{
    // The fraction is copied as a bare count of units. How many digits it stands for is not
    // carried in the fields, so callers that print with a precision have to supply it.
    IntervalFields f = MakeFields(r.IsNegative, r.Day, r.Hour, r.Minute, r.Second);
    f.m_fraction = r.Fraction;
    return f;
}
void IntervalTraits<TDWDaySecondInterval>::Store(const IntervalFields& f, TDWDaySecondInterval& r) noexcept
{
    r.Day = Narrow(f.m_whole[0]);
    r.Hour = Narrow(f.m_whole[1]);
    r.Minute = Narrow(f.m_whole[2]);
    r.Second = Narrow(f.m_whole[3]);
    r.Fraction = Narrow(f.m_fraction);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWHourMinuteInterval>::Shape() noexcept
{
    return HOUR_MINUTE_SHAPE;
}
IntervalFields IntervalTraits<TDWHourMinuteInterval>::Load(const TDWHourMinuteInterval& r) noexcept
{
    return MakeFields(r.IsNegative, r.Hour, r.Minute);
}
void IntervalTraits<TDWHourMinuteInterval>::Store(const IntervalFields& f, TDWHourMinuteInterval& r) noexcept
{
    r.Hour = Narrow(f.m_whole[0]);
    r.Minute = Narrow(f.m_whole[1]);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWHourSecondInterval>::Shape() noexcept
{
    return HOUR_SECOND_SHAPE;
}
// Three whole fields plus a fraction: m_whole[3] stays 0, and the shared routines do not look at
// it because the shape's field count is 3.
IntervalFields IntervalTraits<TDWHourSecondInterval>::Load(const TDWHourSecondInterval& r) noexcept
{
    IntervalFields f = MakeFields(r.IsNegative, r.Hour, r.Minute, r.Second);
    f.m_fraction = r.Fraction;
    return f;
}
void IntervalTraits<TDWHourSecondInterval>::Store(const IntervalFields& f, TDWHourSecondInterval& r) noexcept
{
    r.Hour = Narrow(f.m_whole[0]);
    r.Minute = Narrow(f.m_whole[1]);
    r.Second = Narrow(f.m_whole[2]);
    r.Fraction = Narrow(f.m_fraction);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWMinuteSecondInterval>::Shape() noexcept
{
    return MINUTE_SECOND_SHAPE;
}
IntervalFields IntervalTraits<TDWMinuteSecondInterval>::Load(const TDWMinuteSecondInterval& r) noexcept
{
    IntervalFields f = MakeFields(r.IsNegative, r.Minute, r.Second);
    f.m_fraction = r.Fraction;
    return f;
}
void IntervalTraits<TDWMinuteSecondInterval>::Store(const IntervalFields& f,
                                                    TDWMinuteSecondInterval& r) noexcept
{
    r.Minute = Narrow(f.m_whole[0]);
    r.Second = Narrow(f.m_whole[1]);
    r.Fraction = Narrow(f.m_fraction);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWSecondInterval>::Shape() noexcept
{
    return SECOND_SHAPE;
}
// The second is the leading field here and so sits at position 0, not at position 3 as in the
// day-to-second record.
IntervalFields IntervalTraits<TDWSecondInterval>::Load(const TDWSecondInterval& r) noexcept
{
    IntervalFields f = MakeFields(r.IsNegative, r.Second);
    f.m_fraction = r.Fraction;
    return f;
}
void IntervalTraits<TDWSecondInterval>::Store(const IntervalFields& f, TDWSecondInterval& r) noexcept
{
    r.Second = Narrow(f.m_whole[0]);
    r.Fraction = Narrow(f.m_fraction);
    r.IsNegative = f.m_isNegative;
}

const IntervalShape& IntervalTraits<TDWSingleFieldInterval>::Shape() noexcept
{
    return SINGLE_FIELD_SHAPE;
}
IntervalFields IntervalTraits<TDWSingleFieldInterval>::Load(const TDWSingleFieldInterval& r) noexcept
{
    return MakeFields(r.IsNegative, r.Value);
}
void IntervalTraits<TDWSingleFieldInterval>::Store(const IntervalFields& f,
                                                   TDWSingleFieldInterval& r) noexcept
{
    r.Value = Narrow(f.m_whole[0]);
    r.IsNegative = f.m_isNegative;
}

// ---- Shared routines -------------------------------------------------------

uint32_t PowerOfTen(int32_t p) noexcept
{
    if (p < 0)
    {
        p = 0;
    }
    return POWERS_OF_TEN[(p > 9) ? 9 : p];
}

// Writes the leading field unpadded and every later one with at least two digits, so minus 5 years
// 3 months becomes "-5-03". Values out of range are written too, which Validate needs for its
// error text.
std::string ToText(const IntervalFields& fields, const IntervalShape& shape, uint32_t precision)
{
    std::string text;
    if (fields.m_isNegative)
    {
        text += '-';
    }
    text += NumberConverter::ConvertUInt64ToString(fields.m_whole[0]);
    for (size_t i = 1; i < shape.m_wholeFieldCount; ++i)
    {
        // Separator i - 1 stands between fields i - 1 and i. The "." of a fraction shape lies
        // beyond the last index used here and is written separately below.
        text += shape.m_separators[i - 1];
        if (fields.m_whole[i] < 10)
        {
            text += '0';
        }
        text += NumberConverter::ConvertUInt64ToString(fields.m_whole[i]);
    }
    // A precision of 0 writes no "." at all: a dangling point is no interval text.
    if (shape.m_hasFraction && (0 != fields.m_fraction) && (0 != precision))
    {
        std::string digits = NumberConverter::ConvertUInt64ToString(fields.m_fraction);
        // The fraction counts units of 10^-precision, so leading zeros carry meaning: 5000 at
        // precision 6 must become "005000", as ".5000" would read as half a second.
        if (digits.size() < precision)
        {
            digits.insert(0, precision - digits.size(), '0');
        }
        text += '.';
        // Takes at most the first precision digits and cuts the rest without rounding: 123456 at
        // precision 3 gives ".123".
        text.append(digits, 0, precision);
    }
    return text;
}

// Uses the fraction's own digit count as the precision, so its digits come out as stored, neither
// padded nor cut. A caller that knows the precision of the fraction uses the other overload.
std::string ToText(const IntervalFields& fields, const IntervalShape& shape)
{
    return ToText(fields, shape,
                  static_cast<uint32_t>(NumberConverter::GetUInt64DigitCount(fields.m_fraction)));
}

// Looks at whole fields only, with inclusive limits: hour 23 passes and hour 24 fails. The
// fraction has no limit in the shape and is not examined.
bool IsInRange(const IntervalFields& fields, const IntervalShape& shape) noexcept
{
    for (size_t i = 0; i < shape.m_wholeFieldCount; ++i)
    {
        if (fields.m_whole[i] > shape.m_limits[i])
        {
            return false;
        }
    }
    return true;
}

// The sign plays no part, which lets Validate and ParseText use this to find a negative zero. A
// fraction counts only if the shape has one, so 0 seconds with fraction 1 is not zero.
bool IsZero(const IntervalFields& fields, const IntervalShape& shape) noexcept
{
    for (size_t i = 0; i < shape.m_wholeFieldCount; ++i)
    {
        if (0 != fields.m_whole[i])
        {
            return false;
        }
    }
    return !shape.m_hasFraction || (0 == fields.m_fraction);
}

// Throws the shape's own error, carrying the offending value as text, if a whole field is over its
// limit. Otherwise the one thing it may change is the sign: minus 0 years 0 months becomes
// positive, so that equal values have equal fields.
void Validate(IntervalFields& fields, const IntervalShape& shape)
{
    if (!IsInRange(fields, shape))
    {
        throw SupportException(shape.m_error, {orvel_wstring::FromUtf8(ToText(fields, shape))});
    }
    if (IsZero(fields, shape))
    {
        fields.m_isNegative = false;
    }
}

// Works in stages: sign, separator positions, numbers, precision checks, scaling of the fraction,
// range. Results are gathered in local variables and reach the output in the last statement, so a
// failure at any stage leaves the caller's fields as they were.
void ParseText(IntervalFields& fields, const IntervalShape& shape, const char* text, size_t length,
               int64_t leadingPrecision, int16_t fractionalPrecision)
{
    // Null is treated as empty text. Shapes that need a separator then fail with their own error;
    // the others leave the empty text to the number readers.
    if (nullptr == text)
    {
        text = "";
        length = 0;
    }
    bool isNegative = false;
    // At most one sign is taken off. The separator offsets, the fraction length and the text in
    // later errors all refer to what follows the sign.
    if ((length > 0) && (('+' == text[0]) || ('-' == text[0])))
    {
        isNegative = ('-' == text[0]);
        ++text;
        --length;
    }

    size_t separators[MAX_SEPARATORS] = {};
    size_t separatorCount = 0;
    // Each separator is searched for only after the one before it has been found, so they must
    // come in the order of the shape. Other characters are passed over here and stay in the field
    // text for the readers. The scan stops at the maximum, which keeps the index inside both
    // arrays.
    for (size_t i = 0; (i < length) && (separatorCount < shape.m_maxSeparators); ++i)
    {
        // Separators behind an embedded NUL do not count, though the length itself is left
        // unchanged.
        if ('\0' == text[i])
        {
            break;
        }
        if (shape.m_separators[separatorCount] == text[i])
        {
            separators[separatorCount++] = i;
        }
    }
    if (separatorCount < shape.m_minSeparators)
    {
        RaiseWithText(shape.m_error, text, length);
    }

    // One slot more than the whole fields, for the fraction, which lands right after the last
    // whole field.
    uint32_t values[MAX_WHOLE_FIELDS + 1] = {};
    try
    {
        // Chosen by the number of values, fraction included, not by the record type: day to minute
        // (3 whole) and minute to second (2 whole plus fraction) both use the three-field reader.
        // The default case is day to second, with 4 whole fields plus a fraction.
        switch (shape.m_wholeFieldCount + (shape.m_hasFraction ? 1 : 0))
        {
        case 1:
            values[0] = NumberConverter::ParseUInt32(text, length, true);
            break;
        case 2:
            IntervalFieldReader::ReadTwoFields(text, length, separators, separatorCount, values[0],
                                               values[1]);
            break;
        case 3:
            IntervalFieldReader::ReadThreeFields(text, length, separators, separatorCount, values[0],
                                                 values[1], values[2]);
            break;
        case 4:
            IntervalFieldReader::ReadFourFields(text, length, separators, separatorCount, values[0],
                                                values[1], values[2], values[3]);
            break;
        default:
            IntervalFieldReader::ReadFiveFields(text, length, separators, separatorCount, values[0],
                                                values[1], values[2], values[3], values[4]);
            break;
        }
    }
    catch (const ErrorException&)
    {
        RaiseWithText(shape.m_error, text, length);
    }

    // A leading precision above 9 admits every 32-bit value; a negative one counts as 0.
    const int64_t digits = (leadingPrecision < 0) ? 0 : leadingPrecision;
    // Precision 2 admits 99 and rejects 100; precision 0 admits only 0. The test for fewer than 10
    // digits has to come first, because PowerOfTen would clamp 10 to 9 and values from 1000000000
    // up would be rejected.
    if ((digits < 10) && (values[0] >= PowerOfTen(static_cast<int32_t>(digits))))
    {
        throw SupportException(SupportError::LeadingPrecisionExceeded,
                               {NumberConverter::ConvertInt64ToWString(leadingPrecision)});
    }

    IntervalFields parsed = {};
    for (size_t i = 0; i < shape.m_wholeFieldCount; ++i)
    {
        parsed.m_whole[i] = values[i];
    }
    // In shapes with a fraction the last separator is the ".", so reaching the maximum count means
    // that a point was found. Without one the fraction stays 0.
    if (shape.m_hasFraction && (separatorCount == shape.m_maxSeparators))
    {
        // Digits after the ".", scaled to units of 10^-P second.
        const size_t digitCount = length - separators[separatorCount - 1] - 1;
        // Nine digits is the most a 32-bit fraction can hold in full, so larger precisions count
        // as 9. The error below still reports the precision the caller passed.
        const int32_t precision =
            (fractionalPrecision < 0) ? 0 : ((fractionalPrecision > 9) ? 9 : fractionalPrecision);
        // Too many digits are an error, not cut off, even if they are zeros. The check also keeps
        // the exponent below from going negative, which PowerOfTen would silently turn into a
        // factor of 1.
        if (digitCount > static_cast<size_t>(precision))
        {
            throw SupportException(SupportError::FractionalPrecisionExceeded,
                                   {NumberConverter::ConvertInt16ToWString(fractionalPrecision)});
        }
        // For "5.25" at precision 6 there are 2 digits, so 25 * 10^4 = 250000 millionths. The same
        // text at precision 2 gives 25, so stored fractions can be compared only at equal
        // precision.
        parsed.m_fraction = static_cast<uint64_t>(values[shape.m_wholeFieldCount]) *
                            PowerOfTen(precision - static_cast<int32_t>(digitCount));
    }
    if (!IsInRange(parsed, shape))
    {
        RaiseWithText(shape.m_error, text, length);
    }
    // A minus sign before a zero value is dropped, so "-0-00" gives the same fields as "0-00".
    // IsLess would otherwise put negative zero below zero.
    parsed.m_isNegative = isNegative && !IsZero(parsed, shape);
    fields = parsed;
}

// Gives the magnitude in the smallest whole unit; sign and fraction are left to the caller. 1 day
// 02:03:04 gives 86400 + 7200 + 180 + 4 = 93784. With fields loaded from 32-bit members the sum
// stays far below the 64-bit limit.
uint64_t Total(const IntervalFields& fields, const IntervalShape& shape) noexcept
{
    uint64_t total = 0;
    for (size_t i = 0; i < shape.m_wholeFieldCount; ++i)
    {
        total += fields.m_whole[i] * shape.m_units[i];
    }
    return total;
}

// Reverses Total: 93784 seconds give 1 day with 7384 left, then 2 hours with 184 left, then 3
// minutes and 4 seconds. Sign and fraction are not touched, so the caller has to set them.
void Split(unsigned __int128 total, IntervalFields& fields, const IntervalShape& shape) noexcept
{
    const unsigned __int128 leading = total / shape.m_units[0];
    // Saturates instead of wrapping, so a huge total cannot turn into a small leading value that
    // looks valid. The caller still has to check the range before Store narrows the field to 32
    // bits.
    fields.m_whole[0] = (leading > UINT64_MAX) ? UINT64_MAX : static_cast<uint64_t>(leading);
    total %= shape.m_units[0];
    for (size_t i = 1; i < shape.m_wholeFieldCount; ++i)
    {
        // The remainder is smaller than the unit before it, so these fields come out within their
        // limits, for example at most 86399 / 3600 = 23 hours.
        fields.m_whole[i] = static_cast<uint64_t>(total / shape.m_units[i]);
        total %= shape.m_units[i];
    }
}

// Orders by sign, then by the fields from the largest unit down, then by the fraction. This
// matches the order in time only if the later fields are in range, since 1 day 0 hours counts as
// more than 0 days 30 hours.
bool IsLess(const IntervalFields& left, const IntervalFields& right, const IntervalShape& shape) noexcept
{
    if (left.m_isNegative != right.m_isNegative)
    {
        return left.m_isNegative;
    }
    int order = 0;
    for (size_t i = 0; (i < shape.m_wholeFieldCount) && (0 == order); ++i)
    {
        if (left.m_whole[i] != right.m_whole[i])
        {
            order = (left.m_whole[i] < right.m_whole[i]) ? -1 : 1;
        }
    }
    // Compares raw unit counts, so both sides must have the same fractional precision: 5 tenths
    // and 50 hundredths would not be equal.
    if ((0 == order) && shape.m_hasFraction && (left.m_fraction != right.m_fraction))
    {
        order = (left.m_fraction < right.m_fraction) ? -1 : 1;
    }
    // Between negative values the larger magnitude is the smaller value.
    return left.m_isNegative ? (order > 0) : (order < 0);
}

} // namespace IntervalRecordSupport

namespace {

using namespace IntervalRecordSupport;

// Expects the record's members to be set already. It checks them in the wide form and stores them
// back, which matters only for the sign of a zero value; if the check throws, the constructor that
// called it fails.
template <typename Record> void Construct(Record& record)
{
    static_assert(std::is_trivially_copyable<Record>::value && std::is_standard_layout<Record>::value,
                  "interval records are copied and exposed as bytes");
    IntervalFields fields = Load(record);
    Validate(fields, ShapeOf<Record>());
    IntervalTraits<Record>::Store(fields, record);
}

// Store is reached only if ParseText returns, so a record that already holds a value keeps it when
// the new text is rejected.
template <typename Record>
void ParseInto(Record& record, const char* text, size_t length, int64_t leadingPrecision,
               int16_t fractionalPrecision)
{
    IntervalFields fields = {};
    ParseText(fields, ShapeOf<Record>(), text, length, leadingPrecision, fractionalPrecision);
    IntervalTraits<Record>::Store(fields, record);
}

template <typename Record>
void ParseWide(Record& record, const orvel_wstring& text, int64_t leadingPrecision,
               int16_t fractionalPrecision)
{
    // The narrow copy must stay alive until ParseInto is done, as only a pointer into it is passed
    // on.
    const std::string narrow = text.ToAsciiString();
    ParseInto(record, narrow.data(), narrow.size(), leadingPrecision, fractionalPrecision);
}

template <typename Record> bool Less(const Record& left, const Record& right) noexcept
{
    return IsLess(Load(left), Load(right), ShapeOf<Record>());
}

} // namespace

// Members every record has. The zero record is all bytes zero, filler included.

TDWYearMonthInterval::TDWYearMonthInterval() noexcept
{
    // Clears the filler bytes as well, which initialising the members one by one would not
    // guarantee. The cast to void* tells the compiler that overwriting a class object as raw bytes
    // is intended.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWYearMonthInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWYearMonthInterval>());
}
// Delegates to the default constructor first, since Store writes only the members and the filler
// must be zero already. The fractional precision of 0 has no effect, because this shape has no
// fraction.
TDWYearMonthInterval::TDWYearMonthInterval(const orvel_wstring& text, int64_t leadingPrecision)
    : TDWYearMonthInterval()
{
    ParseWide(*this, text, leadingPrecision, 0);
}
void TDWYearMonthInterval::Parse(const char* text, size_t length, int64_t leadingPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, 0);
}
bool TDWYearMonthInterval::operator<(const TDWYearMonthInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWYearMonthInterval::operator>(const TDWYearMonthInterval& other) const noexcept
{
    // Swaps the operands instead of negating operator<, so two equal records are neither less nor
    // greater.
    return Less(other, *this);
}
// Months are not carried into years: (1, 12) throws because 12 is over the limit of 11, and the
// caller has to pass (2, 0). (0, 0, true) gives a positive zero.
TDWYearMonthInterval::TDWYearMonthInterval(uint32_t year, uint32_t month, bool isNegative)
    : TDWYearMonthInterval()
{
    Year = year;
    Month = month;
    IsNegative = isNegative;
    Construct(*this);
}

TDWDayHourInterval::TDWDayHourInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWDayHourInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWDayHourInterval>());
}
TDWDayHourInterval::TDWDayHourInterval(const orvel_wstring& text, int64_t leadingPrecision)
    : TDWDayHourInterval()
{
    ParseWide(*this, text, leadingPrecision, 0);
}
void TDWDayHourInterval::Parse(const char* text, size_t length, int64_t leadingPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, 0);
}
bool TDWDayHourInterval::operator<(const TDWDayHourInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWDayHourInterval::operator>(const TDWDayHourInterval& other) const noexcept
{
    return Less(other, *this);
}
// An hour of 24 is rejected, not turned into a day. The members are assigned after the delegated
// clearing, which would otherwise wipe them.
TDWDayHourInterval::TDWDayHourInterval(uint32_t day, uint32_t hour, bool isNegative) : TDWDayHourInterval()
{
    Day = day;
    Hour = hour;
    IsNegative = isNegative;
    Construct(*this);
}

TDWDayMinuteInterval::TDWDayMinuteInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWDayMinuteInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWDayMinuteInterval>());
}
TDWDayMinuteInterval::TDWDayMinuteInterval(const orvel_wstring& text, int64_t leadingPrecision)
    : TDWDayMinuteInterval()
{
    ParseWide(*this, text, leadingPrecision, 0);
}
void TDWDayMinuteInterval::Parse(const char* text, size_t length, int64_t leadingPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, 0);
}
bool TDWDayMinuteInterval::operator<(const TDWDayMinuteInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWDayMinuteInterval::operator>(const TDWDayMinuteInterval& other) const noexcept
{
    return Less(other, *this);
}
// Hour and minute are each checked against their own limit, 23 and 59, so 90 minutes must be
// passed as 1 hour 30 minutes.
TDWDayMinuteInterval::TDWDayMinuteInterval(uint32_t day, uint32_t hour, uint32_t minute, bool isNegative)
    : TDWDayMinuteInterval()
{
    Day = day;
    Hour = hour;
    Minute = minute;
    IsNegative = isNegative;
    Construct(*this);
}

TDWDaySecondInterval::TDWDaySecondInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWDaySecondInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWDaySecondInterval>());
}
TDWDaySecondInterval::TDWDaySecondInterval(const orvel_wstring& text, int64_t leadingPrecision,
                                           int16_t fractionalPrecision)
    : TDWDaySecondInterval()
{
    ParseWide(*this, text, leadingPrecision, fractionalPrecision);
}
void TDWDaySecondInterval::Parse(const char* text, size_t length, int64_t leadingPrecision,
                                 int16_t fractionalPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, fractionalPrecision);
}
// The precision should be the one the fraction was stored with: fraction 500000 at precision 6
// prints "1 02:03:04.500000", while precision 3 keeps only ".500". A zero fraction prints no point
// at any precision.
std::string TDWDaySecondInterval::ToString(uint16_t fractionalPrecision) const
{
    return ToText(Load(*this), ShapeOf<TDWDaySecondInterval>(), fractionalPrecision);
}
bool TDWDaySecondInterval::operator<(const TDWDaySecondInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWDaySecondInterval::operator>(const TDWDaySecondInterval& other) const noexcept
{
    return Less(other, *this);
}
// The fraction is taken as a ready count of units and is stored without scaling, unlike the digits
// of a parsed text. Validate checks only the four whole fields against limits.
TDWDaySecondInterval::TDWDaySecondInterval(uint32_t day, uint32_t hour, uint32_t minute, uint32_t second,
                                           uint32_t fraction, bool isNegative)
    : TDWDaySecondInterval()
{
    Day = day;
    Hour = hour;
    Minute = minute;
    Second = second;
    Fraction = fraction;
    IsNegative = isNegative;
    Construct(*this);
}

TDWHourMinuteInterval::TDWHourMinuteInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWHourMinuteInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWHourMinuteInterval>());
}
TDWHourMinuteInterval::TDWHourMinuteInterval(const orvel_wstring& text, int64_t leadingPrecision)
    : TDWHourMinuteInterval()
{
    ParseWide(*this, text, leadingPrecision, 0);
}
void TDWHourMinuteInterval::Parse(const char* text, size_t length, int64_t leadingPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, 0);
}
bool TDWHourMinuteInterval::operator<(const TDWHourMinuteInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWHourMinuteInterval::operator>(const TDWHourMinuteInterval& other) const noexcept
{
    return Less(other, *this);
}
// The hour leads here, so its limit is MAX_LEADING_FIELD and not the 23 that applies when a day
// field stands before it.
TDWHourMinuteInterval::TDWHourMinuteInterval(uint32_t hour, uint32_t minute, bool isNegative)
    : TDWHourMinuteInterval()
{
    Hour = hour;
    Minute = minute;
    IsNegative = isNegative;
    Construct(*this);
}

TDWHourSecondInterval::TDWHourSecondInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWHourSecondInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWHourSecondInterval>());
}
TDWHourSecondInterval::TDWHourSecondInterval(const orvel_wstring& text, int64_t leadingPrecision,
                                             int16_t fractionalPrecision)
    : TDWHourSecondInterval()
{
    ParseWide(*this, text, leadingPrecision, fractionalPrecision);
}
// Both precisions only limit what is accepted, and the fractional one also sets the unit of the
// stored fraction: "1:02:03.5" at precision 3 stores 500.
void TDWHourSecondInterval::Parse(const char* text, size_t length, int64_t leadingPrecision,
                                  int16_t fractionalPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, fractionalPrecision);
}
std::string TDWHourSecondInterval::ToString(uint16_t fractionalPrecision) const
{
    return ToText(Load(*this), ShapeOf<TDWHourSecondInterval>(), fractionalPrecision);
}
bool TDWHourSecondInterval::operator<(const TDWHourSecondInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWHourSecondInterval::operator>(const TDWHourSecondInterval& other) const noexcept
{
    return Less(other, *this);
}
TDWHourSecondInterval::TDWHourSecondInterval(uint32_t hour, uint32_t minute, uint32_t second,
                                             uint32_t fraction, bool isNegative)
    : TDWHourSecondInterval()
{
    Hour = hour;
    Minute = minute;
    Second = second;
    Fraction = fraction;
    IsNegative = isNegative;
    Construct(*this);
}

TDWMinuteSecondInterval::TDWMinuteSecondInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWMinuteSecondInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWMinuteSecondInterval>());
}
TDWMinuteSecondInterval::TDWMinuteSecondInterval(const orvel_wstring& text, int64_t leadingPrecision,
                                                 int16_t fractionalPrecision)
    : TDWMinuteSecondInterval()
{
    ParseWide(*this, text, leadingPrecision, fractionalPrecision);
}
void TDWMinuteSecondInterval::Parse(const char* text, size_t length, int64_t leadingPrecision,
                                    int16_t fractionalPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, fractionalPrecision);
}
std::string TDWMinuteSecondInterval::ToString(uint16_t fractionalPrecision) const
{
    return ToText(Load(*this), ShapeOf<TDWMinuteSecondInterval>(), fractionalPrecision);
}
bool TDWMinuteSecondInterval::operator<(const TDWMinuteSecondInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWMinuteSecondInterval::operator>(const TDWMinuteSecondInterval& other) const noexcept
{
    return Less(other, *this);
}
// A value of 0 minutes 0 seconds with a nonzero fraction keeps its minus sign, because IsZero
// takes the fraction into account for this shape.
TDWMinuteSecondInterval::TDWMinuteSecondInterval(uint32_t minute, uint32_t second, uint32_t fraction,
                                                 bool isNegative)
    : TDWMinuteSecondInterval()
{
    Minute = minute;
    Second = second;
    Fraction = fraction;
    IsNegative = isNegative;
    Construct(*this);
}

TDWSecondInterval::TDWSecondInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
std::string TDWSecondInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWSecondInterval>());
}
TDWSecondInterval::TDWSecondInterval(const orvel_wstring& text, int64_t leadingPrecision,
                                     int16_t fractionalPrecision)
    : TDWSecondInterval()
{
    ParseWide(*this, text, leadingPrecision, fractionalPrecision);
}
void TDWSecondInterval::Parse(const char* text, size_t length, int64_t leadingPrecision,
                              int16_t fractionalPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, fractionalPrecision);
}
// Same padding rule as for the longer records: 4 seconds with fraction 50 at precision 3 prints
// "4.050".
std::string TDWSecondInterval::ToString(uint16_t fractionalPrecision) const
{
    return ToText(Load(*this), ShapeOf<TDWSecondInterval>(), fractionalPrecision);
}
bool TDWSecondInterval::operator<(const TDWSecondInterval& other) const noexcept
{
    return Less(*this, other);
}
bool TDWSecondInterval::operator>(const TDWSecondInterval& other) const noexcept
{
    return Less(other, *this);
}
// The second is the leading field, so it is checked against MAX_LEADING_FIELD instead of 59.
TDWSecondInterval::TDWSecondInterval(uint32_t second, uint32_t fraction, bool isNegative)
    : TDWSecondInterval()
{
    Second = second;
    Fraction = fraction;
    IsNegative = isNegative;
    Construct(*this);
}

TDWSingleFieldInterval::TDWSingleFieldInterval() noexcept
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}
// Prints the sign and the bare number, with no padding and no unit, because the shape has a single
// field.
std::string TDWSingleFieldInterval::ToString() const
{
    return ToText(Load(*this), ShapeOf<TDWSingleFieldInterval>());
}
TDWSingleFieldInterval::TDWSingleFieldInterval(const orvel_wstring& text, int64_t leadingPrecision)
    : TDWSingleFieldInterval()
{
    ParseWide(*this, text, leadingPrecision, 0);
}
void TDWSingleFieldInterval::Parse(const char* text, size_t length, int64_t leadingPrecision)
{
    ParseInto(*this, text, length, leadingPrecision, 0);
}
// The caller has to keep track of the unit that the value counts. As in the other records, minus 0
// becomes plain 0 in Construct.
TDWSingleFieldInterval::TDWSingleFieldInterval(uint32_t value, bool isNegative) : TDWSingleFieldInterval()
{
    Value = value;
    IsNegative = isNegative;
    Construct(*this);
}

} // namespace Support
} // namespace Orvel
