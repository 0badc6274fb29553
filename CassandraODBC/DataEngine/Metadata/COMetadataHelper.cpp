/*
 * Hands out the schema cache's tables one per call through an iterator that only moves forward, so
 * a helper serves a single pass over the cache.
 */
#include "CassandraODBC/DataEngine/Metadata/COMetadataHelper.h"

#include "CassandraODBC/DataEngine/Metadata/COMetadataTable.h"

namespace Orvel {
namespace CassandraODBC {

using namespace Orvel::Support;

bool COMetadataHelper::GetNextTable(orvel_wstring& catalogName, orvel_wstring& schemaName,
                                    orvel_wstring& tableName)
{
    // At the end the three names keep what the caller passed in.
    if (m_schemaCache.end() == m_next)
    {
        return false;
    }
    catalogName = orvel_wstring(CASSANDRA_CATALOG_NAME);
    schemaName = orvel_wstring::FromUtf8(m_next->second.GetKeyspace());
    tableName = orvel_wstring::FromUtf8(m_next->second.GetDisplayName());
    ++m_next;
    return true;
}

} // namespace CassandraODBC
} // namespace Orvel
