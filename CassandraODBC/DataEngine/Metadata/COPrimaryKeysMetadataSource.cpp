/*
 * Finds the key columns of one table while constructing and serves them as rows, one column per
 * row. The constructor opens the table and stores its names and key list; Move advances an index
 * over that list, and GetMetadata reads the stored values, so the rows outlive the table that
 * CloseCursor releases.
 */
#include "CassandraODBC/DataEngine/Metadata/COPrimaryKeysMetadataSource.h"

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IResult.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::DSI;
using namespace Orvel::Support;

COPrimaryKeysMetadataSource::COPrimaryKeysMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                         SQLEngine::DSIExtSqlDataEngine* dataEngine,
                                                         const CassandraTableMap& schemaCache)
    : DSIMetadataSource(restrictions)
{
    auto restriction = [&restrictions](DSIMetadataColumnTag tag) { return RestrictionOf(restrictions, tag); };
    const orvel_wstring tableName = restriction(TAG_PK_TABLE_NAME);
    // When any of the three tests fails the key list stays empty, and so there are no rows; the
    // null test must come before the dereference.
    if ((nullptr == dataEngine) || tableName.IsNull() ||
        !m_table.Open(*dataEngine, schemaCache, restriction(TAG_PK_CATALOG_NAME),
                      restriction(TAG_PK_SCHEMA_NAME), tableName))
    {
        return;
    }
    // Copies, because closing the table blanks the names it holds while the cells may still be
    // read.
    m_catalogName = m_table.GetCatalogName();
    m_schemaName = m_table.GetSchemaName();
    m_tableName = m_table.GetTableName();
    m_keyColumns = m_table.GetRowKeyColumnNames();
}

bool COPrimaryKeysMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    // Starts at -1; with one key column the first move gives 0 and true, the second 1 and false.
    if (m_index < static_cast<int64_t>(m_keyColumns.size()))
    {
        ++m_index;
    }
    return m_index < static_cast<int64_t>(m_keyColumns.size());
}

bool COPrimaryKeysMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                              int64_t maxSize)
{
    const bool onRow = (m_index >= 0) && (m_index < static_cast<int64_t>(m_keyColumns.size()));
    switch (columnTag)
    {
    case TAG_PK_CATALOG_NAME:
        return DSITypeUtilities::OutputWStringData(m_catalogName, data, offset, maxSize);
    case TAG_PK_SCHEMA_NAME:
        return DSITypeUtilities::OutputWStringData(m_schemaName, data, offset, maxSize);
    case TAG_PK_TABLE_NAME:
        return DSITypeUtilities::OutputWStringData(m_tableName, data, offset, maxSize);
    case TAG_PK_NAME:
        data->SetNull(true);
        return false;
    case TAG_PK_COLUMN_NAME:
        if (onRow)
        {
            return DSITypeUtilities::OutputWStringData(m_keyColumns[static_cast<size_t>(m_index)], data,
                                                       offset, maxSize);
        }
        break;
    case TAG_KEY_SEQ:
        if (onRow)
        {
            // KEY_SEQ counts from 1, so index 0 is written as 1.
            return DSIMetadataCellValue::WriteInteger(m_index + 1, data);
        }
        break;
    default:
        break;
    }
    // Unknown columns and row cells read off a row both end here; with no return after it, this
    // call has to throw.
    RaiseInvalidColumnNumber(columnTag);
}

} // namespace CassandraODBC
} // namespace Orvel
