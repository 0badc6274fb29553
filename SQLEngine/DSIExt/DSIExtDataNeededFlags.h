#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvel {
namespace SQLEngine {

// The per-column data-needed flags of a result: grown on demand, false for a
// column never set.
class DSIExtDataNeededFlags
{
public:
    void Set(uint16_t column, bool needed)
    {
        if (column >= m_flags.size())
        {
            m_flags.resize(static_cast<size_t>(column) + 1, 0);
        }
        m_flags[column] = needed ? 1 : 0;
    }

    bool Get(uint16_t column) const { return (column < m_flags.size()) && (0 != m_flags[column]); }

private:
    std::vector<unsigned char> m_flags;
};

} // namespace SQLEngine
} // namespace Orvel
