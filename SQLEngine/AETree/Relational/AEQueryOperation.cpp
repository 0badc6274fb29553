/*
 * Finds result columns by name and wraps them into result-set lists, using only GetColumnCount and
 * GetColumn, which derived nodes supply. Each list entry is a new holder around a column that
 * stays with the tree.
 */
#include "SQLEngine/AETree/Relational/AEQueryOperation.h"

#include "SQLEngine/AETree/Relational/AEColumnHolder.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Relational/AEQueryOperation.cpp";

// An owning list deletes the holder itself when it cannot take it.
void AddHolder(DSI::DSIResultSetColumns& columns, DSI::IColumn* column)
{
    columns.AddColumn(new AEColumnHolder(column));
}

} // namespace

AE_DEFINE_DEFAULT_DOWNCAST(AEQueryOperation, AESort, GetAsSort, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEQueryOperation, AETopNSort, GetAsTopNSort, SOURCE_UNIT)

bool AEQueryOperation::FindColumn(const AEColumnName& name, uint16_t& columnNumber, bool caseSensitive)
{
    if (name.m_columnName.IsEmpty())
    {
        RaiseInvalidArgument("FindColumn", SOURCE_UNIT, __LINE__);
    }
    AEColumnNameMatcher matcher(name, caseSensitive);
    const uint16_t count = GetColumnCount();
    orvel_wstring columnName;
    for (uint16_t i = 0; i < count; ++i)
    {
        // There is no early exit: each column is offered to the matcher with its number, and only
        // after the last one is GetFound asked for the outcome.
        GetColumn(i)->GetName(columnName);
        matcher.Offer(columnName, i);
    }
    return matcher.GetFound(columnNumber);
}

AutoPtr<DSI::DSIResultSetColumns> AEQueryOperation::CreateColumns()
{
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    const uint16_t count = GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        AddHolder(*columns, GetColumn(i));
    }
    return columns;
}

AutoPtr<DSI::DSIResultSetColumns>
AEQueryOperation::CreateColumnsSubset(const std::vector<uint16_t>& columnNumbers)
{
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    for (uint16_t number : columnNumbers)
    {
        // The list {2, 0, 2} gives three holders, for columns 2, 0 and 2 again. Numbers are not
        // checked here but passed straight to GetColumn.
        AddHolder(*columns, GetColumn(number));
    }
    return columns;
}

} // namespace SQLEngine
} // namespace Orvel
