#pragma once

#include <cstdint>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;

// A column of a data store's table that a value expression refers to.
struct DSIExtColumnReference
{
    Support::SharedPtr<DSIExtResultSet> m_table;
    // -1 when none.
    int16_t m_columnIndex = -1;
};

// True only for a column reference naming a table node: the record then
// holds that table and the column's index; otherwise it is left unchanged.
bool GetColumnReference(AEValueExpr* expression, DSIExtColumnReference& reference);

} // namespace SQLEngine
} // namespace Orvel
