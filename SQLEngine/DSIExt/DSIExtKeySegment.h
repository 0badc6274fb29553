#pragma once

#include <cstdint>

namespace Orvel {
namespace SQLEngine {

// One key value of an index seek as the bytes the data store compares: the
// value record of the key column's type, or the bytes of a character or
// binary value.
struct DSIExtKeySegment
{
    // Null for SQL NULL.
    const void* m_data = nullptr;
    // In bytes; 0 for NULL.
    uint32_t m_length = 0;
};

} // namespace SQLEngine
} // namespace Orvel
