#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvel {
namespace Support {

// The two application structures that interval values are written into: the
// ODBC interval structure (28 bytes) and the ODBC numeric structure (19
// bytes). The Support layer does not include the ODBC headers, so the layouts
// are kept here and checked by the static_asserts below. Application buffers
// need not be aligned: writers fill a local structure and copy its bytes.

// The interval type codes stored in CIntervalStruct::IntervalType.
enum CIntervalType : int32_t
{
    C_IS_YEAR = 1,
    C_IS_MONTH = 2,
    C_IS_DAY = 3,
    C_IS_HOUR = 4,
    C_IS_MINUTE = 5,
    C_IS_SECOND = 6,
    C_IS_YEAR_TO_MONTH = 7,
    C_IS_DAY_TO_HOUR = 8,
    C_IS_DAY_TO_MINUTE = 9,
    C_IS_DAY_TO_SECOND = 10,
    C_IS_HOUR_TO_MINUTE = 11,
    C_IS_HOUR_TO_SECOND = 12,
    C_IS_MINUTE_TO_SECOND = 13
};

struct CYearMonthFields
{
    uint32_t Year;
    uint32_t Month;
};

struct CDaySecondFields
{
    uint32_t Day;
    uint32_t Hour;
    uint32_t Minute;
    uint32_t Second;
    uint32_t Fraction;
};

struct CIntervalStruct
{
    int32_t IntervalType;
    // 1 for a negative interval, else 0.
    int16_t IntervalSign;
    union
    {
        CYearMonthFields YearMonth;
        CDaySecondFields DaySecond;
    } Value;
};

static_assert(sizeof(CIntervalStruct) == 28, "C interval buffers are 28 bytes");
static_assert(offsetof(CIntervalStruct, IntervalSign) == 4, "C interval layout: sign at byte 4");
static_assert(offsetof(CIntervalStruct, Value) == 8, "C interval layout: fields from byte 8");
static_assert(offsetof(CDaySecondFields, Fraction) == 16, "C interval layout: fraction at byte 24");

// The magnitude is little-endian and scaled by 10^Scale.
struct CNumericStruct
{
    static constexpr size_t VALUE_BYTES = 16;

    uint8_t Precision;
    int8_t Scale;
    // 1 for a positive or zero value, 0 for a negative one.
    uint8_t Sign;
    uint8_t Value[VALUE_BYTES];
};

static_assert(sizeof(CNumericStruct) == 19, "C numeric buffers are 19 bytes");
static_assert(offsetof(CNumericStruct, Value) == 3, "C numeric layout: magnitude from byte 3");

} // namespace Support
} // namespace Orvel
