#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvel {
namespace Support {

// The application structures that character text is converted into, with the
// layouts of the ODBC standard (little-endian, natural alignment). The Support
// layer does not include the ODBC headers; the sizes are asserted below.

// DATE_STRUCT.
struct CDateStruct
{
    int16_t Year;
    uint16_t Month;
    uint16_t Day;
};

// TIME_STRUCT (no fraction).
struct CTimeStruct
{
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
};

// SQLGUID.
struct CGuidStruct
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// SQL_NUMERIC_STRUCT: sign 1 for zero and positive values, 0 for negative
// ones; the magnitude is little-endian.
struct CNumericStruct
{
    uint8_t Precision;
    int8_t Scale;
    uint8_t Sign;
    uint8_t Value[16];
};

// The interval_type codes of SQL_INTERVAL_STRUCT.
enum CIntervalKind : int32_t
{
    CINTERVAL_YEAR = 1,
    CINTERVAL_MONTH = 2,
    CINTERVAL_DAY = 3,
    CINTERVAL_HOUR = 4,
    CINTERVAL_MINUTE = 5,
    CINTERVAL_SECOND = 6,
    CINTERVAL_YEAR_TO_MONTH = 7,
    CINTERVAL_DAY_TO_HOUR = 8,
    CINTERVAL_DAY_TO_MINUTE = 9,
    CINTERVAL_DAY_TO_SECOND = 10,
    CINTERVAL_HOUR_TO_MINUTE = 11,
    CINTERVAL_HOUR_TO_SECOND = 12,
    CINTERVAL_MINUTE_TO_SECOND = 13
};

// SQL_INTERVAL_STRUCT. Fields holds year and month for the year-month kinds,
// else day, hour, minute, second and fraction (units of 10^-p second).
struct CIntervalStruct
{
    int32_t IntervalType; // a CIntervalKind
    int16_t IntervalSign; // 1 when negative
    uint32_t Fields[5];
};

static_assert(sizeof(CDateStruct) == 6, "DATE_STRUCT is 6 bytes");
static_assert(sizeof(CTimeStruct) == 6, "TIME_STRUCT is 6 bytes");
static_assert(sizeof(CGuidStruct) == 16, "SQLGUID is 16 bytes");
static_assert(sizeof(CNumericStruct) == 19, "SQL_NUMERIC_STRUCT is 19 bytes");
static_assert(sizeof(CIntervalStruct) == 28, "SQL_INTERVAL_STRUCT is 28 bytes");
static_assert(offsetof(CIntervalStruct, Fields) == 8, "interval fields start at byte 8");

} // namespace Support
} // namespace Orvel
