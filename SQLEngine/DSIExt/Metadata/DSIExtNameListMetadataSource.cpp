/*
 * Walks the metadata helper's tables and stops only on those that a derived class accepts as a new
 * row. Move fills the shared name fields and then calls IsNewEntry, which judges them and
 * remembers what it has already seen.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtNameListMetadataSource.h"

#include "DSI/DSIErrors.h"
#include "DSI/IResult.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

DSIExtNameListMetadataSource::DSIExtNameListMetadataSource(const DSIMetadataRestrictions& restrictions,
                                                           AutoPtr<DSIExtMetadataHelper> metadataHelper)
    : DSIMetadataSource(restrictions), m_metadataHelper(std::move(metadataHelper))
{
    if (m_metadataHelper.IsNull())
    {
        throw SEInvalidArgumentException("DSIExtNameListMetadataSource", "DSIExtNameListMetadataSource",
                                         __LINE__);
    }
}

DSIExtNameListMetadataSource::~DSIExtNameListMetadataSource() = default;

bool DSIExtNameListMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    // The helper overwrites the three names on each pass, so IsNewEntry must run before the next
    // call. Rejected tables are passed over within the same Move.
    while (m_metadataHelper->GetNextTable(m_catalogName, m_schemaName, m_tableName))
    {
        if (IsNewEntry())
        {
            return true;
        }
    }
    return false;
}

} // namespace SQLEngine
} // namespace Orvel
