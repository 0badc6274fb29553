#pragma once

#include <cstddef>
#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/CIntervalStruct.h"
#include "Support/TypedDataWrapper/Conversions/CNumericStruct.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace Support {

// One interval value as its record holds it: the whole fields, leading
// first, then the fraction and the sign.
struct IntervalValue
{
    uint32_t Whole[4];
    uint32_t Fraction;
    bool IsNegative;
};

// What the interval conversions to C buffers need to know of one interval
// kind: how its record is laid out (32-bit fields, then the sign byte), what
// each field weighs, how its text separates the fields, and where each field
// goes in a C interval structure. The thirteen kinds are indexed by their C
// interval type code; index 0 is no kind (no fields).
struct IntervalLayout
{
    static constexpr uint32_t MAX_WHOLE_FIELDS = 4;
    // The largest leading field an interval value or structure may hold.
    static constexpr uint64_t MAX_LEADING_FIELD = 999999999;
    static constexpr size_t FRACTION_OFFSET =
        offsetof(CIntervalStruct, Value) + offsetof(CDaySecondFields, Fraction);

    uint32_t WholeFieldCount;
    bool HasFraction;
    bool IsYearMonth;
    // Each whole field in seconds (day-time kinds) or months (year-month kinds).
    uint64_t Units[MAX_WHOLE_FIELDS];
    // The text's separator before each whole field after the leading one.
    char Separators[MAX_WHOLE_FIELDS - 1];
    // Byte offset of each whole field in a C interval structure.
    size_t Offsets[MAX_WHOLE_FIELDS];

    // Bytes of the kind's value record.
    constexpr size_t RecordSize() const noexcept
    {
        return sizeof(uint32_t) * (WholeFieldCount + (HasFraction ? 1 : 0) + 1);
    }

    // The fields of a record of this kind (read byte-wise: no alignment needed).
    IntervalValue Read(const void* record) const noexcept;

    // A C interval type code; no kind for any other value.
    static constexpr const IntervalLayout& Of(int32_t cIntervalType) noexcept;
    // The C interval type code of a TDW id of an SQL or C interval type; 0
    // for any other id.
    static int32_t CIntervalTypeOf(int32_t typeId) noexcept;
    static const IntervalLayout& OfTypeId(int32_t typeId) noexcept { return Of(CIntervalTypeOf(typeId)); }
};

namespace IntervalLayouts {

constexpr size_t YEAR_AT = offsetof(CIntervalStruct, Value) + offsetof(CYearMonthFields, Year);
constexpr size_t MONTH_AT = offsetof(CIntervalStruct, Value) + offsetof(CYearMonthFields, Month);
constexpr size_t DAY_AT = offsetof(CIntervalStruct, Value) + offsetof(CDaySecondFields, Day);
constexpr size_t HOUR_AT = offsetof(CIntervalStruct, Value) + offsetof(CDaySecondFields, Hour);
constexpr size_t MINUTE_AT = offsetof(CIntervalStruct, Value) + offsetof(CDaySecondFields, Minute);
constexpr size_t SECOND_AT = offsetof(CIntervalStruct, Value) + offsetof(CDaySecondFields, Second);

constexpr uint64_t DAY = 86400;
constexpr uint64_t HOUR = 3600;
constexpr uint64_t MINUTE = 60;
constexpr uint64_t YEAR = 12;

inline constexpr IntervalLayout BY_C_TYPE[] = {
    {0, false, false, {}, {}, {}},
    {1, false, true, {YEAR}, {}, {YEAR_AT}},                                          // YEAR
    {1, false, true, {1}, {}, {MONTH_AT}},                                            // MONTH
    {1, false, false, {DAY}, {}, {DAY_AT}},                                           // DAY
    {1, false, false, {HOUR}, {}, {HOUR_AT}},                                         // HOUR
    {1, false, false, {MINUTE}, {}, {MINUTE_AT}},                                     // MINUTE
    {1, true, false, {1}, {}, {SECOND_AT}},                                           // SECOND
    {2, false, true, {YEAR, 1}, {'-'}, {YEAR_AT, MONTH_AT}},                          // YEAR TO MONTH
    {2, false, false, {DAY, HOUR}, {' '}, {DAY_AT, HOUR_AT}},                         // DAY TO HOUR
    {3, false, false, {DAY, HOUR, MINUTE}, {' ', ':'}, {DAY_AT, HOUR_AT, MINUTE_AT}}, // DAY TO MINUTE
    {4,
     true,
     false,
     {DAY, HOUR, MINUTE, 1},
     {' ', ':', ':'},
     {DAY_AT, HOUR_AT, MINUTE_AT, SECOND_AT}},                                        // DAY TO SECOND
    {2, false, false, {HOUR, MINUTE}, {':'}, {HOUR_AT, MINUTE_AT}},                   // HOUR TO MINUTE
    {3, true, false, {HOUR, MINUTE, 1}, {':', ':'}, {HOUR_AT, MINUTE_AT, SECOND_AT}}, // HOUR TO SECOND
    {2, true, false, {MINUTE, 1}, {':'}, {MINUTE_AT, SECOND_AT}},                     // MINUTE TO SECOND
};

} // namespace IntervalLayouts

constexpr const IntervalLayout& IntervalLayout::Of(int32_t cIntervalType) noexcept
{
    return ((C_IS_YEAR <= cIntervalType) && (cIntervalType <= C_IS_MINUTE_TO_SECOND))
               ? IntervalLayouts::BY_C_TYPE[cIntervalType]
               : IntervalLayouts::BY_C_TYPE[0];
}

// The kind whose layout a value record has (a single-field record is laid
// out as any one-field kind; the SQL type tells which). Inline: an explicit
// specialization is otherwise one definition per object file for clang.
template <typename Record> inline constexpr int32_t INTERVAL_RECORD_KIND = 0;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWSingleFieldInterval> = C_IS_DAY;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWSecondInterval> = C_IS_SECOND;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWYearMonthInterval> = C_IS_YEAR_TO_MONTH;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWDayHourInterval> = C_IS_DAY_TO_HOUR;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWDayMinuteInterval> = C_IS_DAY_TO_MINUTE;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWDaySecondInterval> = C_IS_DAY_TO_SECOND;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWHourMinuteInterval> = C_IS_HOUR_TO_MINUTE;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWHourSecondInterval> = C_IS_HOUR_TO_SECOND;
template <> inline constexpr int32_t INTERVAL_RECORD_KIND<TDWMinuteSecondInterval> = C_IS_MINUTE_TO_SECOND;

// The layouts read the records byte-wise: check that they agree.
template <typename Record> constexpr bool MatchesLayout()
{
    const IntervalLayout& layout = IntervalLayout::Of(INTERVAL_RECORD_KIND<Record>);
    return (sizeof(Record) == layout.RecordSize()) &&
           (offsetof(Record, IsNegative) == layout.RecordSize() - sizeof(uint32_t));
}
static_assert(MatchesLayout<TDWSingleFieldInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWSecondInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWYearMonthInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWDayHourInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWDayMinuteInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWDaySecondInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWHourMinuteInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWHourSecondInterval>(), "interval record layout");
static_assert(MatchesLayout<TDWMinuteSecondInterval>(), "interval record layout");

} // namespace Support
} // namespace Orvel
