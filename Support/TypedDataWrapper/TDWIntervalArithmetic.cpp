// Arithmetic of the interval records (declared in TDWIntervals.h): sums, products and quotients.

#include <cmath>

#include "Support/SupportException.h"
#include "Support/TypedDataWrapper/IntervalRecordSupport.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace Support {

namespace {

using namespace IntervalRecordSupport;

// Adds, multiplies and divides interval records by turning their fields into one count of the
// smallest unit, calculating on that count and splitting it back into fields. The public operators
// hand over to the record adapters, which Load a record into IntervalFields, look up the shape of
// its type, run one of the arithmetic helpers and Store the outcome. The sign travels as a
// separate flag, so the helpers work on magnitudes: 128-bit integers for integer operands, double
// or the exact numeric for the others. Quotients and non-integer products are truncated toward
// zero, and a product too large for the leading field raises "IntervalArithOverflow". The double
// product of the single-field record works on its value directly. No state is kept between calls.
typedef unsigned __int128 UInt128;

// Fractional precision clamped to 0..9.
int16_t ClampPrecision(int16_t precision) noexcept
{
    // A precision of -1 becomes 0 and 12 becomes 9, so the power of ten taken from it stays within
    // 10^0 to 10^9.
    return (precision < 0) ? 0 : ((precision > 9) ? 9 : precision);
}

// Units of Fraction per second for the shape: 10^p, or 1 without a fraction.
uint64_t ScaleOf(const IntervalShape& shape, int16_t precision) noexcept
{
    // Precision 3 gives 1000. The 1 for a shape without a fraction lets the helpers multiply and
    // divide by the scale without a special case.
    return shape.m_hasFraction ? PowerOfTen(ClampPrecision(precision)) : 1;
}

// |n| in unsigned arithmetic, so that the most negative value has one.
uint64_t Magnitude(int64_t n) noexcept
{
    // Negating INT64_MIN as a signed number would overflow, which is undefined; subtracting its
    // unsigned image from 0 wraps to 9223372036854775808, the right magnitude.
    return (n < 0) ? (0 - static_cast<uint64_t>(n)) : static_cast<uint64_t>(n);
}

// The operator's text, "*", "/" or "+", is the only parameter of the message. Being noreturn, the
// function can end a branch of a value-returning helper, as the catch block of ExactResult does.
[[noreturn]] void RaiseOverflow(const char16_t* operation)
{
    throw SupportException(SupportError::IntervalArithOverflow, {orvel_wstring(operation)});
}

// The whole value in units of Fraction.
UInt128 FractionUnits(const IntervalFields& fields, const IntervalShape& shape, uint64_t scale) noexcept
{
    // The cast comes before the multiplication because the product can pass 64 bits: 999999999
    // days are about 8.64e13 seconds, and at scale 10^9 that is about 8.64e22 units. At scale
    // 1000, 5 seconds with a fraction of 250 give 5250.
    return static_cast<UInt128>(Total(fields, shape)) * scale + (shape.m_hasFraction ? fields.m_fraction : 0);
}

// The inverse of FractionUnits: at scale 1000, 5250 units become a whole part of 5 and a fraction
// of 250. The sign is not written here, so callers settle it on the same fields before the call.
void SetFractionUnits(UInt128 units, uint64_t scale, IntervalFields& fields,
                      const IntervalShape& shape) noexcept
{
    Split(units / scale, fields, shape);
    fields.m_fraction = shape.m_hasFraction ? static_cast<uint64_t>(units % scale) : 0;
}

// Signed sum of two values. For a zero sum of opposite signs the sign is the
// second operand's when tieTakesOther, else the first's.
IntervalFields Sum(const IntervalFields& left, const IntervalFields& right, const IntervalShape& shape,
                   uint64_t scale, bool tieTakesOther) noexcept
{
    // With both values in the same unit, one comparison decides which magnitude is larger,
    // fraction included. For -1.5 s and +1.2 s at scale 10 the counts are 15 and 12, so the sum is
    // 3 units with the first sign, -0.3 s.
    const UInt128 leftUnits = FractionUnits(left, shape, scale);
    const UInt128 rightUnits = FractionUnits(right, shape, scale);
    IntervalFields result = {};
    UInt128 units = 0;
    if (left.m_isNegative == right.m_isNegative)
    {
        units = leftUnits + rightUnits;
        result.m_isNegative = left.m_isNegative;
    }
    else if (leftUnits > rightUnits)
    {
        // The smaller count is always taken from the larger, here and in the next branch, since an
        // unsigned difference the other way round would wrap to a huge value.
        units = leftUnits - rightUnits;
        result.m_isNegative = left.m_isNegative;
    }
    else if (leftUnits < rightUnits)
    {
        units = rightUnits - leftUnits;
        result.m_isNegative = right.m_isNegative;
    }
    else
    {
        // The units stay 0 here, so only the sign is left to choose, and the caller decides which
        // operand supplies it.
        result.m_isNegative = tieTakesOther ? right.m_isNegative : left.m_isNegative;
    }
    SetFractionUnits(units, scale, result, shape);
    return result;
}

// The total counts units of the last whole field, and dividing by the leading field's unit gives
// the value that field would take. With 24 units to the leading field, 23999999999 gives 999999999
// and passes, while 24000000000 is refused. The test is made in 128 bits, so it must come before
// anything is narrowed to the fields.
void CheckLeading(UInt128 total, const IntervalShape& shape, const char16_t* operation)
{
    if (total / shape.m_units[0] > MAX_LEADING_FIELD)
    {
        RaiseOverflow(operation);
    }
}

// Takes the multiplier as magnitude and sign, so the full uint64_t range and INT64_MIN go through
// the same code. Whole part and fraction are multiplied apart and then joined by a carry: 2.7 s
// times 3 at scale 10 gives 6 and 21, the 21 carries 2, and the result is 8.1 s. Nothing is
// rounded.
IntervalFields MultiplyByInteger(IntervalFields fields, const IntervalShape& shape, uint64_t scale,
                                 uint64_t multiplier, bool negative)
{
    if (negative)
    {
        fields.m_isNegative = !fields.m_isNegative;
    }
    // The product of two 64-bit numbers fits in 128 bits, so widening one factor first keeps the
    // true value for the range check below.
    UInt128 total = static_cast<UInt128>(Total(fields, shape)) * multiplier;
    UInt128 fraction = static_cast<UInt128>(fields.m_fraction) * multiplier;
    if (shape.m_hasFraction && (fraction >= scale))
    {
        total += fraction / scale;
        fraction %= scale;
    }
    // Comes after the carry, because whole seconds carried out of the fraction can be what pushes
    // the leading field over its limit.
    CheckLeading(total, shape, u"*");
    Split(total, fields, shape);
    fields.m_fraction = static_cast<uint64_t>(fraction);
    return fields;
}

// Fields from a total t in double and a fraction, by truncation: each field
// takes trunc(t / unit) and t keeps the rest; the last is taken modulo its
// ratio. Raises "IntervalArithOverflow" when the leading field passes
// 999999999 or either input is not a number, before any out-of-range cast.
void SplitDouble(double total, double fraction, uint64_t scale, IntervalFields& fields,
                 const IntervalShape& shape, const char16_t* operation)
{
    const double leading = std::trunc(total / static_cast<double>(shape.m_units[0]));
    // The comparisons are written as negated successes because every ordered comparison with NaN
    // is false: a NaN then fails the test instead of slipping through. An infinite total fails the
    // first one too. A shape without a fraction passes with fraction 0 and scale 1.
    if (!(leading <= MAX_LEADING_FIELD) || !(fraction >= 0.0) || !(fraction < static_cast<double>(scale)))
    {
        RaiseOverflow(operation);
    }
    // Every field but the last is peeled off in the loop. With units 24 and 1, a total of 36.7
    // gives 1 in the first field and leaves 12.7, of which the last field takes 12. For a shape
    // with a single whole field the loop does not run and that field takes the entire truncated
    // total.
    const size_t last = shape.m_wholeFieldCount - 1;
    for (size_t i = 0; i < last; ++i)
    {
        double value = std::trunc(total / static_cast<double>(shape.m_units[i]));
        value = (value < 0.0) ? 0.0 : value;
        total -= value * static_cast<double>(shape.m_units[i]);
        // Rounding can put a lower field one past its limit; it never exceeds it.
        fields.m_whole[i] = static_cast<uint64_t>(value);
        // The leading field is left out because its range was tested before the loop.
        if ((i > 0) && (fields.m_whole[i] > shape.m_limits[i]))
        {
            fields.m_whole[i] = shape.m_limits[i];
        }
    }
    double value = std::trunc(total);
    value = (value < 0.0) ? 0.0 : value;
    fields.m_whole[last] = static_cast<uint64_t>(value);
    // A single-field shape has no larger field to wrap into, and the index last - 1 would not
    // exist.
    if (last > 0)
    {
        fields.m_whole[last] %= shape.m_units[last - 1] / shape.m_units[last];
    }
    fields.m_fraction = static_cast<uint64_t>(fraction);
}

// Carries whole seconds out of a double fraction.
void CarryDouble(double& total, double& fraction, uint64_t scale) noexcept
{
    // At scale 1000 a fraction of 2500 adds 2 to the total and leaves 500. An infinite fraction
    // makes the total infinite and fmod returns NaN, which SplitDouble then refuses.
    const double units = static_cast<double>(scale);
    if (fraction >= units)
    {
        total += std::floor(fraction / units);
        fraction = std::fmod(fraction, units);
    }
}

// The scaled whole part can have a part below one second, which must be moved into the fraction.
// For 3.5 s times 1.5 at scale 10, the total is 4.5, whose lower part gives 5 units; the fraction
// is 5 * 1.5 + 5 = 12.5, cut to 12. The carry makes the total 5.5 and the fraction 2, and
// SplitDouble truncates the total, giving 5.2 s for an exact 5.25.
IntervalFields MultiplyByDouble(IntervalFields fields, const IntervalShape& shape, uint64_t scale,
                                double multiplier)
{
    // The sign follows the multiplier alone, not the product. A NaN or a negative zero is not
    // below zero and leaves the flag as it is; the NaN is refused later by SplitDouble.
    if (multiplier < 0.0)
    {
        fields.m_isNegative = !fields.m_isNegative;
    }
    const double factor = std::fabs(multiplier);
    double total = static_cast<double>(Total(fields, shape)) * factor;
    double fraction = 0.0;
    if (shape.m_hasFraction)
    {
        const double whole = std::trunc(total);
        const double below = std::trunc((total - whole) * static_cast<double>(scale));
        fraction = std::trunc(static_cast<double>(fields.m_fraction) * factor + below);
        CarryDouble(total, fraction, scale);
    }
    SplitDouble(total, fraction, scale, fields, shape, u"*");
    return fields;
}

// Long division in two steps: the whole part first, then its remainder, scaled, together with the
// fraction. For 7.5 s divided by 2 at scale 10 the whole part is 3 with remainder 1, and (1 * 10 +
// 5) / 2 = 7, so the result is 3.7 s. No range check is needed, as an integer divisor of 1 or more
// cannot enlarge the value.
IntervalFields DivideByInteger(IntervalFields fields, const IntervalShape& shape, uint64_t scale,
                               uint64_t divisor, bool negative)
{
    if (0 == divisor)
    {
        // Callers refuse zero divisors; this keeps a slip from dividing by zero.
        RaiseOverflow(u"/");
    }
    if (negative)
    {
        fields.m_isNegative = !fields.m_isNegative;
    }
    const uint64_t total = Total(fields, shape);
    // Held in 128 bits because a remainder can be nearly as large as a 64-bit divisor, and
    // multiplying it by a scale of up to 10^9 would overflow 64 bits. As the remainder is below
    // the divisor, an input fraction below the scale gives a result fraction below the scale.
    const UInt128 remainder = total % divisor;
    const uint64_t fraction =
        shape.m_hasFraction ? static_cast<uint64_t>((remainder * scale + fields.m_fraction) / divisor) : 0;
    // Overwrites the whole fields, so the total and its remainder have to be taken before this
    // call.
    Split(total / divisor, fields, shape);
    fields.m_fraction = fraction;
    return fields;
}

// Units of Fraction (whole units without a fraction) one past the largest
// value the shape holds.
UInt128 UnitBound(const IntervalShape& shape, uint64_t scale) noexcept
{
    // One past the largest leading field, 1000000000, times its unit, times the scale. For days
    // counted in seconds at scale 10^9 this is 8.64e22, hence the 128-bit result; with scale 1 it
    // is 8.64e13 and fits in 64 bits, which SetExactFractionUnits relies on.
    return static_cast<UInt128>(MAX_LEADING_FIELD + 1ull) * shape.m_units[0] * scale;
}

// The quotient is taken once, in units of Fraction: one correctly rounded
// division, truncated toward zero. Dividing the whole part and the remainder
// apart counts the fraction twice when the quotient is whole (1 s / 0.1 gave
// 10.999999 s).
IntervalFields DivideByDouble(IntervalFields fields, const IntervalShape& shape, uint64_t scale,
                              double divisor)
{
    if (divisor < 0.0)
    {
        fields.m_isNegative = !fields.m_isNegative;
    }
    // At scale 10^6, 1 s is 1000000 units, and dividing by 0.1 gives 10000000, which splits into
    // exactly 10 s. A zero divisor gives infinity, or NaN for a zero value, and both fail the test
    // that follows.
    const double units =
        std::trunc(static_cast<double>(FractionUnits(fields, shape, scale)) / std::fabs(divisor));
    // Also refuses a NaN quotient, before any cast.
    if (!(units < static_cast<double>(UnitBound(shape, scale))))
    {
        RaiseOverflow(u"/");
    }
    // The bound check has already limited the quotient to what the record's fields can hold, so
    // the cast to an integer is in range.
    SetFractionUnits(static_cast<UInt128>(units), scale, fields, shape);
    return fields;
}

// The value in units of Fraction as an exact numeric.
TDWExactNumericType ExactFractionUnits(const IntervalFields& fields, const IntervalShape& shape,
                                       int16_t precision)
{
    // The exact counterpart of FractionUnits: 5 s with a fraction of 250 at precision 3 becomes
    // 5000 + 250. The precision is used as an exponent and is not clamped here, so callers must do
    // that first.
    TDWExactNumericType units(Total(fields, shape));
    if (shape.m_hasFraction)
    {
        units.MultiplyByTenToThePowerOf(precision);
        units = units + TDWExactNumericType(fields.m_fraction);
    }
    return units;
}

// Stores an exact product or quotient in units of Fraction, truncated toward
// zero; its sign inverts the record's. A value the record cannot hold is
// "IntervalArithOverflow", like every other interval overflow, never the
// exact numeric's own range error.
void SetExactFractionUnits(TDWExactNumericType units, IntervalFields& fields, const IntervalShape& shape,
                           int16_t precision, const char16_t* operation)
{
    // The sign is read from the result, not from the operand, and moved into the record's flag.
    // From here on the value is a magnitude, so one upper bound is enough.
    if (units.IsNegative())
    {
        fields.m_isNegative = !fields.m_isNegative;
        units.Negate();
    }
    // The bound in two steps: it passes 64 bits at precision 9. Compared
    // before the fraction is cut, so a value too large to rescale is refused.
    TDWExactNumericType bound(static_cast<uint64_t>(UnitBound(shape, 1)));
    if (shape.m_hasFraction)
    {
        bound.MultiplyByTenToThePowerOf(precision);
    }
    if (units >= bound)
    {
        RaiseOverflow(operation);
    }
    // Cuts the part below one unit of Fraction. It has to come before the split, or the leftover
    // digits would end up in the difference that forms the fraction.
    units.SetScale(0);
    // Finds quotient and remainder by scaling down, cutting and scaling back up. With 3750 units
    // at precision 3, the whole part is 3.750 cut to 3, scaled back it is 3000, and the difference
    // 750 is the fraction.
    TDWExactNumericType whole = units;
    uint64_t fraction = 0;
    if (shape.m_hasFraction)
    {
        whole.MultiplyByTenToThePowerOf(static_cast<int16_t>(-precision));
        whole.SetScale(0);
        TDWExactNumericType wholeUnits = whole;
        wholeUnits.MultiplyByTenToThePowerOf(precision);
        fraction = (units - wholeUnits).GetUInt64();
    }
    // The bound check above keeps the whole part below 1000000000 leading units, so it fits in 64
    // bits.
    Split(whole.GetUInt64(), fields, shape);
    fields.m_fraction = fraction;
}

// The exact product or quotient of the value in units of Fraction. The exact
// numeric raises its own arithmetic error when the result passes what its
// words hold (or an operand is invalid): for an interval that is an overflow
// like any other.
TDWExactNumericType ExactResult(const TDWExactNumericType& units, const TDWExactNumericType& operand,
                                const char16_t* operation)
{
    // The first character of the operator's text selects the calculation as well as naming it in
    // the error: "*" multiplies, anything else divides. A SupportException of whatever kind raised
    // by the exact numeric is replaced by the interval overflow.
    try
    {
        return (u'*' == operation[0]) ? units * operand : units / operand;
    }
    catch (const SupportException&)
    {
        RaiseOverflow(operation);
    }
}

// Takes the precision instead of a scale because the exact numeric shifts by a power of ten. It is
// clamped once here, so that the conversion to units and the one back use the same exponent. The
// units are worked out in full before the fields are overwritten.
IntervalFields MultiplyByExact(IntervalFields fields, const IntervalShape& shape, int16_t precision,
                               const TDWExactNumericType& multiplier)
{
    precision = ClampPrecision(precision);
    SetExactFractionUnits(ExactResult(ExactFractionUnits(fields, shape, precision), multiplier, u"*"), fields,
                          shape, precision, u"*");
    return fields;
}

// Same path as the exact product. For 7.5 s divided by 2 at precision 1, 75 units give 37.5, cut
// to 37, which is stored as 3.7 s.
IntervalFields DivideByExact(IntervalFields fields, const IntervalShape& shape, int16_t precision,
                             const TDWExactNumericType& divisor)
{
    precision = ClampPrecision(precision);
    SetExactFractionUnits(ExactResult(ExactFractionUnits(fields, shape, precision), divisor, u"/"), fields,
                          shape, precision, u"/");
    return fields;
}

// ---- Record adapters ---------------------------------------------------------

template <typename Record> Record AddRecords(const Record& left, const Record& right, int16_t precision)
{
    // Makes no range test of its own; the sum goes through Validate before it is stored. On a tie,
    // shapes with a fraction take the first operand's sign and the others the second's.
    const IntervalShape& shape = ShapeOf<Record>();
    // Equal magnitudes of opposite signs: zero, cleared by the validation below.
    IntervalFields sum = Sum(Load(left), Load(right), shape, ScaleOf(shape, precision), !shape.m_hasFraction);
    Validate(sum, shape);
    return Store<Record>(sum);
}

// Serves records without a fraction, hence the fixed scale of 1. Unlike AddRecords it does not
// call Validate: a zero sum of opposite signs reaches Store with the right operand's sign, and the
// leading field is tested only against 32 bits, so 600000000 + 600000000 passes this test.
template <typename Record> void AddInPlace(Record& left, const Record& right)
{
    const IntervalShape& shape = ShapeOf<Record>();
    const IntervalFields sum = Sum(Load(left), Load(right), shape, 1, true);
    if (sum.m_whole[0] > UINT32_MAX)
    {
        RaiseOverflow(u"+");
    }
    // The record is written only after the range test, so an overflow leaves the left operand
    // unchanged.
    IntervalTraits<Record>::Store(sum, left);
}

// The base form for integers, taking magnitude and sign apart. Callers with a uint64_t must pass
// the flag: with three arguments the call would be ambiguous between the int64_t and double
// overloads.
template <typename Record>
Record MultiplyRecord(const Record& record, uint64_t multiplier, bool negative, int16_t precision)
{
    const IntervalShape& shape = ShapeOf<Record>();
    return Store<Record>(
        MultiplyByInteger(Load(record), shape, ScaleOf(shape, precision), multiplier, negative));
}

// Splits a signed multiplier for the base form: -3 becomes 3 with the negative flag set.
template <typename Record> Record MultiplyRecord(const Record& record, int64_t multiplier, int16_t precision)
{
    return MultiplyRecord(record, Magnitude(multiplier), multiplier < 0, precision);
}

template <typename Record> Record MultiplyRecord(const Record& record, double multiplier, int16_t precision)
{
    const IntervalShape& shape = ShapeOf<Record>();
    return Store<Record>(MultiplyByDouble(Load(record), shape, ScaleOf(shape, precision), multiplier));
}

// Passes the raw precision, not ScaleOf, since MultiplyByExact clamps it and needs the exponent
// itself.
template <typename Record>
Record MultiplyRecord(const Record& record, const TDWExactNumericType& multiplier, int16_t precision)
{
    return Store<Record>(MultiplyByExact(Load(record), ShapeOf<Record>(), precision, multiplier));
}

// The base form for integer quotients, with the same split of magnitude and sign as the product. A
// zero divisor ends in "IntervalArithOverflow" inside DivideByInteger.
template <typename Record>
Record DivideRecord(const Record& record, uint64_t divisor, bool negative, int16_t precision)
{
    const IntervalShape& shape = ShapeOf<Record>();
    return Store<Record>(DivideByInteger(Load(record), shape, ScaleOf(shape, precision), divisor, negative));
}

template <typename Record> Record DivideRecord(const Record& record, int64_t divisor, int16_t precision)
{
    return DivideRecord(record, Magnitude(divisor), divisor < 0, precision);
}

// The sign of the divisor is handled in DivideByDouble, so no flag is passed.
template <typename Record> Record DivideRecord(const Record& record, double divisor, int16_t precision)
{
    const IntervalShape& shape = ShapeOf<Record>();
    return Store<Record>(DivideByDouble(Load(record), shape, ScaleOf(shape, precision), divisor));
}

template <typename Record>
Record DivideRecord(const Record& record, const TDWExactNumericType& divisor, int16_t precision)
{
    return Store<Record>(DivideByExact(Load(record), ShapeOf<Record>(), precision, divisor));
}

} // namespace

// ---- Records without a fraction ------------------------------------------------

TDWYearMonthInterval TDWYearMonthInterval::operator+(const TDWYearMonthInterval& other) const
{
    // Calculated in months: 1 year 8 months plus 7 months is 20 + 7 = 27, stored as 2 years 3
    // months. The precision of 0 has no effect on a shape without a fraction.
    return AddRecords(*this, other, 0);
}
TDWYearMonthInterval& TDWYearMonthInterval::operator+=(const TDWYearMonthInterval& other)
{
    AddInPlace(*this, other);
    return *this;
}
// 1 year 6 months times -2 is 18 * 2 = 36 months, stored as 3 years with the sign inverted.
TDWYearMonthInterval TDWYearMonthInterval::operator*(int64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWYearMonthInterval TDWYearMonthInterval::operator*(uint64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, false, 0);
}
// A part of a month is dropped: 1 year 1 month times 1.5 is 19.5 months, stored as 1 year 7
// months.
TDWYearMonthInterval TDWYearMonthInterval::operator*(double multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWYearMonthInterval TDWYearMonthInterval::operator*(const TDWExactNumericType& multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWYearMonthInterval TDWYearMonthInterval::operator/(double divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWYearMonthInterval TDWYearMonthInterval::operator/(const TDWExactNumericType& divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWYearMonthInterval TDWYearMonthInterval::operator/(int64_t divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWYearMonthInterval TDWYearMonthInterval::operator/(uint64_t divisor) const
{
    return DivideRecord(*this, divisor, false, 0);
}

TDWDayHourInterval TDWDayHourInterval::operator+(const TDWDayHourInterval& other) const
{
    // Hours carry into days: 1 day 20 hours plus 5 hours is 49 hours, stored as 2 days 1 hour.
    return AddRecords(*this, other, 0);
}
TDWDayHourInterval& TDWDayHourInterval::operator+=(const TDWDayHourInterval& other)
{
    AddInPlace(*this, other);
    return *this;
}
TDWDayHourInterval TDWDayHourInterval::operator*(int64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWDayHourInterval TDWDayHourInterval::operator*(uint64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, false, 0);
}
TDWDayHourInterval TDWDayHourInterval::operator*(double multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWDayHourInterval TDWDayHourInterval::operator*(const TDWExactNumericType& multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWDayHourInterval TDWDayHourInterval::operator/(double divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWDayHourInterval TDWDayHourInterval::operator/(const TDWExactNumericType& divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWDayHourInterval TDWDayHourInterval::operator/(int64_t divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWDayHourInterval TDWDayHourInterval::operator/(uint64_t divisor) const
{
    return DivideRecord(*this, divisor, false, 0);
}

TDWDayMinuteInterval TDWDayMinuteInterval::operator+(const TDWDayMinuteInterval& other) const
{
    return AddRecords(*this, other, 0);
}
TDWDayMinuteInterval& TDWDayMinuteInterval::operator+=(const TDWDayMinuteInterval& other)
{
    AddInPlace(*this, other);
    return *this;
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator*(int64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator*(uint64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, false, 0);
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator*(double multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator*(const TDWExactNumericType& multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator/(double divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator/(const TDWExactNumericType& divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator/(int64_t divisor) const
{
    // A day is divided as 1440 minutes: by 7 this gives 205 and a dropped remainder, stored as 3
    // hours 25 minutes.
    return DivideRecord(*this, divisor, 0);
}
TDWDayMinuteInterval TDWDayMinuteInterval::operator/(uint64_t divisor) const
{
    return DivideRecord(*this, divisor, false, 0);
}

TDWHourMinuteInterval& TDWHourMinuteInterval::operator+=(const TDWHourMinuteInterval& other)
{
    AddInPlace(*this, other);
    return *this;
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator+(const TDWHourMinuteInterval& other) const
{
    // With opposite signs the larger magnitude wins: -1:30 plus 0:45 is 90 - 45 = 45 minutes with
    // the first sign, -0:45.
    return AddRecords(*this, other, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator*(int64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator*(uint64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, false, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator*(double multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator*(const TDWExactNumericType& multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator/(double divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator/(const TDWExactNumericType& divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator/(int64_t divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWHourMinuteInterval TDWHourMinuteInterval::operator/(uint64_t divisor) const
{
    return DivideRecord(*this, divisor, false, 0);
}

// ---- Records with a fraction -------------------------------------------------

TDWDaySecondInterval TDWDaySecondInterval::Add(const TDWDaySecondInterval& other,
                                               int16_t fractionalPrecision) const
{
    // Both fractions are read as counts of 10^-precision seconds, so the two records must have
    // been filled at the precision passed here. At precision 3, 59.600 s plus 0.500 s is 60100
    // units, stored as 1 minute 0.100 s.
    return AddRecords(*this, other, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Multiply(int64_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Multiply(uint64_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, false, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Multiply(double multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Multiply(const TDWExactNumericType& multiplier,
                                                    int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Divide(double divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Divide(const TDWExactNumericType& divisor,
                                                  int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Divide(int64_t divisor, int16_t fractionalPrecision) const
{
    // At precision 3, 1 day divided by 7 is 86400 / 7 = 12342 with remainder 6, and 6000 / 7 =
    // 857, stored as 3:25:42.857.
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWDaySecondInterval TDWDaySecondInterval::Divide(uint64_t divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, false, fractionalPrecision);
}

TDWHourSecondInterval TDWHourSecondInterval::Add(const TDWHourSecondInterval& other,
                                                 int16_t fractionalPrecision) const
{
    return AddRecords(*this, other, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Multiply(int64_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Multiply(uint64_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, false, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Multiply(double multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Multiply(const TDWExactNumericType& multiplier,
                                                      int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Divide(double divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Divide(const TDWExactNumericType& divisor,
                                                    int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Multiply(int32_t multiplier, int16_t fractionalPrecision) const
{
    // The cast picks the int64_t overload; a plain int32_t would convert equally well to int64_t
    // and double, and the call would be ambiguous.
    return MultiplyRecord(*this, static_cast<int64_t>(multiplier), fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Multiply(uint32_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, static_cast<uint64_t>(multiplier), false, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Divide(int64_t divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWHourSecondInterval TDWHourSecondInterval::Divide(uint64_t divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, false, fractionalPrecision);
}

TDWMinuteSecondInterval TDWMinuteSecondInterval::Add(const TDWMinuteSecondInterval& other,
                                                     int16_t fractionalPrecision) const
{
    return AddRecords(*this, other, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Multiply(int64_t multiplier,
                                                          int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Multiply(uint64_t multiplier,
                                                          int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, false, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Multiply(double multiplier,
                                                          int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Multiply(const TDWExactNumericType& multiplier,
                                                          int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Divide(double divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Divide(const TDWExactNumericType& divisor,
                                                        int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Multiply(int32_t multiplier,
                                                          int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, static_cast<int64_t>(multiplier), fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Multiply(uint32_t multiplier,
                                                          int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, static_cast<uint64_t>(multiplier), false, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Divide(int64_t divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWMinuteSecondInterval TDWMinuteSecondInterval::Divide(uint64_t divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, false, fractionalPrecision);
}

TDWSecondInterval TDWSecondInterval::Add(const TDWSecondInterval& other, int16_t fractionalPrecision) const
{
    // Seconds are the leading field here, so nothing carries out of them: 59 s plus 1 s stays 60
    // s.
    return AddRecords(*this, other, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Multiply(int64_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Multiply(uint64_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, false, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Multiply(double multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Multiply(const TDWExactNumericType& multiplier,
                                              int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, multiplier, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Divide(double divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Divide(int64_t divisor, int16_t fractionalPrecision) const
{
    // At precision 2, 10 s divided by 3 leaves remainder 1, and 100 / 3 = 33, which gives 3.33 s.
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Divide(uint64_t divisor, int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, false, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Divide(const TDWExactNumericType& divisor,
                                            int16_t fractionalPrecision) const
{
    return DivideRecord(*this, divisor, fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Multiply(int32_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, static_cast<int64_t>(multiplier), fractionalPrecision);
}
TDWSecondInterval TDWSecondInterval::Multiply(uint32_t multiplier, int16_t fractionalPrecision) const
{
    return MultiplyRecord(*this, static_cast<uint64_t>(multiplier), false, fractionalPrecision);
}

// ---- Single-field records ----------------------------------------------------

// The integer forms follow the shared rule; the double and exact forms invert
// the sign only for a product below zero, so a zero value keeps its sign.
TDWSingleFieldInterval TDWSingleFieldInterval::operator*(int64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}

TDWSingleFieldInterval TDWSingleFieldInterval::operator*(uint64_t multiplier) const
{
    return MultiplyRecord(*this, multiplier, false, 0);
}

TDWSingleFieldInterval TDWSingleFieldInterval::operator*(double multiplier) const
{
    TDWSingleFieldInterval result = *this;
    // Works on the copy directly, without Load and Store, and takes the sign from the product: 5
    // times -1.5 is -7.5, stored as 7 with the flag inverted. A zero value gives a product of
    // zero, which is not below zero even when it is a negative zero.
    const double product = static_cast<double>(Value) * multiplier;
    if (product < 0.0)
    {
        result.IsNegative = !result.IsNegative;
    }
    const double magnitude = std::trunc(std::fabs(product));
    // Refuses NaN as well as too large a value, so the cast below has a number of at most
    // 999999999, which fits in 32 bits.
    if (!(magnitude <= MAX_LEADING_FIELD))
    {
        RaiseOverflow(u"*");
    }
    result.Value = static_cast<uint32_t>(magnitude);
    return result;
}

TDWSingleFieldInterval TDWSingleFieldInterval::operator*(const TDWExactNumericType& multiplier) const
{
    return MultiplyRecord(*this, multiplier, 0);
}

TDWSingleFieldInterval TDWSingleFieldInterval::operator/(const TDWExactNumericType& divisor) const
{
    return DivideRecord(*this, divisor, 0);
}
TDWSingleFieldInterval TDWSingleFieldInterval::operator/(int64_t divisor) const
{
    return DivideRecord(*this, divisor, 0);
}

TDWSingleFieldInterval TDWSingleFieldInterval::operator/(uint64_t divisor) const
{
    return DivideRecord(*this, divisor, false, 0);
}

TDWSingleFieldInterval TDWSingleFieldInterval::operator/(double divisor) const
{
    // Here the sign follows the divisor, not the quotient, unlike in the double product above.
    return DivideRecord(*this, divisor, 0);
}

TDWSingleFieldInterval TDWSingleFieldInterval::operator+(const TDWSingleFieldInterval& other) const
{
    // Without a fraction or lower fields the units are the value itself: 7 plus -10 is 3 with the
    // second operand's sign.
    return AddRecords(*this, other, 0);
}

} // namespace Support
} // namespace Orvel
