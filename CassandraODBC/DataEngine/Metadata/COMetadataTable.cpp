#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"

#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::Support;

bool IsCassandraCatalog(const orvel_wstring& catalog)
{
    return !catalog.IsNull() && catalog.IsEqual(orvel_wstring(CASSANDRA_CATALOG_NAME), false);
}

bool COMetadataTable::Open(SQLEngine::DSIExtSqlDataEngine& dataEngine, const CassandraTableMap& schemaCache,
                           const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                           const orvel_wstring& tableName)
{
    Close();
    SharedPtr<SQLEngine::DSIExtResultSet> table =
        dataEngine.OpenTable(catalogName, schemaName, tableName, SQLEngine::TABLE_OPEN_READ_ONLY);
    if (table.IsNull())
    {
        return false;
    }
    // The table reports its keyspace and display name exactly as the schema
    // cache keys them, whatever spelling found it.
    table->GetCatalogName(m_catalogName);
    table->GetSchemaName(m_schemaName);
    table->GetTableName(m_tableName);
    auto found = schemaCache.find(MakeTableKey(m_schemaName.ToUtf8String(), m_tableName.ToUtf8String()));
    if (schemaCache.end() == found)
    {
        Close();
        return false;
    }
    m_record = found->second;
    m_table = table;
    return true;
}

void COMetadataTable::Close()
{
    m_table = nullptr;
    m_record = CassandraTableRecord();
    m_catalogName = orvel_wstring();
    m_schemaName = orvel_wstring();
    m_tableName = orvel_wstring();
}

DSI::IColumns* COMetadataTable::GetSelectColumns() const
{
    return m_table.IsNull() ? nullptr : m_table->GetSelectColumns();
}

std::vector<orvel_wstring> COMetadataTable::GetKeyColumnNames() const
{
    std::vector<orvel_wstring> names;
    for (const CassandraColumnRecord& column : m_record.GetColumns())
    {
        if (column.IsKey() && !column.m_isHidden)
        {
            names.push_back(orvel_wstring::FromUtf8(column.m_name));
        }
    }
    return names;
}

} // namespace CassandraODBC
} // namespace Orvel
