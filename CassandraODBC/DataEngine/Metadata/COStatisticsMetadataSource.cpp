/*
 * Builds the whole SQLStatistics answer in the constructor and afterwards only reads from it. The
 * constructor opens the table, puts its key columns in m_rows and then adds the secondary indexes
 * the client reports; an early return keeps the rows gathered so far. Move steps m_index, which
 * starts before the first row, and GetMetadata writes one cell, taken from the opened table or
 * from the row at m_index.
 */
#include "CassandraODBC/DataEngine/Metadata/COStatisticsMetadataSource.h"

#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/CassandraError.h"
#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// TYPE of every row: SQL_INDEX_OTHER.
constexpr int16_t INDEX_TYPE_OTHER = 3;

} // namespace

COStatisticsMetadataSource::COStatisticsMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                       SQLEngine::DSIExtSqlDataEngine* dataEngine,
                                                       const CassandraTableMap& schemaCache,
                                                       CassandraClient* client)
    : DSIMetadataSource(restrictions)
{
    auto restriction = [&restrictions](DSIMetadataColumnTag tag) { return RestrictionOf(restrictions, tag); };
    try
    {
        // The null test comes first because the engine is dereferenced for Open. On either failure
        // m_rows stays empty, so the cursor has no row to move to.
        if ((nullptr == dataEngine) ||
            !m_table.Open(*dataEngine, schemaCache, restriction(TAG_CATALOG_NAME),
                          restriction(TAG_SCHEMA_NAME), restriction(TAG_TABLE_NAME)))
        {
            return;
        }
    }
    catch (const ErrorException&)
    {
        // A table that cannot be opened has no statistics.
        m_table.Close();
        return;
    }
    // A column's position is its place in its index: the key columns in key
    // order, the only column of a secondary index 1.
    int32_t position = 0;
    // A key (a, b) gives a the position 1 and b the position 2. The default string left as the
    // index name is NULL, and GetMetadata tells key rows from index rows by that alone.
    for (const orvel_wstring& key : m_table.GetKeyColumnNames())
    {
        m_rows.push_back({key, orvel_wstring(), ++position});
    }
    // SQL_INDEX_UNIQUE (0): the secondary indexes are not unique.
    const orvel_wstring unique = restriction(TAG_UNIQUE);
    // A restriction of 0 stops here with the key rows; NULL or another value, such as 1, goes on
    // to the secondary indexes.
    if ((nullptr == client) || (!unique.IsNull() && (orvel_wstring(u"0") == unique)))
    {
        return;
    }
    std::map<orvel_wstring, orvel_wstring> indexes;
    // The try block above covers only the opening of the table: an error thrown here leaves the
    // constructor and does not become an empty result. The lookup goes by the record's base table
    // name, while TAG_TABLE_NAME shows GetTableName.
    client->GetIndexedColumns(m_table.GetSchemaName(),
                              orvel_wstring::FromUtf8(m_table.GetRecord().GetBaseTableName()), indexes);
    // The map is sorted by column name and holds one entry per column, which fixes the order of
    // these rows.
    for (const auto& index : indexes)
    {
        m_rows.push_back({index.first, index.second, 1});
    }
}

bool COStatisticsMetadataSource::Move(int32_t direction, int64_t)
{
    return MoveToNextRow(direction, m_index, m_rows.size());
}

bool COStatisticsMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                             int64_t maxSize)
{
    const bool onRow = (m_index >= 0) && (m_index < static_cast<int64_t>(m_rows.size()));
    const Row* row = onRow ? &m_rows[static_cast<size_t>(m_index)] : nullptr;
    switch (columnTag)
    {
    case TAG_CATALOG_NAME:
        return DSITypeUtilities::OutputWStringData(m_table.GetCatalogName(), data, offset, maxSize);
    case TAG_SCHEMA_NAME:
        return DSITypeUtilities::OutputWStringData(m_table.GetSchemaName(), data, offset, maxSize);
    case TAG_TABLE_NAME:
        return DSITypeUtilities::OutputWStringData(m_table.GetTableName(), data, offset, maxSize);
    case TAG_INDEX_QUALIFIER:
    case TAG_ASC_OR_DESC:
    case TAG_CARDINALITY:
    case TAG_PAGES:
    case TAG_FILTER_CONDITION:
        data->SetNull(true);
        return false;
    case TAG_INDEX_TYPE:
        return DSIMetadataCellValue::WriteInteger(INDEX_TYPE_OTHER, data);
    case TAG_COLUMN_NAME:
        if (onRow)
        {
            return DSITypeUtilities::OutputWStringData(row->m_columnName, data, offset, maxSize);
        }
        break;
    case TAG_INDEX_NAME:
        if (onRow)
        {
            return DSITypeUtilities::OutputWStringData(row->m_indexName, data, offset, maxSize);
        }
        break;
    case TAG_NON_UNIQUE:
        if (onRow)
        {
            return DSIMetadataCellValue::WriteInteger(row->m_indexName.IsNull() ? 0 : 1, data);
        }
        break;
    case TAG_ORDINAL_POSITION:
        if (onRow)
        {
            return DSIMetadataCellValue::WriteInteger(row->m_ordinalPosition, data);
        }
        break;
    default:
        break;
    }
    // Reached for an unknown column, and also for a column of the row itself while the cursor is
    // not on a row.
    ThrowCassandraError(u"SFInvalidColumnNum", {NumberConverter::ConvertInt32ToWString(columnTag)});
}

} // namespace CassandraODBC
} // namespace Orvel
