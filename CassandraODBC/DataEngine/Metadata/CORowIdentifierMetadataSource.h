#pragma once

#include <cstdint>
#include <vector>

#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace CassandraODBC {

// SQLSpecialColumns: for SQL_BEST_ROWID the columns that identify a row (the
// primary key, and a virtual table's element key), valid for the session;
// Cassandra has no row-version columns, so SQL_ROWVER has no rows. A table
// that cannot be opened gives no rows.
class CORowIdentifierMetadataSource : public DSI::DSIMetadataSource
{
public:
    CORowIdentifierMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                  SQLEngine::DSIExtSqlDataEngine* dataEngine,
                                  const CassandraTableMap& schemaCache);

    // Releases the table; the rows found stay unread.
    void CloseCursor() override;
    // ErrorException "SFInvalidColumnNum" (the driver's component) for a
    // column the result does not have.
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    // Only the next row; ErrorException "ResultSetTraverseDirNotSupported"
    // (the driver's component) otherwise.
    bool Move(int32_t direction, int64_t offset) override;

private:
    COMetadataTable m_table;
    // The key columns of the opened table; not owned.
    std::vector<DSI::IColumn*> m_columns;
    int64_t m_index = -1;
};

} // namespace CassandraODBC
} // namespace Orvel
