#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvel {
namespace Support {

// The C structures applications bind for dates, times, timestamps and GUIDs,
// laid out as the ODBC headers lay them out, so that the Support layer can
// fill application buffers without those headers. Converters fill a
// zero-initialised structure field by field and copy it whole, so the padding
// that reaches the application is always zero.

// 6 bytes: year, month, day.
struct CDateStruct
{
    int16_t Year;
    uint16_t Month;
    uint16_t Day;
};

// 6 bytes: hour, minute, second (no fraction).
struct CTimeStruct
{
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
};

// 16 bytes: the date, the time, and the fraction in nanoseconds.
struct CTimestampStruct
{
    int16_t Year;
    uint16_t Month;
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint32_t Fraction;
};

// 16 bytes: the GUID's groups as numbers, the last eight bytes in text order.
struct CGuidStruct
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

static_assert(sizeof(CDateStruct) == 6, "the C date structure is 6 bytes");
static_assert(offsetof(CDateStruct, Day) == 4, "C date layout");
static_assert(sizeof(CTimeStruct) == 6, "the C time structure is 6 bytes");
static_assert(offsetof(CTimeStruct, Second) == 4, "C time layout");
static_assert(sizeof(CTimestampStruct) == 16, "the C timestamp structure is 16 bytes");
static_assert(offsetof(CTimestampStruct, Second) == 10, "C timestamp layout");
static_assert(offsetof(CTimestampStruct, Fraction) == 12, "C timestamp layout");
static_assert(sizeof(CGuidStruct) == 16, "the C GUID structure is 16 bytes");
static_assert(offsetof(CGuidStruct, Data3) == 6, "C GUID layout");
static_assert(offsetof(CGuidStruct, Data4) == 8, "C GUID layout");

} // namespace Support
} // namespace Orvel
