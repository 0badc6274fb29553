#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "Support/AutoPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The catalog and schema lists of SQLTables, derived from the metadata
// helper's tables: each name (or pair) once, in the order the helper first
// names it. Names compare exactly; NULL is a name of its own.
class DSIExtNameListMetadataSource : public DSI::DSIMetadataSource
{
public:
    // SEInvalidArgumentException without a metadata helper.
    DSIExtNameListMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                 Support::AutoPtr<DSIExtMetadataHelper> metadataHelper);
    ~DSIExtNameListMetadataSource() override;

    void CloseCursor() override {}
    bool Move(int32_t direction, int64_t offset) override;

protected:
    // Whether the current table starts a row (and records it).
    virtual bool IsNewEntry() = 0;

    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_tableName;

private:
    Support::AutoPtr<DSIExtMetadataHelper> m_metadataHelper;
};

} // namespace SQLEngine
} // namespace Orvel
