/*
 * Supplies the defaults of an index description and the lookups of a table's index list. A
 * description that overrides nothing answers with shared empty containers, while the list finds
 * its descriptions by name or position and hands out pointers it still owns.
 */
#include "SQLEngine/DSIExt/DSIExtIndexMetadataList.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

const AutoVector<DSIExtIndexColumn>& DSIExtIndexMetadata::GetColumns()
{
    // Never changed: a description without key columns.
    static const AutoVector<DSIExtIndexColumn> s_noColumns;
    // Returned by reference, so the container must outlive the call; being static, it does.
    return s_noColumns;
}

const std::map<uint16_t, uint16_t>& DSIExtIndexMetadata::GetColumnMap()
{
    static const std::map<uint16_t, uint16_t> s_noColumns;
    return s_noColumns;
}

DSIExtIndexMetadata* DSIExtIndexMetadataList::FindIndex(const orvel_wstring& name)
{
    for (DSIExtIndexMetadata* index : m_indexes)
    {
        // Searches in the order of AddIndex, so of two matching names the one added first wins.
        if (index->GetName().IsEqual(name, m_isCaseSensitive))
        {
            return index;
        }
    }
    return nullptr;
}

DSIExtIndexMetadata* DSIExtIndexMetadataList::GetIndex(uint32_t position)
{
    // Valid positions run from 0 to size - 1, so an empty list rejects 0 as well.
    if (position >= m_indexes.size())
    {
        throw SEInvalidArgumentException("GetIndex", "DSIExtIndexMetadataList", __LINE__);
    }
    return m_indexes[position];
}

} // namespace SQLEngine
} // namespace Orvel
