/*
 * Defines when two record values (decimals, dates, times, timestamps, GUIDs and intervals) are
 * equal and when one is less than the other, as overloads of ETEquals and ETLess. Dates, times and
 * intervals go through three-way helpers that return -1, 0 or 1; the other types compare their
 * fields directly or use the record's own comparison. Decimals use a different scale, 1 for less,
 * 2 for equal and 3 for greater, which must not be mixed with the first. ETCompareWithFloating
 * uses that scale too, for a decimal against a float or double. Nothing here keeps state.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFunctors.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Support/TypedDataWrapper/IntervalRecordSupport.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// -1, 0 or 1 by the sign, then the magnitude; two zeros are equal whatever
// their sign flags (the sign of a zero carries no value).
template <typename Record> int32_t CompareIntervals(const Record& left, const Record& right)
{
    using namespace IntervalRecordSupport;
    // The shape belongs to the record type, not to a value, so one serves both sides.
    const IntervalShape& shape = IntervalTraits<Record>::Shape();
    const IntervalFields l = Load(left);
    const IntervalFields r = Load(right);
    // Has to come before the order test, which could otherwise rank a negative zero apart from a
    // positive one.
    if (IsZero(l, shape) && IsZero(r, shape))
    {
        return 0;
    }
    if (IsLess(l, r, shape))
    {
        return -1;
    }
    // Only a less-than test is available, so greater is found by swapping the sides; if neither is
    // less, they are equal.
    return IsLess(r, l, shape) ? 1 : 0;
}

// Compares instead of subtracting, since a difference could wrap or overflow: 2 against 5 gives
// -1, 5 against 2 gives 1.
template <typename Field> int32_t CompareFields(Field left, Field right)
{
    return (left < right) ? -1 : ((right < left) ? 1 : 0);
}

int32_t CompareDates(const TDWDate& left, const TDWDate& right)
{
    // The most significant field decides and later ones count only on a tie. 2023-12-31 against
    // 2024-01-01 gives -1 from the year, so the larger month and day are ignored.
    int32_t order = CompareFields(left.Year, right.Year);
    order = (0 != order) ? order : CompareFields(left.Month, right.Month);
    return (0 != order) ? order : CompareFields(left.Day, right.Day);
}

// The filler takes no part.
int32_t CompareTimes(const TDWTime& left, const TDWTime& right)
{
    int32_t order = CompareFields(left.Hour, right.Hour);
    order = (0 != order) ? order : CompareFields(left.Minute, right.Minute);
    order = (0 != order) ? order : CompareFields(left.Second, right.Second);
    // Fractions are compared as stored numbers, so both sides must hold them in the same unit.
    return (0 != order) ? order : CompareFields(left.Fraction, right.Fraction);
}

} // namespace

bool ETEquals(const TDWExactNumericType& left, const TDWExactNumericType& right)
{
    return 2 == TDWExactNumericType::Compare(left, right);
}

bool ETLess(const TDWExactNumericType& left, const TDWExactNumericType& right)
{
    return 1 == TDWExactNumericType::Compare(left, right);
}

// Returns 1, 2 or 3 for a decimal less than, equal to or greater than the floating value, and 0
// when a NaN leaves them unordered in the branch below.
template <typename F> int32_t ETCompareWithFloating(const TDWExactNumericType& value, F other)
{
    // Without a fraction the comparison is exact, so a large whole number is not first rounded to
    // the floating type.
    if (!value.HasFraction())
    {
        return TDWExactNumericType::CompareExactly(value, other);
    }
    // Every comparison with a NaN is false, so without this test the last line would answer 3,
    // greater.
    if (std::isnan(other))
    {
        return 0;
    }
    // A fraction such as 0.1 has no finite binary form and would never equal a floating value
    // exactly, so the decimal is converted to F first. Both branches are compiled for either F,
    // hence the casts.
    const F nearest = std::is_same<F, float>::value ? static_cast<F>(value.GetSingle(nullptr))
                                                    : static_cast<F>(value.GetDouble(nullptr));
    return (nearest < other) ? 1 : ((nearest == other) ? 2 : 3);
}

// The template's body is visible only in this source, so these two instances are the ones other
// sources can link to.
template int32_t ETCompareWithFloating<double>(const TDWExactNumericType& value, double other);
template int32_t ETCompareWithFloating<float>(const TDWExactNumericType& value, float other);

bool ETEquals(const TDWDate& left, const TDWDate& right)
{
    return 0 == CompareDates(left, right);
}

bool ETLess(const TDWDate& left, const TDWDate& right)
{
    return CompareDates(left, right) < 0;
}

bool ETEquals(const TDWTime& left, const TDWTime& right)
{
    return 0 == CompareTimes(left, right);
}

bool ETLess(const TDWTime& left, const TDWTime& right)
{
    return CompareTimes(left, right) < 0;
}

bool ETEquals(const TDWTimestamp& left, const TDWTimestamp& right)
{
    return (left.Year == right.Year) && (left.Month == right.Month) && (left.Day == right.Day) &&
           (left.Hour == right.Hour) && (left.Minute == right.Minute) && (left.Second == right.Second) &&
           (left.Fraction == right.Fraction);
}

bool ETLess(const TDWTimestamp& left, const TDWTimestamp& right)
{
    return left < right;
}

bool ETEquals(const TDWGuid& left, const TDWGuid& right)
{
    // The validity flag is part of equality: the same 16 bytes with different IsValid values are
    // not equal.
    return (left.Data1 == right.Data1) && (left.Data2 == right.Data2) && (left.Data3 == right.Data3) &&
           (0 == std::memcmp(left.Data4, right.Data4, sizeof(left.Data4))) && (left.IsValid == right.IsValid);
}

bool ETLess(const TDWGuid& left, const TDWGuid& right)
{
    return left < right;
}

// Generates ordinary overloads, one pair per record type, so both relations rest on the same
// three-way result and cannot disagree.
#define ET_DEFINE_INTERVAL_RELATIONS(Record)                                                                 \
    bool ETEquals(const Record& left, const Record& right)                                                   \
    {                                                                                                        \
        return 0 == CompareIntervals(left, right);                                                           \
    }                                                                                                        \
    bool ETLess(const Record& left, const Record& right)                                                     \
    {                                                                                                        \
        return CompareIntervals(left, right) < 0;                                                            \
    }

// These nine records are those of ET_COMPARISON_INTERVAL_TYPES; keep the two lists in step.
ET_DEFINE_INTERVAL_RELATIONS(TDWSingleFieldInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWYearMonthInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWDayHourInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWDayMinuteInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWDaySecondInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWHourMinuteInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWHourSecondInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWMinuteSecondInterval)
ET_DEFINE_INTERVAL_RELATIONS(TDWSecondInterval)

#undef ET_DEFINE_INTERVAL_RELATIONS

} // namespace SQLEngine
} // namespace Orvel
