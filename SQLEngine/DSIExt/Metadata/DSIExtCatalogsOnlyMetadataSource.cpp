/*
 * Answers the current catalog name, with NULL remarks, and tells whether that name has come up
 * before.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtCatalogsOnlyMetadataSource.h"

#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

bool DSIExtCatalogsOnlyMetadataSource::IsNewEntry()
{
    // Insert both records the name and tests it: "A", "A", "B" in turn give true, false, true.
    return m_catalogs.insert(m_catalogName).second;
}

bool DSIExtCatalogsOnlyMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                   int64_t offset, int64_t maxSize)
{
    switch (columnTag)
    {
    case TAG_CATALOG_NAME:
        return DSITypeUtilities::OutputWStringData(m_catalogName, data, offset, maxSize);
    // A column of this result without a value: it answers NULL instead of reaching the error
    // below.
    case TAG_REMARKS:
        data->SetNull(true);
        return false;
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
