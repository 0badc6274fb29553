#pragma once

#include <cstdint>

#include "SQLEngine/AETree/Relational/AEColumnHolder.h"

namespace Orvel {
namespace SQLEngine {

// Sort orders of a key column.
constexpr int32_t INDEX_COLUMN_ASCENDING = 0;
constexpr int32_t INDEX_COLUMN_DESCENDING = 1;
constexpr int32_t INDEX_COLUMN_NO_ORDER = 2;

// A table column as a column of an index: every IColumn operation goes to
// the wrapped column; the sort order is the key's (0 ascending, 2 none, any
// other value descending).
class DSIExtIndexColumn : public AEColumnHolder
{
public:
    // The column stays its owner's.
    DSIExtIndexColumn(DSI::IColumn* column, int32_t sortOrder) : AEColumnHolder(column), m_sortOrder(sortOrder) {}

    int32_t GetSortOrder() const noexcept { return m_sortOrder; }

private:
    int32_t m_sortOrder;
};

} // namespace SQLEngine
} // namespace Orvel
