/*
 * Gives a metadata source its defaults for the optional parts: no custom columns, filters left in
 * the caller's vector, and a custom value read that throws.
 */
#include "DSI/Client/DSIMetadataSource.h"

#include "DSI/Client/DSIMetadataColumn.h"
#include "DSI/DSIException.h"
#include "DSI/IMetadataFilter.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

void DSIMetadataSource::GetCustomColumns(AutoVector<DSIMetadataColumn>&) {}

bool DSIMetadataSource::GetCustomMetadata(DSIMetadataColumnTag, SqlData*, int64_t, int64_t)
{
    throw DSIException(orvel_wstring(u"FuncNotSupported"));
}

void DSIMetadataSource::TakeFilters(AutoVector<IMetadataFilter>&) {}

} // namespace DSI
} // namespace Orvel
