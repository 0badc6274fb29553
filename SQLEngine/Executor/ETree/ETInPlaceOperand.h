#pragma once

#include <cstdint>

namespace Orvel {
namespace Support {
class SqlData;
}
namespace SQLEngine {

class ETIndexedResult;
class ETValueExpr;

// How a comparison or arithmetic node reads an operand that is a column of an
// indexed join's inner rows (an ETIndexedResult): straight from the current
// row's cell into the node's holder, through no node, table or converter,
// where the nodes would deliver the same bytes: the column itself, through a
// conversion that passes its value unchanged, or a signed integer widened to
// BIGINT. Decided once, after the first read through the nodes (conversions
// decide then how they pass values). A cell the table reads itself (long
// data, a value kept beyond its cell) and an inner side whose operand's row
// is current are read through the nodes.
class ETInPlaceOperand
{
public:
    // The operand's value into the holder, its NULL flag and length set as a
    // read through the nodes after the holder was cleared sets them; false
    // (the holder untouched) where it must be read through the nodes.
    bool Read(Support::SqlData& holder) const
    {
        return (nullptr != m_relation) && ReadCell(holder);
    }
    // After the first read through the nodes into the holder: whether later
    // reads go in place. Later calls do nothing.
    void Decide(ETValueExpr& operand, const Support::SqlData& holder);
    bool IsInPlace() const noexcept { return nullptr != m_relation; }

private:
    bool ReadCell(Support::SqlData& holder) const;

    ETIndexedResult* m_relation = nullptr;
    uint16_t m_tableColumn = 0;
    // The bytes of a signed integer cell widened to BIGINT; 0 for a copy.
    uint8_t m_widenedBytes = 0;
    bool m_isDecided = false;
};

} // namespace SQLEngine
} // namespace Orvel
