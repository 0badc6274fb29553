#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// Gives the whole values of long-data cells, whose rows hold only their first
// bytes (a temporary table's inline prefix).
class ILongValueReader
{
public:
    // Cut between characters, a value leaves at most this many bytes of its
    // cell unused (a character of four bytes that did not fit): a cell
    // shorter than its room by more holds its whole value.
    static constexpr uint32_t MAX_CUT_SHORTFALL = 3;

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
