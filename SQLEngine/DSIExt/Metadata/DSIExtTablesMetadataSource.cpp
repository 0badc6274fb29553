/*
 * Presents the entries of the base class's walk as tables. Move advances to the next entry, and
 * GetMetadata answers its cells, first through the base class and then through the few columns
 * added here. The position and the current names are kept by the base class, so this code has no
 * cursor of its own to reset.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtTablesMetadataSource.h"

#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IResult.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

DSIExtTablesMetadataSource::DSIExtTablesMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                       AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                                       DSIExtSqlDataEngine* dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(restrictions, std::move(metadataHelper), TAG_TABLE_NAME),
      m_dataEngine(dataEngine)
{
    if (nullptr == m_dataEngine)
    {
        throw SEInvalidArgumentException("DSIExtTablesMetadataSource", "DSIExtTablesMetadataSource",
                                         __LINE__);
    }
}

bool DSIExtTablesMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data, int64_t offset,
                                             int64_t maxSize)
{
    bool isMore = false;
    // A true result means the base class has written the cell, and isMore is then returned
    // unchanged.
    if (GetEntryMetadata(columnTag, data, offset, maxSize, isMore))
    {
        return isMore;
    }
    switch (columnTag)
    {
    case TAG_TABLE_TYPE:
        // The type is a constant and does not depend on the entry.
        return DSITypeUtilities::OutputWStringData(orvel_wstring(u"TABLE"), data, offset, maxSize);
    case TAG_REMARKS:
    case TAG_DATE_CREATED:
    case TAG_DATE_MODIFIED:
    case TAG_TABLE_GUID:
    case TAG_PROPID:
        data->SetNull(true);
        // A NULL cell has no further piece to fetch, hence false.
        return false;
    default:
        RaiseInvalidColumnNumber(columnTag);
    }
}

bool DSIExtTablesMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    // The offset is ignored, because stepping to the next entry is the one movement supported.
    return MoveToNextEntry();
}

} // namespace SQLEngine
} // namespace Orvel
