/*
 * Declares a metadata source of catalog and schema pairs, which adds to the name-list source its
 * own columns and its test for repeated pairs.
 */
#pragma once

#include <map>
#include <set>

#include "SQLEngine/DSIExt/Metadata/DSIExtNameListMetadataSource.h"

namespace Orvel {
namespace SQLEngine {

// Catalogs with their schemas (TABLE_CAT, TABLE_SCHEM).
class DSIExtCatalogSchemasOnlyMetadataSource : public DSIExtNameListMetadataSource
{
public:
    using DSIExtNameListMetadataSource::DSIExtNameListMetadataSource;

    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;

protected:
    bool IsNewEntry() override;

private:
    // Nothing removes entries, so a pair once met stays known as long as the source lives.
    std::map<Support::orvel_wstring, std::set<Support::orvel_wstring>> m_schemasByCatalog;
};

} // namespace SQLEngine
} // namespace Orvel
