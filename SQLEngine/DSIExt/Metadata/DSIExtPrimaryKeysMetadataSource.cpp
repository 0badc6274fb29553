/*
 * Lists the columns of one table's primary key. All the lookup happens in the constructor, which
 * opens the table and finds the key's index; Move then only advances a position through that
 * index's columns, and GetMetadata reads the position, the stored column name and the table's
 * names. A null table or null primary key is the shared sign for an empty result.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtPrimaryKeysMetadataSource.h"

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

DSIExtPrimaryKeysMetadataSource::DSIExtPrimaryKeysMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                                 DSIExtSqlDataEngine* dataEngine)
    : DSIMetadataSource(restrictions)
{
    if (nullptr == dataEngine)
    {
        throw SEInvalidArgumentException("DSIExtPrimaryKeysMetadataSource", "DSIExtPrimaryKeysMetadataSource",
                                         __LINE__);
    }
    const orvel_wstring tableName = GetRestriction(restrictions, TAG_PK_TABLE_NAME);
    // Leaving early keeps the table null, which Move reports as no rows instead of an error.
    if (tableName.IsNull())
    {
        return;
    }
    m_table = dataEngine->OpenTable(GetRestriction(restrictions, TAG_PK_CATALOG_NAME),
                                    GetRestriction(restrictions, TAG_PK_SCHEMA_NAME), tableName,
                                    TABLE_OPEN_READ_ONLY);
    if (m_table.IsNull())
    {
        return;
    }
    IIndexMetadataList* indexes = m_table->GetIndexMetadataList();
    // A table without an index list counts as having no indexes, so the loop is skipped and the
    // primary key stays null.
    const uint32_t count = (nullptr == indexes) ? 0 : indexes->GetIndexCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        DSIExtIndexMetadata* index = indexes->GetIndex(i);
        if (index->IsPrimaryKey())
        {
            m_primaryKey = index;
            break;
        }
    }
}

DSIExtPrimaryKeysMetadataSource::~DSIExtPrimaryKeysMetadataSource() = default;

void DSIExtPrimaryKeysMetadataSource::CloseCursor()
{
    // The index belongs to the table's list, so the pointer is cleared before the table that keeps
    // it alive is released.
    m_primaryKey = nullptr;
    m_table = nullptr;
}

bool DSIExtPrimaryKeysMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    // Covers a missing table, a missing key and a closed cursor alike.
    if (m_table.IsNull() || (nullptr == m_primaryKey))
    {
        return false;
    }
    const AutoVector<DSIExtIndexColumn>& columns = m_primaryKey->GetColumns();
    // The position starts at -1, so the sum is never negative when cast. With two key columns, the
    // calls move it to 0 and 1; the third finds 2 >= 2, sets it to 2 and returns false, as do
    // later calls.
    if (static_cast<size_t>(m_keyPosition + 1) >= columns.size())
    {
        // Stays past the last key column.
        m_keyPosition = static_cast<int32_t>(columns.size());
        return false;
    }
    ++m_keyPosition;
    // The name is copied once per row, so GetMetadata can write it repeatedly, in pieces if
    // needed, without going back to the index.
    columns[static_cast<size_t>(m_keyPosition)]->GetName(m_columnName);
    return true;
}

bool DSIExtPrimaryKeysMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                  int64_t offset, int64_t maxSize)
{
    orvel_wstring text;
    // This first switch answers the cells that need neither table nor key and rejects unknown
    // tags; only the four name tags go on to the code below.
    switch (columnTag)
    {
    case TAG_TABLE_GUID:
    case TAG_PROPID:
        data->SetNull(true);
        return false;
    case TAG_PK_COLUMN_NAME:
        return DSITypeUtilities::OutputWStringData(m_columnName, data, offset, maxSize);
    case TAG_KEY_SEQ:
        // Key sequence numbers count from 1, so position 0 is written as 1.
        return DSIMetadataCellValue::WriteInteger(static_cast<int64_t>(m_keyPosition) + 1, data);
    case TAG_PK_CATALOG_NAME:
    case TAG_PK_SCHEMA_NAME:
    case TAG_PK_TABLE_NAME:
    case TAG_PK_NAME:
        break;
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
    // Off a row (no table or no primary key) the names read NULL.
    if (m_table.IsNull() || (nullptr == m_primaryKey))
    {
        data->SetNull(true);
        return false;
    }
    switch (columnTag)
    {
    case TAG_PK_CATALOG_NAME:
        m_table->GetCatalogName(text);
        break;
    case TAG_PK_SCHEMA_NAME:
        m_table->GetSchemaName(text);
        break;
    case TAG_PK_TABLE_NAME:
        m_table->GetTableName(text);
        break;
    // Only the primary key's name can arrive here, because the first switch let through no other
    // tag. A tag added to that group needs its own case here.
    default:
        text = m_primaryKey->GetName();
        break;
    }
    return DSITypeUtilities::OutputWStringData(text, data, offset, maxSize);
}

} // namespace SQLEngine
} // namespace Orvel
