#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// The result of every boolean evaluation of the execution tree; UNKNOWN is
// SQL NULL.
enum ETBoolean : int32_t
{
    ET_TRUE = 0,
    ET_FALSE = 1,
    ET_UNKNOWN = 2,
};

} // namespace SQLEngine
} // namespace Orvel
