#pragma once

#include <cstdint>
#include <vector>

#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// SQLPrimaryKeys: the partition-key and clustering columns of the table, and
// for a collection virtual table also its element key (the list index, the
// map key or the set value). Without a table name there are no rows.
class COPrimaryKeysMetadataSource : public DSI::DSIMetadataSource
{
public:
    // Errors of opening the table propagate.
    COPrimaryKeysMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                SQLEngine::DSIExtSqlDataEngine* dataEngine,
                                const CassandraTableMap& schemaCache);

    // Releases the table; the rows found stay.
    void CloseCursor() override { m_table.Close(); }
    // BadColumnException "InvalidColumnNum" for a column the result does not
    // have.
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    // Only the next row; DSIException "ResultSetTraverseDirNotSupported".
    bool Move(int32_t direction, int64_t offset) override;

private:
    COMetadataTable m_table;
    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;
    std::vector<Support::orvel_wstring> m_keyColumns;
    int64_t m_index = -1;
};

} // namespace CassandraODBC
} // namespace Orvel
