#pragma once

#include <string>
#include <vector>

#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "CassandraODBC/DataEngine/CassandraTypeMapping.h"
#include "DSI/Client/DSIMetadataRestrictions.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {
class DSIExtSqlDataEngine;
} // namespace SQLEngine

namespace CassandraODBC {

// Whether a catalog argument names the driver's catalog (without regard to
// case); NULL does not.
bool IsCassandraCatalog(const Support::orvel_wstring& catalog);

// What the application asked for in the column of the tag; NULL for nothing.
Support::orvel_wstring RestrictionOf(const DSI::DSIMetadataRestrictions& restrictions,
                                     DSI::DSIMetadataColumnTag tag);

// A catalog source's step to its next row of count: only the next row
// (ErrorException "ResultSetTraverseDirNotSupported", the driver's
// component, otherwise); the index stops one past the last row. True on a row.
bool MoveToNextRow(int32_t direction, int64_t& index, size_t count);

// A table a catalog source opened through the data engine, with the record
// the schema cache holds for it. The table stays open while this lives.
class COMetadataTable
{
public:
    // Opens the table; false when no table opens or the schema cache has no
    // record of it. Errors of the open propagate.
    bool Open(SQLEngine::DSIExtSqlDataEngine& dataEngine, const CassandraTableMap& schemaCache,
              const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
              const Support::orvel_wstring& tableName);
    void Close();

    bool IsOpen() const noexcept { return !m_table.IsNull(); }
    const CassandraTableRecord& GetRecord() const noexcept { return m_record; }
    // The names the opened table reports for itself.
    const Support::orvel_wstring& GetCatalogName() const noexcept { return m_catalogName; }
    const Support::orvel_wstring& GetSchemaName() const noexcept { return m_schemaName; }
    const Support::orvel_wstring& GetTableName() const noexcept { return m_tableName; }
    // The opened table's columns; null when none is open.
    DSI::IColumns* GetSelectColumns() const;

    // The visible primary-key columns in key order (partition keys, then
    // clustering keys): for a virtual table the keys of its base table.
    std::vector<Support::orvel_wstring> GetKeyColumnNames() const;
    // The columns that identify a row: the key columns and, for a collection
    // virtual table, its element key (the list index, the map key or the set
    // value). None when the table has no key.
    std::vector<Support::orvel_wstring> GetRowKeyColumnNames() const;
    // The opened table's column of the name (exact); null for none.
    DSI::IColumn* FindColumn(const Support::orvel_wstring& name, int32_t* position = nullptr) const;

private:
    Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
    CassandraTableRecord m_record;
    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;
};

} // namespace CassandraODBC
} // namespace Orvel
