#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

class CassandraClient;

// SQLStatistics: the table's primary-key columns (NON_UNIQUE 0, no index
// name, ORDINAL_POSITION their place in the key), then, unless only unique
// indexes are asked for, one row per secondary index in the order of the indexed column's name (NON_UNIQUE 1,
// ORDINAL_POSITION 1). A table that cannot be opened gives no rows.
class COStatisticsMetadataSource : public DSI::DSIMetadataSource
{
public:
    // The client reads the table's secondary indexes; without one the table
    // has none.
    COStatisticsMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                               SQLEngine::DSIExtSqlDataEngine* dataEngine,
                               const CassandraTableMap& schemaCache, CassandraClient* client);

    void CloseCursor() override {}
    // ErrorException "SFInvalidColumnNum" (the driver's component) for a
    // column the result does not have.
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    // Only the next row; ErrorException "ResultSetTraverseDirNotSupported"
    // (the driver's component) otherwise.
    bool Move(int32_t direction, int64_t offset) override;

private:
    struct Row
    {
        Support::orvel_wstring m_columnName;
        Support::orvel_wstring m_indexName; // NULL for a key column
        int32_t m_ordinalPosition;          // the place in the index, from 1
    };

    COMetadataTable m_table;
    std::vector<Row> m_rows;
    int64_t m_index = -1;
};

} // namespace CassandraODBC
} // namespace Orvel
