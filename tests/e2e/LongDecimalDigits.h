#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvel {
namespace CassandraODBC {
namespace Test {

// count digits 1 to 9 repeated: a number's digits far past what the driver's
// exact numbers hold, none of them zero.
inline std::string LongDigits(size_t count)
{
    std::string digits;
    for (size_t i = 0; i < count; ++i)
    {
        digits.push_back(static_cast<char>('1' + i % 9));
    }
    return digits;
}

// unscaled × 10^-scale as CQL writes it exactly: a literal with an exponent
// would pass through a double.
inline std::string DecimalBlob(int64_t unscaled, int32_t scale)
{
    static const char HEX[] = "0123456789abcdef";
    std::string text = "blobAsDecimal(0x";
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const unsigned byte = (static_cast<uint32_t>(scale) >> shift) & 0xFF;
        text += HEX[byte >> 4];
        text += HEX[byte & 0xF];
    }
    int bytes = 8;
    while ((bytes > 1) && ((unscaled >> (8 * (bytes - 1) - 1)) == ((unscaled < 0) ? -1 : 0)))
    {
        --bytes;
    }
    for (int i = bytes - 1; i >= 0; --i)
    {
        const unsigned byte = static_cast<unsigned>((static_cast<uint64_t>(unscaled) >> (8 * i)) & 0xFF);
        text += HEX[byte >> 4];
        text += HEX[byte & 0xF];
    }
    return text + ")";
}

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
