#pragma once

#include <cstdint>
#include <vector>

#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {
class DSIExtSqlDataEngine;
} // namespace SQLEngine

namespace CassandraODBC {

class COMetadataTable;

// SQLForeignKeys: the only foreign keys are those of a collection virtual
// table (foreign-key side) on the key columns of its base table (primary-key
// side). The rows are found at construction.
class COForeignKeysMetadataSource : public DSI::DSIMetadataSource
{
public:
    // The schema cache is the data engine's, refreshed for the primary-key
    // table before the call. Errors of opening a named table propagate.
    COForeignKeysMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                SQLEngine::DSIExtSqlDataEngine* dataEngine,
                                const CassandraTableMap& schemaCache);

    void CloseCursor() override {}
    // BadColumnException "InvalidColumnNum" for a column the result does not
    // have.
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    // Only the next row; DSIException "ResultSetTraverseDirNotSupported".
    bool Move(int32_t direction, int64_t offset) override;

private:
    struct Row
    {
        Support::orvel_wstring m_primaryKeySchema;
        Support::orvel_wstring m_primaryKeyTable;
        Support::orvel_wstring m_foreignKeySchema;
        Support::orvel_wstring m_foreignKeyTable;
        Support::orvel_wstring m_columnName;
        int16_t m_keySequence;
    };

    // One row per visible key column of an opened virtual table.
    void AddRows(const COMetadataTable& table);

    std::vector<Row> m_rows;
    int64_t m_rowIndex = -1;
};

} // namespace CassandraODBC
} // namespace Orvel
