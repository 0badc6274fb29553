/*
 * Resolves a value expression to a data store table and a column index when it is a plain column
 * of a table node.
 */
#include "SQLEngine/DSIExt/DSIExtColumnReference.h"

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"

namespace Orvel {
namespace SQLEngine {

bool GetColumnReference(AEValueExpr* expression, DSIExtColumnReference& reference)
{
    if ((nullptr == expression) || (AE_NT_COLUMN != expression->GetNodeType()))
    {
        return false;
    }
    AEColumn* column = expression->GetAsColumn();
    AENamedRelationalExpr* named = column->GetNamedRelationalExpr();
    // A column can also belong to a named relation that is not a table; it is turned away before
    // GetAsTable is called and before reference is written.
    if (AE_NT_TABLE != named->GetNodeType())
    {
        return false;
    }
    reference.m_table = named->GetAsTable()->GetTable();
    reference.m_columnIndex = static_cast<int16_t>(column->GetColumnNum());
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
