/*
 * Reports statistics for a single table that the constructor opens. Move is a small state machine:
 * it offers the table row once, then steps through the key columns of the current index, then
 * looks for the next index that qualifies. m_index tells GetMetadata which kind of row it is on,
 * since it is null on the table row and set on an index row. Cells that make no sense for the
 * current kind are written as NULL.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtStatisticsMetadataSource.h"

#include <limits>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// SQL_INDEX_UNIQUE, the uniqueness argument that asks for unique indexes only.
constexpr int32_t UNIQUE_INDEXES_ONLY = 0;
// TYPE of the table-statistics row (SQL_TABLE_STAT).
constexpr int16_t TABLE_STATISTICS_TYPE = 0;

// CARDINALITY is a 32-bit column: a larger count reads as the largest, never
// wrapped.
int64_t ClampToInt32(int64_t value)
{
    // The limits are held in 64 bits so that the comparison itself cannot wrap. A count of
    // 3000000000 becomes 2147483647.
    constexpr int64_t maximum = std::numeric_limits<int32_t>::max();
    constexpr int64_t minimum = std::numeric_limits<int32_t>::min();
    return (value > maximum) ? maximum : ((value < minimum) ? minimum : value);
}

} // namespace

DSIExtStatisticsMetadataSource::DSIExtStatisticsMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                               DSIExtSqlDataEngine* dataEngine)
    : DSIMetadataSource(restrictions)
{
    if (nullptr == dataEngine)
    {
        throw SEInvalidArgumentException("DSIExtStatisticsMetadataSource", "DSIExtStatisticsMetadataSource",
                                         __LINE__);
    }
    // The table is opened here rather than in Move, so a failure shows up before any row is asked
    // for.
    m_table = dataEngine->OpenTable(GetRestriction(restrictions, TAG_CATALOG_NAME),
                                    GetRestriction(restrictions, TAG_SCHEMA_NAME),
                                    GetRestriction(restrictions, TAG_TABLE_NAME), TABLE_OPEN_READ_ONLY);
    const auto unique = restrictions.find(TAG_UNIQUE);
    // Without the argument all indexes are listed. The text "0" limits the list to unique ones,
    // and "1" does not.
    m_isUniqueOnly = (restrictions.end() != unique) &&
                     (UNIQUE_INDEXES_ONLY == NumberConverter::ConvertWStringToInt32(unique->second));
}

DSIExtStatisticsMetadataSource::~DSIExtStatisticsMetadataSource() = default;

void DSIExtStatisticsMetadataSource::CloseCursor()
{
    // m_index points into the table's index list, so it is cleared before the table is released.
    // With m_table null, later calls to Move return false.
    m_index = nullptr;
    m_table = nullptr;
}

bool DSIExtStatisticsMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    if (m_table.IsNull())
    {
        return false;
    }
    // The flag is set before the row count is tested, so this step is tried once whatever the
    // outcome. A table without a row count goes straight on to its first index in the same call.
    if (!m_isTableRowDone)
    {
        m_isTableRowDone = true;
        if (m_table->HasRowCount())
        {
            return true;
        }
    }
    // Stay on the current index while it has key columns left. With two columns the positions 0
    // and 1 give rows; at 2 the index is dropped and the search below goes on.
    if (nullptr != m_index)
    {
        ++m_keyPosition;
        if (static_cast<size_t>(m_keyPosition) < m_index->GetColumns().size())
        {
            return true;
        }
        m_index = nullptr;
    }
    IIndexMetadataList* indexes = m_table->GetIndexMetadataList();
    // A table without an index list is treated as having no indexes.
    const uint32_t count = (nullptr == indexes) ? 0 : indexes->GetIndexCount();
    while (m_indexPosition < count)
    {
        // The position moves past the index as it is fetched, so a skipped index is not looked at
        // again and the next search starts behind the chosen one. Once it reaches count, further
        // calls keep returning false.
        DSIExtIndexMetadata* index = indexes->GetIndex(m_indexPosition++);
        // An index without key columns has no rows.
        if ((m_isUniqueOnly && !index->IsUnique()) || index->GetColumns().empty())
        {
            continue;
        }
        m_index = index;
        m_keyPosition = 0;
        return true;
    }
    return false;
}

DSIExtIndexColumn* DSIExtStatisticsMetadataSource::GetKeyColumn() const
{
    // Move sets m_index and m_keyPosition together and drops the index when the position runs out,
    // so the position is in range whenever m_index is not null.
    return (nullptr == m_index) ? nullptr : m_index->GetColumns()[static_cast<size_t>(m_keyPosition)];
}

bool DSIExtStatisticsMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                 int64_t offset, int64_t maxSize)
{
    // A null key means the table row; the cases below test it before they touch m_index.
    DSIExtIndexColumn* key = GetKeyColumn();
    orvel_wstring text;
    switch (columnTag)
    {
    case TAG_CATALOG_NAME:
    case TAG_SCHEMA_NAME:
    case TAG_TABLE_NAME:
        if (!m_table.IsNull())
        {
            if (TAG_CATALOG_NAME == columnTag)
            {
                m_table->GetCatalogName(text);
            }
            else if (TAG_SCHEMA_NAME == columnTag)
            {
                m_table->GetSchemaName(text);
            }
            else
            {
                m_table->GetTableName(text);
            }
        }
        return DSITypeUtilities::OutputWStringData(text, data, offset, maxSize);
    case TAG_NON_UNIQUE:
        // The column asks for the opposite of IsUnique, so a unique index writes 0.
        return (nullptr == key) ? DSIMetadataCellValue::WriteNull(data)
                                : DSIMetadataCellValue::WriteInteger(m_index->IsUnique() ? 0 : 1, data);
    case TAG_INDEX_NAME:
        return (nullptr == key)
                   ? DSIMetadataCellValue::WriteNull(data)
                   : DSITypeUtilities::OutputWStringData(m_index->GetName(), data, offset, maxSize);
    case TAG_INDEX_TYPE:
        return DSIMetadataCellValue::WriteInteger(
            (nullptr == key) ? TABLE_STATISTICS_TYPE : m_index->GetIndexType(), data);
    case TAG_ORDINAL_POSITION:
        // Positions count from 0 here but from 1 in the result, so the first key column reports 1.
        return (nullptr == key)
                   ? DSIMetadataCellValue::WriteNull(data)
                   : DSIMetadataCellValue::WriteInteger(static_cast<int64_t>(m_keyPosition) + 1, data);
    case TAG_COLUMN_NAME:
        if (nullptr == key)
        {
            return DSIMetadataCellValue::WriteNull(data);
        }
        key->GetName(text);
        return DSITypeUtilities::OutputWStringData(text, data, offset, maxSize);
    case TAG_ASC_OR_DESC:
        if ((nullptr == key) || (INDEX_COLUMN_NO_ORDER == key->GetSortOrder()))
        {
            return DSIMetadataCellValue::WriteNull(data);
        }
        // The unordered case has already returned NULL, so whatever is not ascending is reported
        // as descending.
        return DSITypeUtilities::OutputWStringData(
            orvel_wstring((INDEX_COLUMN_ASCENDING == key->GetSortOrder()) ? u"A" : u"D"), data, offset,
            maxSize);
    case TAG_CARDINALITY:
        // The row count describes the whole table, so index rows leave this cell NULL.
        if ((nullptr != key) || m_table.IsNull())
        {
            return DSIMetadataCellValue::WriteNull(data);
        }
        return DSIMetadataCellValue::WriteInteger(ClampToInt32(m_table->GetRowCount()), data);
    case TAG_INDEX_QUALIFIER:
    case TAG_PAGES:
    case TAG_FILTER_CONDITION:
        return DSIMetadataCellValue::WriteNull(data);
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
