#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// Gives the whole values of long-data cells, whose rows hold only their first
// bytes (a temporary table's inline prefix).
class ILongValueReader
{
public:
    virtual ~ILongValueReader() = default;

    // The whole value of the column's cell, which holds a value, in a stored
    // row of the reader's layout, and its length. Side 0 or 1 names the
    // buffer it is read into: the bytes stay valid until the next read of
    // that side.
    virtual const unsigned char* ReadWholeValue(uint32_t side, const unsigned char* row, uint16_t column,
                                                uint32_t& length) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
