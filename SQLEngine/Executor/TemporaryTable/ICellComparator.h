#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// Orders two stored cells of one SQL type, given their value bytes. Lengths
// matter only for variable-length cells; fixed-width cells come with 0.
class ICellComparator
{
public:
    virtual ~ICellComparator() = default;

    // Negative when left sorts first, 0 when equal, positive when right does.
    virtual int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) = 0;
};

} // namespace SQLEngine
} // namespace Orvel
