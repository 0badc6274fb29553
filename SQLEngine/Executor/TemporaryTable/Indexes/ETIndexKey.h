#pragma once

#include <cstdint>
#include <vector>

namespace Orvel {
namespace SQLEngine {

// One cell of an index key: the value's bytes (as a cell comparator reads
// them), or NULL.
struct ETIndexKeyCell
{
    bool m_isNull = true;
    std::vector<unsigned char> m_bytes;

    int32_t GetLength() const noexcept { return static_cast<int32_t>(m_bytes.size()); }
    const unsigned char* GetData() const noexcept { return m_isNull ? nullptr : m_bytes.data(); }
};

// The key of one row of an indexed temporary table: one cell per key column.
typedef std::vector<ETIndexKeyCell> ETIndexKey;

} // namespace SQLEngine
} // namespace Orvel
