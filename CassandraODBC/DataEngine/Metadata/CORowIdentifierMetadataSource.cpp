/*
 * Answers the row-identifier form of SQLSpecialColumns: the columns whose values together pick out
 * one row. The constructor opens the table, takes the names of its row key and looks up the opened
 * table's column for each; Move steps through those columns and GetMetadata describes the current
 * one. The column pointers come from the opened table, which therefore stays open until
 * CloseCursor.
 */
#include "CassandraODBC/DataEngine/Metadata/CORowIdentifierMetadataSource.h"

#include <sqlext.h>

#include "CassandraODBC/CassandraError.h"
#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtColumnsMetadataSource.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::DSI;
using namespace Orvel::Support;

CORowIdentifierMetadataSource::CORowIdentifierMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                             SQLEngine::DSIExtSqlDataEngine* dataEngine,
                                                             const CassandraTableMap& schemaCache)
    : DSIMetadataSource(restrictions)
{
    auto restriction = [&restrictions](DSIMetadataColumnTag tag) { return RestrictionOf(restrictions, tag); };
    const orvel_wstring identifierType = restriction(TAG_IDENTIFIER_TYPE);
    // The identifier type arrives as text, so SQL_BEST_ROWID, which is 1, is compared as the
    // string 1. Another type, such as SQL_ROWVER, gives an empty result.
    if ((nullptr == dataEngine) || identifierType.IsNull() ||
        (orvel_wstring(NumberConverter::ConvertInt32ToWString(SQL_BEST_ROWID)) != identifierType))
    {
        return;
    }
    // Only ErrorException is turned into an empty result; other exceptions leave the constructor.
    try
    {
        if (!m_table.Open(*dataEngine, schemaCache, restriction(TAG_CATALOG_NAME),
                          restriction(TAG_SCHEMA_NAME), restriction(TAG_TABLE_NAME)))
        {
            return;
        }
    }
    catch (const ErrorException&)
    {
        // A table that cannot be opened has no special columns.
        m_table.Close();
        return;
    }
    for (const orvel_wstring& name : m_table.GetRowKeyColumnNames())
    {
        // The names come from the cached record and the columns from the opened table, so a lookup
        // can miss; it compares exactly.
        IColumn* column = m_table.FindColumn(name);
        if (nullptr == column)
        {
            // Without every key column the rest identifies no row.
            m_columns.clear();
            return;
        }
        m_columns.push_back(column);
    }
}

void CORowIdentifierMetadataSource::CloseCursor()
{
    // The pointers go before the table they came from, so none is left dangling.
    m_columns.clear();
    m_table.Close();
}

bool CORowIdentifierMetadataSource::Move(int32_t direction, int64_t)
{
    return MoveToNextRow(direction, m_index, m_columns.size());
}

bool CORowIdentifierMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                                int64_t maxSize)
{
    // False before the first move, past the last column and after CloseCursor, which empties the
    // list.
    const bool onRow = (m_index >= 0) && (m_index < static_cast<int64_t>(m_columns.size()));
    switch (columnTag)
    {
    case TAG_CATALOG_NAME:
        return DSITypeUtilities::OutputWStringData(m_table.GetCatalogName(), data, offset, maxSize);
    case TAG_SCHEMA_NAME:
        return DSITypeUtilities::OutputWStringData(m_table.GetSchemaName(), data, offset, maxSize);
    case TAG_TABLE_NAME:
        return DSITypeUtilities::OutputWStringData(m_table.GetTableName(), data, offset, maxSize);
    case TAG_SCOPE:
        // The key of a row stays its key for the whole session.
        return DSIMetadataCellValue::WriteInteger(SQL_SCOPE_SESSION, data);
    case TAG_PSEUDO_COLUMN:
        return DSIMetadataCellValue::WriteInteger(SQL_PC_NOT_PSEUDO, data);
    case TAG_COLUMN_NAME:
        if (onRow)
        {
            orvel_wstring name;
            m_columns[static_cast<size_t>(m_index)]->GetName(name);
            return DSITypeUtilities::OutputWStringData(name, data, offset, maxSize);
        }
        break;
    case TAG_DATA_TYPE:
    case TAG_TYPE_NAME:
    case TAG_COLUMN_SIZE:
    case TAG_BUFFER_LENGTH:
    case TAG_DECIMAL_DIGITS:
        if (onRow)
        {
            // The type cells are written by the engine's own columns source, from the column
            // object itself.
            return SQLEngine::DSIExtColumnsMetadataSource::WriteTypeCell(
                columnTag, m_columns[static_cast<size_t>(m_index)], data, offset, maxSize);
        }
        break;
    default:
        break;
    }
    // Reached for a tag with no case above and for a column cell read off a row.
    ThrowCassandraError(u"SFInvalidColumnNum", {NumberConverter::ConvertInt32ToWString(columnTag)});
}

} // namespace CassandraODBC
} // namespace Orvel
