/*
 * Collects the projected columns one call at a time, then installs them on the Cassandra table in
 * one step. PassdownColumn appends to two parallel lists, the column descriptions and the map to
 * the table's numbers, so position i means the same column in both. CreateResult hands both to the
 * table and returns that same table, so it belongs after the last column.
 */
#include "CassandraODBC/DataEngine/Passdown/COProjectionHandler.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultColumn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace CassandraODBC {

Support::SharedPtr<SQLEngine::DSIExtResultSet> COProjectionHandler::CreateResult()
{
    // The flag is cleared below, so a second call returns null until another column is passed
    // down.
    if (!m_hasColumns)
    {
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>();
    }
    m_hasColumns = false;
    m_table->SetProjectedColumns(Support::AutoPtr<DSI::IColumns>(m_projectedColumns.Detach()));
    m_table->SwapColumnMap(m_columnMap);
    return Support::SharedPtr<SQLEngine::DSIExtResultSet>(m_table.Get());
}

void COProjectionHandler::PassdownColumn(SQLEngine::AEColumn* column, const Support::orvel_wstring* alias)
{
    if (m_projectedColumns.IsNull())
    {
        m_projectedColumns.Reset(new DSI::DSIResultSetColumns(true));
    }
    const uint16_t number = column->GetColumnNum();
    const std::vector<uint16_t>& tableMap = m_table->GetColumnMap();
    // With an empty map the number is already the table's own. Otherwise an earlier projection
    // renumbered the columns: with a map of {4, 7}, number 1 becomes 7, and at() throws for number
    // 2.
    if (tableMap.empty())
    {
        m_columnMap.push_back(number);
        m_table->SetDataNeeded(number, true);
    }
    else
    {
        m_columnMap.push_back(tableMap.at(number));
    }
    // The column as the table reports it (through an earlier projection, if
    // any): its type and its metadata, renamed by the alias.
    DSI::IColumn* source = m_table->GetSelectColumns()->GetColumn(number);
    // Both are copies, so the alias renames only the projected column and leaves the source's
    // metadata alone.
    Support::AutoPtr<Support::SqlTypeMetadata> metadata(new Support::SqlTypeMetadata(*source->GetMetadata()));
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata(
        new DSI::DSIColumnMetadata(*source->GetColumnMetadata()));
    if (nullptr != alias)
    {
        columnMetadata->Rename(*alias);
    }
    m_projectedColumns->AddColumn(new DSI::DSIResultColumn(std::move(metadata), std::move(columnMetadata)));
    m_hasColumns = true;
}

} // namespace CassandraODBC
} // namespace Orvel
