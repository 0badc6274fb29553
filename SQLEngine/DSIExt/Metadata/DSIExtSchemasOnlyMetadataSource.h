#pragma once

#include <set>

#include "SQLEngine/DSIExt/Metadata/DSIExtNameListMetadataSource.h"

namespace Orvel {
namespace SQLEngine {

// SQLTables schemas only (TABLE_SCHEM and NULL character-set and owner
// columns); with a catalog restriction only the schemas of that catalog
// (compared without regard to case; a NULL catalog never matches).
class DSIExtSchemasOnlyMetadataSource : public DSIExtNameListMetadataSource
{
public:
    DSIExtSchemasOnlyMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                    Support::AutoPtr<DSIExtMetadataHelper> metadataHelper);

    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;

protected:
    bool IsNewEntry() override;

private:
    Support::orvel_wstring m_catalogRestriction;
    std::set<Support::orvel_wstring> m_schemas;
};

} // namespace SQLEngine
} // namespace Orvel
