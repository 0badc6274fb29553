#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// Orders two encoded values of one encoding. One user at a time.
class ICollationComparator
{
public:
    virtual ~ICollationComparator() = default;

    // Negative, zero or positive as left sorts before, with or after right.
    // Lengths are bytes; a negative length counts as 0.
    virtual int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) = 0;
};

} // namespace DSI
} // namespace Orvel
