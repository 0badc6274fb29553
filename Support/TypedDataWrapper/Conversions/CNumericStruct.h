#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Orvel {
namespace Support {

// The application's C NUMERIC buffer, byte for byte the ODBC numeric
// structure (the Support layer does not include the ODBC headers).
// Applications need not align it: read and write it with memcpy.
struct CNumericStruct
{
    static constexpr size_t VALUE_BYTES = 16;

    uint8_t Precision;
    int8_t Scale;
    // 1 for zero and positive values, 0 for negative ones.
    uint8_t Sign;
    // The magnitude, an unsigned little-endian integer scaled by 10^scale.
    uint8_t Value[VALUE_BYTES];
};

static_assert(sizeof(CNumericStruct) == 19, "C numeric buffers are 19 bytes");
static_assert(offsetof(CNumericStruct, Value) == 3, "the magnitude follows precision, scale and sign");
static_assert(std::is_trivially_copyable<CNumericStruct>::value, "C numeric buffers are copied as bytes");

} // namespace Support
} // namespace Orvel
