#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Support/SupportError.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"

namespace Orvel {
namespace Support {
namespace IntervalRecordSupport {

// Shared, non-template machinery of the nine interval records. Each record is
// described by an IntervalShape and moved in and out of IntervalFields by its
// IntervalTraits; everything else is written once over those two.

constexpr uint32_t MAX_LEADING_FIELD = 999999999;
constexpr size_t MAX_WHOLE_FIELDS = 4;
constexpr size_t MAX_SEPARATORS = 4;

struct IntervalShape
{
    SupportError m_error;     // the record's own key
    size_t m_wholeFieldCount; // fields before Fraction, leading first
    bool m_hasFraction;
    uint32_t m_limits[MAX_WHOLE_FIELDS]; // largest value of each whole field
    uint64_t m_units[MAX_WHOLE_FIELDS];  // each whole field in the total's unit
    char m_separators[MAX_SEPARATORS];   // in text order; "." last where there is a fraction
    size_t m_minSeparators;
    size_t m_maxSeparators;
};

// A record's value with room for results that do not fit the record: fields
// are 64-bit so that an out-of-range result can be tested and written in an
// error text before anything is narrowed.
struct IntervalFields
{
    uint64_t m_whole[MAX_WHOLE_FIELDS];
    uint64_t m_fraction;
    bool m_isNegative;
};

template <typename Record> struct IntervalTraits;

#define ORVEL_INTERVAL_TRAITS(Record)                                                                        \
    template <> struct IntervalTraits<Record>                                                                \
    {                                                                                                        \
        static const IntervalShape& Shape() noexcept;                                                        \
        static IntervalFields Load(const Record& record) noexcept;                                           \
        /* The fields must fit: every caller has checked them. */                                            \
        static void Store(const IntervalFields& fields, Record& record) noexcept;                            \
    };

ORVEL_INTERVAL_TRAITS(TDWYearMonthInterval)
ORVEL_INTERVAL_TRAITS(TDWDayHourInterval)
ORVEL_INTERVAL_TRAITS(TDWDayMinuteInterval)
ORVEL_INTERVAL_TRAITS(TDWDaySecondInterval)
ORVEL_INTERVAL_TRAITS(TDWHourMinuteInterval)
ORVEL_INTERVAL_TRAITS(TDWHourSecondInterval)
ORVEL_INTERVAL_TRAITS(TDWMinuteSecondInterval)
ORVEL_INTERVAL_TRAITS(TDWSecondInterval)
ORVEL_INTERVAL_TRAITS(TDWSingleFieldInterval)

#undef ORVEL_INTERVAL_TRAITS

// 10^p for p in 0..9; p outside is clamped.
uint32_t PowerOfTen(int32_t p) noexcept;

// The text form; precision is the number of fraction digits written when the
// fraction is not 0. Fields too large for two digits are written whole.
std::string ToText(const IntervalFields& fields, const IntervalShape& shape, uint32_t precision);
// The text form with as many fraction digits as the fraction has.
std::string ToText(const IntervalFields& fields, const IntervalShape& shape);

// Whether every field lies within the shape's limits.
bool IsInRange(const IntervalFields& fields, const IntervalShape& shape) noexcept;
bool IsZero(const IntervalFields& fields, const IntervalShape& shape) noexcept;

// The constructor's check: raises the shape's key with the text form when a
// field is out of range, and clears the sign of a zero.
void Validate(IntervalFields& fields, const IntervalShape& shape);

// Reads the literal body into fields (all of them written on success).
void ParseText(IntervalFields& fields, const IntervalShape& shape, const char* text, size_t length,
               int64_t leadingPrecision, int16_t fractionalPrecision);

// Total of the whole fields in the smallest whole unit.
uint64_t Total(const IntervalFields& fields, const IntervalShape& shape) noexcept;

// Splits a total back into the whole fields; a leading field beyond 64 bits
// is stored as the largest 64-bit value (callers test it against the limit).
void Split(unsigned __int128 total, IntervalFields& fields, const IntervalShape& shape) noexcept;

// Strict ordering by sign, then the fields from the leading one down to the fraction.
bool IsLess(const IntervalFields& left, const IntervalFields& right, const IntervalShape& shape) noexcept;

template <typename Record> IntervalFields Load(const Record& record) noexcept
{
    return IntervalTraits<Record>::Load(record);
}

template <typename Record> Record Store(const IntervalFields& fields) noexcept
{
    Record record;
    IntervalTraits<Record>::Store(fields, record);
    return record;
}

template <typename Record> const IntervalShape& ShapeOf() noexcept
{
    return IntervalTraits<Record>::Shape();
}

} // namespace IntervalRecordSupport
} // namespace Support
} // namespace Orvel
