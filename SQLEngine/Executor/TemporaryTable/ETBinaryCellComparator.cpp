/*
 * Orders byte strings by their common part, then by length: {1, 2} comes before {1, 2, 0}.
 */
#include "SQLEngine/Executor/TemporaryTable/ETBinaryCellComparator.h"

#include <algorithm>
#include <cstring>

namespace Orvel {
namespace SQLEngine {

int32_t ETBinaryCellComparator::Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength)
{
    // A negative length counts as empty; cast to size_t it would become huge.
    leftLength = std::max(leftLength, 0);
    rightLength = std::max(rightLength, 0);
    const int32_t common = std::min(leftLength, rightLength);
    // An empty cell may have no valid pointer for memcmp.
    const int order = (0 == common) ? 0 : std::memcmp(left, right, static_cast<size_t>(common));
    if (0 != order)
    {
        return order;
    }
    return (leftLength < rightLength) ? -1 : ((leftLength > rightLength) ? 1 : 0);
}

} // namespace SQLEngine
} // namespace Orvel
