/*
 * Declares a metadata source of catalog names alone, with its own columns and its test for
 * repeated names.
 */
#pragma once

#include <set>

#include "SQLEngine/DSIExt/Metadata/DSIExtNameListMetadataSource.h"

namespace Orvel {
namespace SQLEngine {

// SQLTables catalogs only (TABLE_CAT, REMARKS).
class DSIExtCatalogsOnlyMetadataSource : public DSIExtNameListMetadataSource
{
public:
    using DSIExtNameListMetadataSource::DSIExtNameListMetadataSource;

    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;

protected:
    bool IsNewEntry() override;

private:
    // Keeps each name met, so a repeat is found even when other catalogs came in between.
    std::set<Support::orvel_wstring> m_catalogs;
};

} // namespace SQLEngine
} // namespace Orvel
