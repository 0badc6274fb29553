#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// The leading field of an INTERVAL data type, in the order of the interval
// literal types.
enum PSIntervalKind : int32_t
{
    PS_INTERVAL_YEAR = 0,
    PS_INTERVAL_YEAR_TO_MONTH = 1,
    PS_INTERVAL_MONTH = 2,
    PS_INTERVAL_DAY = 3,
    PS_INTERVAL_DAY_TO_HOUR = 4,
    PS_INTERVAL_DAY_TO_MINUTE = 5,
    PS_INTERVAL_DAY_TO_SECOND = 6,
    PS_INTERVAL_HOUR = 7,
    PS_INTERVAL_HOUR_TO_MINUTE = 8,
    PS_INTERVAL_HOUR_TO_SECOND = 9,
    PS_INTERVAL_MINUTE = 10,
    PS_INTERVAL_MINUTE_TO_SECOND = 11,
    PS_INTERVAL_SECOND = 12,
};

} // namespace SQLEngine
} // namespace Orvel
