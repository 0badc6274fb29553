#pragma once

#include "SQLEngine/DSIExt/Metadata/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtProcedure;
class DSIExtSqlDataEngine;

// SQLProcedures over the data store's metadata helper: one row per procedure
// that passes the catalog, schema and name restrictions and filters, opened
// through the data engine for its type. Procedures that fail to open are
// logged and left out.
class DSIExtProceduresMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // SEInvalidArgumentException without a metadata helper or data engine.
    DSIExtProceduresMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                   Support::AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                   DSIExtSqlDataEngine* dataEngine);
    ~DSIExtProceduresMetadataSource() override;

    // Releases the current procedure.
    void CloseCursor() override;
    // PROCEDURE_TYPE is SQL_PT_UNKNOWN (0) for a listed name the data store
    // could not open.
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

private:
    Support::SharedPtr<DSIExtProcedure> m_procedure;
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Orvel
