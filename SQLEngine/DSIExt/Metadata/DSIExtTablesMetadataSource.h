#pragma once

#include "SQLEngine/DSIExt/Metadata/DSIExtPartiallyFilteredMetadataSource.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// SQLTables over the data store's metadata helper: one row per table, of
// type "TABLE".
class DSIExtTablesMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // SEInvalidArgumentException without a metadata helper or data engine.
    DSIExtTablesMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                               Support::AutoPtr<DSIExtMetadataHelper> metadataHelper,
                               DSIExtSqlDataEngine* dataEngine);

    void CloseCursor() override {}
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

private:
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Orvel
