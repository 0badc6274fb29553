#pragma once

#include "CassandraODBC/DataEngine/CassandraTableRecord.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"

namespace Orvel {
namespace CassandraODBC {

// Lists the tables of a data engine's schema cache, virtual tables included,
// in the cache's key order, for the engine's SQLTables and SQLColumns
// sources. There are no procedures.
class COMetadataHelper : public SQLEngine::DSIExtMetadataHelper
{
public:
    // The cache stays the data engine's and outlives the helper; tables added
    // to it while listing are listed when they sort after the current one.
    explicit COMetadataHelper(const CassandraTableMap& schemaCache)
        : m_schemaCache(schemaCache), m_next(schemaCache.begin())
    {}

    bool GetNextProcedure(Support::orvel_wstring&, Support::orvel_wstring&, Support::orvel_wstring&) override
    {
        return false;
    }
    // Catalog "Cassandra", the keyspace and the display name.
    bool GetNextTable(Support::orvel_wstring& catalogName, Support::orvel_wstring& schemaName,
                      Support::orvel_wstring& tableName) override;

private:
    const CassandraTableMap& m_schemaCache;
    CassandraTableMap::const_iterator m_next;
};

} // namespace CassandraODBC
} // namespace Orvel
