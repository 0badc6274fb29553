#pragma once

#include <cstdint>

namespace Orvel {
namespace DSI {

// A compiled LIKE pattern. One user at a time.
class ILikeMatcher
{
public:
    virtual ~ILikeMatcher() = default;

    // Whether the encoded value (length in bytes; negative counts as 0)
    // matches the pattern.
    virtual bool Match(const void* value, int32_t valueLength) = 0;
};

} // namespace DSI
} // namespace Orvel
