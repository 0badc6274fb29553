#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

namespace Orvel {
namespace Support {

// The stateless routines that move one value between a value record or text
// and an application buffer. Shared by the SQL-to-C converters, the block
// converters and the SQL-to-SQL and C-to-SQL conversions. They never throw for
// bad data or short buffers: they post results to the listener (the last
// post wins) and report the full length of the value.
class ConversionUtilities
{
public:
    // ---- Intervals to C buffers --------------------------------------------
    // (region: intervals-to-C)

    // ---- Exact numerics to C buffers, and the text writers -----------------
    // (region: exact-numerics-and-text-writers)

    // ---- Approximate numerics to C buffers ---------------------------------
    // (region: approximate-numerics)

    // ---- Character text to dates, times, GUIDs, bits and numbers ------------
    // (region: text-to-values)

    // ---- Interval text parsing ---------------------------------------------
    // (region: interval-text-parsing)

    // ---- Text to integers and interval structures --------------------------
    // (region: text-to-integers-and-intervals)

    // ---- Integers to C buffers ---------------------------------------------
    // (region: integers-to-C)

    // ---- Binary data, bits, dates, times and GUIDs to C buffers ------------
    // (region: binary-bits-datetimes-guids-to-C)

private:
    ConversionUtilities() = delete;
};

} // namespace Support
} // namespace Orvel
