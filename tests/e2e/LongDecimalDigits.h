#pragma once

#include <cstddef>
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

} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
