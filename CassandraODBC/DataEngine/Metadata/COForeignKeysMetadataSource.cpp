/*
 * Answers SQLForeignKeys from the schema cache, where the link between a virtual table and its
 * base table stands in for a foreign key. The constructor does all the searching: it opens the
 * tables that the arguments select and has AddRows turn each into finished rows. Move then steps
 * an index over those rows and GetMetadata writes one cell of the current row, so this source
 * holds no table open while the result is read.
 */
#include "CassandraODBC/DataEngine/Metadata/COForeignKeysMetadataSource.h"

#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"
#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IResult.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// UPDATE_RULE and DELETE_RULE: SQL_CASCADE; DEFERRABILITY:
// SQL_INITIALLY_IMMEDIATE.
constexpr int16_t RULE_CASCADE = 0;
constexpr int16_t INITIALLY_IMMEDIATE = 6;

} // namespace

// A primary-key table asks for the virtual tables built on it, and a foreign-key table given as
// well only narrows them. A foreign-key table alone asks for the one base table it refers to. With
// neither name there are no rows.
COForeignKeysMetadataSource::COForeignKeysMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                         SQLEngine::DSIExtSqlDataEngine* dataEngine,
                                                         const CassandraTableMap& schemaCache)
    : DSIMetadataSource(restrictions)
{
    const orvel_wstring primaryKeyCatalog = GetRestriction(restrictions, TAG_PK_CATALOG_NAME);
    const orvel_wstring primaryKeySchema = GetRestriction(restrictions, TAG_PK_SCHEMA_NAME);
    const orvel_wstring primaryKeyTable = GetRestriction(restrictions, TAG_PK_TABLE_NAME);
    const orvel_wstring foreignKeyCatalog = GetRestriction(restrictions, TAG_FK_CATALOG_NAME);
    const orvel_wstring foreignKeySchema = GetRestriction(restrictions, TAG_FK_SCHEMA_NAME);
    const orvel_wstring foreignKeyTable = GetRestriction(restrictions, TAG_FK_TABLE_NAME);
    // A NULL catalog restricts nothing, so it passes; a catalog other than the driver's can match
    // no table and leaves the result empty rather than raising an error.
    if ((nullptr == dataEngine) || (!primaryKeyCatalog.IsNull() && !IsCassandraCatalog(primaryKeyCatalog)) ||
        (!foreignKeyCatalog.IsNull() && !IsCassandraCatalog(foreignKeyCatalog)))
    {
        return;
    }
    COMetadataTable table;
    if (!primaryKeyTable.IsNull())
    {
        if (!table.Open(*dataEngine, schemaCache, orvel_wstring(CASSANDRA_CATALOG_NAME), primaryKeySchema,
                        primaryKeyTable))
        {
            return;
        }
        // The virtual tables of the table that opened, matched by the names
        // it really has, so that any spelling that found it finds them too.
        const std::string keyspace = table.GetRecord().GetKeyspace();
        const std::string baseTable = table.GetRecord().GetDisplayName();
        // Matching records are copied first and opened afterwards, so no iterator into the schema
        // cache is held across the opens.
        std::vector<CassandraTableRecord> virtualTables;
        for (const auto& entry : schemaCache)
        {
            const CassandraTableRecord& record = entry.second;
            // With the separator _vt_, base table t matches the virtual record t_vt_tags of the
            // same keyspace, whose base name is t. Records of ordinary tables, and a record whose
            // display name is the base name itself, are passed over.
            if (!record.IsVirtual() || (record.GetKeyspace() != keyspace) ||
                (record.GetBaseTableName() != baseTable) || (record.GetDisplayName() == baseTable))
            {
                continue;
            }
            const orvel_wstring displayName = orvel_wstring::FromUtf8(record.GetDisplayName());
            // The foreign-key arguments are compared without regard to case and as whole names,
            // not as patterns.
            if (!foreignKeyTable.IsNull() && !displayName.IsEqual(foreignKeyTable, false))
            {
                continue;
            }
            if (!foreignKeySchema.IsNull() &&
                !orvel_wstring::FromUtf8(record.GetKeyspace()).IsEqual(foreignKeySchema, false))
            {
                continue;
            }
            virtualTables.push_back(record);
        }
        for (const CassandraTableRecord& record : virtualTables)
        {
            COMetadataTable virtualTable;
            // Open returning false leaves out that table alone; an exception from it ends the
            // construction.
            if (virtualTable.Open(*dataEngine, schemaCache, orvel_wstring(CASSANDRA_CATALOG_NAME),
                                  orvel_wstring::FromUtf8(record.GetKeyspace()),
                                  orvel_wstring::FromUtf8(record.GetDisplayName())))
            {
                AddRows(virtualTable);
            }
        }
    }
    else if (!foreignKeyTable.IsNull())
    {
        if (table.Open(*dataEngine, schemaCache, foreignKeyCatalog, foreignKeySchema, foreignKeyTable))
        {
            AddRows(table);
        }
    }
}

void COForeignKeysMetadataSource::AddRows(const COMetadataTable& table)
{
    const CassandraTableRecord& record = table.GetRecord();
    if (!record.IsVirtual())
    {
        return;
    }
    const std::vector<orvel_wstring> keys = table.GetKeyColumnNames();
    // Base keys id and ts give two rows, id with sequence 1 and ts with sequence 2. The virtual
    // table repeats the key columns under the same names, so one name serves both sides.
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // The names the server has, not the spelling of the arguments.
        m_rows.push_back({orvel_wstring::FromUtf8(record.GetKeyspace()),
                          orvel_wstring::FromUtf8(record.GetBaseTableName()), table.GetSchemaName(),
                          table.GetTableName(), keys[i], static_cast<int16_t>(i + 1)});
    }
}

bool COForeignKeysMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    // The index starts at -1 and stops at the row count: with two rows the moves give 0, 1, 2, and
    // further calls stay at 2 and return false.
    if (m_rowIndex < static_cast<int64_t>(m_rows.size()))
    {
        ++m_rowIndex;
    }
    return m_rowIndex < static_cast<int64_t>(m_rows.size());
}

bool COForeignKeysMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                              int64_t maxSize)
{
    // Null before the first move and past the last row. The constant cells below do not look at
    // it; the others need a row.
    const bool onRow = (m_rowIndex >= 0) && (m_rowIndex < static_cast<int64_t>(m_rows.size()));
    const Row* row = onRow ? &m_rows[static_cast<size_t>(m_rowIndex)] : nullptr;
    const orvel_wstring* text = nullptr;
    switch (columnTag)
    {
    case TAG_PK_CATALOG_NAME:
    case TAG_FK_CATALOG_NAME:
        return DSITypeUtilities::OutputWStringData(orvel_wstring(CASSANDRA_CATALOG_NAME), data, offset,
                                                   maxSize);
    case TAG_PK_NAME:
    case TAG_FK_NAME:
        data->SetNull(true);
        return false;
    case TAG_UPDATE_RULE:
    case TAG_DELETE_RULE:
        return DSIMetadataCellValue::WriteInteger(RULE_CASCADE, data);
    case TAG_DEFERRABILITY:
        return DSIMetadataCellValue::WriteInteger(INITIALLY_IMMEDIATE, data);
    case TAG_PK_SCHEMA_NAME:
        text = row ? &row->m_primaryKeySchema : nullptr;
        break;
    case TAG_PK_TABLE_NAME:
        text = row ? &row->m_primaryKeyTable : nullptr;
        break;
    case TAG_PK_COLUMN_NAME:
    case TAG_FK_COLUMN_NAME:
        text = row ? &row->m_columnName : nullptr;
        break;
    case TAG_FK_SCHEMA_NAME:
        text = row ? &row->m_foreignKeySchema : nullptr;
        break;
    case TAG_FK_TABLE_NAME:
        text = row ? &row->m_foreignKeyTable : nullptr;
        break;
    case TAG_KEY_SEQ:
        // The raise must not return, since the row is dereferenced right after it.
        if (nullptr == row)
        {
            RaiseInvalidColumnNumber(columnTag);
        }
        return DSIMetadataCellValue::WriteInteger(row->m_keySequence, data);
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
    if (nullptr == text)
    {
        // A read off a row.
        RaiseInvalidColumnNumber(columnTag);
    }
    return DSITypeUtilities::OutputWStringData(*text, data, offset, maxSize);
}

} // namespace CassandraODBC
} // namespace Orvel
