/*
 * Reduces the entries that the base class walks to a list of distinct schema names. IsNewEntry
 * decides whether the entry held in m_catalogName and m_schemaName becomes a row, and GetMetadata
 * writes the row from that same m_schemaName.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtSchemasOnlyMetadataSource.h"

#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

DSIExtSchemasOnlyMetadataSource::DSIExtSchemasOnlyMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                                 AutoPtr<DSIExtMetadataHelper> metadataHelper)
    : DSIExtNameListMetadataSource(restrictions, std::move(metadataHelper)),
      m_catalogRestriction(GetRestriction(restrictions, TAG_CATALOG_NAME))
{}

bool DSIExtSchemasOnlyMetadataSource::IsNewEntry()
{
    if (!m_catalogRestriction.IsNull() &&
        (m_catalogName.IsNull() || !m_catalogName.IsEqual(m_catalogRestriction, false)))
    {
        return false;
    }
    // insert reports false for a name already in the set, so a schema met in two catalogs gives
    // one row. The catalog test has to come first: a schema recorded under a rejected catalog
    // would be refused later under the wanted one.
    return m_schemas.insert(m_schemaName).second;
}

bool DSIExtSchemasOnlyMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                  int64_t offset, int64_t maxSize)
{
    switch (columnTag)
    {
    case TAG_SCHEMA_NAME:
        return DSITypeUtilities::OutputWStringData(m_schemaName, data, offset, maxSize);
    case TAG_CHARACTER_SET_CATALOG:
    case TAG_CHARACTER_SET_SCHEMA:
    case TAG_CHARACTER_SET_NAME:
    case TAG_SCHEMA_OWNER:
        data->SetNull(true);
        return false;
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
