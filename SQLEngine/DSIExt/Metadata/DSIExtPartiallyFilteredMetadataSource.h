#pragma once

#include <cstdint>

#include "DSI/Client/DSIMetadataSource.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtProcedure;
class DSIExtSqlDataEngine;

// The base of the sources that list the data store's tables or procedures
// through its metadata helper and apply the catalog, schema and name
// restrictions and filters themselves; the result applies the rest.
class DSIExtPartiallyFilteredMetadataSource : public DSI::DSIMetadataSource
{
public:
    // nameTag: TAG_TABLE_NAME lists tables, TAG_PROCEDURE_NAME procedures.
    // SEInvalidArgumentException without a metadata helper.
    DSIExtPartiallyFilteredMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                          Support::AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                          DSI::DSIMetadataColumnTag nameTag);
    ~DSIExtPartiallyFilteredMetadataSource() override;

    // Takes the filters of the catalog, the schema and the name; a later one
    // of a column replaces an earlier one.
    void TakeFilters(Support::AutoVector<DSI::IMetadataFilter>& filters) override;

protected:
    // The next entry that passes the restrictions and filters; false at the
    // end.
    bool MoveToNextEntry();

    // The next procedure entry that passes, opened through the data engine
    // (a null procedure when the data store cannot open it); false at the
    // end. An error while taking or opening an entry is written to the
    // statement's log (as the class's "GetNextProcedure") and the next entry
    // is taken; a metadata helper that keeps failing without moving on ends
    // the listing with its error.
    bool MoveToNextProcedure(DSIExtSqlDataEngine* dataEngine, const char* className,
                             Support::SharedPtr<DSIExtProcedure>& procedure);

    // Writes the entry's catalog (tag 0), schema (1) or name (the name tag);
    // false for any other tag, which the caller answers.
    bool GetEntryMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                          int64_t maxSize, bool& isMore);

    const Support::orvel_wstring& GetCatalogName() const noexcept { return m_catalogName; }
    const Support::orvel_wstring& GetSchemaName() const noexcept { return m_schemaName; }
    const Support::orvel_wstring& GetEntryName() const noexcept { return m_entryName; }

private:
    bool PassesRestrictions() const;
    bool PassesFilters();

    Support::orvel_wstring m_catalogRestriction;
    Support::orvel_wstring m_schemaRestriction;
    Support::orvel_wstring m_nameRestriction;
    Support::AutoPtr<DSIExtMetadataHelper> m_metadataHelper;
    Support::AutoPtr<DSI::IMetadataFilter> m_catalogFilter;
    Support::AutoPtr<DSI::IMetadataFilter> m_schemaFilter;
    Support::AutoPtr<DSI::IMetadataFilter> m_nameFilter;
    Support::orvel_wstring m_catalogName;
    Support::orvel_wstring m_schemaName;
    Support::orvel_wstring m_entryName;
    DSI::DSIMetadataColumnTag m_nameTag;
};

} // namespace SQLEngine
} // namespace Orvel
