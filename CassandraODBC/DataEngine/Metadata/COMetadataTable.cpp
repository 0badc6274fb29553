/*
 * Opens a table for the catalog sources and pairs it with its schema cache record, then answers
 * questions about key columns from the record and about the table's own columns from the opened
 * table. Open has to return true before the other answers mean anything. The free functions hold
 * the catalog test, the restriction lookup and the row stepping that catalog sources use.
 */
#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"

#include "CassandraODBC/CassandraError.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "Support/NumberConverter.h"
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
    // Closing first means that an open that fails or throws leaves this object closed, not still
    // describing the table before.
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
        // The names are already filled in by now, so a missing record has to clear them again.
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
        // Nothing is sorted here: the key order is the order in which the record lists its
        // columns.
        if (column.IsKey() && !column.m_isHidden)
        {
            names.push_back(orvel_wstring::FromUtf8(column.m_name));
        }
    }
    return names;
}

orvel_wstring RestrictionOf(const DSI::DSIMetadataRestrictions& restrictions, DSI::DSIMetadataColumnTag tag)
{
    return DSI::GetRestriction(restrictions, tag);
}

bool MoveToNextRow(int32_t direction, int64_t& index, size_t count)
{
    if (DSI::DIRECTION_NEXT != direction)
    {
        ThrowCassandraError(u"ResultSetTraverseDirNotSupported", {NumberConverter::ConvertInt32ToWString(direction)});
    }
    // From -1 with a count of 2, the index goes to 0, 1 and 2; at 2 it stays, and each further
    // call returns false.
    if (index < static_cast<int64_t>(count))
    {
        ++index;
    }
    return index < static_cast<int64_t>(count);
}

std::vector<orvel_wstring> COMetadataTable::GetRowKeyColumnNames() const
{
    std::vector<orvel_wstring> names = GetKeyColumnNames();
    // Without base keys the element key alone could repeat from one base row to the next, so no
    // key is reported.
    if (names.empty() || !m_record.IsVirtual())
    {
        return names;
    }
    // The element key of the virtual table: its first visible element or
    // index column.
    for (const CassandraColumnRecord& column : m_record.GetColumns())
    {
        if (!column.m_isHidden &&
            ((COLUMN_KIND_ELEMENT == column.m_kind) || (COLUMN_KIND_LIST_INDEX == column.m_kind)))
        {
            names.push_back(orvel_wstring::FromUtf8(column.m_name));
            // Only the first counts: for a map column tags under the key id the result is id,
            // tags_key, and tags_value is left out.
            break;
        }
    }
    return names;
}

DSI::IColumn* COMetadataTable::FindColumn(const orvel_wstring& name, int32_t* position) const
{
    DSI::IColumns* columns = GetSelectColumns();
    const uint16_t count = (nullptr == columns) ? 0 : columns->GetColumnCount();
    for (uint16_t i = 0; i < count; ++i)
    {
        orvel_wstring columnName;
        columns->GetColumn(i)->GetName(columnName);
        if (columnName == name)
        {
            // The position counts from 1 and is left untouched when no column matches.
            if (nullptr != position)
            {
                *position = i + 1;
            }
            return columns->GetColumn(i);
        }
    }
    return nullptr;
}

} // namespace CassandraODBC
} // namespace Orvel
