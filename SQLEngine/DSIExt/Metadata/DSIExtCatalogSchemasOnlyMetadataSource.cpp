/*
 * Answers the current catalog and schema names as column values, and tells whether that pair of
 * names has come up before.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtCatalogSchemasOnlyMetadataSource.h"

#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

bool DSIExtCatalogSchemasOnlyMetadataSource::IsNewEntry()
{
    // The subscript makes an empty set for a catalog not met before. Insert's second is false just
    // for a repeated pair, so schema "A" counts as new once under each of two catalogs.
    return m_schemasByCatalog[m_catalogName].insert(m_schemaName).second;
}

bool DSIExtCatalogSchemasOnlyMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                         int64_t offset, int64_t maxSize)
{
    switch (columnTag)
    {
    case TAG_CATALOG_NAME:
        return DSITypeUtilities::OutputWStringData(m_catalogName, data, offset, maxSize);
    case TAG_SCHEMA_NAME:
        return DSITypeUtilities::OutputWStringData(m_schemaName, data, offset, maxSize);
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
